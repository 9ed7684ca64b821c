// The built-in player started as serve: the same replies as one process per call, and
// a served player killed at any moment loses nothing a later call relies on.
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <csignal>

#include "PlayerSandbox.h"
#include "player/PlayerFraming.h"

namespace qvtest {
namespace {

// The built-in player's serve, in a sandbox's folders.
class Served {
 public:
  // The child gets the sandbox's data and temp folders through its environment. This lets the
  // served player and the sandbox's one-process-per-call runs share the same state files, which
  // the later tests rely on.
  explicit Served(const PlayerSandbox& sandbox, const QString& library) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QUAVERLY_LIBRARY", library);
    env.insert("QUAVERLY_DATA", sandbox.dataDir());
    env.insert("QUAVERLY_TEMP", sandbox.tempDir());
    process_.setProcessEnvironment(env);
    process_.start(QStringLiteral(QV_BUILD_DIR) + "/players/builtin/serve", QStringList());
    process_.waitForStarted();
  }
  // On Unix QProcess::kill sends SIGKILL. Waiting for the end reaps the child, so no process
  // outlives this object.
  ~Served() {
    process_.kill();
    process_.waitForFinished();
  }

  // Sends one call, made of the script name then its arguments as fields. It then reads output
  // until parseReply finds one complete reply. The buffer starts empty on each call, so each call
  // waits for exactly one reply.
  QString call(const QString& script, const QStringList& args) {
    QList<QByteArray> fields{script.toUtf8()};
    for (const QString& arg : args) fields << arg.toUtf8();
    process_.write(encodeCall(fields));
    QByteArray buffer;
    for (;;) {
      const ReplyParse parsed = parseReply(buffer);
      if (parsed.status == ReplyParse::Complete) {
        QByteArray reply = parsed.reply;
        // One trailing newline is dropped so the reply compares equal to the sandbox's per-call
        // run in the first test.
        if (reply.endsWith('\n')) reply.chop(1);
        return QString::fromUtf8(reply);
      }
      // A malformed reply, or 10 seconds with no new output, returns a marker that matches no real
      // reply. A dead or hung server then fails the comparison instead of blocking the test.
      if (parsed.status == ReplyParse::Malformed || !process_.waitForReadyRead(10000)) return "<no reply>";
      buffer += process_.readAllStandardOutput();
    }
  }

  // Gives tests direct access for killing the process, closing its input and reading its exit.
  QProcess& process() { return process_; }

