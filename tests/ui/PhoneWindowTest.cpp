// The Phone button and its window: the phone app's address as a QR code that a reader
// gets exactly the address from, the address in words beside it, and what the window
// says while no phone can reach the server.
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QTest>

#include "DesktopFixture.h"
#include "app/MachineAddress.h"
#include "app/ModMain.h"
#include "server/QtPrinters.h"
#include "support/QrDecode.h"
#include "support/TestSupport.h"
#include "ui/QrCode.h"
#include "ui/winPhone.h"

namespace {

class PhoneWindowTest : public DesktopTest {
 protected:
  void SetUp() override {
    DesktopTest::SetUp();
    // The LAN address a phone is sent to while the server listens on loopback.
    setMachineAddressSource([] { return std::optional<QString>(QStringLiteral("192.0.2.9")); });
  }
  winPhone& openPhone() {
    QTest::mouseClick(window()->bbPhone, Qt::LeftButton);
    winPhone& phone = window()->phoneWindow();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&phone));
    return phone;
  }
  void listenOn(int port) {
    modMain.ipaddress = QStringLiteral("127.0.0.1");
    modMain.listenport = port;
    QTest::mouseClick(window()->bbStart, Qt::LeftButton);
  }
  // What a phone's camera reads from the window as it is shown.
  static QString scanned(winPhone& phone) {
    const QString file = qvtest::sandboxRoot() + "/phone-window.png";
    EXPECT_TRUE(phone.grab().save(file));
    return qvtest::decodeQrPicture(file);
  }
};

const QString kLoopbackNote = QStringLiteral(
    "Quaverly listens on 127.0.0.1 only, where no phone reaches it: set another Listening IP Address in Settings.");

TEST_F(PhoneWindowTest, ShowsTheAddressAsACodeAndInWords) {
  if (const QString missing = qvtest::missingQrReader(); !missing.isEmpty()) GTEST_SKIP() << missing.toStdString();
  openDesktop();
  const int port = qvtest::freePort();
  listenOn(port);
  winPhone& phone = openPhone();
  const QString url = "http://192.0.2.9:" + QString::number(port) + "/app/";
  EXPECT_EQ(phone.windowTitle(), QStringLiteral("Phone"));
  EXPECT_EQ(phone.stIntro->text(), QLatin1String(kPhoneIntro));
  EXPECT_EQ(phone.address(), url);
  EXPECT_EQ(phone.stNote->text(), kLoopbackNote);
  EXPECT_EQ(scanned(phone), url);
  // The code is drawn whole: the picture is the code's modules with their quiet zone.
  const QrCode code = QrCode::encode(url);
  EXPECT_EQ(phone.imgCode->pixmap().size(),
            QSize(1, 1) * (code.size() + 2 * QrCode::kQuietZone) * winPhone::kModulePixels);
}

// While open, the window follows the listener: a stopped server, then a new port.
TEST_F(PhoneWindowTest, FollowsTheListenerWhileOpen) {
  if (const QString missing = qvtest::missingQrReader(); !missing.isEmpty()) GTEST_SKIP() << missing.toStdString();
  openDesktop();
  modMain.listenport = 8080;
  winPhone& phone = openPhone();
  EXPECT_EQ(phone.address(), QStringLiteral("http://192.0.2.9:8080/app/"));
  EXPECT_EQ(phone.stNote->text(), QLatin1String(kPhoneStopped));

  const int port = qvtest::freePort();
  listenOn(port);
  const QString url = "http://192.0.2.9:" + QString::number(port) + "/app/";
  EXPECT_EQ(phone.address(), url);
  EXPECT_EQ(phone.stNote->text(), kLoopbackNote);
  EXPECT_EQ(scanned(phone), url);

  QTest::mouseClick(window()->bbStop, Qt::LeftButton);
  EXPECT_EQ(phone.stNote->text(), QLatin1String(kPhoneStopped));
}

}  // namespace
