#pragma once
// Refuses requests meant for another site: a Host that is not an address, localhost,
// this machine's own name (or the name its DNS-SD announcement uses) or a name the user
// allowed ("AllowedHosts") is what a DNS-rebinding page sends; an Origin or Referer
// naming another host than the Host is what a cross-site form, link or picture sends.
// A request that changes something is held to more: the browser's Sec-Fetch-Site must
// not say "cross-site" or "same-site", and an Origin or Referer must name this very
// origin, scheme and port included (a page of the same machine on another port is
// another site, though its cookies are ours). Requests without a Host header, and the
// headers a request does not carry, are not judged: scripts and old browsers send none.
// Behind a trusted reverse proxy the host and scheme judged are the ones it forwarded.
#include <QString>
#include <optional>

#include "app/HttpMessage.h"

namespace hostcheck {

// What a request may do: show a picture, read what the player and the database hold,
// or change something (a command, a setting, a search's results playlist, a login).
enum class Access { Picture, Read, Change };

struct Refusal {
  QString header;  // "Host", "Origin", "Referer" or "Sec-Fetch-Site"
  QString host;    // the host name (or the origin, or the Sec-Fetch-Site value) it named

  // The activity log line and the short page that answer it.
  QString logLine() const;
  QString page() const;
};

// Why the request is refused, or nothing when it may be answered. The pictures are
// open to other sites' pages (they only show them), not to other host names.
std::optional<Refusal> judge(const http::Request& request, Access access);

// This machine's own names: its host name, with ".local" and with its domain, and the
// name under which DNS-SD announces it.
bool isOwnName(const QString& host);

// The ".local" name the DNS-SD announcement uses (after a conflict on the network, say
// "box-2.local"), or empty while there is none.
void setAnnouncedName(const QString& name);

}  // namespace hostcheck