 private:
  QProcess process_;
};

using Call = std::pair<QString, QStringList>;

// Calls whose replies do not depend on the clock.
const QList<Call> kCalls = {
    {"itunes", {"show", "x", "x", "usedb"}},
    {"itunes", {"listpl", "x", "x", "itunes"}},
    {"itunes", {"search", "a", "name", "createpl"}},
    {"qvresults", {"createplaylist", "x"}},
    {"qvresults", {"addtoplaylist", "103"}},
    {"qvresults", {"addtoplaylist", "101"}},
    {"qvresults", {"addtoplaylist", "999999"}},
    {"itunes", {"listpl", "x", "x", "itunes"}},
    {"plcontrol", {"repeat", "all"}},
    {"plcontrol", {"shuffle", "maybe"}},
    {"itunes", {"volup", "x", "x", "itunes"}},
    {"itunes", {"setvolume", "30", "x", "itunes"}},
    {"itunes", {"state", "x", "x", "itunes"}},
    {"itunes", {"currentsongid", "x", "x", "itunes"}},
    {"itunes", {"nosuchword", "x", "x", "itunes"}},
    {"itunes", {"queueadd", "end", "105", "101"}},
    {"itunes", {"queuemove", "1", "0"}},
    {"itunes", {"queue", "0", "10"}},
    {"itunes", {"changes", "x"}},
};

// There are two sandboxes with the same library, one per way of calling. The state built up by
// earlier calls, such as results, queue and volume, grows alike in both, so the order of kCalls
// matters.
TEST(ServedPlayer, AnswersExactlyAsOneProcessPerCall) {
  const QString library = simFixture("small_library.xml");
  PlayerSandbox perCall(library), servedBox(library);
  Served served(servedBox, library);
  for (const auto& [script, args] : kCalls) {
    // Each failure names the call that caused it.
    SCOPED_TRACE((script + " " + args.join(' ')).toStdString());
    EXPECT_EQ(served.call(script, args), perCall.run(script, args));
  }
}

TEST(ServedPlayer, AKilledServedPlayerLosesNothingALaterCallReliesOn) {
  const QString library = simFixture("small_library.xml");
  PlayerSandbox box(library);
  {
    Served served(box, library);
    served.call("itunes", {"volup", "x", "x", "itunes"});
    served.call("plcontrol", {"repeat", "one"});
    const QString id = served.call("qvresults", {"createplaylist", "x"});
    served.call("qvresults", {"addtoplaylist", "105"});
    served.call("qvresults", {"addtoplaylist", "107"});
    ::kill(pid_t(served.process().processId()), SIGKILL);
    // SIGKILL gives the served player no chance to write anything more, so only what it had
    // already stored survives. Waiting reaps it before the per-call runs read its files.
    served.process().waitForFinished();
    // Volume 60 is one volume-up from 50, and repeat is the one set before the kill.
    EXPECT_EQ(box.run("itunes", {"state", "x", "x", "itunes"}), "stopped%@60%@false%@one%@false%@");
    // Both tracks added before the kill are still in the playlist.
    EXPECT_EQ(box.run("itunes", {"showplaylist", id, "x", "itunes"}).count("playsong.qv"), 2);
  }
}

// Files changed by a per-call run between two served calls must be read afresh, not taken from
// what the served process held.
TEST(ServedPlayer, SeesFilesThatAnotherCallChangedMeanwhile) {
  const QString library = simFixture("small_library.xml");
  PlayerSandbox box(library);
  Served served(box, library);
  const QString id = served.call("qvresults", {"createplaylist", "x"});
  served.call("qvresults", {"addtoplaylist", "101"});
  served.call("itunes", {"volup", "x", "x", "itunes"});
  // One process per call, meanwhile: new results and a new volume.
  EXPECT_EQ(box.run("qvresults", {"createplaylist", "x"}), id);
  box.run("qvresults", {"addtoplaylist", "109"});
  box.run("itunes", {"voldown", "x", "x", "itunes"});
  // Two volume-downs from the served player's 60 give the 40 checked at the end.
  box.run("itunes", {"voldown", "x", "x", "itunes"});
  const QString listing = served.call("itunes", {"showplaylist", id, "x", "itunes"});
  // Only track 109 is listed: the served player's earlier 101 is gone after the per-call
  // createplaylist. This shows the served player read the results file anew.
  EXPECT_EQ(listing.count("playsong.qv"), 1);
  EXPECT_TRUE(listing.contains("tid=109"));
  EXPECT_EQ(served.call("itunes", {"state", "x", "x", "itunes"}), "stopped%@40%@false%@off%@false%@");
}

TEST(ServedPlayer, EndsWhenItsInputEndsAndOnAMalformedCall) {
  const QString library = simFixture("small_library.xml");
  PlayerSandbox box(library);
  {
    Served served(box, library);
    EXPECT_EQ(served.call("plcontrol", {"repeat", "all"}), "Repeat all");
    // Closing its input is the end of the served player's input, and it must then exit normally
    // with code 0.
    served.process().closeWriteChannel();
    ASSERT_TRUE(served.process().waitForFinished(5000));
    EXPECT_EQ(served.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(served.process().exitCode(), 0);
  }
  {
    Served served(box, library);
    // These bytes are not accepted as a call. The player must exit with code 2 and write nothing
    // to its output.
    served.process().write("2\n6\nitunes\nfour\nshow\n");
    ASSERT_TRUE(served.process().waitForFinished(5000));
    EXPECT_EQ(served.process().exitCode(), 2);
    EXPECT_TRUE(served.process().readAllStandardOutput().isEmpty());
  }
}

}  // namespace
}  // namespace qvtest
