#pragma once
// The working values of one request, from intake to the written response. Each request
// has its own: requests waiting for the player at the same time never share them.
#include <QDateTime>
#include <QString>
#include <optional>
#include <stdexcept>

#include "app/HttpMessage.h"
#include "app/TrackIds.h"

struct RequestContext {
  http::Request request;  // parsed once
  QString requestText;    // all bytes of the request, as request text
  QString requestLine;    // "<method> <target>": all that the routes and their parameters read
  QString clientAddress;
  QDateTime dtNow;        // the moment the request began
  QString timeStamp;      // whole seconds of dtNow, against caching
  QDateTime greetingTime;
  bool isIE5 = false;     // the browser announces "MSIE 5"
  QString commandWord = QStringLiteral("nothing");
  QString replyText;
  QString controlBar;
  QString pagingLinks;
  bool done = false;  // page 1 of a search reached through its Previous link
  // Set when the player is not answering and the route has nothing else to show.
  std::optional<QString> unavailable;

  // Route parameters, each empty until its query-string parameter fills it.
  QString playlistId, trackId, startPage, searchTerm, searchField, genreId, artistId, byGenre;

  // The first row of the requested page of a database list, counted from 1 (0 or less:
  // no paging).
  int dbStartRecord = 0;
  // Every match of a database search (page 1: all of them) and their number.
  TrackIds TrackArray;
  qsizetype TrackCount = 0;
  // Build the search-results playlist of TrackArray once this response has been sent.
  bool blDoPlayList = false;

  // Substring test over the request's target (its path and query), letter case ignored:
  // a header or a body never decides what a route does.
  bool contains(const QString& needle) const { return request.targetContains(needle); }
};

// A failure inside the request handler: caught once, by its catch-all.
struct RequestFailure : std::runtime_error {
  using std::runtime_error::runtime_error;
};
