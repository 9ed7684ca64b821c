#include "player/PlayerChannel.h"

#include <QFileInfo>
#include <utility>

#include "app/ActivityLog.h"
#include "app/ModMain.h"
#include "app/Paths.h"
#include "player/PlayerFolder.h"
#include "player/ScriptProcess.h"
#include "player/ServedPlayer.h"
#include "player/StructuredReply.h"

namespace {

constexpr const char* kServeProgram = "serve";

// The variables the scripts get besides those Quaverly was started with.
QList<std::pair<QString, QString>> playerVariables() {
  QList<std::pair<QString, QString>> vars = {{"QUAVERLY_LIBRARY", modMain.itunesfile},
                                             {"QUAVERLY_TEMP", paths::tempItemsFolder()},
                                             {"QUAVERLY_DATA", paths::dataFolder()}};
  // Where MPD is, for the MPD player (libmpdclient reads MPD_HOST and MPD_PORT itself);
  // what is not set leaves the variables Quaverly was started with.
  if (!modMain.mpdHost.trimmed().isEmpty()) vars.append({"MPD_HOST", modMain.mpdHost.trimmed()});
  if (modMain.mpdPort > 0) vars.append({"MPD_PORT", QString::number(modMain.mpdPort)});
  if (!modMain.mpdPassword.isEmpty()) vars.append({"MPD_PASSWORD", modMain.mpdPassword});
  // Which desktop player, for the MPRIS player.
  if (!modMain.mprisPlayer.trimmed().isEmpty())
    vars.append({"QUAVERLY_MPRIS_PLAYER", modMain.mprisPlayer.trimmed()});
  return vars;
}

// Built again only when one of our variables changed: every player call asks for it,
// and a copy of the whole environment per call showed in the request profile. The
// unchanged environment is the same shared object, so comparing it is cheap.
QProcessEnvironment scriptEnvironment() {
  static const QProcessEnvironment base = QProcessEnvironment::systemEnvironment();
  static QList<std::pair<QString, QString>> lastVars;
  static QProcessEnvironment env = base;
  QList<std::pair<QString, QString>> vars = playerVariables();
  if (vars != lastVars) {
    env = base;
    for (const auto& [name, value] : vars) env.insert(name, value);
    lastVars = std::move(vars);
  }
  return env;
}

QString withoutOneLineEnd(QString reply) {
  if (reply.endsWith(QLatin1String("\r\n")))
    reply.chop(2);
  else if (reply.endsWith('\n') || reply.endsWith('\r'))
    reply.chop(1);
  return reply;
}

// Reads that change nothing in the player: the same read waiting at the same moment
// shares one reply, and while the player does not answer, the last reply stands in.
// The reads whose last replies are kept, at most (showplaylist and queue differ by
// their arguments).
constexpr int kRepliesKept = 256;

bool isRead(const QString& script, const QStringList& args) {
  static const QStringList words = {"show", "state", "currentsongid", "listpl", "showplaylist",
                                    "libraryfile", "queue", "changes"};
  return script == QLatin1String("itunes") && !args.isEmpty() && words.contains(args.first().toLower());
}

QString keyOf(const QString& script, const QStringList& args) {
  return script + QChar(0x1f) + args.join(QChar(0x1f));
}

}  // namespace

struct PlayerChannel::Pending {
  QString script;
  QStringList args;
  QString key;
  bool read = false;
  bool probe = false;
  bool started = false;  // a per-call script runs (or ran); a served call is always sent
  std::vector<async::Resolver<PlayerReply>> waiters;

  bool answered() const { return !waiters.empty() && waiters.front().done(); }
  void answer(const PlayerReply& reply) const {
    for (const auto& w : waiters) w.finish(reply);  // those answered before keep that
  }
};

PlayerChannel& PlayerChannel::instance() {
  static PlayerChannel* channel = new PlayerChannel;
  return *channel;
}

PlayerChannel::PlayerChannel() {
  probeTimer_.setSingleShot(true);
  connect(&probeTimer_, &QTimer::timeout, this, &PlayerChannel::probe);
}

PlayerChannel::~PlayerChannel() = default;

void PlayerChannel::setTimeouts(int callMs, int probeMs, int firstPauseMs, int longestPauseMs) {
  callTimeoutMs_ = callMs;
  probeIntervalMs_ = probeMs;
  firstPauseMs_ = firstPauseMs;
  longestPauseMs_ = longestPauseMs;
  stop();
}

