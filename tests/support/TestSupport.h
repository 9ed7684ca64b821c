#pragma once
// Helpers shared by every test binary: the event loop, temporary folders, free ports.
#include <QByteArray>
#include <QHostAddress>
#include <QString>
#include <functional>
#include <memory>

class QTcpSocket;

namespace qvtest {

// The folder that XDG_CONFIG_HOME, XDG_DATA_HOME, XDG_RUNTIME_DIR, TMPDIR and HOME
// point into for the whole test run; removed when the run ends.
QString sandboxRoot();

// Runs the event loop until pred() holds or timeoutMs passes; returns pred().
bool waitUntil(const std::function<bool()>& pred, int timeoutMs = 5000);

// Runs the event loop for about ms milliseconds.
void spin(int ms);

// A TCP port on 127.0.0.1 that nothing listens on right now.
quint16 freePort();

// Writes text to path (creating folders), with the given permissions when executable.
void writeFile(const QString& path, const QByteArray& content, bool executable = false);
QByteArray readFile(const QString& path);
// The permission bits of the file or folder itself (a link is not followed), 0 when absent.
unsigned modeOf(const QString& path);

// Sends raw bytes to 127.0.0.1:port and returns everything the server sends back
// until it closes the connection, or has sent a whole response on a connection it keeps
// open (keptResponseComplete), or timeoutMs passes, running the event loop meanwhile.
// One request on its own connection, from the given loopback source address if any.
QByteArray exchange(quint16 port, const QByteArray& request, int timeoutMs = 5000,
                    const QHostAddress& source = {});

// Whether the bytes hold one whole response (its Content-Length reached) that says
// "Connection: keep-alive": the server will not close the connection after it.
bool keptResponseComplete(const QByteArray& received);

// One request sent without waiting for its answer: the response is collected while the
// event loop runs, until the server closes the connection or keeps it after a whole
// response.
class PendingExchange {
 public:
  PendingExchange(quint16 port, const QByteArray& request);
  ~PendingExchange();
  bool finished() const { return *closed_; }
  QByteArray response() const { return *received_; }

 private:
  std::unique_ptr<QTcpSocket> socket_;
  std::shared_ptr<QByteArray> received_;
  std::shared_ptr<bool> closed_;
};

// The real-world sample files are optional: $QUAVERLY_SAMPLES when set, else
// ../shared/fixtures beside the project. A path below that folder:
QString sharedFixture(const QString& relativePath);
// Empty when the sample folder `subfolder` is there; else the reason to skip, naming the
// folder looked for.
QString missingSamples(const QString& subfolder);

}  // namespace qvtest

// Skips the running test when the sample folder `subfolder` is missing.
#define QV_SKIP_WITHOUT_SAMPLES(subfolder)                                               \
  if (const QString qvMissing = qvtest::missingSamples(subfolder); !qvMissing.isEmpty()) \
  GTEST_SKIP() << qvMissing.toStdString()
