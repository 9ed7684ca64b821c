/*
 * Runs a real avahi-daemon and the Avahi command-line tools as child processes, and reads what
 * they report. AvahiDaemon writes its config when constructed; start() launches the daemon and
 * polls its merged output until the startup line appears or the process exits. Browser reruns
 * avahi-browse to its end on every look and replays the lines in order, so the outcome is the
 * service's latest state. The wait methods poll that look. Publisher waits for avahi-publish to
 * report its name. Every stop goes through stopProcess.
 */
#include "AvahiDaemon.h"

#include <signal.h>

#include <QDir>

#include "support/TestSupport.h"

namespace dnssdtest {
namespace {

// Stops a process started here, by its id: SIGTERM, then SIGKILL after a grace.
void stopProcess(QProcess& process) {
  // QProcess::processId() is 0 for a process that is not running, and kill(0, …) would signal this
  // whole process group, so a stopped process must return here.
  if (process.state() == QProcess::NotRunning) return;
  ::kill(pid_t(process.processId()), SIGTERM);
  // Polls for up to 10 s after SIGTERM. If the process is still running, it gets SIGKILL and up to
  // 5 s more to finish.
  if (!qvtest::waitUntil([&] { return process.state() == QProcess::NotRunning; }, 10000)) {
    ::kill(pid_t(process.processId()), SIGKILL);
    process.waitForFinished(5000);
  }
}

// avahi-browse writes names with "\DDD" for characters such as the space.
QString unescaped(const QString& text) {
  QByteArray out;
  const QByteArray in = text.toUtf8();
  // Works on UTF-8 bytes, so multibyte characters pass through unchanged. For example,
  // "Quaverly\032on" gives "Quaverly on". A backslash not followed by three digits is kept as it
  // is.
  for (qsizetype i = 0; i < in.size(); ++i) {
    const QByteArray code = in.mid(i + 1, 3);
    bool decimal = code.size() == 3;
    for (const char c : code) decimal = decimal && c >= '0' && c <= '9';
    if (in[i] == '\\' && decimal) {
      out += char(code.toInt());
      // Skips the three digits; the loop's ++i then skips past them, so the backslash and its code
      // become one byte.
      i += 3;
    } else {
      out += in[i];
    }
  }
  return QString::fromUtf8(out);
}

}  // namespace

QString missingNamespace() {
  // Unset and empty are treated alike.
  if (qEnvironmentVariableIsEmpty("QV_DNSSD_NAMESPACE"))
    return QStringLiteral("Run through tests/dnssd/with-avahi.sh, which makes the private network and bus");
  return {};
}

// Empty when the variable is unset.
QString namespaceAddress() { return qEnvironmentVariable("QV_DNSSD_ADDRESS"); }

AvahiDaemon::AvahiDaemon(const QString& folder) : folder_(folder) {
  QDir().mkpath(folder_);
  // Only the namespace's veth end: the loopback has no multicast.
  qvtest::writeFile(folder_ + "/avahi-daemon.conf",
                    "[server]\nhost-name=" + QByteArray(kHost) +
                        "\nuse-ipv4=yes\nuse-ipv6=no\nallow-interfaces=qv0\n"
                        "[wide-area]\nenable-wide-area=no\n"
                        "[publish]\npublish-hinfo=no\npublish-workstation=no\n");
}

AvahiDaemon::~AvahiDaemon() { stop(); }

bool AvahiDaemon::start() {
  QDir().mkpath(QStringLiteral("/run/avahi-daemon"));  // the namespace's own /run
  process_ = std::make_unique<QProcess>();
  // Merged so the startup line is found on either stream.
  process_->setProcessChannelMode(QProcess::MergedChannels);
  process_->start(QStringLiteral("avahi-daemon"),
                  {"-f", folder_ + "/avahi-daemon.conf", "--no-drop-root", "--no-chroot", "--no-proc-title"});
  QByteArray output;
  const bool ready = qvtest::waitUntil(
      [&] {
        // Output is accumulated across polls because the startup line may arrive split over
        // several reads.
        output += process_->readAll();
        return output.contains("Server startup complete") || process_->state() == QProcess::NotRunning;
      },
      30000);
  // waitUntil is also true when the daemon exits early, so the text is checked again. On failure,
  // whatever it printed becomes error().
  if (ready && output.contains("Server startup complete")) return true;
  error_ = QString::fromUtf8(output);
  stop();
  return false;
}

void AvahiDaemon::stop() {
  // Does nothing before start(). A second call returns at stopProcess's NotRunning check.
  if (process_) stopProcess(*process_);
}

std::optional<Service> Browser::find(const QString& name) const {
  // Lines in order: "+" a service came, "-" it went, "=" its resolution.
  std::optional<Service> found;
  // -r resolves, -p prints semicolon-separated lines, and -t ends once the daemon's current list
  // is printed.
  const QString dump = runToEnd(QStringLiteral("avahi-browse"), {"-rpt", type_});
  for (const QString& line : dump.split('\n', Qt::SkipEmptyParts)) {
    const QStringList f = line.split(';');
    // Field 3 is the escaped service name. Short lines and other names are skipped.
    if (f.size() < 4 || unescaped(f[3]) != name) continue;
    if (f[0] == QLatin1String("-")) {
      // A removal undoes any earlier resolution, so a service that went and came back counts only
      // by its later lines.
      found.reset();
    } else if (f[0] == QLatin1String("=") && f.size() >= 10) {
      QString txt = f[9];
      if (txt.startsWith('"') && txt.endsWith('"')) txt = txt.mid(1, txt.size() - 2);
      found = Service{name, f[6], f[7], txt, f[8].toInt()};
    }
  }
  return found;
}

bool Browser::waitForService(const QString& name, int port, int timeoutMs) const {
  return qvtest::waitUntil(
      [&] {
        const auto found = find(name);
        // Port 0 accepts the service on any port.
        return found && (port == 0 || found->port == port);
      },
      timeoutMs);
}

bool Browser::waitForRemoval(const QString& name, int timeoutMs) const {
  return qvtest::waitUntil([&] { return !find(name); }, timeoutMs);
}

Publisher::Publisher(const QString& name, int port) : name_(name), port_(port) {}

Publisher::~Publisher() {
  if (process_) stopProcess(*process_);
}

bool Publisher::start() {
  process_ = std::make_unique<QProcess>();
  process_->setProcessChannelMode(QProcess::MergedChannels);
  process_->start(QStringLiteral("avahi-publish"), {"-s", name_, "_http._tcp", QString::number(port_)});
  QByteArray output;
  return qvtest::waitUntil(
      [&] {
        output += process_->readAll();
        // Reads from both streams, as in AvahiDaemon::start().
        return output.contains("Established under name") || process_->state() == QProcess::NotRunning;
      },
      20000) &&
         output.contains("Established under name");
}

QString runToEnd(const QString& program, const QStringList& arguments, int timeoutMs) {
  QProcess process;
  process.start(program, arguments);
  // The wait's result is ignored. stopProcess then ends a program still running, so the output
  // read below always comes from a finished process.
  qvtest::waitUntil([&] { return process.state() == QProcess::NotRunning; }, timeoutMs);
  stopProcess(process);
  // Only standard output is returned; standard error is not included.
  return QString::fromUtf8(process.readAllStandardOutput());
}

}  // namespace dnssdtest
