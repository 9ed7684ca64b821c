#pragma once
// The one way to the chosen player. Calls go one after another, in order, to its served
// program or to its per-call scripts, and each caller gets a task that finishes with the
// reply; nobody else waits meanwhile.
//
// - Shared reads: a read (show, state, currentsongid, listpl, …) identical to one still
//   waiting for its reply, with no command sent after it, is not sent again: it shares
//   that reply.
// - Not answering: after a call ran out of time, or the player said that what it drives
//   cannot be reached ("unreachable" replies, docs/players.md), the player is marked as not
//   answering. Reads are then answered at once with the reply last given to the same read
//   (or nothing) and a message naming the player and since when; commands get the
//   message alone. One probe at a time asks the player again in the background; when it
//   answers, calls go to it again.
// - A served player that fails call after call (it exits or crashes at once) is started
//   again after growing pauses, one log line each, instead of at every call.
#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <deque>
#include <memory>
#include <optional>

#include "app/Async.h"

class ServedPlayer;

struct PlayerReply {
  // The reply without one trailing line end; empty after a failure. While the player is
  // not answering: the reply it last gave to the same read, or empty.
  QString text;
  // While the player is not answering: what to tell the visitor instead of a fresh reply.
  std::optional<QString> unavailable;
};

class PlayerChannel : public QObject {
  Q_OBJECT
 public:
  // How long a call may take.
  static constexpr int kCallTimeoutMs = 10'000;
  // How long after a failed probe the next one goes, while the player says its server
  // cannot be reached.
  static constexpr int kProbeIntervalMs = 500;
  // The pauses before a served player that keeps failing is started again: the first,
  // doubled at each failure up to the longest.
  static constexpr int kFirstPauseMs = 1'000;
  static constexpr int kLongestPauseMs = 30'000;

  // The channel of the chosen player, made at the first use and kept for the life of the
  // process (at exit a served player sees its input close and ends by itself).
  static PlayerChannel& instance();

  async::Task<PlayerReply> call(const QString& script, const QStringList& args);
  // Several calls of one script, sent together: a served player takes each next one
  // without waiting for Quaverly.
  async::Task<QList<PlayerReply>> callEach(const QString& script, const QList<QStringList>& calls);

  // Stops the served player, if one runs; calls still waiting get empty replies. The
  // next call starts it again. The task finishes once its process has ended.
  async::Task<void> stop();

  // Whether calls reach the player now, and since when they do not.
  bool answering() const { return !since_.isValid(); }
  std::optional<QString> unavailableMessage() const;

  // Tests shorten the waits.
  void setTimeouts(int callMs, int probeMs, int firstPauseMs, int longestPauseMs);

 signals:
  // The player stopped or started answering.
  void answeringChanged(bool answering);

 private:
  struct Pending;
  struct Transport;

  PlayerChannel();
  ~PlayerChannel() override;

  std::shared_ptr<Pending> send(const QString& script, const QStringList& args, bool probe);
  void startNextScript();
  // What became of a call: its reply, or how it failed. A failure that took several
  // served calls down reaches the first of them with first set, the others without.
  struct Outcome {
    std::optional<QByteArray> reply;
    bool timedOut = false;
    bool failed = false;
    bool first = true;
  };
  void onReply(const std::shared_ptr<Pending>& pending, const Outcome& outcome);
  void useCurrentPlayer();
  // Marks the player as not answering (or keeps it so), answers everyone waiting, and
  // asks it again after the pause.
  void notAnswering(const QString& who, int probeAfterMs);
  void answersAgain();
  void probe();
  QString displayName() const;
  PlayerReply fromMemory(const QString& key) const;

  QString folder_;
  QProcessEnvironment environment_;
  std::unique_ptr<ServedPlayer> served_;
  std::deque<std::shared_ptr<Pending>> inFlight_;  // in the order sent
  QHash<QString, QString> lastReplies_;            // of reads, by call
  QDateTime since_;                                // invalid while answering
  QString who_;
  bool probing_ = false;
  int failuresInARow_ = 0;
  int pauseMs_ = 0;
  QTimer probeTimer_;
  int callTimeoutMs_ = kCallTimeoutMs;
  int probeIntervalMs_ = kProbeIntervalMs;
  int firstPauseMs_ = kFirstPauseMs;
  int longestPauseMs_ = kLongestPauseMs;
};
