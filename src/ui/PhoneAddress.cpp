#include "ui/PhoneAddress.h"

#include <QHostAddress>

namespace {

// An address as the host part of a URL: IPv6 in brackets.
QString urlHost(const QString& host) {
  const QHostAddress ip(host);
  return ip.protocol() == QAbstractSocket::IPv6Protocol ? "[" + ip.toString() + "]" : host;
}

bool standsForAny(const QHostAddress& ip) {
  return ip.isNull() || ip == QHostAddress::AnyIPv4 || ip == QHostAddress::AnyIPv6 || ip == QHostAddress::Any;
}

}  // namespace

PhoneAddress phoneAddress(const QString& listenAddress, int port, const QString& dnsSdHost,
                          const std::optional<QString>& lanAddress, bool https) {
  // The listener takes an address it cannot read as any address.
  const QHostAddress listening(listenAddress.trimmed());
  QString host;
  if (!standsForAny(listening) && !listening.isLoopback())
    host = listening.toString();
  else if (!dnsSdHost.isEmpty())
    host = dnsSdHost;
  else if (lanAddress)
    host = *lanAddress;
  else
    host = standsForAny(listening) ? QStringLiteral("127.0.0.1") : listening.toString();
  return {(https ? "https://" : "http://") + urlHost(host) + ":" + QString::number(port) + "/app/", !listening.isLoopback()};
}
