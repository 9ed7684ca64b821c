// The command line as parsed, the phone's address rule, and the QR code's terminal form.
#include <gtest/gtest.h>

#include "server/QtPrinters.h"
#include "support/QrDecode.h"
#include "ui/CommandLine.h"
#include "ui/PhoneAddress.h"
#include "ui/QrCode.h"

namespace {

using Mode = CommandLine::Mode;

// One argument list, without the program name, and the mode and run options it must give.
struct LineCase {
  QStringList arguments;
  Mode mode;
  QString address;
  int port;
  bool listen;
};

// Both --listen x and --listen=x are accepted, in any order. --help or -h wins over --headless and
// sets no listen. --qr with --headless gives Qr without listen. Only a headless run listens.
TEST(CommandLine, ChoosesTheRunAndItsAddress) {
  const LineCase cases[] = {
      {{}, Mode::Desktop, "", 0, false},
      {{"--port", "9000"}, Mode::Desktop, "", 9000, false},
      {{"--headless"}, Mode::Headless, "", 0, true},
      {{"--headless", "--listen", "0.0.0.0", "--port", "65535"}, Mode::Headless, "0.0.0.0", 65535, true},
      {{"--listen=::1", "--port=1", "--headless"}, Mode::Headless, "::1", 1, true},
      {{"--qr", "--listen", "192.0.2.7"}, Mode::Qr, "192.0.2.7", 0, false},
      {{"--qr", "--headless"}, Mode::Qr, "", 0, false},
      {{"--help"}, Mode::Help, "", 0, false},
      {{"-h", "--headless"}, Mode::Help, "", 0, false},
      {{"--help-all"}, Mode::Help, "", 0, false},
      {{"--version"}, Mode::Version, "", 0, false},
      {{"-v"}, Mode::Version, "", 0, false},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.arguments.join(' ').toStdString());
    // The program name goes first, as in argv[0], so the parser sees a real command line.
    const CommandLine line(QStringList{"quaverly"} + c.arguments);
    EXPECT_EQ(line.mode(), c.mode);
    EXPECT_EQ(line.runOptions().address, c.address);
    EXPECT_EQ(line.runOptions().port, c.port);
    EXPECT_EQ(line.runOptions().listen, c.listen);
  }
}

TEST(CommandLine, SaysWhatIsWrong) {
  // 0 and 65536 lie outside 1 to 65535, and 80a is not a number, so all three give the same
  // message.
  const std::pair<QStringList, QString> cases[] = {
      {{"--port", "0"}, "--port takes a number from 1 to 65535."},
      {{"--port", "65536"}, "--port takes a number from 1 to 65535."},
      {{"--port", "80a"}, "--port takes a number from 1 to 65535."},
      {{"--port"}, "Missing value after '--port'."},
      {{"--listen", "nowhere.example"}, "--listen takes an IP address, such as 192.168.1.20."},
      {{"--headless", "extra"}, "Unexpected argument 'extra'."},
      {{"--bogus"}, "Unknown option 'bogus'."},
  };
  for (const auto& [arguments, what] : cases) {
    SCOPED_TRACE(arguments.join(' ').toStdString());
    const CommandLine line(QStringList{"quaverly"} + arguments);
    EXPECT_EQ(line.mode(), Mode::Error);
    // Every error is its own line followed by a line pointing to --help, each ending in a newline.
    EXPECT_EQ(line.text(), what + "\nTry 'quaverly --help' for more information.\n");
  }
}

// An empty dnsSdHost means no DNS-SD name is announced, and a missing lan means no LAN address was
// found.
struct AddressCase {
  const char* what;
  QString listening;
  QString dnsSdHost;
  std::optional<QString> lan;
  QString url;
  bool reachable;
};

