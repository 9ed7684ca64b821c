// The desktop player against a real mpv with the mpv-mpris plugin, on a private bus,
// playing generated tagged files with a cover picture beside them.
#include "MpvProcess.h"
#include "support/TestSupport.h"

namespace mpristest {
namespace {

class MpvPlayerTest : public BusSandbox {
 protected:
  // Stops when the sandbox skipped or failed, so mpv is never started without a bus.
  void SetUp() override {
    BusSandbox::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    mpv_.start(*this);
  }
  // mpv is killed before the sandbox is torn down.
  void TearDown() override {
    mpv_.stop();
    BusSandbox::TearDown();
  }

  // Expected show for song n: the metaflac tags, 0:00 because mpv starts paused, the 30-second sox
  // length, identity mpv, no playlist id and the cover saved as a .jpg.
  static QString nowPlaying(int song) {
    return "Ana Lua%@Song " + QString::number(song) + "%@Costa%@Fado%@2009%@0:00 / 0:30%@mpv%@%@wbfittemp.jpg%@";
  }

  // mpv takes a command at once but reports its new playback status a moment later.
  bool stateBecomes(const QString& status) {
    // Polls state until its first field equals status; the added %@ keeps a mere prefix from
    // matching.
    return qvtest::waitUntil([&] { return itunes("state").startsWith(status + "%@"); });
  }

  MpvProcess mpv_;
};

TEST_F(MpvPlayerTest, NowPlayingWithEveryFieldAndTheCoverBesideTheSongs) {
  EXPECT_EQ(itunes("show"), nowPlaying(1));
  EXPECT_EQ(qvtest::readFile(dir->filePath("temp/wbfittemp.jpg")), MpvProcess::cover());
}

TEST_F(MpvPlayerTest, PlayPauseNextAndPrevious) {
  // mpv starts paused, so the first playpause plays.
  itunes("playpause");
  EXPECT_TRUE(stateBecomes("playing")) << itunes("state").toStdString();
  itunes("playpause");
  EXPECT_TRUE(stateBecomes("paused")) << itunes("state").toStdString();
  // next and prev answer with show for the song they reach, still at 0:00 because the player is
  // paused again.
  EXPECT_EQ(itunes("next"), nowPlaying(2));
  EXPECT_EQ(itunes("next"), nowPlaying(3));
  EXPECT_EQ(itunes("prev"), nowPlaying(2));
}

// The state's volume, repeat and muted fields, without shuffle: mpv-mpris 0.7.1 reports
// Shuffle wrongly.
QString volumeAndRepeat(const QString& state) {
  // Fields 1, 3 and 4 of the state: volume, repeat and muted.
  const QStringList fields = state.split("%@");
  return fields.value(1) + " " + fields.value(3) + " " + fields.value(4);
}

TEST_F(MpvPlayerTest, VolumeMuteAndRepeat) {
  // mpv starts at volume 100, so one step down gives 90.
  EXPECT_EQ(itunes("voldown"), "Volume 90");
  EXPECT_EQ(itunes("mute"), "Volume 90, muted");
  EXPECT_EQ(volumeAndRepeat(itunes("state")), "90 off true") << "muted, the level unmuting restores";
  EXPECT_EQ(itunes("mute"), "Volume 90");
  EXPECT_EQ(run("plcontrol", {"repeat", "one"}), "Repeat one");
  EXPECT_EQ(volumeAndRepeat(itunes("state")), "90 one false");
  EXPECT_EQ(run("plcontrol", {"repeat", "all"}), "Repeat all");
  EXPECT_EQ(volumeAndRepeat(itunes("state")), "90 all false");
  EXPECT_EQ(run("plcontrol", {"repeat", "off"}), "Repeat off");
  EXPECT_EQ(volumeAndRepeat(itunes("state")), "90 off false");
}

TEST_F(MpvPlayerTest, WhatMpvLacksIsAMessage) {
  EXPECT_EQ(itunes("listpl"), "mpv does not offer playlists.");
  EXPECT_EQ(itunes("showplaylist", "0"), "There is no playlist with the id 0.%@");
  EXPECT_EQ(run("itunes", {"queue", "0", "10"}), "message\tmpv does not offer its play queue.");
  // mpv offers art, seek and changes but none of the queue words.
  EXPECT_EQ(run("itunes", {"capabilities"}), "capabilities\tart\tseek\tchanges");
}

TEST_F(MpvPlayerTest, SeekMovesThePausedSong) {
  // 12.5 seconds shows as 0:12 in the sixth field once mpv has moved.
  EXPECT_EQ(run("itunes", {"seek", "12.5"}), "ok");
  EXPECT_TRUE(qvtest::waitUntil([&] { return itunes("show").split("%@").value(5) == "0:12 / 0:30"; }))
      << itunes("show").toStdString();
}

TEST_F(MpvPlayerTest, ArtOfThePlayingSongIsTheCoverBesideIt) {
  const QString id = itunes("currentsongid");
  ASSERT_FALSE(id.isEmpty());
  // The art reply is two tab-separated fields: the word art and the path of a file holding the
  // picture.
  const QStringList reply = run("itunes", {"art", id}).split('\t');
  ASSERT_EQ(reply.size(), 2);
  EXPECT_EQ(reply[0], "art");
  EXPECT_EQ(qvtest::readFile(reply[1]), MpvProcess::cover());
}

}  // namespace
}  // namespace mpristest
