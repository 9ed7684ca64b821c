#pragma once
// The headless heart of Quaverly: the web server with its request handler and watchdog,
// the start-up sequence that brings them up from the preferences, and the Quit path.
// The server window shows and drives it; a test or a headless run uses it directly.
#include <QObject>

#include "db/LibraryWatch.h"
#include "server/RequestHandler.h"
#include "server/Watchdog.h"
#include "server/WebServer.h"

class ServerCore : public QObject {
  Q_OBJECT
 public:
  explicit ServerCore(QObject* parent = nullptr);

  // What the command line sets for this run only, over the preferences: the address
  // and the port to listen on (empty and 0 keep the settings), and listening at
  // start-up whatever the automatic start says.
  struct RunOptions {
    QString address;
    int port = 0;
    bool listen = false;
  };
  RunOptions runOptions;

  // The start-up sequence, run once when the server window opens.
  void open();
  // Closes the database and the listening socket, logs "Socket closed".
  void shutDown();

  WebServer server;
  RequestHandler handler;
  Watchdog watchdog{server, handler.sessions()};
  // Imports the player's library again when the player says it changed.
  db::LibraryWatch libraryWatch;

 private:
  void startListening();
};
