#pragma once
// The one process-wide record of settings and run-time state. Every subsystem reads and
// writes these fields directly; they are zeroed at process start and filled by the
// preferences store at start-up.
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <memory>

class plist;
class BetterSQLiteDatabase;
namespace sqlite { class Connection; }

struct ModMain {
  // Network and access settings (persisted).
  QString ipaddress;
  int listenport = 0;
  QString password;
  bool blAutoIPUpdate = false;
  // Host names besides addresses, localhost and this machine's own name that requests
  // may be addressed to, separated by commas (persisted as "AllowedHosts").
  QString AllowedHosts;
  // The reverse proxies whose forwarded headers are believed: addresses or networks
  // (CIDR), separated by commas or blanks (persisted as "TrustedProxies").
  QString TrustedProxies;

  // Output-style flags (persisted); several may be on, the response assembly decides.
  bool blPlain = false;
  bool blfancy = false;
  bool blPDA = false;
  bool blSimpleHTML = false;
  bool blTextOnly = false;
  bool blXML = false;
  bool blDisplayArt = false;

  // Start-up behaviour (persisted).
  bool autostart = false;
  bool blautoplay = false;
  bool blHideIT = false;
  bool blHideQV = false;
  bool blPolling = false;

  // Track-database settings (persisted).
  bool blUseDB = false;
  bool blAutoLoadDB = false;
  bool blAutoLoadPL = false;
  bool blPageResults = false;
  int intResultsPerPage = 0;
  bool blNoQVSR = false;
  QString browseMode;
  QString itunesfile;

  // The player (persisted): empty or "builtin", an installed player's name, or the
  // absolute path of a folder of scripts.
  QString player;
  // Where the MPD player reaches MPD (persisted): a host name, an address or the path of
  // MPD's local socket; empty and 0 leave MPD's own defaults.
  QString mpdHost;
  int mpdPort = 0;
  QString mpdPassword;
  // Which desktop player the MPRIS player drives (persisted): the part of its bus name
  // after "org.mpris.MediaPlayer2."; empty: the one playing, else the first found.
  QString mprisPlayer;
  // Do not announce the web server on the local network over DNS-SD (persisted).
  bool blNoDNSSD = false;
  // The web server's own HTTPS (persisted): a certificate file and its key file, PEM;
  // with either set, the listener speaks TLS only.
  QString certificateFile;
  QString keyFile;
  bool https() const { return !certificateFile.isEmpty() || !keyFile.isEmpty(); }

  // Derived and application state.
  int dbLimit = 0;
  QString ServerStatus;
  bool PrefsVisible = false;
  std::shared_ptr<plist> Prefs;

  // Database state. Shared pointers let this record name the connection types
  // without depending on the database layer.
  bool loadcomplete = false;
  std::shared_ptr<BetterSQLiteDatabase> idb;
  std::shared_ptr<sqlite::Connection> db;
  // The genre of the last genre page, which the next by-genre artist page filters by.
  QString savegenre;
};

extern ModMain modMain;

// Back to the zeroed state of process start (tests use it between cases).
void resetModMain();
