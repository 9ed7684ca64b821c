#include "ui/Terminal.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QHostAddress>
#include <QTimer>
#include <cstdio>

#include "app/ActivityLog.h"
#include "app/MachineAddress.h"
#include "app/ModMain.h"
#include "app/PrefsStore.h"
#include "server/DnsSd.h"
#include "ui/PhoneAddress.h"
#include "ui/QrCode.h"
#include "ui/Quit.h"

int runHeadless(const ServerCore::RunOptions& options) {
  ServerCore core;
  DnsSd dnssd(core.server);
  core.runOptions = options;
  core.runOptions.listen = true;
  QuitSignals quitSignals;
  QObject::connect(&quitSignals, &QuitSignals::received, &core, [&](const QString& name) {
    Status("Quitting on " + name);
    quitServer(core, dnssd).then([] { QCoreApplication::quit(); });
  });
  // Start-up runs on the event loop, as it does when the server window first shows.
  QTimer::singleShot(0, &core, [&] { core.open(); });
  return QCoreApplication::exec();
}

int printPhoneCode(const ServerCore::RunOptions& options) {
  // Standard output is for the code and the address alone.
  activityLog().setEcho(false);
  GetPrefs();
  const QString address = options.address.isEmpty() ? modMain.ipaddress : options.address;
  const int port = options.port != 0 ? options.port : modMain.listenport;
  // The name on the local network counts only where the server would be announced.
  const bool announced = !modMain.blNoDNSSD && !QHostAddress(address).isLoopback();
  const PhoneAddress phone =
      phoneAddress(address, port, announced ? DnsSd::localHostName() : QString(), machineAddress(), modMain.https());
  const QrCode code = QrCode::encode(phone.url);
  if (code.isNull()) {
    std::fprintf(stderr, "The address %s does not fit in a QR code.\n", qPrintable(phone.url));
    return 1;
  }
  const QByteArray out = (code.halfBlocks(::isatty(STDOUT_FILENO) == 1) + phone.url + "\n").toUtf8();
  std::fwrite(out.constData(), 1, size_t(out.size()), stdout);
  std::fflush(stdout);
  if (!phone.reachable)
    std::fprintf(stderr,
                 "Quaverly listens on %s only, where no phone reaches it: set another Listening IP Address "
                 "in the settings, or start it with --listen.\n",
                 qPrintable(address));
  return 0;
}
