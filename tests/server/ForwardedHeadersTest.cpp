// What a reverse proxy says of the client is believed only from a trusted proxy: the
// client's address (the right-most of the chain that is no trusted proxy), the scheme
// and host it addressed, and the prefix Quaverly is served under. From anyone else the
// same headers change nothing.
#include <gtest/gtest.h>

#include "app/HttpMessage.h"
#include "server/ForwardedHeaders.h"

namespace {

// One table row: the request's peer, the trusted-proxy setting and the extra headers, followed by
// what forwarded::believe must leave in the request. The expected hostForwarded is not stored; the
// test derives it from host.
struct ForwardCase {
  const char* name;
  const char* peer;     // the address the request came from
  const char* trusted;  // the TrustedProxies setting
  // Each header ends in CR LF; the test adds the blank line that ends the header block.
  const char* headers;  // besides "Host: 127.0.0.1:8080"
  // What the request then says.
  const char* clientAddress;
  const char* scheme;
  const char* host;
  const char* prefix;
};

// gtest finds this overload by argument-dependent lookup and uses it in failure output, so a
// failing case is shown by its name, not as raw bytes.
void PrintTo(const ForwardCase& c, std::ostream* os) { *os << c.name; }

// The Host header of every request; a case expecting kHost expects the host left unchanged.
const char kHost[] = "127.0.0.1:8080";

const ForwardCase kCases[] = {
    // Spoofed from a client that is no trusted proxy: nothing believed.
    {"UntrustedPeer", "192.0.2.50", "127.0.0.5",
     "X-Forwarded-For: 10.9.9.9\r\nX-Forwarded-Proto: https\r\nX-Forwarded-Host: evil.example\r\n"
     "X-Forwarded-Prefix: /x\r\nForwarded: for=10.9.9.8;proto=https;host=evil.example\r\n",
     "192.0.2.50", "http", kHost, ""},
    {"NoProxyTrustedByDefault", "127.0.0.1", "", "X-Forwarded-For: 10.9.9.9\r\nX-Forwarded-Proto: https\r\n",
     "127.0.0.1", "http", kHost, ""},
    {"TrustedProxyWithoutForwardedHeaders", "127.0.0.5", "127.0.0.5", "", "127.0.0.5", "http", kHost, ""},
    {"TrustedProxy", "127.0.0.5", "127.0.0.5",
     "X-Forwarded-For: 192.168.1.20\r\nX-Forwarded-Proto: HTTPS\r\nX-Forwarded-Host: home.example\r\n"
     "X-Forwarded-Prefix: /music/\r\n",
     "192.168.1.20", "https", "home.example", "/music"},
    {"SettingListsAndNetworks", "10.4.0.9", " banana, 127.0.0.5  10.4.0.0/16 ,fd00::/8 ",
     "X-Forwarded-For: 192.168.1.20\r\n", "192.168.1.20", "http", kHost, ""},
    {"PeerOutsideTheNetwork", "10.5.0.9", "10.4.0.0/16", "X-Forwarded-For: 192.168.1.20\r\n", "10.5.0.9", "http",
     kHost, ""},
    // A chain: the client may write anything before what the first trusted proxy adds.
    {"ChainRightMostUntrusted", "10.0.0.1", "10.0.0.0/8", "X-Forwarded-For: 203.0.113.9, 198.51.100.7, 10.0.0.2\r\n",
     "198.51.100.7", "http", kHost, ""},
    {"ChainOverTwoHeaderLines", "10.0.0.1", "10.0.0.0/8",
     "X-Forwarded-For: 203.0.113.9\r\nX-Forwarded-For: 198.51.100.7,10.0.0.2\r\n", "198.51.100.7", "http", kHost,
     ""},
    {"ChainAllTrusted", "10.0.0.1", "10.0.0.0/8", "X-Forwarded-For: 10.0.0.3, 10.0.0.2\r\n", "10.0.0.3", "http",
     kHost, ""},
    {"ChainNearestProxySaysTheScheme", "10.0.0.1", "10.0.0.0/8",
     "X-Forwarded-For: 192.0.2.1\r\nX-Forwarded-Proto: http, https\r\nX-Forwarded-Host: a.example, home.example\r\n",
     "192.0.2.1", "https", "home.example", ""},
    {"IPv6", "fd00::1", "fd00::/8", "X-Forwarded-For: 2001:DB8::17\r\n", "2001:db8::17", "http", kHost, ""},
    {"IPv6BracketedWithPort", "::1", "::1", "X-Forwarded-For: [2001:db8::17]:4711\r\n", "2001:db8::17", "http",
     kHost, ""},
    {"IPv4WithPort", "127.0.0.5", "127.0.0.5", "X-Forwarded-For: 192.0.2.7:5000\r\n", "192.0.2.7", "http", kHost,
     ""},
    {"IPv4MappedIPv6", "127.0.0.5", "127.0.0.5", "X-Forwarded-For: ::ffff:192.0.2.7\r\n", "192.0.2.7", "http",
     kHost, ""},
    // Malformed or hidden: the proxy that passed it on is the last one known.
    {"MalformedAddress", "127.0.0.5", "127.0.0.5", "X-Forwarded-For: not-an-address\r\nX-Forwarded-Proto: https\r\n",
     "127.0.0.5", "https", kHost, ""},
    {"HiddenBeforeATrustedProxy", "10.0.0.1", "10.0.0.0/8", "X-Forwarded-For: unknown, 10.0.0.2\r\n", "10.0.0.2",
     "http", kHost, ""},
    {"EmptyForwardedFor", "127.0.0.5", "127.0.0.5", "X-Forwarded-For:\r\n", "127.0.0.5", "http", kHost, ""},
    {"ForeignScheme", "127.0.0.5", "127.0.0.5", "X-Forwarded-Proto: gopher\r\n", "127.0.0.5", "http", kHost, ""},
    {"HostWithPort", "127.0.0.5", "127.0.0.5", "X-Forwarded-Host: home.example:8443\r\n", "127.0.0.5", "http",
     "home.example:8443", ""},
    {"HostThatIsNoHost", "127.0.0.5", "127.0.0.5", "X-Forwarded-Host: home.example/x\"><b\r\n", "127.0.0.5", "http",
     kHost, ""},
    {"PrefixOfAnotherHost", "127.0.0.5", "127.0.0.5", "X-Forwarded-Prefix: //evil.example\r\n", "127.0.0.5", "http",
     kHost, ""},
    {"PrefixWithDotDot", "127.0.0.5", "127.0.0.5", "X-Forwarded-Prefix: /music/../x\r\n", "127.0.0.5", "http", kHost,
     ""},
    {"PrefixNotAPath", "127.0.0.5", "127.0.0.5", "X-Forwarded-Prefix: music\r\n", "127.0.0.5", "http", kHost, ""},
    {"PrefixOfTheRoot", "127.0.0.5", "127.0.0.5", "X-Forwarded-Prefix: /\r\n", "127.0.0.5", "http", kHost, ""},
    {"NestedPrefix", "127.0.0.5", "127.0.0.5", "X-Forwarded-Prefix: /home/music%20box\r\n", "127.0.0.5", "http",
     kHost, "/home/music%20box"},
    // RFC 7239.
    {"Forwarded", "127.0.0.5", "127.0.0.5", "Forwarded: for=192.0.2.60;proto=https;host=home.example\r\n",
     "192.0.2.60", "https", "home.example", ""},
    {"ForwardedQuotedIPv6", "127.0.0.5", "127.0.0.5", "Forwarded: For=\"[2001:db8:cafe::17]:4711\"; Proto=https\r\n",
     "2001:db8:cafe::17", "https", kHost, ""},
    {"ForwardedChainTellsWhatTheClientAddressed", "10.0.0.1", "10.0.0.0/8",
     "Forwarded: for=192.0.2.60;proto=https;host=home.example, for=10.0.0.2;proto=http;host=\"inner:8080\"\r\n",
     "192.0.2.60", "https", "home.example", ""},
    {"ForwardedWinsOverXForwarded", "127.0.0.5", "127.0.0.5",
     "X-Forwarded-For: 198.51.100.1\r\nX-Forwarded-Proto: https\r\nForwarded: for=192.0.2.60\r\n"
     "X-Forwarded-Prefix: /music\r\n",
     "192.0.2.60", "http", kHost, "/music"},
    {"ForwardedHidden", "127.0.0.5", "127.0.0.5", "Forwarded: for=_hidden;proto=https;host=home.example\r\n",
     "127.0.0.5", "https", "home.example", ""},
    {"ForwardedQuotedComma", "127.0.0.5", "127.0.0.5", "Forwarded: for=192.0.2.61;host=\"a,b\"\r\n", "192.0.2.61",
     "http", kHost, ""},
    {"ForwardedMalformed", "127.0.0.5", "127.0.0.5", "Forwarded: ;;=,=x;for\r\n", "127.0.0.5", "http", kHost, ""},
};

// Empty fixture: all inputs and expectations come from the case table.
class ForwardedHeadersTest : public ::testing::TestWithParam<ForwardCase> {};

// The request is parsed with the case's peer as its remote address; believe then changes the
// request in place, using the networks parsed from the case's setting.
TEST_P(ForwardedHeadersTest, BelievesOnlyATrustedProxy) {
  const ForwardCase& c = GetParam();
  // The final CR LF ends the header block, so every header is parsed.
  const QByteArray bytes = QByteArray("GET /app/ HTTP/1.1\r\nHost: ") + kHost + "\r\n" + c.headers + "\r\n";
  http::Request request = http::parse(bytes, QString::fromLatin1(c.peer));
  forwarded::believe(request, forwarded::trustedNetworks(QString::fromLatin1(c.trusted)));
  EXPECT_EQ(request.clientAddress, QString::fromLatin1(c.clientAddress));
  EXPECT_EQ(request.scheme, QString::fromLatin1(c.scheme));
  EXPECT_EQ(request.host, QString::fromLatin1(c.host));
  // hostForwarded is expected to be true exactly when the expected host differs from the Host
  // header.
  EXPECT_EQ(request.hostForwarded, QString::fromLatin1(c.host) != QLatin1String(kHost));
  EXPECT_EQ(request.prefix, QString::fromLatin1(c.prefix));
}

// Test names come from the case names, so each name must be unique and use only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, ForwardedHeadersTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TrustedNetworks, KeepsAddressesAndNetworksAndDropsTheRest) {
  const QList<forwarded::Network> networks = forwarded::trustedNetworks(" 10.0.0.0/8,banana 192.168.1.2 fd00::/8 ,, 300.1.1.1");
  ASSERT_EQ(networks.size(), 3);
  EXPECT_EQ(networks[0], forwarded::Network(QHostAddress("10.0.0.0"), 8));
  EXPECT_EQ(networks[1], forwarded::Network(QHostAddress("192.168.1.2"), 32));
  EXPECT_EQ(networks[2], forwarded::Network(QHostAddress("fd00::"), 8));
}

}  // namespace
