#pragma once
// The address at which a phone on the local network opens the phone app, for the QR code
// and the words beside it.
#include <QString>
#include <optional>

struct PhoneAddress {
  QString url;
  // False while the server listens on loopback only: no phone reaches it, at any address.
  bool reachable = true;
};

// The listening address when it is one of this machine's own (neither loopback nor
// "any"); otherwise this machine's name on the local network when DNS-SD announces it
// (dnsSdHost, "box.local"), else its first LAN address, else the listening address. An
// https:// address when the server speaks HTTPS.
PhoneAddress phoneAddress(const QString& listenAddress, int port, const QString& dnsSdHost,
                          const std::optional<QString>& lanAddress, bool https = false);
