/*
 * Prepares and runs a real mpv for one test: it checks that mpv, sox, metaflac and the plugin
 * exist, renders three 30-second tones, tags them, writes the cover and an m3u list beside them,
 * then starts mpv on the sandbox's bus and waits until the desktop player reads the first song.
 * start must come before stop, which kills the process and waits up to five seconds.
 */
#include "MpvProcess.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include "support/TestSupport.h"

namespace mpristest {

namespace {

constexpr char kPlugin[] = "/usr/lib/mpv-mpris/mpris.so";
constexpr char kCover[] = "\xFF\xD8\xFF\xE0 cover beside the songs";

}  // namespace

// sizeof minus one leaves out the terminating zero.
QByteArray MpvProcess::cover() { return QByteArray(kCover, sizeof kCover - 1); }

void MpvProcess::start(const MprisSandbox& sandbox) {
  for (const char* tool : {"mpv", "sox", "metaflac"})
    if (QStandardPaths::findExecutable(tool).isEmpty()) GTEST_SKIP() << tool << " is not installed";
  if (!QFile::exists(kPlugin)) GTEST_SKIP() << "mpv-mpris is not installed (" << kPlugin << ")";
  const QDir music(sandbox.dir->filePath("music"));
  QDir().mkpath(music.path());
  QStringList list;
  for (int i = 1; i <= 3; ++i) {
    const QString file = music.filePath(QString("song%1.flac").arg(i));
    // An 8 kHz mono sine for 30 seconds, which is the 0:30 length the tests expect.
    ASSERT_EQ(QProcess::execute("sox", {"-n", "-r", "8000", "-c", "1", file, "synth", "30", "sine", "440"}), 0);
    ASSERT_EQ(QProcess::execute("metaflac", {"--set-tag=TITLE=Song " + QString::number(i), "--set-tag=ARTIST=Ana Lua",
                                             "--set-tag=ALBUM=Costa", "--set-tag=GENRE=Fado", "--set-tag=DATE=2009", file}),
              0);
    list << file;
  }
  qvtest::writeFile(music.filePath("cover.jpg"), cover());
  qvtest::writeFile(music.filePath("list.m3u"), list.join('\n').toUtf8() + "\n");
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // mpv joins the sandbox bus instead of the session bus it inherited.
  env.insert("DBUS_SESSION_BUS_ADDRESS", sandbox.busAddress);
  process_.setProcessEnvironment(env);
  // Started paused, so that the clock stands at 0:00 until a test plays.
  process_.start("mpv", {"--no-config", "--no-video", "--ao=null", "--idle=yes", "--no-terminal", "--pause",
                         QString("--script=") + kPlugin, "--playlist=" + music.filePath("list.m3u")});
  ASSERT_TRUE(process_.waitForStarted(5000));
  ASSERT_TRUE(sandbox.waitForName("org.mpris.MediaPlayer2.mpv")) << "mpv came onto the bus";
  // The length reaching show, within 10 seconds, shows that mpv has loaded song 1.
  ASSERT_TRUE(qvtest::waitUntil([&] { return sandbox.itunes("show").contains(" / 0:30%@"); }, 10000))
      << "mpv read the first song";
}

void MpvProcess::stop() {
  process_.kill();
  process_.waitForFinished(5000);
}

}  // namespace mpristest
