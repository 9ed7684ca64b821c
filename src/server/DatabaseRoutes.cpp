/*
 * Handles the database-backed routes: each route reads its query parameters into the
 * RequestContext, records its command word and start record, then fills replyText either from the
 * player, when modMain.loadcomplete is false, or from a database query. shapeDatabaseReply runs
 * afterwards and relies on that command word and start record. It turns the "%@"-separated reply
 * into HTML lines and adds Previous and Next links. Routes must therefore run before shaping, and
 * setStartRecord must follow the reading of "startp".
 */
#include "server/DatabaseRoutes.h"

#include <QRegularExpression>
#include <QStringList>
#include <cmath>

#include "api/PlayerCalls.h"
#include "app/ModMain.h"
#include "app/TextCodec.h"
#include "db/Queries.h"
#include "pages/DatabaseLists.h"
#include "server/QsParms.h"

namespace {

// Ends each field of a listing reply; listedFields turns each one into "<br>".
const QString kSeparator = QStringLiteral("%@");
const QString kEmptySearch = QStringLiteral("Empty search term.");

// The number a start page text begins with (0 when it begins with none).
double leadingNumber(const QString& text) {
  // Accepts an optional sign and digits with an optional fraction, or a leading dot: "2.5x" gives
  // 2.5 and "x" gives 0.
  static const QRegularExpression number(QStringLiteral(R"(^\s*([+-]?(\d+\.?\d*|\.\d+)))"));
  const QRegularExpressionMatch match = number.match(text);
  return match.hasMatch() ? match.captured(1).toDouble() : 0.0;
}

void setStartRecord(RequestContext& ctx) {
  // Page 3 with dbLimit 25 gives (3-1)*25+1 = 51, and "2.5" gives 38.5, truncated to 38. A missing
  // page gives (0-1)*25+1 = -24, which pagingLinks takes as no paging.
  ctx.dbStartRecord = int(std::trunc((leadingNumber(ctx.startPage) - 1) * modMain.dbLimit + 1));
}

// The rows of the requested page: with paging on, dbLimit of them from dbStartRecord.
db::PageWindow pageWindow(const RequestContext& ctx) {
  // The limit is 0 whenever paging is off or dbLimit is not positive.
  return {modMain.blPageResults && modMain.dbLimit > 0 ? modMain.dbLimit : 0, ctx.dbStartRecord};
}

// A page number in its shortest decimal form.
QString pageText(double page) { return QString::number(page, 'g', 15); }

// Only "false", in any case, turns genre filtering off; an empty or other value leaves it on.
bool byGenreOff(const RequestContext& ctx) {
  return ctx.byGenre.compare("false", Qt::CaseInsensitive) == 0;
}

// Each field but the last, followed by "<br>".


struct PagingRoute {
  // The href up to where the page number goes.
  QString linkStart;
  // Pages above this get a Previous link to page-1; the others get firstPageLink.
  double threshold;
  QString firstPageLink;
};

// The search threshold is 2, so Previous on page 2 goes to firstPageLink. For search, that link
// carries done=true back to routeSearch.
PagingRoute pagingRoute(const RequestContext& ctx) {
  const QString button = QStringLiteral("<a class=\"gbutton\" href=\"");
  const QString& word = ctx.commandWord;
  if (word == QLatin1String("search")) {
    const QString start = button + "/search.qv?search=" + text::percentEncode(ctx.searchTerm) +
                          "&type=" + text::percentEncode(ctx.searchField);
    // Going back to page one by this link sets ctx.done, so the results are not turned into a
    // playlist again.
    return {start, 2, start + "&startp=1&done=true\">Previous Page</a> "};
  }
  if (word == QLatin1String("artistbrowse")) {
    const QString start = button + "/artistbrowse.qv?startp=";
    return {start, 1, start + "1\">Previous Page</a> "};
  }
  QString start;
  if (word == QLatin1String("browsegenre"))
    start = button + "/browsegenre.qv?gid=" + text::percentEncode(ctx.genreId);
  else
    start = button + "/browseartist.qv" + (byGenreOff(ctx) ? "?bygenre=false" : "?bygenre=true") +
            "&aid=" + text::percentEncode(ctx.artistId);
  return {start, 1, start + "&startp=1\">Previous Page</a> "};
}

QString pagingLinks(const RequestContext& ctx) {
  // No links without the database, without a positive start record, or without a positive dbLimit.
  if (!modMain.loadcomplete || ctx.dbStartRecord <= 0 || modMain.dbLimit <= 0) return {};
  const PagingRoute route = pagingRoute(ctx);
  const double page = leadingNumber(ctx.startPage);
  // artistbrowse links already end in "startp="; the others add it.
  const QString pageKey = ctx.commandWord == QLatin1String("artistbrowse") ? "" : "&startp=";
  // For artistbrowse on page 3, this gives Previous to "startp=2" and Next to "startp=4"; on page
  // 1 it gives firstPageLink instead.
  QString links = page > route.threshold
                      ? route.linkStart + pageKey + pageText(page - 1) + "\">Previous Page</a> "
                      : route.firstPageLink;
  links += " Displaying " + QString::number(modMain.dbLimit) + " records, starting at " +
           QString::number(ctx.dbStartRecord) + " ";
  links += route.linkStart + pageKey + pageText(page + 1) + "\">Next Page</a>";
  return links + "<br><br>";
}

void shapeSearch(RequestContext& ctx) {
  const QString reply = ctx.replyText;
  // These two texts are messages, not listings, so they are neither split nor paged.
  if (reply == QLatin1String(pages::kNoTracksMatched) || reply == kEmptySearch) {
    // A message, not a listing: its text is no playlist id and there is nothing to page.
    ctx.replyText += "<br>";
    return;
  }
  ctx.replyText = listedFields(reply);
  if (modMain.loadcomplete) {
    if (!modMain.blNoQVSR) ctx.replyText += "<a href=\"/playresults\">Play all</a><br>";
    ctx.pagingLinks = pagingLinks(ctx);
  } else if (!modMain.blNoQVSR) {
    // The player's reply ends with the id of the results playlist it made.
    if (reply.isEmpty()) throw RequestFailure("the player's search reply is empty");
    // The id is the text after the last separator, which listedFields leaves out of the listing
    // shown.
    const QString resultsPlaylist = reply.split(kSeparator).constLast();
    ctx.replyText += "<a href=\"/playplaylist.qv?plid=" + text::percentEncode(resultsPlaylist) +
                     "\">Play all</a><br>";
  }
}

}  // namespace