TEST(PhoneAddress, IsOneThatPhonesReach) {
  const AddressCase cases[] = {
      {"an own address", "192.168.1.5", "", "10.0.0.2", "http://192.168.1.5:8080/app/", true},
      {"an own address before the DNS-SD name", "192.168.1.5", "box.local", "10.0.0.2",
       "http://192.168.1.5:8080/app/", true},
      {"an own IPv6 address", "2001:db8::5", "", std::nullopt, "http://[2001:db8::5]:8080/app/", true},
      {"any address, announced", "0.0.0.0", "box.local", "10.0.0.2", "http://box.local:8080/app/", true},
      {"any address, not announced", "0.0.0.0", "", "10.0.0.2", "http://10.0.0.2:8080/app/", true},
      {"any IPv6 address", "::", "", "10.0.0.2", "http://10.0.0.2:8080/app/", true},
      {"no address set", "", "", "10.0.0.2", "http://10.0.0.2:8080/app/", true},
      {"any address, no network", "0.0.0.0", "", std::nullopt, "http://127.0.0.1:8080/app/", true},
      {"loopback", "127.0.0.1", "", "10.0.0.2", "http://10.0.0.2:8080/app/", false},
      {"IPv6 loopback", "::1", "", "10.0.0.2", "http://10.0.0.2:8080/app/", false},
      {"loopback, no network", "127.0.0.1", "", std::nullopt, "http://127.0.0.1:8080/app/", false},
  };
  for (const AddressCase& c : cases) {
    SCOPED_TRACE(c.what);
    const PhoneAddress phone = phoneAddress(c.listening, 8080, c.dnsSdHost, c.lan);
    EXPECT_EQ(phone.url, c.url);
    EXPECT_EQ(phone.reachable, c.reachable);
    // Over the server's own HTTPS, the same address with the other scheme.
    const PhoneAddress secure = phoneAddress(c.listening, 8080, c.dnsSdHost, c.lan, true);
    EXPECT_EQ(secure.url, "https://" + c.url.mid(7));
    EXPECT_EQ(secure.reachable, c.reachable);
  }
}

TEST(QrCode, HalfBlocksHoldTheCodeAndItsQuietZone) {
  const QString url = QStringLiteral("http://192.0.2.7:8080/app/");
  const QrCode code = QrCode::encode(url);
  ASSERT_FALSE(code.isNull());
  // The printed side is the code's modules plus the quiet zone on both sides.
  const int side = code.size() + 2 * QrCode::kQuietZone;
  // SkipEmptyParts drops the empty piece after the last newline, so only real lines are counted.
  const QStringList lines = code.halfBlocks(false).split('\n', Qt::SkipEmptyParts);
  // Each text line holds two module rows, so an odd side ends with a line that holds one row. A
  // side of 29, for example, gives 15 lines.
  ASSERT_EQ(lines.size(), (side + 1) / 2);
  for (const QString& line : lines) EXPECT_EQ(line.size(), side);
  // The quiet zone: two blank lines above, and the finder pattern's corner after it.
  EXPECT_EQ(lines[0], QString(side, u' '));
  EXPECT_EQ(lines[1], QString(side, u' '));
  EXPECT_EQ(lines[2].left(QrCode::kQuietZone + 1), QString(QrCode::kQuietZone, u' ') + u'█');
  // Module (0,0) is the dark corner of the finder pattern. Coordinates outside the code read as
  // light, on either side.
  EXPECT_TRUE(code.dark(0, 0) && !code.dark(-1, 0) && !code.dark(code.size(), 0));

  // With colours every line is black on white, then back to the terminal's own.
  const QStringList coloured = code.halfBlocks(true).split('\n', Qt::SkipEmptyParts);
  ASSERT_EQ(coloured.size(), lines.size());
  EXPECT_EQ(coloured[3], "\x1b[30;47m" + lines[3] + "\x1b[0m");

  // Decoding needs an outside reader. Without one the test is skipped, after the layout checks
  // above have already run.
  if (const QString missing = qvtest::missingQrReader(); !missing.isEmpty()) GTEST_SKIP() << missing.toStdString();
  EXPECT_EQ(qvtest::decodeQrBlocks(code.halfBlocks(false)), url);
  EXPECT_EQ(qvtest::decodeQrBlocks(code.halfBlocks(true)), url);
}

TEST(QrCode, ATextTooLongHasNone) {
  // 8000 characters is more than the largest QR symbol holds in any mode, while 2000 bytes still
  // fits in it.
  EXPECT_TRUE(QrCode::encode(QString(8000, u'x')).isNull());
  EXPECT_FALSE(QrCode::encode(QString(2000, u'x')).isNull());
}

}  // namespace
