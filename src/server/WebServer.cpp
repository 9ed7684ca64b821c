/*
 * Drives the listening socket for Start, Stop and the watchdog's restart. Each listen first copies
 * the address, port and HTTPS files from modMain, so changed settings take effect at the next
 * listen. ServerStatus keeps modMain.ServerStatus, the title and the button states in step, and
 * the watchdog reads that status to skip polls. The socket's connect, progress and error signals
 * only produce log lines and connection times.
 */
#include "server/WebServer.h"

#include <exception>

#include "app/ActivityLog.h"
#include "app/ModMain.h"

WebServer::WebServer(QObject* parent) : QObject(parent) {
  connect(&TCPSocket1, &ListeningSocket::Connected, this, &WebServer::TCPSocket1_Connected);
  connect(&TCPSocket1, &ListeningSocket::SendProgress, this, &WebServer::TCPSocket1_SendProgress);
  connect(&TCPSocket1, &ListeningSocket::Error, this, &WebServer::TCPSocket1_Error);
}

void WebServer::takeSettings() {
  TCPSocket1.Address = modMain.ipaddress;
  TCPSocket1.Port = quint16(modMain.listenport);
  TCPSocket1.CertificateFile = modMain.certificateFile;
  TCPSocket1.KeyFile = modMain.keyFile;
}

void WebServer::listenOnSettings() {
  takeSettings();
  TCPSocket1.Listen();
  tellListening();
}

void WebServer::tellListening() {
  emit listeningChanged(TCPSocket1.isListening(), TCPSocket1.Address, TCPSocket1.Port);
}

QString WebServer::listeningAddress() const {
  return TCPSocket1.Address + ":" + QString::number(TCPSocket1.Port);
}

void WebServer::reportListenFailure() {
  Status("Error " + QString::number(TCPSocket1.LastErrorCode()) + ": " +
         TCPSocket1.LastErrorString());
}

void WebServer::bbStart_Action() {
  listenOnSettings();
  // Logged before the error check, so a failed start shows this line followed by the error.
  Status("Listening on " + listeningAddress());
  if (TCPSocket1.LastErrorCode() != 0) {
    // Say so instead of showing a server that does not run.
    reportListenFailure();
    ServerStatus("Stopped");
    return;
  }
  ServerStatus("Running");
}

void WebServer::bbStop_Action() {
  TCPSocket1.Close();
  Status("Socket closed");
  tellListening();
  ServerStatus("Stopped");
}

bool WebServer::RestartServer() {
  try {
    Status("Restarting...");
    TCPSocket1.Close();
    Status("Socket closed. ");
    tellListening();
    // A failed close is only logged; the listen is still attempted.
    if (TCPSocket1.LastErrorCode() != 0)
      Status("Could not close socket.");
    else
      ServerStatus("Stopped");
    listenOnSettings();
    if (TCPSocket1.LastErrorCode() == ListeningSocket::kTlsFilesUnusable) {
      reportListenFailure();  // names the file: the code alone would not help
      return false;
    }
    if (TCPSocket1.LastErrorCode() != 0) {
      Status("Error starting server: " + QString::number(TCPSocket1.LastErrorCode()));
      return false;
    }
    Status("Listening on " + listeningAddress());
    ServerStatus("Running");
    return true;
  } catch (const std::exception& e) {
    // Any standard exception along the way is logged and counts as a failed restart.
    Status("Exception: 0: " + QString::fromLocal8Bit(e.what()));
    return false;
  }
}

void WebServer::ServerStatus(const QString& state) {
  title_ = "Quaverly - " + state;
  modMain.ServerStatus = state;
  const bool stopped = state.compare(QLatin1String("Stopped"), Qt::CaseInsensitive) == 0;
  // Exactly one button shows pressed: Start for Stopped (in any letter case), Stop for every other
  // state.
  startPressed_ = stopped;
  stopPressed_ = !stopped;
  emit stateShown();
}

void WebServer::TCPSocket1_Connected() {
  Status("Client connected");
  connStartTime = TCPSocket1.connectedAt();
}

// Pictures are sent without these lines (the socket leaves them out).
bool WebServer::TCPSocket1_SendProgress(qint64 bytesSent, qint64 bytesLeft) {
  Status("Sending data. Sent:" + QString::number(bytesSent) + " bytes." + QString::number(bytesLeft) +
         " bytes left");
  return false;
}

void WebServer::TCPSocket1_Error(int code) {
  // Only a lost connection gets a session length; every other code logs just its number.
  if (code == ListeningSocket::kConnectionLost) {
    // Several clients may be connected: the session is that of the one lost.
    connStartTime = TCPSocket1.connectedAt();
    connEndTime = QDateTime::currentDateTimeUtc();
    // Whole seconds elapsed: a 5 ms session that crosses a second's boundary is 0, not 1.
    connTime = double(connStartTime.msecsTo(connEndTime) / 1000);
    Status("Disconnected.  Session time " + QString::number(qint64(connTime)) + " seconds");
  } else {
    Status("Error " + QString::number(code));
  }
}
