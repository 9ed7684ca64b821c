// The listener's own HTTPS: TLS only when a certificate and a key are set, a refusal for
// plain HTTP on the port, and no listening at all on files that cannot be used.
#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QTcpSocket>
#include <memory>

#include "QtPrinters.h"
#include "app/ActivityLog.h"
#include "app/ModMain.h"
#include "server/WebServer.h"
#include "support/LogLines.h"
#include "support/TestSupport.h"
#include "support/TlsSupport.h"

namespace {

// Every handler call answers with these bytes, and the tests compare what the client receives with
// them byte for byte; the Content-Length of 2 is the size of "ok".
const QByteArray kResponse = "HTTP/1.1 200 OK\r\nServer: Quaverly\r\nContent-Length:2\r\n\r\nok";
const QByteArray kRequest = "GET /show HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";

class TlsListenerTest : public ::testing::Test {
 protected:
  // The certificates must be ready before the server is created; the tests that follow expect TLS
  // with no further setting, and `TlsUnusableFilesTest` overwrites the file settings afterwards.
  void SetUp() override {
    resetModMain();
    qvtest::serveWithTestCertificates(certificates_);
    // An empty error means the test certificates were made; the ASSERT stops the test before any
    // server starts.
    ASSERT_EQ(certificates_.error, "");
    // The certificate setup may log lines, so the log is cleared here and each expected log begins
    // with the listening line.
    qvtest::clearLog();
    modMain.ipaddress = "127.0.0.1";
    modMain.listenport = qvtest::freePort();
    port_ = quint16(modMain.listenport);
    server_ = std::make_unique<WebServer>();
    // The handler records each request and whether its exchange was secure, then answers with
    // kResponse; tests read `requests_` and `secure_` to see what reached it.
    server_->TCPSocket1.setHandler([this](const ListeningSocket::Exchange& exchange) {
      requests_ << exchange.request();
      secure_ << exchange.secure();
      exchange.respond(kResponse);
    });
  }
  void TearDown() override { server_.reset(); }

  QByteArray tlsGet() { return qvtest::tlsExchange(port_, kRequest, certificates_.authority()); }
  QString listening() const { return "Listening on 127.0.0.1:" + QString::number(port_); }
  // The lines, then the end of the one connection: a handshake on a busy machine may
  // take the session past a second.
  static void expectLog(const QStringList& before) {
    // Waits for at least one line beyond `before`, the disconnect line, so the check does not race
    // the connection's end.
    ASSERT_TRUE(qvtest::waitUntil([&] { return qvtest::logMessages().size() > before.size(); }));
    const QStringList log = qvtest::logMessages();
    EXPECT_EQ(log.mid(0, before.size()), before);
    // Exactly one line may follow, so an extra error or a second connection fails the test.
    EXPECT_EQ(log.size(), before.size() + 1) << log.join('\n').toStdString();
    // A single digit is allowed, so the session may take up to 9 seconds, but 10 or more fails.
    EXPECT_TRUE(QRegularExpression("^Disconnected\\.  Session time [0-9] seconds$").match(log.last()).hasMatch())
        << log.last().toStdString();
  }

