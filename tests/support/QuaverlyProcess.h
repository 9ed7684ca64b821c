#pragma once
// The built quaverly program run by a test, its activity log followed on its standard
// output as it comes. Killed, if still running, when the test ends.
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace qvtest {

class QuaverlyProcess {
 public:
  QuaverlyProcess();
  ~QuaverlyProcess();

  QProcess& process() { return process_; }
  void setEnvironment(const QProcessEnvironment& environment) { process_.setProcessEnvironment(environment); }
  QProcessEnvironment environment() const { return process_.processEnvironment(); }

  // Starts build/quaverly; false when it could not start.
  bool start(const QStringList& arguments);
  // Waits for its end; false when it still runs after timeoutMs.
  bool waitForEnd(int timeoutMs = 30000);
  bool running() const { return process_.state() != QProcess::NotRunning; }

  // The log's messages so far, oldest first, without their time stamps.
  QStringList messages();
  // Waits until the log has that line; false when it ends first or the time is up.
  bool waitForLine(const QString& line, int timeoutMs = 30000);

 private:
  QProcess process_;
  QByteArray log_;
};

}  // namespace qvtest
