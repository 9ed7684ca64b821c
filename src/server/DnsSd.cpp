#include "server/DnsSd.h"

#include <avahi-client/client.h>
#include <avahi-client/publish.h>
#include <avahi-common/alternative.h>
#include <avahi-common/error.h>
#include <avahi-common/malloc.h>

#include <QHostAddress>
#include <QNetworkInterface>

#include "app/ActivityLog.h"
#include "app/ModMain.h"
#include "server/HostCheck.h"
#include "server/WebServer.h"

namespace {

// Names tried in one go when the one wanted is taken (each try asks the daemon).
constexpr int kMaxNameTries = 20;

// Where to announce: on the interface that holds the listening address, or on all of
// them for an address that stands for any (or one the listener cannot read, which it
// takes as any).
struct Scope {
  AvahiIfIndex interface = AVAHI_IF_UNSPEC;
  AvahiProtocol protocol = AVAHI_PROTO_UNSPEC;
};

Scope scopeOf(const QString& address) {
  QHostAddress ip;
  if (!ip.setAddress(address) || ip == QHostAddress::Any) return {};
  const AvahiProtocol protocol =
      ip.protocol() == QAbstractSocket::IPv6Protocol ? AVAHI_PROTO_INET6 : AVAHI_PROTO_INET;
  if (ip == QHostAddress::AnyIPv4 || ip == QHostAddress::AnyIPv6) return {AVAHI_IF_UNSPEC, protocol};
  for (const QNetworkInterface& iface : QNetworkInterface::allInterfaces())
    for (const QNetworkAddressEntry& entry : iface.addressEntries())
      if (entry.ip().isEqual(ip)) return {iface.index(), protocol};
  return {AVAHI_IF_UNSPEC, protocol};
}

QString errorText(int error) { return QString::fromUtf8(avahi_strerror(error)); }

}  // namespace

DnsSd::DnsSd(WebServer& server, QObject* parent) : QObject(parent) {
  settle_.setSingleShot(true);
  settle_.setInterval(0);
  connect(&settle_, &QTimer::timeout, this, &DnsSd::update);
  connect(&server, &WebServer::listeningChanged, this,
          [this, &server](bool listening, const QString& address, quint16 port) {
            listener_ = {listening, address, port, server.TCPSocket1.speaksTls()};
            settle_.start();
          });
  // Phones reach us by the name the daemon announces, which after a conflict on the
  // network is not the machine's own ("box-2.local").
  connect(this, &DnsSd::changed, this, [this] { hostcheck::setAnnouncedName(hostName()); });
}

DnsSd::~DnsSd() {
  hostcheck::setAnnouncedName({});
  // The daemon drops what a client announced when the client goes.
  if (client_) avahi_client_free(client_);
}

bool DnsSd::wanted() const {
  return !modMain.blNoDNSSD && listener_.listening && !QHostAddress(listener_.address).isLoopback();
}

void DnsSd::update() {
  if (modMain.blNoDNSSD) {
    freeClient();
  } else if (!wanted()) {
    withdraw();
  } else if (!client_) {
    connectClient();  // announces once the daemon runs
  } else if (avahi_client_get_state(client_) == AVAHI_CLIENT_S_RUNNING && published_ != listener_) {
    publish();
  }
}

void DnsSd::connectClient() {
  int error = 0;
  // The first state arrives from inside avahi_client_new, before it returns the client.
  AvahiClient* client = avahi_client_new(
      poll_.api(), AVAHI_CLIENT_NO_FAIL,
      [](AvahiClient* c, AvahiClientState state, void* self) {
        static_cast<DnsSd*>(self)->clientStateChanged(c, state);
      },
      this, &error);
  client_ = client;
  if (client) return;
  group_ = nullptr;
  published_ = {};
  if (!toldNoDaemon_) Status("DNS-SD: cannot reach the Avahi daemon (" + errorText(error) + ")");
  toldNoDaemon_ = true;
}

void DnsSd::freeClient() {
  withdraw();
  if (!client_) return;
  avahi_client_free(client_);  // and its entry group
  client_ = nullptr;
  group_ = nullptr;
  emit changed();
}

