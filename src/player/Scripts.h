#pragma once
// The player-control scripts of the player the "Player" setting chooses. When the
// player's folder holds a "serve" program, every call goes to that one running process
// (ServedPlayer.h); otherwise each call runs <folder>/<name> with the arguments in order
// (integers as decimal text) and waits for it. Either way the reply is the output
// without one trailing line end; a call that cannot start, crashes or runs longer than
// kScriptTimeoutMs gives an empty reply and one log line.
#include <QString>
#include <QStringList>
#include <QVariantList>

inline constexpr int kScriptTimeoutMs = 10'000;

inline constexpr const char* kServeProgram = "serve";

QString runScript(const QString& name, const QVariantList& args);
// Several calls of one script, in order, and their replies: a served player gets them
// all at once and answers them one after the other.
QStringList runScriptEach(const QString& name, const QList<QVariantList>& calls);

// Stops the served player, if one runs; the next call starts one again.
void stopServedPlayer();

// Playback, now playing, playlists and search.
QString itunes(const QVariantList& args);
// The search-results playlist.
QString qvresults(const QVariantList& args);
QStringList qvresultsEach(const QList<QVariantList>& calls);
// Shuffle and repeat.
QString plcontrol(const QVariantList& args);

// The library file to import: the one the player writes of its own library (its answer
// to "libraryfile", when that is the path of a file), else the library file setting.
QString libraryFileToImport();
