// The desktop player against a real mpv with the mpv-mpris plugin, on a private bus,
// playing generated tagged files with a cover picture beside them.
#include <QDir>
#include <QStandardPaths>

#include "BusSandbox.h"
#include "support/TestSupport.h"

namespace mpristest {
namespace {

constexpr char kPlugin[] = "/usr/lib/mpv-mpris/mpris.so";
constexpr char kCover[] = "\xFF\xD8\xFF\xE0 cover beside the songs";

class MpvPlayerTest : public BusSandbox {
 protected:
  void SetUp() override {
    BusSandbox::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    for (const char* tool : {"mpv", "sox", "metaflac"})
      if (QStandardPaths::findExecutable(tool).isEmpty()) GTEST_SKIP() << tool << " is not installed";
    if (!QFile::exists(kPlugin)) GTEST_SKIP() << "mpv-mpris is not installed (" << kPlugin << ")";
    const QDir music(dir->filePath("music"));
    QDir().mkpath(music.path());
    QStringList list;
    for (int i = 1; i <= 3; ++i) {
      const QString file = music.filePath(QString("song%1.flac").arg(i));
      ASSERT_EQ(QProcess::execute("sox", {"-n", "-r", "8000", "-c", "1", file, "synth", "30", "sine", "440"}), 0);
      ASSERT_EQ(QProcess::execute("metaflac", {"--set-tag=TITLE=Song " + QString::number(i), "--set-tag=ARTIST=Ana Lua",
                                               "--set-tag=ALBUM=Costa", "--set-tag=GENRE=Fado", "--set-tag=DATE=2009", file}),
                0);
      list << file;
    }
    qvtest::writeFile(music.filePath("cover.jpg"), QByteArray(kCover, sizeof kCover - 1));
    qvtest::writeFile(music.filePath("list.m3u"), list.join('\n').toUtf8() + "\n");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DBUS_SESSION_BUS_ADDRESS", busAddress);
    mpv_.setProcessEnvironment(env);
    // Started paused, so that the clock stands at 0:00 until a test plays.
    mpv_.start("mpv", {"--no-config", "--no-video", "--ao=null", "--idle=yes", "--no-terminal", "--pause",
                       QString("--script=") + kPlugin, "--playlist=" + music.filePath("list.m3u")});
    ASSERT_TRUE(mpv_.waitForStarted(5000));
    ASSERT_TRUE(waitForName("org.mpris.MediaPlayer2.mpv")) << "mpv came onto the bus";
    ASSERT_TRUE(qvtest::waitUntil([this] { return itunes("show").contains(" / 0:30%@"); }, 10000))
        << "mpv read the first song";
  }
  void TearDown() override {
    mpv_.kill();
    mpv_.waitForFinished(5000);
    BusSandbox::TearDown();
  }

  static QString nowPlaying(int song) {
    return "Ana Lua%@Song " + QString::number(song) + "%@Costa%@Fado%@2009%@0:00 / 0:30%@mpv%@%@wbfittemp.jpg%@";
  }

  QProcess mpv_;
};

TEST_F(MpvPlayerTest, NowPlayingWithEveryFieldAndTheCoverBesideTheSongs) {
  EXPECT_EQ(itunes("show"), nowPlaying(1));
  EXPECT_EQ(qvtest::readFile(dir->filePath("temp/wbfittemp.jpg")), QByteArray(kCover, sizeof kCover - 1));
}

TEST_F(MpvPlayerTest, PlayPauseNextAndPrevious) {
  itunes("playpause");
  EXPECT_TRUE(itunes("state").startsWith("playing%@"));
  itunes("playpause");
  EXPECT_TRUE(itunes("state").startsWith("paused%@"));
  EXPECT_EQ(itunes("next"), nowPlaying(2));
  EXPECT_EQ(itunes("next"), nowPlaying(3));
  EXPECT_EQ(itunes("prev"), nowPlaying(2));
}

// The state without its shuffle field: mpv-mpris 0.7.1 reports Shuffle wrongly.
QString volumeAndRepeat(const QString& state) {
  const QStringList fields = state.split("%@");
  return fields.value(1) + " " + fields.value(3);
}

TEST_F(MpvPlayerTest, VolumeMuteAndRepeat) {
  EXPECT_EQ(itunes("voldown"), "Volume 90");
  EXPECT_EQ(itunes("mute"), "Volume 90, muted");
  EXPECT_EQ(volumeAndRepeat(itunes("state")), "0 off");
  EXPECT_EQ(itunes("mute"), "Volume 90");
  EXPECT_EQ(run("plcontrol", {"repeat", "one"}), "Repeat one");
  EXPECT_EQ(volumeAndRepeat(itunes("state")), "90 one");
  EXPECT_EQ(run("plcontrol", {"repeat", "all"}), "Repeat all");
  EXPECT_EQ(volumeAndRepeat(itunes("state")), "90 all");
  EXPECT_EQ(run("plcontrol", {"repeat", "off"}), "Repeat off");
  EXPECT_EQ(volumeAndRepeat(itunes("state")), "90 off");
}

TEST_F(MpvPlayerTest, WhatMpvLacksIsAMessage) {
  EXPECT_EQ(itunes("listpl"), "mpv does not offer playlists.");
  EXPECT_EQ(itunes("showplaylist", "0"), "There is no playlist with the id 0.%@");
}

}  // namespace
}  // namespace mpristest
