#pragma once
// Behind a reverse proxy every request comes from the proxy. For a peer listed in
// "TrustedProxies" (addresses or networks, "192.168.1.2, 10.0.0.0/8 fd00::/8"), what the
// proxy says of the client is believed: its address, the scheme and host it addressed and
// the path prefix the proxy serves Quaverly under. From any other peer those headers are
// ignored entirely, so a client cannot name itself another address or origin.
#include <QHostAddress>
#include <QList>
#include <QPair>
#include <QString>

#include "app/HttpMessage.h"

namespace forwarded {

using Network = QPair<QHostAddress, int>;

// The networks of the setting; entries that are neither an address nor a network are
// left out.
QList<Network> trustedNetworks(const QString& setting);

// The address in a forwarded-for value ("192.0.2.7", "192.0.2.7:4711",
// "[2001:db8::1]:80", an unbracketed IPv6 address, quoted or not) as Quaverly writes
// addresses (IPv4-mapped IPv6 as IPv4); empty when it is none ("unknown", "_hidden").
QString addressOf(QString value);

// When the request's peer is trusted, takes its client address, scheme, host and prefix
// from the forwarded headers. RFC 7239 Forwarded (for=, proto=, host=) wins over
// X-Forwarded-For/-Proto/-Host; X-Forwarded-Prefix gives the prefix either way. The
// client is the right-most address of the chain that is not itself a trusted proxy.
void believe(http::Request& request, const QList<Network>& trusted);

}  // namespace forwarded
