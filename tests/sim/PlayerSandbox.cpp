/*
 * Reaches the built-in player in two ways. run hands one call straight to qvsim::answerCall in
 * this process, with the sandbox's library, temp and data folders and its standing clock.
 * runProgram starts the built program and passes the same folders through environment variables.
 * The fixture helpers find library files in the source tree, or copy one into a temporary folder
 * for a test that rewrites it.
 */
#include "PlayerSandbox.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <string>
#include <vector>

#include "Commands.h"

namespace qvtest {

QString simFixture(const QString& name) {
  return QStringLiteral(QV_SOURCE_DIR) + "/tests/sim/fixtures/" + name;
}

QString copyOfFixture(const QString& name, const QTemporaryDir& dir) {
  const QString copy = dir.filePath(name);
  // QFile::copy does not replace an existing file, so an earlier copy is removed first.
  QFile::remove(copy);
  QFile::copy(simFixture(name), copy);
  QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
  return copy;
}

PlayerSandbox::PlayerSandbox(const QString& library) : library_(library) {}

QString PlayerSandbox::run(const QString& script, const QStringList& args) const {
  const qvsim::Environment env{library_.toStdString(), tempDir().toStdString(), dataDir().toStdString()};
  std::vector<std::string> words;
  for (const QString& a : args) words.push_back(a.toStdString());
  // The views point into words, which stays alive for the whole answerCall call.
  const std::vector<std::string_view> views(words.begin(), words.end());
  return QString::fromStdString(qvsim::answerCall(env, nowMs_, nullptr, script.toStdString(), views));
}

QString PlayerSandbox::runProgram(const QString& script, const QStringList& args) const {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  if (library_.isNull()) env.remove("QUAVERLY_LIBRARY");
  else env.insert("QUAVERLY_LIBRARY", library_);
  env.insert("QUAVERLY_DATA", dataDir());
  env.insert("QUAVERLY_TEMP", tempDir());
  QProcess process;
  process.setProcessEnvironment(env);
  process.start(QStringLiteral(QV_BUILD_DIR) + "/players/builtin/" + script, args);
  if (!process.waitForFinished(10000)) return "<player did not finish>";
  QByteArray out = process.readAllStandardOutput();
  if (out.endsWith('\n')) out.chop(1);
  return QString::fromUtf8(out);
}

}  // namespace qvtest
