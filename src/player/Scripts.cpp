#include "player/Scripts.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <utility>

#include "app/ActivityLog.h"
#include "app/ModMain.h"
#include "app/Paths.h"
#include "player/PlayerFolder.h"
#include "player/ServedPlayer.h"

namespace {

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

QString failed(const QString& name, const QString& reason) {
  Status("Player script " + name + " failed: " + reason);
  return {};
}

// Kept for the life of the process, never destroyed: at exit the player sees its input
// close and ends by itself, with no process handling left to run after the event loop.
ServedPlayer*& servedPlayer() {
  static ServedPlayer* player = nullptr;
  return player;
}

// The served player of the folder, started anew when the setting or the environment
// changed since the last call (the old one is stopped).
ServedPlayer& servedPlayerFor(const QString& program, const QProcessEnvironment& env) {
  ServedPlayer*& player = servedPlayer();
  if (player && (player->program() != program || player->environment() != env)) stopServedPlayer();
  if (!player) player = new ServedPlayer(program, env);
  return *player;
}

QStringList runServed(const QString& program, const QString& name, const QList<QVariantList>& calls) {
  QList<QList<QByteArray>> frames;
  for (const QVariantList& args : calls) {
    QList<QByteArray> fields{name.toUtf8()};
    for (const QVariant& arg : args) fields << arg.toString().toUtf8();
    frames << fields;
  }
  QStringList replies;
  for (const auto& reply : servedPlayerFor(program, scriptEnvironment()).callEach(frames, kScriptTimeoutMs))
    replies << (reply ? withoutOneLineEnd(QString::fromUtf8(*reply)) : QString());
  return replies;
}

QString runOnce(const QString& program, const QString& name, const QVariantList& args) {
  if (!QFileInfo(program).isExecutable()) return failed(name, "not found at " + program);

  QStringList arguments;
  arguments.reserve(args.size());
  for (const QVariant& arg : args) arguments << arg.toString();

  QProcess process;
  process.setProcessEnvironment(scriptEnvironment());
  process.setStandardErrorFile(QProcess::nullDevice());
  process.setStandardInputFile(QProcess::nullDevice());
  QElapsedTimer clock;
  clock.start();
  process.start(program, arguments, QIODevice::ReadOnly);
  if (!process.waitForStarted(kScriptTimeoutMs))
    return failed(name, "could not start (" + process.errorString() + ")");
  const int left = int(qMax<qint64>(0, kScriptTimeoutMs - clock.elapsed()));
  if (!process.waitForFinished(left)) {
    process.kill();
    process.waitForFinished(1000);
    return failed(name, "no answer within " + QString::number(kScriptTimeoutMs / 1000) +
                            " seconds");
  }
  if (process.exitStatus() == QProcess::CrashExit) return failed(name, "crashed");
  return withoutOneLineEnd(QString::fromUtf8(process.readAllStandardOutput()));
}

}  // namespace

QStringList runScriptEach(const QString& name, const QList<QVariantList>& calls) {
  const QString folder = playerFolder(modMain.player);
  const QString serve = folder + "/" + kServeProgram;
  if (!folder.isEmpty() && QFileInfo(serve).isExecutable()) return runServed(serve, name, calls);
  stopServedPlayer();
  QStringList replies;
  for (const QVariantList& args : calls)
    replies << (folder.isEmpty() ? failed(name, "no player folder for \"" + modMain.player + "\"")
                                 : runOnce(folder + "/" + name, name, args));
  return replies;
}

QString runScript(const QString& name, const QVariantList& args) {
  return runScriptEach(name, {args}).front();
}

void stopServedPlayer() {
  ServedPlayer*& player = servedPlayer();
  delete player;
  player = nullptr;
}

QString itunes(const QVariantList& args) { return runScript(QStringLiteral("itunes"), args); }

QString qvresults(const QVariantList& args) { return runScript(QStringLiteral("qvresults"), args); }

QStringList qvresultsEach(const QList<QVariantList>& calls) {
  return runScriptEach(QStringLiteral("qvresults"), calls);
}

QString plcontrol(const QVariantList& args) { return runScript(QStringLiteral("plcontrol"), args); }

QString libraryFileToImport() {
  // A player without the word answers with an empty reply or a message, never a path.
  const QString own = itunes({"libraryfile", "x", "x", "itunes"});
  if (QFileInfo(own).isAbsolute() && QFileInfo(own).isFile()) return own;
  return modMain.itunesfile;
}
