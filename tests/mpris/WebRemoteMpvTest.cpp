// The web remote in front of the served desktop player and a real mpv with the
// mpv-mpris plugin: the player routes in the normal style, mpv's state checked after each.
#include <QDir>
#include <QStandardPaths>

#include "BusSandbox.h"
#include "MpvProcess.h"
#include "app/ModMain.h"
#include "app/Paths.h"
#include "app/TextCodec.h"
#include "pages/PageWrappers.h"
#include "server/ExpectedText.h"
#include "server/WebRemoteFixture.h"
#include "support/TestSupport.h"

namespace mpristest {
namespace {

// Quaverly's scripts inherit its environment, read once; so every test's bus listens on
// the same address.
QString sharedBusAddress() {
  static const QString address = [] {
    const QString a = "unix:path=" + qvtest::sandboxRoot() + "/mpris-webremote-bus";
    qputenv("DBUS_SESSION_BUS_ADDRESS", a.toUtf8());
    qunsetenv("QUAVERLY_MPRIS_PLAYER");
    return a;
  }();
  return address;
}

QByteArray page(const QString& body, const Moment& m) {
  return html(text::toPageEncoding(PlainResponse(greeting(m) + body + "<br><br>" + expected::kControlBar)));
}

class WebRemoteMpvTest : public WebRemoteFixture, public MprisSandbox {
 protected:
  void SetUp() override {
    const QString address = sharedBusAddress();
    WebRemoteFixture::SetUp();
    if (HasFatalFailure()) return;
    modMain.blDisplayArt = true;
    for (const char* file : {"mpris-memory", "mpris-playlists"}) QFile::remove(paths::dataFolder() + "/" + file);
    startBus(address);
    if (IsSkipped() || HasFatalFailure()) return;
    mpv.start(*this);
    if (IsSkipped() || HasFatalFailure()) return;
    modMain.player = QStringLiteral(QV_BUILD_DIR "/players/mpris");
  }
  void TearDown() override {
    WebRemoteFixture::TearDown();
    mpv.stop();
    stopAll();
  }

  // The now-playing page of mpv's song n, paused at its start.
  void expectSong(const QByteArray& response, int n) {
    const QStringList fields = {"Ana Lua", "Song " + QString::number(n), "Costa", "Fado", "2009", "0:00 / 0:30",
                                "mpv", "", ""};
    expectResponse(response, [&](const Moment& m) {
      return page(expected::normalTable(fields, " ", "<img height=170 width=170 src=\"/wbfittemp.jpg?ts=" + m.stamp + "\">"),
                  m);
    });
  }
  // Asked with Quaverly's data folder, so the script shares the served player's memory of a mute.
  QString state() {
    dataFolder = paths::dataFolder();
    return itunes("state");
  }

  MpvProcess mpv;
};

TEST_F(WebRemoteMpvTest, NowPlayingTransportAndTheCoverBesideTheSongs) {
  expectSong(get("/show"), 1);
  EXPECT_TRUE(get("/wbfittemp.jpg").endsWith("\r\n\r\n" + MpvProcess::cover())) << "the cover file is served";
  get("/playpause");
  EXPECT_TRUE(state().startsWith("playing%@"));
  get("/playpause");
  EXPECT_TRUE(state().startsWith("paused%@"));
  expectSong(get("/next"), 2);
  expectSong(get("/prev"), 1);
}

TEST_F(WebRemoteMpvTest, VolumeAndRepeatRoutesReachMpv) {
  const struct {
    const char* route;
    const char* volumeAndMuted;
  } steps[] = {{"/voldown", "90%@false"}, {"/mute", "90%@true"}, {"/mute", "90%@false"}, {"/volup/", "100%@false"}};
  for (const auto& step : steps) {
    expectSong(get(step.route), 1);
    const QString st = state();
    EXPECT_EQ(st.section("%@", 1, 1) + "%@" + st.section("%@", 4, 4), step.volumeAndMuted) << step.route;
  }
  const struct {
    const char* route;
    const char* message;
    const char* repeat;
  } modes[] = {{"/repeatone", "Repeat set to One", "one"}, {"/repeatall", "Repeat set to All", "all"},
               {"/repeatoff", "Repeat set to Off", "off"}};
  for (const auto& mode : modes) {
    expectResponse(get(mode.route), [&](const Moment& m) { return page(mode.message, m); });
    EXPECT_EQ(state().section("%@", 3, 3), mode.repeat) << mode.route;
  }
}

}  // namespace
}  // namespace mpristest
