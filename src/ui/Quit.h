#pragma once
// How Quaverly ends: the one clean end of the Quit button and of the termination signals,
// and the watch for those signals.
#include <QObject>
#include <QString>

#include "app/Async.h"

class DnsSd;
class QSocketNotifier;
class ServerCore;

// Closes the database and the listening socket ("Socket closed"), withdraws the DNS-SD
// announcement and stops the served player. The caller quits the event loop once the
// task has finished: the player has ended then, and nothing is left behind.
async::Task<void> quitServer(ServerCore& core, DnsSd& dnssd);

// Turns SIGTERM and SIGINT into a signal on the event loop. The handler only writes the
// signal's number into a pipe that a socket notifier reads: nothing else may run inside a
// signal handler. (Blocking the signals and reading them from a signalfd would pass the
// blocked mask on to every player script started from here.) One at a time.
class QuitSignals : public QObject {
  Q_OBJECT
 public:
  explicit QuitSignals(QObject* parent = nullptr);
  ~QuitSignals() override;

 signals:
  // The first of them arrived: "SIGTERM" or "SIGINT".
  void received(const QString& name);

 private:
  QSocketNotifier* notifier_;
};
