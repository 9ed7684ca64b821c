/*
 * Shows the phone app's address as a QR picture and as text. Open combines the last reported
 * listener, the DNS-SD host name, the LAN address and the HTTPS setting into a PhoneAddress. The
 * dialog redraws itself when the listener or the announcement changes while it is visible.
 */
#include "ui/winPhone.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QVBoxLayout>

#include "app/MachineAddress.h"
#include "app/ModMain.h"
#include "server/DnsSd.h"
#include "server/WebServer.h"
#include "ui/PhoneAddress.h"
#include "ui/QrCode.h"

QImage qrImage(const QrCode& code, int scale) {
  // For example, a 25-module code at scale 6 gives a side of (25 + 8) × 6 = 198 pixels. A null
  // code gives a blank 48-pixel square.
  const int side = (code.size() + 2 * QrCode::kQuietZone) * scale;
  QImage image(side, side, QImage::Format_RGB32);
  // The white fill is also the quiet zone; only dark modules inside the code are painted, offset
  // by that zone.
  image.fill(Qt::white);
  QPainter painter(&image);
  for (int y = 0; y < code.size(); ++y)
    for (int x = 0; x < code.size(); ++x)
      if (code.dark(x, y))
        painter.fillRect((x + QrCode::kQuietZone) * scale, (y + QrCode::kQuietZone) * scale, scale, scale,
                         Qt::black);
  return image;
}

namespace {

QLabel* label(const char* name) {
  auto* l = new QLabel;
  l->setObjectName(QLatin1String(name));
  // Word wrap keeps long addresses and notes inside the minimum width.
  l->setWordWrap(true);
  return l;
}

}  // namespace

winPhone::winPhone(WebServer& server, DnsSd& dnssd, QWidget* parent) : QDialog(parent), dnssd_(dnssd) {
  setObjectName(QStringLiteral("winPhone"));
  setWindowTitle(QStringLiteral("Phone"));

  imgCode = label("imgCode");
  imgCode->setAlignment(Qt::AlignCenter);
  stIntro = label("stIntro");
  stIntro->setText(QLatin1String(kPhoneIntro));
  stAddress = label("stAddress");
  // Selectable, so the address can be copied.
  stAddress->setTextInteractionFlags(Qt::TextSelectableByMouse);
  QFont bigger = stAddress->font();
  bigger.setBold(true);
  bigger.setPointSizeF(bigger.pointSizeF() * 1.2);
  stAddress->setFont(bigger);
  stNote = label("stNote");

  auto* words = new QVBoxLayout;
  words->setSpacing(10);
  words->addWidget(stIntro);
  words->addWidget(stAddress);
  words->addWidget(stNote);
  // The stretch keeps the words at the top, beside the code.
  words->addStretch();
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(12, 12, 16, 12);
  layout->setSpacing(16);
  layout->addWidget(imgCode, 0, Qt::AlignTop);
  layout->addLayout(words, 1);
  setMinimumWidth(560);

  connect(&server, &WebServer::listeningChanged, this, [this](bool listening, const QString& address, quint16 port) {
    // Stored even while hidden. The next Open uses it.
    heard_ = Listener{listening, address, port};
    if (isVisible()) Open();
  });
  connect(&dnssd_, &DnsSd::changed, this, [this] {
    if (isVisible()) Open();
  });
}

winPhone::Listener winPhone::listener() const {
  // Until the server first reports, the preferences' address and port are shown as not listening,
  // so the note says the server is stopped.
  return heard_.value_or(Listener{false, modMain.ipaddress, modMain.listenport});
}

void winPhone::Open() {
  const Listener now = listener();
  const PhoneAddress phone =
      phoneAddress(now.address, now.port, dnssd_.hostName(), machineAddress(), modMain.https());
  const QrCode code = QrCode::encode(phone.url);
  imgCode->setPixmap(QPixmap::fromImage(qrImage(code, kModulePixels)));
  stAddress->setText(phone.url);
  QString note;
  // Only the first matching note applies: stopped, then loopback-only, then the announced name.
  if (!now.listening)
    note = QLatin1String(kPhoneStopped);
  else if (!phone.reachable)
    note = "Quaverly listens on " + now.address +
           " only, where no phone reaches it: set another Listening IP Address in Settings.";
  else if (!dnssd_.announcedName().isEmpty())
    note = "Phones and computers on this network also find it as \"" + dnssd_.announcedName() + "\".";
  stNote->setText(note);
  // Hidden when empty, so no blank gap remains under the address.
  stNote->setVisible(!note.isEmpty());
}

// This is the text of the last Open.
QString winPhone::address() const { return stAddress->text(); }
