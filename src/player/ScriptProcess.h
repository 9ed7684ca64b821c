#pragma once
// One call of a per-call player script, run without waiting on the event loop: the
// script gets the arguments, standard input from /dev/null and standard error discarded;
// its standard output is the reply. A script that cannot start, crashes or runs longer
// than the time limit gives no reply and one log line naming it.
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QProcessEnvironment;

struct ScriptResult {
  std::optional<QByteArray> output;  // nothing when the call failed (logged)
  bool timedOut = false;
};

// Starts program; done runs once, later (never inside this call). A quiet call logs no
// failure (a probe of a player known not to answer).
void runScriptProcess(const QString& name, const QString& program, const QStringList& arguments,
                      const QProcessEnvironment& environment, int timeoutMs,
                      std::function<void(const ScriptResult&)> done, bool quiet = false);

// The log line of a script's failure: "Player script <name> failed: <reason>".
void scriptFailed(const QString& name, const QString& reason);
