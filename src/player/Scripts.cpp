/*
 * Turns QVariant argument lists into text and passes them to the one PlayerChannel instance; the
 * named wrappers fix the script name. libraryFileToImport asks the player for its own library file
 * and falls back to the library file setting.
 */
#include "player/Scripts.h"

#include <QFileInfo>

#include "app/ModMain.h"

namespace {

QStringList texts(const QVariantList& args) {
  QStringList out;
  out.reserve(args.size());
  // toString renders integers as decimal text, as the scripts expect.
  for (const QVariant& arg : args) out << arg.toString();
  return out;
}

}  // namespace

async::Task<PlayerReply> runScript(const QString& name, const QVariantList& args) {
  return PlayerChannel::instance().call(name, texts(args));
}

// Every call's arguments are converted first, so callEach gets them all at once and a served
// player receives them together.
async::Task<QList<PlayerReply>> runScriptEach(const QString& name, const QList<QVariantList>& calls) {
  QList<QStringList> all;
  for (const QVariantList& args : calls) all << texts(args);
  return PlayerChannel::instance().callEach(name, all);
}

async::Task<void> stopServedPlayer() { return PlayerChannel::instance().stop(); }

async::Task<PlayerReply> itunes(const QVariantList& args) { return runScript(QStringLiteral("itunes"), args); }

async::Task<PlayerReply> qvresults(const QVariantList& args) { return runScript(QStringLiteral("qvresults"), args); }

async::Task<QList<PlayerReply>> qvresultsEach(const QList<QVariantList>& calls) {
  return runScriptEach(QStringLiteral("qvresults"), calls);
}

async::Task<PlayerReply> plcontrol(const QVariantList& args) { return runScript(QStringLiteral("plcontrol"), args); }

async::Task<QString> libraryFileToImport() {
  // A player without the word answers with an empty reply or a message, never a path.
  // (The arguments are named first: GCC 12 cannot take a braced list inside co_await.)
  const QVariantList ask{"libraryfile", "x", "x", "itunes"};
  const PlayerReply own = co_await itunes(ask);
  // While not answering, the reply may be a remembered one, so a path counts only from a fresh
  // reply that names an existing file by an absolute path.
  if (!own.unavailable && QFileInfo(own.text).isAbsolute() && QFileInfo(own.text).isFile()) co_return own.text;
  co_return modMain.itunesfile;
}