  qvtest::TestCertificates certificates_;
  quint16 port_ = 0;
  std::unique_ptr<WebServer> server_;
  QList<QByteArray> requests_;
  QList<bool> secure_;
};

TEST_F(TlsListenerTest, ARequestOverTlsIsAnsweredAndKnownToBeSecure) {
  server_->bbStart_Action();
  EXPECT_EQ(modMain.ServerStatus, "Running");
  // The sent count in the log is kResponse's size, 2 header-free bytes plus its header, taken from
  // the same constant.
  EXPECT_EQ(tlsGet(), kResponse);
  EXPECT_EQ(requests_, QList<QByteArray>({kRequest}));
  EXPECT_EQ(secure_, QList<bool>({true}));
  expectLog({listening(), "Client connected",
             "Sending data. Sent:" + QString::number(kResponse.size()) + " bytes.0 bytes left"});
}

TEST_F(TlsListenerTest, PlainHttpOnTheTlsPortGetsARefusalAndTlsGoesOn) {
  server_->bbStart_Action();
  // The Content-Length of 70 is the length of the body sentence with its final newline.
  EXPECT_EQ(qvtest::exchange(port_, kRequest),
            "HTTP/1.1 400 Bad Request\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: 70\r\n"
            "Connection: close\r\n\r\nThis port speaks HTTPS only: use an address that begins with https://\n");
  expectLog({listening(), "Client connected",
             "Plain HTTP request from 127.0.0.1 refused: this port speaks HTTPS only"});
  // The refused request never reaches the handler.
  EXPECT_TRUE(requests_.isEmpty());
  // A later HTTPS client is still served on the same port, so the refusal did not stop the
  // listener.
  EXPECT_EQ(tlsGet(), kResponse);
}

// A client that starts a handshake and goes quiet is dropped after the idle time-out,
// while another is served meanwhile.
TEST_F(TlsListenerTest, AStalledHandshakeIsDroppedAloneAfterTheTimeOut) {
  // Both time-outs are 1000, which the log line below reports as 1 second, so the stall ends
  // quickly.
  server_->TCPSocket1.setTimeouts(1000, 1000);
  server_->bbStart_Action();
  QTcpSocket stalled;
  stalled.connectToHost(QHostAddress::LocalHost, port_);
  ASSERT_TRUE(qvtest::waitUntil([&] { return stalled.state() == QAbstractSocket::ConnectedState; }));
  // Three bytes are fewer than a TLS record header, so the server keeps waiting for more.
  stalled.write(QByteArray::fromHex("160301"));  // the beginning of a handshake record
  // Waiting until the server counts the stalled connection makes the HTTPS request below overlap
  // it.
  ASSERT_TRUE(qvtest::waitUntil([&] { return server_->TCPSocket1.openConnections() == 1; }));
  EXPECT_EQ(tlsGet(), kResponse);
  // Waits up to 15000 ms for the server to drop the stalled client.
  EXPECT_TRUE(qvtest::waitUntil([&] { return stalled.state() == QAbstractSocket::UnconnectedState; }, 15000));
  EXPECT_TRUE(qvtest::logMessages().contains("No complete request within 1 second; connection dropped"))
      << qvtest::logMessages().join('\n').toStdString();
  // After the drop, neither the stalled nor the served connection is still counted.
  EXPECT_EQ(server_->TCPSocket1.openConnections(), 0);
}

// Each row is one unusable file setting; `name` becomes the test name.
struct UnusableCase {
  const char* name;
  // Which files the settings name: "cert", "key", "other key", "missing", "" (none).
  const char* certificate;
  const char* key;
  const char* reason;  // with $cert, $key and $missing for the paths
};

const UnusableCase kUnusable[] = {
    {"MissingCertificate", "missing", "key", "Certificate file \"$missing\" cannot be read: No such file or directory"},
    {"MissingKey", "cert", "missing", "Key file \"$missing\" cannot be read: No such file or directory"},
    {"KeyOfAnotherCertificate", "cert", "other key",
     "Key file \"$otherkey\" does not belong to the certificate in \"$cert\""},
    {"KeyInPlaceOfTheCertificate", "key", "key", "Certificate file \"$key\" holds no PEM certificate"},
    {"CertificateInPlaceOfTheKey", "cert", "cert",
     "Key file \"$cert\" holds no PEM private key (or one protected by a passphrase)"},
    {"KeyNotSet", "cert", "", "HTTPS needs both a certificate file and a key file; the key file is not set"},
    {"CertificateNotSet", "", "key",
     "HTTPS needs both a certificate file and a key file; the certificate file is not set"},
};

class TlsUnusableFilesTest : public TlsListenerTest, public ::testing::WithParamInterface<UnusableCase> {
 protected:
  // An empty string or an unknown word gives an empty path, which leaves that setting unset.
  QString pathOf(const char* which) const {
    const QString w = QString::fromLatin1(which);
    if (w == "cert") return certificates_.certificate();
    if (w == "key") return certificates_.key();
    if (w == "other key") return certificates_.otherKey();
    if (w == "missing") return missing();
    return {};
  }
  QString missing() const { return certificates_.dir.filePath("missing.pem"); }
  // `$otherkey` is also replaced, for the key of another certificate.
  QString reason() const {
    return QString::fromLatin1(GetParam().reason)
        .replace("$missing", missing())
        .replace("$otherkey", certificates_.otherKey())
        .replace("$cert", certificates_.certificate())
        .replace("$key", certificates_.key());
  }
  void useFiles() {
    modMain.certificateFile = pathOf(GetParam().certificate);
    modMain.keyFile = pathOf(GetParam().key);
  }
  void expectNotListening() {
    EXPECT_EQ(modMain.ServerStatus, "Stopped");
    EXPECT_FALSE(server_->TCPSocket1.isListening());
    // An empty reply means nothing answered on the port.
    EXPECT_EQ(qvtest::exchange(port_, kRequest), "") << "nothing listens, in plain HTTP either";
  }
};

TEST_P(TlsUnusableFilesTest, StartSaysWhichFileAndWhyAndDoesNotListen) {
  useFiles();
  server_->bbStart_Action();
  // The listening line is logged before the error, yet nothing listens.
  EXPECT_EQ(qvtest::logMessages(), QStringList({listening(), "Error 21: " + reason()}));
  expectNotListening();
}

TEST_P(TlsUnusableFilesTest, ARestartSaysWhichFileAndWhyAndDoesNotListen) {
  // This first start uses the good test files, so the restart below goes from a running TLS server
  // to unusable files.
  server_->bbStart_Action();
  useFiles();
  // Only the restart's own lines are compared.
  qvtest::clearLog();
  // RestartServer reports the failure by returning false.
  EXPECT_FALSE(server_->RestartServer());
  EXPECT_EQ(qvtest::logMessages(), QStringList({"Restarting...", "Socket closed.", "Error 21: " + reason()}));
  expectNotListening();
}

// The name generator shows each case's name instead of its index.
INSTANTIATE_TEST_SUITE_P(Files, TlsUnusableFilesTest, ::testing::ValuesIn(kUnusable),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
