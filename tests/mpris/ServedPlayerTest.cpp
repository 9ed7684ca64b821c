// The desktop player started once as serve: every call over one kept bus connection,
// which finds players that come and go between calls.
#include "BusSandbox.h"
#include "support/TestSupport.h"

namespace mpristest {
namespace {

class ServedPlayerTest : public BusSandbox {
 protected:
  void SetUp() override {
    BusSandbox::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    serve_.setProcessEnvironment(playerEnvironment());
    serve_.start(QStringLiteral(QV_BUILD_DIR "/players/mpris/serve"), {});
    ASSERT_TRUE(serve_.waitForStarted(5000));
  }
  void TearDown() override {
    serve_.closeWriteChannel();
    EXPECT_TRUE(serve_.waitForFinished(5000)) << "serve ends with its input";
    EXPECT_EQ(serve_.exitCode(), 0);
    BusSandbox::TearDown();
  }

  // One call in the served framing; the reply without its line end.
  QString call(const QStringList& fields) {
    QByteArray frame = QByteArray::number(fields.size()) + "\n";
    for (const QString& field : fields) frame += QByteArray::number(field.toUtf8().size()) + "\n" + field.toUtf8() + "\n";
    serve_.write(frame);
    QByteArray reply;
    const auto complete = [&] {
      const qsizetype eol = reply.indexOf('\n');
      return eol >= 0 && reply.size() >= eol + 1 + reply.left(eol).toLongLong() + 1;
    };
    if (!qvtest::waitUntil([&] { return (reply += serve_.readAll(), complete()); }, 10000)) {
      ADD_FAILURE() << "no reply to " << fields.join(' ').toStdString();
      return {};
    }
    const qsizetype eol = reply.indexOf('\n');
    QString text = QString::fromUtf8(reply.mid(eol + 1, reply.left(eol).toLongLong()));
    if (text.endsWith('\n')) text.chop(1);
    return text;
  }

  QProcess serve_;
};

TEST_F(ServedPlayerTest, FindsPlayersThatComeAndGoBetweenCalls) {
  EXPECT_EQ(call({"itunes", "show", "x", "x", "itunes"}), kNotPlaying);
  startFake("fake", {"playlists"});
  EXPECT_EQ(call({"itunes", "show", "x", "x", "itunes"}),
            "Ana Lua%@Mar Aberto%@Costa%@Fado%@2009%@1:07 / 3:42%@Road & Rain%@1%@%@");
  EXPECT_EQ(call({"plcontrol", "repeat", "all"}), "Repeat all");
  EXPECT_EQ(call({"itunes", "mute", "x", "x", "itunes"}), "Volume 50, muted");
  EXPECT_EQ(run("itunes", {"mute", "x", "x", "itunes"}), "Volume 50") << "a script run meanwhile shares the memory";
  EXPECT_EQ(call({"itunes", "listpl", "x", "x", "itunes"}), run("itunes", {"listpl", "x", "x", "itunes"}))
      << "the served player and a script give the same ids";
  stopFake("fake");
  EXPECT_EQ(call({"itunes", "show", "x", "x", "itunes"}), kNotPlaying);
}

TEST_F(ServedPlayerTest, FindsThePlayerAgainAfterTheSessionBusRestarted) {
  const QString playing = "Ana Lua%@Mar Aberto%@Costa%@Fado%@2009%@1:07 / 3:42%@Fake Player%@%@%@";
  startFake("fake");
  EXPECT_EQ(call({"itunes", "show", "x", "x", "itunes"}), playing);
  restartBus();
  if (HasFatalFailure()) return;
  EXPECT_EQ(call({"itunes", "show", "x", "x", "itunes"}), kNotPlaying) << "the player went with the old bus";
  startFake("fake");
  EXPECT_EQ(call({"itunes", "show", "x", "x", "itunes"}), playing) << "found on the new bus";
  EXPECT_EQ(call({"plcontrol", "repeat", "one"}), "Repeat one");
  EXPECT_EQ(fakeLog("fake"), QStringList{"Set LoopStatus Track"});
}

}  // namespace
}  // namespace mpristest
