#include "app/ServerCore.h"

#include "api/PlayerCalls.h"
#include "app/ActivityLog.h"
#include "app/LoopLateness.h"
#include "app/MachineAddress.h"
#include "app/ModMain.h"
#include "app/PrefsStore.h"
#include "db/DatabaseOperations.h"
#include "db/QueryConnection.h"
#include "pages/FancyFrame.h"
#include "pages/Pictures.h"
#include "pages/PrefsForm.h"
#include "server/SettingsChange.h"
#include "player/Scripts.h"

ServerCore::ServerCore(QObject* parent) : QObject(parent) {
  server.TCPSocket1.setHandler(
      [this](const ListeningSocket::Exchange& exchange) { handler.TCPSocket1_DataAvailable(exchange); });
  server.TCPSocket1.setQuietTest(&RequestHandler::isApiTraffic);
  setSetPrefsHTMLHook(SetPrefsHTML);
  db::setConnectionHook(SetHTML);
}

void ServerCore::open() {
  startLatenessLog(this);
  watchdog.clearCountdown();
  Status("Reading preferences");
  GetPrefs();
  // A failed detection keeps the stored address: a start before the network is up must
  // not pin the server to loopback.
  const std::optional<QString> detected = machineAddress();
  if (modMain.blAutoIPUpdate && detected && *detected != modMain.ipaddress) {
    modMain.ipaddress = *detected;
    Status(UpdateIP() ? "IP Address updated" : "Could not update IP Address");
  }
  if (!runOptions.address.isEmpty()) modMain.ipaddress = runOptions.address;
  if (runOptions.port != 0) modMain.listenport = runOptions.port;
  LoadImages();
  SetHTML();
  SetPrefsHTML();
  if (modMain.autostart || runOptions.listen) {
    startListening();
  } else {
    server.ServerStatus("Stopped");
    Status("Click Start to begin");
    server.takeSettings();
  }
  if (modMain.blautoplay) player::startPlay(modMain.blHideQV, modMain.blHideIT);  // its reply is not used
  if (modMain.blUseDB) {
    if (modMain.blAutoLoadDB)
      DBLoad();
    else
      DBOpen();
    if (modMain.blAutoLoadPL) DBPLReload();
  }
  applySettings(&watchdog, false);  // the database was opened above, as the settings ask
  libraryWatch.start();
}

void ServerCore::startListening() {
  server.ServerStatus("Running");
  server.listenOnSettings();
  Status("Auto-Start. Listening on " + server.listeningAddress());
  if (server.TCPSocket1.LastErrorCode() != 0) {
    // Say so instead of showing a server that does not run.
    server.reportListenFailure();
    server.ServerStatus("Stopped");
  }
}

void ServerCore::shutDown() {
  libraryWatch.stop();
  DBClose();
  server.TCPSocket1.Close();
  Status("Socket closed");
}
