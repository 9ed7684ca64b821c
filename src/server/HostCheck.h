#pragma once
// Refuses requests meant for another site: a Host that is not an address, localhost,
// this machine's own name or a name the user allowed ("AllowedHosts") is what a
// DNS-rebinding page sends; an Origin or Referer naming another host than the Host is
// what a cross-site form, link or picture sends. Requests without a Host header are
// not judged.
#include <QString>
#include <optional>

#include "app/HttpMessage.h"

namespace hostcheck {

struct Refusal {
  QString header;  // "Host", "Origin" or "Referer"
  QString host;    // the host name it named

  // The activity log line and the short page that answer it.
  QString logLine() const;
  QString page() const;
};

// Why the request is refused, or nothing when it may be answered. The pictures are
// open to other sites' pages (they only show them), not to other host names.
std::optional<Refusal> judge(const http::Request& request, bool isPicture);

// This machine's own names: its host name, with ".local" and with its domain.
bool isOwnName(const QString& host);

}  // namespace hostcheck
