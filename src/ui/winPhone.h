#pragma once
// The phone window: the address at which a phone on the local network opens the phone
// app, as a QR code to scan and in words beside it, with a note when no phone can reach
// it now. It follows the listener and the DNS-SD announcement while it is open.
#include <QDialog>
#include <QImage>
#include <optional>

class DnsSd;
class QLabel;
class WebServer;
class QrCode;

inline constexpr const char* kPhoneIntro = "Scan the code with the phone's camera, or open this address in its browser:";
inline constexpr const char* kPhoneStopped = "The server is stopped: click Start first.";

// The code as a picture: black modules on white, with the quiet zone, scale pixels a module.
QImage qrImage(const QrCode& code, int scale);

class winPhone : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kModulePixels = 6;

  winPhone(WebServer& server, DnsSd& dnssd, QWidget* parent = nullptr);

  // Shows the address of now.
  void Open();
  // The address shown.
  QString address() const;

  QLabel* imgCode;
  QLabel* stIntro;
  QLabel* stAddress;
  QLabel* stNote;

 private:
  struct Listener {
    bool listening = false;
    QString address;
    int port = 0;
  };
  Listener listener() const;

  DnsSd& dnssd_;
  // As the server said last; nothing until it first listened or closed.
  std::optional<Listener> heard_;
};
