#pragma once
// A real Avahi daemon and the Avahi tools, for the DNS-SD tests. The tests run through
// with-avahi.sh, in a network namespace of their own with a private system bus; each test
// starts its own daemon there (named "quaverly-test", on the namespace's qv0 only) and
// stops it by its process id.
#include <QProcess>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace dnssdtest {

inline constexpr const char* kHost = "quaverly-test";

// Empty inside with-avahi.sh; else why the tests cannot run.
QString missingNamespace();
// The namespace's address to listen on (192.0.2.1).
QString namespaceAddress();

class AvahiDaemon {
 public:
  explicit AvahiDaemon(const QString& folder);
  ~AvahiDaemon();

  // Starts the daemon and waits until it serves; false, with its output in error(), when
  // it does not.
  bool start();
  void stop();
  QString error() const { return error_; }

 private:
  QString folder_;
  std::unique_ptr<QProcess> process_;
  QString error_;
};

// One service as avahi-browse resolves it.
struct Service {
  QString name, host, address, txt;
  int port = 0;
};

// What avahi-browse finds of services of a type ("_http._tcp" unless another is given):
// each look runs it afresh to the end of what the daemon knows (-rpt), so a service that
// changed is seen as it is now.
class Browser {
 public:
  explicit Browser(QString type = QStringLiteral("_http._tcp")) : type_(std::move(type)) {}
  // The service of that name as the daemon resolves it now, if it is there.
  std::optional<Service> find(const QString& name) const;
  // Waits until a service of that name (and port, when not 0) is there.
  bool waitForService(const QString& name, int port = 0, int timeoutMs = 20000) const;
  // Waits until no service of that name is there.
  bool waitForRemoval(const QString& name, int timeoutMs = 20000) const;

 private:
  QString type_;
};

// avahi-publish -s NAME _http._tcp PORT, left running until destroyed; start() waits until
// the daemon has established it.
class Publisher {
 public:
  Publisher(const QString& name, int port);
  ~Publisher();
  bool start();

 private:
  QString name_;
  int port_;
  std::unique_ptr<QProcess> process_;
};

// Runs a program to its end (bounded), letting the event loop run meanwhile; its
// standard output.
QString runToEnd(const QString& program, const QStringList& arguments, int timeoutMs = 20000);

}  // namespace dnssdtest