async::Task<void> PlayerChannel::stop() {
  probeTimer_.stop();
  probing_ = false;
  std::unique_ptr<ServedPlayer> served = std::move(served_);
  served_.reset();
  folder_.clear();
  std::deque<std::shared_ptr<Pending>> waiting = std::move(inFlight_);
  inFlight_.clear();
  lastReplies_.clear();
  failuresInARow_ = 0;
  pauseMs_ = 0;
  const bool wasAnswering = answering();
  since_ = QDateTime();
  // Their own callbacks find nothing in flight any more: they are answered here.
  const async::Task<void> ended = served ? served->stop() : async::ready();
  served.reset();
  for (const auto& p : waiting) p->answer({});
  if (!wasAnswering) emit answeringChanged(true);
  return ended;
}

QString PlayerChannel::displayName() const {
  const QString folder = QFileInfo(folder_).fileName();
  for (const InstalledPlayer& player : installedPlayers())
    if (playerFolder(player.name) == folder_) return player.displayName;
  return folder.isEmpty() ? QStringLiteral("The player") : "The player " + folder;
}

std::optional<QString> PlayerChannel::unavailableMessage() const {
  if (answering()) return std::nullopt;
  return who_ + " is not answering (since " + since_.toString(QStringLiteral("HH:mm:ss")) + ")";
}

PlayerReply PlayerChannel::fromMemory(const QString& key) const {
  return {lastReplies_.value(key), unavailableMessage()};
}

void PlayerChannel::useCurrentPlayer() {
  const QString folder = playerFolder(modMain.player);
  const QProcessEnvironment environment = scriptEnvironment();
  const QString serve = folder + "/" + kServeProgram;
  const bool servable = !folder.isEmpty() && QFileInfo(serve).isExecutable();
  if (folder == folder_ && environment == environment_ && servable == (served_ != nullptr)) return;
  // Another player, or the same with another library or server: start afresh.
  stop();
  folder_ = folder;
  environment_ = environment;
  if (servable) served_ = std::make_unique<ServedPlayer>(serve, environment_, callTimeoutMs_);
}

async::Task<PlayerReply> PlayerChannel::call(const QString& script, const QStringList& args) {
  useCurrentPlayer();
  const bool read = isRead(script, args);
  const QString key = keyOf(script, args);
  if (!answering()) return async::ready(read ? fromMemory(key) : PlayerReply{{}, unavailableMessage()});
  if (read) {
    // Joins the same read when nothing that changes the player was sent after it.
    for (auto it = inFlight_.rbegin(); it != inFlight_.rend(); ++it) {
      const Pending& p = **it;
      if (p.probe) continue;
      if (!p.read) break;
      if (p.key == key && !p.answered()) {
        (*it)->waiters.emplace_back();
        return (*it)->waiters.back().task();
      }
    }
  }
  return send(script, args, false)->waiters.front().task();
}

async::Task<QList<PlayerReply>> PlayerChannel::callEach(const QString& script, const QList<QStringList>& calls) {
  QList<async::Task<PlayerReply>> sent;
  for (const QStringList& args : calls) sent << call(script, args);
  QList<PlayerReply> replies;
  for (const auto& reply : sent) {
    const PlayerReply answered = co_await reply;
    replies << answered;
  }
  co_return replies;
}

std::shared_ptr<PlayerChannel::Pending> PlayerChannel::send(const QString& script, const QStringList& args,
                                                            bool probe) {
  auto p = std::make_shared<Pending>();
  p->script = script;
  p->args = args;
  p->key = keyOf(script, args);
  p->read = isRead(script, args);
  p->probe = probe;
  p->waiters.emplace_back();
  inFlight_.push_back(p);
  if (served_) {
    QList<QByteArray> fields{script.toUtf8()};
    for (const QString& arg : args) fields << arg.toUtf8();
    p->started = true;
    served_->call(
        fields,
        [this, p](const ServedPlayer::Result& r) {
          using F = ServedPlayer::Failure;
          onReply(p, {r.reply, r.failure == F::NoAnswer, r.failure != F::None && r.failure != F::Stopped, r.first});
        },
        probe);
  } else {
    startNextScript();
  }
  return p;
}

