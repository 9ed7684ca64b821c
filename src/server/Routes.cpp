/*
 * Maps a GET target to a route coroutine and turns the route's reply into page text. routeRequest
 * walks kRoutes in order, and the first path that begins the target runs. That route sets
 * ctx.commandWord, waits for the player or the database, and fills ctx.replyText. If the route set
 * ctx.unavailable, its text becomes the reply. Otherwise shapeReply rewrites the reply by command
 * word. Now-playing words are left unshaped here for renderNowPlaying.
 */
#include "server/Routes.h"

#include <QStringList>

#include "api/PlayerCalls.h"
#include "app/ActivityLog.h"
#include "app/ModMain.h"
#include "app/ServerWindowState.h"
#include "app/TextCodec.h"
#include "pages/NowPlaying.h"
#include "server/DatabaseRoutes.h"
#include "server/QsParms.h"
#include "server/SettingsRoute.h"

namespace {

const QString kSep = QStringLiteral("%@");
const QString kNotPlaying = QStringLiteral("Not playing.  Please click play/pause.");

// A now-playing reply, or what the page says instead while the player is not answering.
QString nowPlaying(const PlayerReply& reply) { return reply.unavailable ? *reply.unavailable : reply.text; }

// A listing or a list of playlists: the reply (the last one the player gave, while it is
// not answering); with none, the page says why.
QString listing(RequestContext& ctx, const PlayerReply& reply) {
  // A non-empty reply is shown even while the player is silent, since it is the last listing it
  // gave; only an empty one makes the page explain.
  if (reply.text.isEmpty() && reply.unavailable) ctx.unavailable = reply.unavailable;
  return reply.text;
}

// A command whose page says what it did: while the player is not answering it did nothing.
void command(RequestContext& ctx, const PlayerReply& reply) {
  if (reply.unavailable) ctx.unavailable = reply.unavailable;
}

async::Task<void> show(RequestContext& ctx) {
  ctx.commandWord = QStringLiteral("show");
  // The command word is set before the wait, so it is in place even when the player's reply is
  // unavailable.
  const PlayerReply reply = co_await player::show();
  ctx.replyText = nowPlaying(reply);
}

// Volume, mute and play/pause answer with the now-playing page, not their own reply.
async::Task<void> actThenShow(RequestContext& ctx, player::Reply action) {
  // The action's own reply is dropped; waiting for it first means the following show reports the
  // state after the change.
  co_await action;
  co_await show(ctx);
}

async::Task<void> routeVolumeUp(RequestContext& ctx) { return actThenShow(ctx, player::volumeUp()); }
async::Task<void> routeVolumeDown(RequestContext& ctx) { return actThenShow(ctx, player::volumeDown()); }
async::Task<void> routeMute(RequestContext& ctx) { return actThenShow(ctx, player::mute()); }
async::Task<void> routePlayPause(RequestContext& ctx) { return actThenShow(ctx, player::playPause()); }

async::Task<void> routePoll(RequestContext& ctx) {
  co_await show(ctx);
  // This overwrites the "show" that show() set. shapeReply then builds the poll answer, and
  // renderNowPlaying, which does not list "poll", leaves it alone.
  ctx.commandWord = QStringLiteral("poll");
}

async::Task<void> routeNext(RequestContext& ctx) {
  ctx.commandWord = QStringLiteral("next");
  const PlayerReply reply = co_await player::next();
  ctx.replyText = nowPlaying(reply);
}

async::Task<void> routePrevious(RequestContext& ctx) {
  ctx.commandWord = QStringLiteral("prev");
  const PlayerReply reply = co_await player::previous();
  ctx.replyText = nowPlaying(reply);
}

async::Task<void> routePlayResults(RequestContext& ctx) {
  ctx.commandWord = QStringLiteral("playresults");
  const PlayerReply reply = co_await player::playResults();
  ctx.replyText = nowPlaying(reply);
}

async::Task<void> routePreferences(RequestContext& ctx) {
  ctx.commandWord = QStringLiteral("preferences");
  co_return;
}

async::Task<void> routeShuffle(RequestContext& ctx) {
  // Only "/shuffleon" turns shuffle on; any other target under "/shuffle", such as "/shuffleoff",
  // turns it off.
  const bool on = ctx.request.is(u"GET", u"/shuffleon", true);
  ctx.commandWord = on ? QStringLiteral("shuffleon") : QStringLiteral("shuffleoff");
  const PlayerReply reply = co_await player::shuffle(on);
  command(ctx, reply);
}

async::Task<void> routeRepeat(RequestContext& ctx) {
  // "one" is the default: "/repeat", "/repeatone" or any other "/repeat…" target that is neither
  // off nor all sets one.
  QString mode = QStringLiteral("one");
  if (ctx.request.is(u"GET", u"/repeatoff", true))
    mode = QStringLiteral("off");
  else if (ctx.request.is(u"GET", u"/repeatall", true))
    mode = QStringLiteral("all");
  ctx.commandWord = "repeat" + mode;
  const PlayerReply reply = co_await player::repeat(mode);
  command(ctx, reply);
}

async::Task<void> routeListPlaylists(RequestContext& ctx) {
  ctx.commandWord = QStringLiteral("listpl");
  // Once the library database has loaded, playlists come from it; before that, the player is
  // asked.
  if (modMain.loadcomplete) {
    const QString listed = co_await listPlaylistsFromDatabase();
    ctx.replyText = listed;
  } else {
    const PlayerReply reply = co_await player::listPlaylists();
    ctx.replyText = listing(ctx, reply);
  }
}

async::Task<void> routePlayPlaylist(RequestContext& ctx) {
  ctx.commandWord = QStringLiteral("playplaylist");
  takeParameter(qsParms(ctx.requestLine), "plid", ctx.playlistId);
  const PlayerReply reply = co_await player::playPlaylist(ctx.playlistId);
  ctx.replyText = nowPlaying(reply);
}

async::Task<void> routeShowPlaylist(RequestContext& ctx) {
  ctx.commandWord = QStringLiteral("showplaylist");
  const QueryParameters parms = qsParms(ctx.requestLine);
  takeParameter(parms, "plid", ctx.playlistId);
  takeParameter(parms, "startp", ctx.startPage);
  // Showing a playlist starts with no paging; a CD playlist, or any playlist before the database
  // has loaded, comes whole from the player.
  ctx.dbStartRecord = 0;
  if (isCdPlaylist(ctx.playlistId) || !modMain.loadcomplete) {
    const PlayerReply reply = co_await player::showPlaylist(ctx.playlistId);
    ctx.replyText = listing(ctx, reply);
  } else {
    co_await showPlaylistFromDatabase(ctx);
  }
}

async::Task<void> routePlaySong(RequestContext& ctx) {
  const QueryParameters parms = qsParms(ctx.requestLine);
  takeParameter(parms, "plid", ctx.playlistId);
  takeParameter(parms, "tid", ctx.trackId);
  // The player's reply to playing the song is ignored; the page shows what is now playing.
  co_await player::playSong(ctx.playlistId, ctx.trackId);
  co_await show(ctx);
}

// The routes that need no player.
template <void (*route)(RequestContext&)>
async::Task<void> atOnce(RequestContext& ctx) {
  // This gives a synchronous database route the coroutine signature, so that one table can hold
  // every route.
  route(ctx);
  co_return;
}

struct Route {
  const char* path;  // a GET of this path, or of anything it begins
  async::Task<void> (*act)(RequestContext&);
};

// In table order; the first route whose path begins the request's target decides.
const Route kRoutes[] = {
    {"/preferences", routePreferences},
    {"/show", show},
    {"/poll", routePoll},
    {"/volup", routeVolumeUp},
    {"/voldown", routeVolumeDown},
    {"/mute", routeMute},
    {"/next", routeNext},
    {"/prev", routePrevious},
    {"/shuffle", routeShuffle},
    {"/repeat", routeRepeat},
    {"/listpl", routeListPlaylists},
    {"/search.qv", routeSearch},
    {"/playpause", routePlayPause},
    {"/playplaylist.qv", routePlayPlaylist},
    {"/playresults", routePlayResults},
    {"/showplaylist.qv", routeShowPlaylist},
    {"/playsong.qv", routePlaySong},
    {"/browsegenre.qv", atOnce<routeBrowseGenre>},
    {"/browseartist.qv", atOnce<routeBrowseArtist>},
    {"/artistbrowse.qv", atOnce<routeArtistBrowse>},
    {"/dobrowse", atOnce<routeDoBrowse>},
    {"/setprefs", atOnce<routeSetPrefs>},
};

bool matches(const RequestContext& ctx, const Route& route) {
  const QString path = QLatin1String(route.path);
  // "/show" also begins "/showplaylist.qv", which has a route of its own.
  if (path == QLatin1String("/show") && ctx.request.is(u"GET", u"/showplaylist.qv", true)) return false;
  // The third argument lets a target that merely begins with the path match, so "/repeatall"
  // matches "/repeat".
  return ctx.request.is(u"GET", path, true);
}

// Each non-empty playlist entry (link target, quote, backslash, ">", name) becomes a
// link to its track list and a "[>]" link that plays it.
QString playlistLinks(const QString& reply) {
  QString out;
  for (const QString& entry : reply.split(kSep)) {
    if (entry.isEmpty()) continue;
    // Example: entry `12"\>Rock` finds "\>" at 3, and left(2) gives the id "12". The entry itself
    // closes the first link's href and supplies its text. With no "\>", or one at position 0, the
    // whole entry is used as the id.
    const qsizetype separator = entry.indexOf(QLatin1String("\\>"));
    const QString id = separator > 0 ? entry.left(separator - 1) : entry;
    out += "<a href=\"/showplaylist.qv?plid=" + entry +
           "</a>&nbsp;&nbsp;<a title=\"Play playlist\" href=\"/playplaylist.qv?plid=" + id +
           "\"\\>[>]</a><br>" + crlf;
  }
  return out;
}

QString playlistTrackLines(const RequestContext& ctx) {
  const qsizetype lastField = ctx.replyText.lastIndexOf(kSep);
  // The playlist's name is the text after the last "%@"; a reply without separators is all name.
  const QString name = lastField < 0 ? ctx.replyText : ctx.replyText.mid(lastField + kSep.size());
  QString out = listedFields(ctx.replyText);
  out += "<a href=\"/playplaylist.qv?plid=" + text::percentEncode(ctx.playlistId) + "\">Play all: " +
         text::htmlEscape(name) + "</a><br>";
  if (modMain.blfancy) out += "<br>";
  return out;
}

QString pollAnswer(const QString& reply) {
  const QStringList fields = reply.split(kSep);
  // Two or more fields mean something is playing, and the text form of the track comes before
  // "POLL OK". Example: a lone "not playing.  please click play/pause." still matches
  // case-insensitively and gives "POLL OK". Any other single text gives "BAD POLL".
  if (fields.size() >= 2) return setJustText(fields) + crlf + "POLL OK";
  return reply.compare(kNotPlaying, Qt::CaseInsensitive) == 0 ? QStringLiteral("POLL OK")
                                                               : QStringLiteral("BAD POLL");
}

}  // namespace

