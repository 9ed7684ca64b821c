#include "player/ScriptProcess.h"

#include <QFileInfo>
#include <QProcess>
#include <QTimer>
#include <memory>

#include "app/ActivityLog.h"

void scriptFailed(const QString& name, const QString& reason) {
  Status("Player script " + name + " failed: " + reason);
}

void runScriptProcess(const QString& name, const QString& program, const QStringList& arguments,
                      const QProcessEnvironment& environment, int timeoutMs,
                      std::function<void(const ScriptResult&)> done, bool quiet) {
  const auto failed = [name, quiet](const QString& reason) {
    if (!quiet) scriptFailed(name, reason);
  };
  // Settles the call once, on a later turn of the loop when it fails at once, so that a
  // caller never sees its callback run inside its own call.
  auto settled = std::make_shared<bool>(false);
  auto settle = [settled, done = std::move(done)](const ScriptResult& result) {
    if (*settled) return;
    *settled = true;
    done(result);
  };
  if (!QFileInfo(program).isExecutable()) {
    QTimer::singleShot(0, [failed, program, settle] {
      failed("not found at " + program);
      settle({});
    });
    return;
  }
  auto* process = new QProcess;
  auto* limit = new QTimer(process);
  limit->setSingleShot(true);
  limit->setTimerType(Qt::PreciseTimer);  // a coarse timer may end a call early
  process->setProcessEnvironment(environment);
  process->setStandardErrorFile(QProcess::nullDevice());
  process->setStandardInputFile(QProcess::nullDevice());
  QObject::connect(limit, &QTimer::timeout, process, [=] {
    failed("no answer within " + QString::number(timeoutMs / 1000.0) + " seconds");
    settle({std::nullopt, true});
    process->kill();  // its end, reported by finished, deletes it
  });
  QObject::connect(process, &QProcess::errorOccurred, process, [=](QProcess::ProcessError error) {
    if (error != QProcess::FailedToStart) return;  // the others end in finished
    failed("could not start (" + process->errorString() + ")");
    settle({});
    process->deleteLater();
  });
  QObject::connect(process, &QProcess::finished, process, [=](int, QProcess::ExitStatus exitStatus) {
    limit->stop();
    if (exitStatus == QProcess::CrashExit) {
      if (!*settled) failed(QStringLiteral("crashed"));
      settle({});
    } else {
      settle({process->readAllStandardOutput(), false});
    }
    process->deleteLater();
  });
  limit->start(timeoutMs);
  process->start(program, arguments, QIODevice::ReadOnly);
}