// Per-call scripts run one at a time, in order.
void PlayerChannel::startNextScript() {
  std::shared_ptr<Pending> next;
  for (const auto& p : inFlight_) {
    if (p->started) return;  // one runs
    next = p;
    break;
  }
  if (!next) return;
  next->started = true;
  if (folder_.isEmpty()) {
    const QString setting = modMain.player;
    QTimer::singleShot(0, this, [this, next, setting] {
      scriptFailed(next->script, "no player folder for \"" + setting + "\"");
      onReply(next, {std::nullopt, false, true, true});
    });
    return;
  }
  runScriptProcess(
      next->script, folder_ + "/" + next->script, next->args, environment_, callTimeoutMs_,
      [this, next](const ScriptResult& r) { onReply(next, {r.output, r.timedOut, !r.output.has_value(), true}); },
      next->probe);
}

void PlayerChannel::onReply(const std::shared_ptr<Pending>& p, const Outcome& outcome) {
  const auto at = std::find(inFlight_.begin(), inFlight_.end(), p);
  if (at == inFlight_.end()) return;  // answered by a stop
  inFlight_.erase(at);
  if (p->probe) probing_ = false;
  const QString text = outcome.reply ? withoutOneLineEnd(QString::fromUtf8(*outcome.reply)) : QString();
  const std::optional<Unreachable> unreachable = outcome.reply ? parseUnreachable(text) : std::nullopt;
  // A served player that failed once is started again for the next call (a per-call
  // script is a new process each time anyway).
  const bool failure = outcome.failed && outcome.first;
  if (failure && outcome.timedOut) {
    // A player that hangs: asked again soon, each probe waiting out its own limit, so
    // that its first answer after the hang is seen at once.
    notAnswering(displayName(), probeIntervalMs_);
    p->answer(fromMemory(p->read ? p->key : QString()));
  } else if (failure && served_ && ++failuresInARow_ >= 2) {
    // A served player that fails call after call (it exits or crashes at once): started
    // again after a pause that grows, not at every call.
    pauseMs_ = pauseMs_ ? std::min(pauseMs_ * 2, longestPauseMs_) : std::min(firstPauseMs_, longestPauseMs_);
    Status("The player failed " + QString::number(failuresInARow_) + " calls in a row; trying again in " +
           QString::number(pauseMs_ / 1000.0) + " seconds");
    notAnswering(displayName(), pauseMs_);
    p->answer(fromMemory(p->read ? p->key : QString()));
  } else if (unreachable) {
    const bool first = answering();
    notAnswering(unreachable->what, probeIntervalMs_);
    if (first) Status(unreachable->what + " is not answering: " + unreachable->reason);
    // The one who waited learns why; those after it, since when.
    p->answer({p->read ? lastReplies_.value(p->key) : QString(), unreachable->what + ": " + unreachable->reason});
  } else if (outcome.failed) {
    p->answer(answering() ? PlayerReply{} : fromMemory(p->read ? p->key : QString()));
  } else {
    failuresInARow_ = 0;
    pauseMs_ = 0;
    if (p->read) {
      if (lastReplies_.size() >= kRepliesKept) lastReplies_.clear();
      lastReplies_.insert(p->key, text);
    }
    if (p->probe) answersAgain();
    p->answer({text, std::nullopt});
  }
  if (!served_) startNextScript();
}

void PlayerChannel::notAnswering(const QString& who, int probeAfterMs) {
  who_ = who;
  const bool wasAnswering = answering();
  if (wasAnswering) since_ = QDateTime::currentDateTime();
  // Nobody else waits out the player: what is waiting is answered now. Calls already
  // sent to a served player stay listed, so that its later replies find their place.
  const std::optional<QString> message = unavailableMessage();
  for (auto it = inFlight_.begin(); it != inFlight_.end();) {
    const std::shared_ptr<Pending> p = *it;
    if (!p->probe) p->answer({p->read ? lastReplies_.value(p->key) : QString(), message});
    if (!p->started)
      it = inFlight_.erase(it);
    else
      ++it;
  }
  if (!probing_) probeTimer_.start(probeAfterMs);
  if (wasAnswering) emit answeringChanged(false);
}

void PlayerChannel::answersAgain() {
  if (answering()) return;
  since_ = QDateTime();
  Status(who_ + " is answering again");
  emit answeringChanged(true);
}

void PlayerChannel::probe() {
  if (probing_ || answering()) return;
  useCurrentPlayer();
  if (answering()) return;  // another player was chosen meanwhile
  probing_ = true;
  const QString mode = modMain.loadcomplete ? QStringLiteral("usedb") : QStringLiteral("itunes");
  send(QStringLiteral("itunes"), {"show", "x", "x", mode}, true);
}