async::Task<void> routeRequest(RequestContext& ctx) {
  for (const Route& route : kRoutes) {
    if (matches(ctx, route)) {
      co_await route.act(ctx);
      if (ctx.unavailable)
        ctx.replyText = *ctx.unavailable;  // nothing to shape: the page says why
      else
        shapeReply(ctx);
      co_return;
    }
  }
  // No route ran, so commandWord stays "nothing" and the page shows only the greeting and the
  // controls.
  Status("No valid command received");
}

void shapeReply(RequestContext& ctx) {
  // Command words not tested here (show, next, prev, playplaylist, playresults) keep their reply
  // for renderNowPlaying.
  const QString& word = ctx.commandWord;
  if (word == QLatin1String("poll"))
    ctx.replyText = pollAnswer(ctx.replyText);
  else if (word == QLatin1String("preferences"))
    ctx.replyText += window1.PrefsFormHTML;
  else if (word == QLatin1String("repeatoff"))
    ctx.replyText = QStringLiteral("Repeat set to Off");
  else if (word == QLatin1String("repeatall"))
    ctx.replyText = QStringLiteral("Repeat set to All");
  else if (word == QLatin1String("repeatone"))
    ctx.replyText = QStringLiteral("Repeat set to One");
  else if (word == QLatin1String("shuffleon"))
    ctx.replyText = QStringLiteral("Shuffle set to On");
  else if (word == QLatin1String("shuffleoff"))
    ctx.replyText = QStringLiteral("Shuffle set to Off");
  else if (word == QLatin1String("listpl"))
    ctx.replyText = playlistLinks(ctx.replyText);
  else if (word == QLatin1String("showplaylist"))
    ctx.replyText = playlistTrackLines(ctx);
  else if (QStringList{"search", "dobrowse", "browsegenre", "browseartist", "artistbrowse"}.contains(word))
    shapeDatabaseReply(ctx);
}
