/*
 * Runs a private MPD for a test and calls the MPD player's scripts as separate processes against
 * it. startMpd must come first: it makes the temporary folder and the MpdServer that the paths,
 * ports and queries here use. Each script call takes its environment from playerEnvironment, and
 * playlistId and trackId learn ids by parsing the player's own "itunes" listings, so a trackId
 * lookup costs two player calls and a database listing.
 */
#include "MpdFixture.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

namespace mpdtest {

QString minutesSeconds(unsigned ms) {
  const unsigned s = ms / 1000;
  // Seconds are padded to two digits, minutes are not: 61000 ms gives 61 s, shown as "1:01".
  return QString("%1:%2").arg(s / 60).arg(s % 60, 2, 10, QChar('0'));
}

void MpdSandbox::startMpd(quint16 port) {
  // Without an mpd executable the test is skipped rather than failed.
  if (QStandardPaths::findExecutable("mpd").isEmpty()) GTEST_SKIP() << "mpd is not installed (tools/prerequisites.sh)";
  dir_ = std::make_unique<QTemporaryDir>();
  ASSERT_TRUE(dir_->isValid());
  mpd = std::make_unique<MpdServer>(mpdFolder(), password, port);
  if (!mpd->start()) {
    const QString why = mpd->error();
    // A start error ending in "is not installed" also skips; any other one fails the test.
    if (why.endsWith("is not installed")) GTEST_SKIP() << why.toStdString() << " (tools/prerequisites.sh)";
    FAIL() << why.toStdString();
  }
}

QProcessEnvironment MpdSandbox::playerEnvironment() const {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("MPD_HOST", "127.0.0.1");
  // A nonzero playerPort sends the player somewhere other than MPD's own port.
  env.insert("MPD_PORT", QString::number(playerPort ? playerPort : mpd->port()));
  const QString given = playerPassword.isNull() ? password : playerPassword;
  // An empty password removes any MPD_PASSWORD inherited from the system environment, so the
  // player is given none.
  if (given.isEmpty()) env.remove("MPD_PASSWORD");
  else env.insert("MPD_PASSWORD", given);
  env.insert("QUAVERLY_DATA", dataDir());
  env.insert("QUAVERLY_TEMP", tempDir());
  return env;
}

QString MpdSandbox::run(const QString& script, const QStringList& args) const {
  QProcess p;
  p.setProcessEnvironment(playerEnvironment());
  p.start(QStringLiteral(QV_BUILD_DIR "/players/mpd/") + script, args);
  // A timeout or nonzero exit is recorded as a failure, but whatever output arrived is still
  // returned.
  EXPECT_TRUE(p.waitForFinished(15000)) << script.toStdString() << " did not finish";
  EXPECT_EQ(p.exitCode(), 0);
  QString reply = QString::fromUtf8(p.readAllStandardOutput());
  // Only one trailing line end is dropped.
  if (reply.endsWith('\n')) reply.chop(1);
  return reply;
}

QString MpdSandbox::playlistId(const QString& name) const {
  // Entries are split on "%@"; each holds the id, the marker "\"\\>", then the HTML-escaped name,
  // so the name is escaped before comparing.
  for (const QString& entry : itunes("listpl").split("%@", Qt::SkipEmptyParts)) {
    const qsizetype mark = entry.indexOf("\"\\>");
    if (entry.mid(mark + 3) == name.toHtmlEscaped()) return entry.left(mark);
  }
  ADD_FAILURE() << "no playlist " << name.toStdString();
  return {};
}

QString MpdSandbox::trackId(const QString& uri) const {
  // The song's index in MPD's database listing picks the matching line of Library's listing, whose
  // "&tid=" digits are the id.
  const qsizetype index = mpd->databaseUris().indexOf(uri);
  const QStringList lines = itunes("showplaylist", playlistId("Library")).split("%@");
  static const QRegularExpression tid("&tid=(\\d+)\"");
  if (index < 0 || index >= lines.size()) {
    ADD_FAILURE() << "no track " << uri.toStdString();
    return {};
  }
  return tid.match(lines[index]).captured(1);
}

}  // namespace mpdtest
