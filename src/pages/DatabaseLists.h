#pragma once
// The database pages' rows as result items: the text of each row, followed by "%@",
// with the trailer the page's shaping reads last. Every value is escaped once here:
// percent-encoded inside a link's query string, HTML-escaped in its text.
#include <QString>
#include <QStringList>

#include "db/Queries.h"

namespace pages {

inline constexpr char kNoTracksMatched[] = "No tracks matched the search query.";

// "/listpl": each playlist as the end of a link to its page (the route puts the head in
// front): id + "&startp=1"\>" + name.
QString playlistItems(const QList<db::PlaylistRow>& playlists);
// "/showplaylist.qv": each track as a link that plays it in the playlist, the current
// track marked " class="hilite""; the trailer is the playlist's name, unescaped.
QString playlistTrackItems(const db::PlaylistPage& page, const QString& playlistId, const QString& currentTrackId);
// "/search.qv": the rows shown, as links that play them in the library playlist (an
// album search adds the album in square brackets); the trailer is that playlist's id.
// Without rows, the message kNoTracksMatched.
QString searchItems(const db::SearchPage& page);
// "/dobrowse": each genre as a link to its artists.
QString genreItems(const QStringList& genres);
// "/browsegenre.qv" and "/artistbrowse.qv": each artist as a link to its tracks, by
// genre or not; an empty trailer. Without rows, kNoTracksMatched.
QString artistItems(const QList<db::ArtistRow>& artists, bool byGenre);
// "/browseartist.qv": the tracks as links that play them in the library playlist, whose
// id is the trailer. Without rows, kNoTracksMatched.
QString artistTrackItems(const db::ArtistTracks& page);

}  // namespace pages
