/*
 * Measures event-loop lateness with a 10 ms precise timer and appends the worst lateness of each
 * second to the file the environment variable names.
 */
#include "app/LoopLateness.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>
#include <memory>

namespace {

constexpr int kIntervalMs = 10;
constexpr int kReportEveryMs = 1000;

}  // namespace

void startLatenessLog(QObject* parent) {
  // Only the first call with the variable set starts a timer; later calls do nothing.
  static bool started = false;
  const QString path = qEnvironmentVariable("QUAVERLY_LATENESS_LOG");
  if (started || path.isEmpty()) return;
  started = true;
  auto* timer = new QTimer(parent);
  timer->setTimerType(Qt::PreciseTimer);
  auto clock = std::make_shared<QElapsedTimer>();
  auto sinceReport = std::make_shared<QElapsedTimer>();
  auto worst = std::make_shared<qint64>(0);
  clock->start();
  sinceReport->start();
  QObject::connect(timer, &QTimer::timeout, timer, [=] {
    *worst = std::max(*worst, clock->restart() - kIntervalMs);
    if (sinceReport->elapsed() < kReportEveryMs) return;
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Append))
      file.write(QByteArray::number(QDateTime::currentMSecsSinceEpoch()) + ' ' + QByteArray::number(*worst) + '\n');
    *worst = 0;
    sinceReport->restart();
  });
  timer->start(kIntervalMs);
}
