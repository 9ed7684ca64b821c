#pragma once
// Announces the web server on the local network over DNS-SD, through the Avahi daemon,
// so that a phone finds it without an address typed in: an "_http._tcp" service named
// "Quaverly on <host>" with the TXT record "path=/app/" ("_https._tcp" while the server
// speaks its own HTTPS, where plain HTTP is refused). It is announced while the server
// listens on an address other than loopback (a phone could not reach that), follows the
// listener's address and port, takes another name when its own is taken, and is
// withdrawn when the server stops listening. Without a daemon it logs one line and
// announces once one starts. The setting NoDNSSD turns it off.
//
// libavahi-client talks to the daemon over D-Bus on the application's event loop
// (AvahiQtPoll); its requests are short local calls that the daemon answers at once.
#include <QObject>
#include <QString>
#include <QTimer>

#include "server/AvahiQtPoll.h"

struct AvahiClient;
struct AvahiEntryGroup;
class WebServer;

class DnsSd : public QObject {
  Q_OBJECT
 public:
  static constexpr const char* kServiceType = "_http._tcp";
  static constexpr const char* kSecureServiceType = "_https._tcp";
  static constexpr const char* kAppPathRecord = "path=/app/";

  explicit DnsSd(WebServer& server, QObject* parent = nullptr);
  ~DnsSd() override;

  // Announces or withdraws as the setting and the listener now ask; the preferences
  // dialog calls it after a save.
  void update();
  // Withdraws the announcement at once (at quit), whatever the listener says.
  void withdraw();

  // This machine's name on the local network ("box.local") while the service is
  // announced, so that phones find it by that name; else empty.
  QString hostName() const;
  // The service's name while it is announced; else empty.
  QString announcedName() const { return announced_ ? name_ : QString(); }

  // This machine's name on the local network as a running daemon tells it, asked once;
  // empty without a daemon. For a process that announces nothing (--qr).
  static QString localHostName();

 signals:
  // The host name or the announcement changed.
  void changed();

 private:
  struct Listener {
    bool listening = false;
    QString address;
    quint16 port = 0;
    bool https = false;
    bool operator==(const Listener&) const = default;
  };

  bool wanted() const;
  void connectClient();
  void freeClient();
  void publish();
  void takeNextName();
  void clientStateChanged(AvahiClient* client, int state);
  void groupStateChanged(int state);
  QString lastError() const;

  AvahiQtPoll poll_;
  AvahiClient* client_ = nullptr;
  AvahiEntryGroup* group_ = nullptr;
  Listener listener_;   // as the server said last
  Listener published_;  // as announced, or being announced
  QString host_;        // the host name the service's name was made from
  QString name_;
  bool announced_ = false;
  bool toldNoDaemon_ = false;
  // A restart closes and listens again at once: act only on where it ends.
  QTimer settle_;
};
