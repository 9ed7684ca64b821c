/*
 * Test helpers that run the Qt event loop while they wait, so signals and timers keep firing in
 * the test's thread. waitUntil and spin poll with short processEvents slices, and the socket
 * helpers exchange and PendingExchange rely on that to collect a response. sandboxRoot gives one
 * temporary folder per run. keptResponseComplete decides when an HTTP response on a kept
 * connection is whole, since such a server will not close the connection to mark the end.
 */
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <sys/stat.h>
#include <cstdlib>

namespace qvtest {

QString sandboxRoot() {
  // mkdtemp makes the folder once per process, on the first call; when that fails the fixed /tmp
  // path is used instead.
  static const QString root = [] {
    QByteArray tmpl = QDir::tempPath().toLocal8Bit() + "/quaverly-test-XXXXXX";
    const char* made = mkdtemp(tmpl.data());
    return QString::fromLocal8Bit(made ? made : "/tmp/quaverly-test");
  }();
  return root;
}

bool waitUntil(const std::function<bool()>& pred, int timeoutMs) {
  QDeadlineTimer deadline(timeoutMs);
  while (!pred()) {
    // pred is asked once more after the deadline, so a condition that has just become true is
    // reported as true.
    if (deadline.hasExpired()) return pred();
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    // The short sleep keeps the loop from using full CPU between event slices.
    QThread::usleep(200);
  }
  return true;
}

void spin(int ms) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < ms) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QThread::usleep(200);
  }
}

quint16 freePort() {
  QTcpServer probe;
  // Port 0 lets the system pick a port. The probe closes when it goes out of scope, so the port is
  // only free at that moment.
  probe.listen(QHostAddress::LocalHost, 0);
  return probe.serverPort();
}

void writeFile(const QString& path, const QByteArray& content, bool executable) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  // A test cannot go on without its file, so failing to open it aborts the whole run.
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) std::abort();
  f.write(content);
  f.close();
  if (executable)
    f.setPermissions(f.permissions() | QFile::ExeOwner | QFile::ExeUser | QFile::ReadOwner);
}

unsigned modeOf(const QString& path) {
  struct stat st {};
  return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 0777 : 0;
}

QByteArray readFile(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return f.readAll();
}

bool keptResponseComplete(const QByteArray& received) {
  const qsizetype end = received.indexOf("\r\n\r\n");
  if (end < 0) return false;
  // The head keeps the CRLF of its last line so that every header can be matched as "\r\nname:".
  // Lowercasing makes the header names match in any case.
  const QByteArray head = received.left(end + 2).toLower();
  if (!head.contains("\r\nconnection: keep-alive\r\n")) return false;
  const qsizetype at = head.indexOf("\r\ncontent-length:");
  if (at < 0) return false;
  // 17 is the length of "\r\ncontent-length:". Example: with the blank line starting at offset 100
  // and Content-Length 12, at least 116 bytes (100 + 4 + 12) must have arrived.
  const qsizetype from = at + 17;
  const qsizetype length = head.mid(from, head.indexOf("\r\n", from) - from).trimmed().toLongLong();
  return received.size() >= end + 4 + length;
}

QByteArray exchange(quint16 port, const QByteArray& request, int timeoutMs, const QHostAddress& source) {
  QTcpSocket sock;
  // Binding before connecting makes the connection come from the given address.
  if (!source.isNull()) sock.bind(source);
  QByteArray received;
  bool closed = false;
  QObject::connect(&sock, &QTcpSocket::readyRead, [&] { received += sock.readAll(); });
  QObject::connect(&sock, &QTcpSocket::disconnected, [&] { closed = true; });
  QObject::connect(&sock, &QTcpSocket::errorOccurred, [&] { closed = true; });
  sock.connectToHost(QHostAddress::LocalHost, port);
  waitUntil([&] { return sock.state() == QAbstractSocket::ConnectedState || closed; }, timeoutMs);
  if (sock.state() == QAbstractSocket::ConnectedState) sock.write(request);
  // If the server neither closes nor completes a kept response, the wait times out and whatever
  // has arrived is returned.
  waitUntil([&] { return closed || keptResponseComplete(received); }, timeoutMs);
  received += sock.readAll();
  return received;
}

PendingExchange::PendingExchange(quint16 port, const QByteArray& request)
    : socket_(std::make_unique<QTcpSocket>()),
      received_(std::make_shared<QByteArray>()),
      closed_(std::make_shared<bool>(false)) {
  QTcpSocket* sock = socket_.get();
  // The handlers capture the shared buffer and flag rather than this, and they fill the same
  // objects that finished() and response() read.
  auto received = received_;
  auto closed = closed_;
  // The request is written only once the connection is up.
  QObject::connect(sock, &QTcpSocket::connected, [sock, request] { sock->write(request); });
  QObject::connect(sock, &QTcpSocket::readyRead, [sock, received, closed] {
    *received += sock->readAll();
    if (keptResponseComplete(*received)) *closed = true;
  });
  QObject::connect(sock, &QTcpSocket::disconnected, [sock, received, closed] {
    *received += sock->readAll();
    *closed = true;
  });
  QObject::connect(sock, &QTcpSocket::errorOccurred, [sock, received, closed] {
    *received += sock->readAll();
    *closed = true;
  });
  sock->connectToHost(QHostAddress::LocalHost, port);
}

PendingExchange::~PendingExchange() {
  // The handlers are disconnected first so that abort() does not run them into the buffers.
  socket_->disconnect();
  socket_->abort();
}

QString sharedFixture(const QString& relativePath) {
  const QString chosen = qEnvironmentVariable("QUAVERLY_SAMPLES");
  const QString folder = chosen.isEmpty() ? QStringLiteral(QV_SHARED_FIXTURES) : chosen;
  // relativePath is resolved under the chosen folder and normalised, so "." and ".." parts are
  // removed.
  return QDir::cleanPath(QDir(folder).absoluteFilePath(relativePath));
}

QString missingSamples(const QString& subfolder) {
  const QString folder = sharedFixture(subfolder);
  if (QFileInfo(folder).isDir()) return {};
  return "Real-world samples not found: no folder " + folder +
         " (optional; set QUAVERLY_SAMPLES to a folder that has it)";
}

}  // namespace qvtest
