#pragma once
// The player-control scripts of the player the "Player" setting chooses. When the
// player's folder holds a "serve" program, every call goes to that one running process
// (ServedPlayer.h); otherwise each call runs <folder>/<name> with the arguments in order
// (integers as decimal text) and waits for it. Either way the reply is the output
// without one trailing line end; a call that cannot start, crashes or runs longer than
// kScriptTimeoutMs gives an empty reply and one log line.
#include <QString>
#include <QVariantList>

inline constexpr int kScriptTimeoutMs = 10'000;

inline constexpr const char* kServeProgram = "serve";

QString runScript(const QString& name, const QVariantList& args);

// Stops the served player, if one runs; the next call starts one again.
void stopServedPlayer();

// Playback, now playing, playlists and search.
QString itunes(const QVariantList& args);
// The search-results playlist.
QString qvresults(const QVariantList& args);
// Shuffle and repeat.
QString plcontrol(const QVariantList& args);