// A listing of many thousand lines is copied once, not once a line.
QString listedFields(const QString& reply) {
  QString listed;
  // Reserves one eighth extra for the "<br>" replacing each two-character separator.
  listed.reserve(reply.size() + reply.size() / 8);
  qsizetype from = 0;
  // Text after the last separator is dropped: "a%@b%@id" gives "a<br>b<br>", and a reply without a
  // separator gives an empty string.
  for (qsizetype at = reply.indexOf(kSeparator); at >= 0; at = reply.indexOf(kSeparator, from)) {
    listed += QStringView(reply).sliced(from, at - from);
    listed += QLatin1String("<br>");
    from = at + kSeparator.size();
  }
  return listed;
}

async::Task<void> routeSearch(RequestContext& ctx) {
  ctx.commandWord = QStringLiteral("search");
  const QueryParameters parms = qsParms(ctx.requestLine);
  takeParameter(parms, "startp", ctx.startPage);
  takeParameter(parms, "type", ctx.searchField);
  takeParameter(parms, "search", ctx.searchTerm);
  // shapeSearch later shows this text as a message.
  if (ctx.searchTerm.isEmpty()) {
    ctx.replyText = kEmptySearch;
    co_return;
  }
  ctx.dbStartRecord = 0;
  // The first-page link from pagingRoute holds this text; it forces page one and marks the search
  // as done.
  if (ctx.contains("1&done=true")) {
    ctx.startPage = QStringLiteral("1");
    ctx.done = true;
  }
  setStartRecord(ctx);
  if (ctx.searchField.isEmpty()) ctx.searchField = QStringLiteral("name");
  // Without the database, an unavailable player is recorded in ctx.unavailable instead of any
  // reply text.
  if (!modMain.loadcomplete) {
    const PlayerReply found = co_await player::search(ctx.searchTerm, ctx.searchField, !modMain.blNoQVSR);
    if (found.unavailable)
      ctx.unavailable = found.unavailable;
    else
      ctx.replyText = found.text;
    co_return;
  }
  const bool pageOne = ctx.startPage == QLatin1String("1");
  const db::SearchPage page = DBQuerySearchTrack(ctx.searchTerm, ctx.searchField, pageWindow(ctx), pageOne);
  ctx.replyText = pages::searchItems(page);
  ctx.TrackArray = page.TrackArray;
  ctx.TrackCount = page.TrackCount;
  // A playlist is made only for a fresh first page with matches, never on other pages or on the
  // done link.
  if (ctx.TrackCount > 0 && pageOne && !ctx.done) ctx.blDoPlayList = true;
}

