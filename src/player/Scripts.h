#pragma once
// The player-control scripts of the player the "Player" setting chooses, through its one
// channel (PlayerChannel.h): when the player's folder holds a "serve" program, every call
// goes to that one running process; otherwise each call runs <folder>/<name> with the
// arguments in order (integers as decimal text). Either way the reply is the output
// without one trailing line end; a call that cannot start, crashes or runs longer than
// kScriptTimeoutMs gives an empty reply and one log line. Every call returns at once
// with a task that finishes when the reply is there.
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include "app/Async.h"
#include "player/PlayerChannel.h"

inline constexpr int kScriptTimeoutMs = PlayerChannel::kCallTimeoutMs;

async::Task<PlayerReply> runScript(const QString& name, const QVariantList& args);
// Several calls of one script, in order, and their replies: a served player gets them
// all at once and answers them one after the other.
async::Task<QList<PlayerReply>> runScriptEach(const QString& name, const QList<QVariantList>& calls);

// Stops the served player, if one runs; the next call starts one again. The task
// finishes once its process has ended.
async::Task<void> stopServedPlayer();

// Playback, now playing, playlists and search.
async::Task<PlayerReply> itunes(const QVariantList& args);
// The search-results playlist.
async::Task<PlayerReply> qvresults(const QVariantList& args);
async::Task<QList<PlayerReply>> qvresultsEach(const QList<QVariantList>& calls);
// Shuffle and repeat.
async::Task<PlayerReply> plcontrol(const QVariantList& args);

// The library file to import: the one the player writes of its own library (its answer
// to "libraryfile", when that is the path of a file), else the library file setting.
async::Task<QString> libraryFileToImport();