void DnsSd::clientStateChanged(AvahiClient* client, int state) {
  const bool creating = client_ == nullptr;
  if (creating && state != AVAHI_CLIENT_FAILURE) client_ = client;
  switch (state) {
    case AVAHI_CLIENT_S_RUNNING:
      emit changed();
      if (wanted()) publish();
      break;
    case AVAHI_CLIENT_S_COLLISION:
    case AVAHI_CLIENT_S_REGISTERING:
      // The daemon is changing the host name: announce again under the new one.
      if (group_) avahi_entry_group_reset(group_);
      announced_ = false;
      published_ = {};
      emit changed();
      break;
    case AVAHI_CLIENT_CONNECTING:
      if (!toldNoDaemon_) Status("DNS-SD: no Avahi daemon is running; Quaverly is announced once one starts");
      toldNoDaemon_ = true;
      break;
    case AVAHI_CLIENT_FAILURE: {
      if (creating) break;  // avahi_client_new fails and says why
      const int error = avahi_client_errno(client);
      const bool daemonStopped = error == AVAHI_ERR_DISCONNECTED;
      announced_ = false;
      published_ = {};
      toldNoDaemon_ = true;
      Status(daemonStopped ? QStringLiteral("DNS-SD: the Avahi daemon stopped; Quaverly is announced again once one starts")
                           : "DNS-SD: " + errorText(error));
      emit changed();
      // The client is done for. Not freed inside its own callback; when the daemon went
      // away, a new one waits for it to come back.
      QTimer::singleShot(0, this, [this, client, daemonStopped] {
        if (client_ != client) return;
        freeClient();
        if (daemonStopped) update();
      });
      break;
    }
    default:
      break;
  }
}

void DnsSd::publish() {
  const QString host = QString::fromUtf8(avahi_client_get_host_name(client_));
  if (host != host_ || name_.isEmpty()) {
    host_ = host;
    name_ = "Quaverly on " + host;
  }
  if (!group_) {
    group_ = avahi_entry_group_new(
        client_,
        [](AvahiEntryGroup*, AvahiEntryGroupState state, void* self) {
          static_cast<DnsSd*>(self)->groupStateChanged(state);
        },
        this);
    if (!group_) {
      Status("DNS-SD: could not announce: " + lastError());
      return;
    }
  }
  avahi_entry_group_reset(group_);
  announced_ = false;
  published_ = listener_;
  const Scope scope = scopeOf(listener_.address);
  for (int tries = 0; tries < kMaxNameTries; ++tries) {
    int error = avahi_entry_group_add_service(group_, scope.interface, scope.protocol, AvahiPublishFlags(0),
                                              name_.toUtf8().constData(),
                                              listener_.https ? kSecureServiceType : kServiceType, nullptr, nullptr,
                                              listener_.port, kAppPathRecord, nullptr);
    if (error == AVAHI_ERR_COLLISION) {
      takeNextName();
      continue;
    }
    if (error == AVAHI_OK) error = avahi_entry_group_commit(group_);
    if (error != AVAHI_OK) Status("DNS-SD: could not announce: " + errorText(error));
    return;
  }
  Status("DNS-SD: could not announce: no free name");
}

void DnsSd::takeNextName() {
  char* next = avahi_alternative_service_name(name_.toUtf8().constData());
  const QString taken = name_;
  name_ = QString::fromUtf8(next);
  avahi_free(next);
  Status("DNS-SD: the name \"" + taken + "\" is taken; trying \"" + name_ + "\"");
}

void DnsSd::groupStateChanged(int state) {
  switch (state) {
    case AVAHI_ENTRY_GROUP_ESTABLISHED:
      announced_ = true;
      Status("DNS-SD: announced \"" + name_ + "\" on port " + QString::number(published_.port));
      emit changed();
      break;
    case AVAHI_ENTRY_GROUP_COLLISION:
      // Another machine on the network has the name.
      takeNextName();
      publish();
      break;
    case AVAHI_ENTRY_GROUP_FAILURE:
      Status("DNS-SD: could not announce: " + lastError());
      break;
    default:
      break;
  }
}

void DnsSd::withdraw() {
  published_ = {};
  if (group_) avahi_entry_group_reset(group_);
  if (!announced_) return;
  announced_ = false;
  Status("DNS-SD: withdrew \"" + name_ + "\"");
  emit changed();
}

QString DnsSd::hostName() const {
  if (!announced_ || !client_) return {};
  return QString::fromUtf8(avahi_client_get_host_name_fqdn(client_));
}

QString DnsSd::lastError() const { return client_ ? errorText(avahi_client_errno(client_)) : QString(); }

QString DnsSd::localHostName() {
  AvahiQtPoll poll;
  AvahiClient* client = avahi_client_new(poll.api(), AvahiClientFlags(0), nullptr, nullptr, nullptr);
  if (!client) return {};
  QString name;
  if (avahi_client_get_state(client) == AVAHI_CLIENT_S_RUNNING)
    name = QString::fromUtf8(avahi_client_get_host_name_fqdn(client));
  avahi_client_free(client);
  return name;
}