void routeBrowseGenre(RequestContext& ctx) {
  ctx.commandWord = QStringLiteral("browsegenre");
  ctx.dbStartRecord = 0;
  const QueryParameters parms = qsParms(ctx.requestLine);
  takeParameter(parms, "startp", ctx.startPage);
  takeParameter(parms, "gid", ctx.genreId);
  setStartRecord(ctx);
  if (!modMain.loadcomplete) return;
  // Kept so that a later browseartist request with bygenre on narrows the artist's tracks to this
  // genre.
  modMain.savegenre = ctx.genreId;
  ctx.replyText = pages::artistItems(DBQueryBrowseGenre(ctx.genreId, pageWindow(ctx)), true);
}

void routeBrowseArtist(RequestContext& ctx) {
  ctx.commandWord = QStringLiteral("browseartist");
  ctx.dbStartRecord = 0;
  const QueryParameters parms = qsParms(ctx.requestLine);
  takeParameter(parms, "startp", ctx.startPage);
  takeParameter(parms, "aid", ctx.artistId);
  takeParameter(parms, "bygenre", ctx.byGenre);
  setStartRecord(ctx);
  if (!modMain.loadcomplete) return;
  const std::optional<QString> genre = byGenreOff(ctx) ? std::nullopt : std::optional(modMain.savegenre);
  ctx.replyText = pages::artistTrackItems(DBQueryBrowseArtist(ctx.artistId, genre, pageWindow(ctx)));
}

void routeArtistBrowse(RequestContext& ctx) {
  ctx.commandWord = QStringLiteral("artistbrowse");
  ctx.dbStartRecord = 0;
  takeParameter(qsParms(ctx.requestLine), "startp", ctx.startPage);
  setStartRecord(ctx);
  // Without the database, replyText is left as it was.
  if (modMain.loadcomplete) ctx.replyText = pages::artistItems(DBQueryArtistBrowser(pageWindow(ctx)), false);
}

void routeDoBrowse(RequestContext& ctx) {
  ctx.commandWord = QStringLiteral("dobrowse");
  // Without the database, shapeDatabaseReply replaces this reply with the message that browsing
  // needs the SQL database.
  if (modMain.loadcomplete) ctx.replyText = pages::genreItems(DBQueryListGenres());
}

async::Task<QString> listPlaylistsFromDatabase() {
  // The player's audio CDs are its own; without its answer the database's still show.
  const PlayerReply cds = co_await player::listCdPlaylists();
  co_return cds.text + pages::playlistItems(DBQueryListPlayLists());
}

async::Task<void> showPlaylistFromDatabase(RequestContext& ctx) {
  const PlayerReply playing = co_await player::currentSongId();
  // The current song id from the player is passed along with the playlist id when the tracks are
  // listed.
  ctx.replyText =
      pages::playlistTrackItems(DBQueryShowPlayList(ctx.playlistId, pageWindow(ctx)), ctx.playlistId, playing.text);
}

void shapeDatabaseReply(RequestContext& ctx) {
  const QString& word = ctx.commandWord;
  if (word == QLatin1String("search")) {
    shapeSearch(ctx);
  } else if (word == QLatin1String("dobrowse")) {
    ctx.replyText = modMain.loadcomplete ? listedFields(ctx.replyText)
                                         : QStringLiteral("Sorry, you must use the SQL database to Browse<br>");
  } else {
    // This branch covers browsegenre, browseartist, artistbrowse and any other word: each is
    // listed and paged.
    ctx.replyText = listedFields(ctx.replyText);
    ctx.pagingLinks = pagingLinks(ctx);
  }
}
