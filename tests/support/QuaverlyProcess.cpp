/*
 * Runs the built quaverly binary with the test's environment and collects its standard output in
 * log_, so messages can be searched as they arrive. The destructor kills a process that is still
 * running.
 */
#include "support/QuaverlyProcess.h"

#include "support/TestSupport.h"

namespace qvtest {

QuaverlyProcess::QuaverlyProcess() { process_.setProcessEnvironment(QProcessEnvironment::systemEnvironment()); }

QuaverlyProcess::~QuaverlyProcess() {
  if (!running()) return;
  process_.kill();
  process_.waitForFinished(5000);
}

bool QuaverlyProcess::start(const QStringList& arguments) {
  process_.start(QStringLiteral(QV_BUILD_DIR "/quaverly"), arguments);
  return process_.waitForStarted(10000);
}

bool QuaverlyProcess::waitForEnd(int timeoutMs) { return waitUntil([&] { return !running(); }, timeoutMs); }

QStringList QuaverlyProcess::messages() {
  // Each call adds whatever has arrived since the last call to log_, so earlier lines stay in the
  // result. Each line keeps only the text after its first "] ".
  log_ += process_.readAllStandardOutput();
  QStringList lines;
  for (const QString& line : QString::fromUtf8(log_).split('\n', Qt::SkipEmptyParts))
    lines << line.mid(line.indexOf(QLatin1String("] ")) + 2);
  return lines;
}

bool QuaverlyProcess::waitForLine(const QString& line, int timeoutMs) {
  // Stops early when the process ends, then checks once more so that a line printed just before
  // exit still counts.
  waitUntil([&] { return messages().contains(line) || !running(); }, timeoutMs);
  return messages().contains(line);
}

}  // namespace qvtest
