/*
 * Turns database rows into the "%@"-separated item text the pages read. Every value placed in a
 * link's query string goes through param, and every value shown as text goes through shown.
 * searchItems and artistTrackItems link each track to the library playlist through playLink and
 * end with that playlist's id. searchItems, artistItems and artistTrackItems fall back to the
 * no-match message when no row produced text.
 */
#include "pages/DatabaseLists.h"

#include "app/TextCodec.h"

namespace pages {
namespace {

const QString kSeparator = QStringLiteral("%@");

QString param(const QString& value) { return text::percentEncode(value); }
QString shown(const QString& value) { return text::htmlEscape(value); }

QString artistAndTitle(const db::TrackRow& track) { return shown(track.artist) + " - " + shown(track.title); }

QString playLink(const QString& playlistId, const QString& trackId, const QString& label) {
  // Each link ends with its own separator, so two tracks give "<a…>A</a>%@<a…>B</a>%@".
  return "<a href=\"/playsong.qv?plid=" + param(playlistId) + "&tid=" + param(trackId) + "\">" + label + "</a>" +
         kSeparator;
}

// The items and then the trailer, or the message when there are no items.
QString itemsOrNoMatch(const QString& items, const QString& trailer) {
  if (items.isEmpty()) return QString::fromLatin1(kNoTracksMatched);
  // Items already end with a separator, so an empty field comes before the trailer:
  // "…</a>%@%@trailer".
  return items + kSeparator + trailer;
}

}  // namespace

QString playlistItems(const QList<db::PlaylistRow>& playlists) {
  QString items;
  for (const db::PlaylistRow& playlist : playlists)
    items += param(playlist.id) + "&startp=1\"\\>" + shown(playlist.name) + kSeparator;
  return items;
}

QString playlistTrackItems(const db::PlaylistPage& page, const QString& playlistId, const QString& currentTrackId) {
  QString items;
  for (const db::TrackRow& track : page.tracks) {
    // The current track is matched regardless of letter case.
    const QString vClass = track.id.compare(currentTrackId, Qt::CaseInsensitive) == 0
                               ? QStringLiteral(" class=\"hilite\"")
                               : QString();
    items += "<a" + vClass + " href=\"/playsong.qv?plid=" + param(playlistId) + "&tid=" + param(track.id) + "\">" +
             artistAndTitle(track) + "</a>" + kSeparator;
  }
  // Even with no tracks the result is the separator followed by the name, never the no-match
  // message.
  return items + kSeparator + page.name;
}

QString searchItems(const db::SearchPage& page) {
  QString items;
  for (const db::TrackRow& track : page.shown) {
    // The album, in brackets, goes into the link's text only for an album search.
    const QString album = page.withAlbum ? " [" + shown(track.album) + "]" : QString();
    items += playLink(page.libraryId, track.id, artistAndTitle(track) + album);
  }
  return itemsOrNoMatch(items, page.libraryId);
}

QString genreItems(const QStringList& genres) {
  QString items;
  for (const QString& genre : genres)
    items += "<a href=\"/browsegenre.qv?gid=" + param(genre) + "&startp=1\">" + shown(genre) + "</a>" + kSeparator;
  return items;
}

QString artistItems(const QList<db::ArtistRow>& artists, bool byGenre) {
  const QString bygenre = byGenre ? QStringLiteral("true") : QStringLiteral("false");
  QString items;
  for (const db::ArtistRow& artist : artists)
    items += "<a href=\"/browseartist.qv?bygenre=" + bygenre + "&aid=" + param(artist.id) + "&startp=1\">" +
             shown(artist.name) + "</a>" + kSeparator;
  // The trailer is empty, so with rows the result ends in two separators.
  return itemsOrNoMatch(items, {});
}

QString artistTrackItems(const db::ArtistTracks& page) {
  QString items;
  for (const db::TrackRow& track : page.tracks) items += playLink(page.libraryId, track.id, artistAndTitle(track));
  return itemsOrNoMatch(items, page.libraryId);
}

}  // namespace pages
