#pragma once
// One query operation per database page. Each runs its one statement through the query
// connection, with every value from the request bound as a parameter, and returns typed
// rows: the page layer renders them (pages/DatabaseLists.h) and the API reads the same.
// Whatever a page needs of its request comes in as an argument.
#include <optional>

#include "app/TrackIds.h"
#include "db/LibraryRows.h"

namespace db {

// The rows one page of a paged list shows: size rows from the first, counted from 1.
// A size of 0 (paging off) or a first row below 1 reads every row.
struct PageWindow {
  qsizetype size = 0;
  qsizetype first = 0;
  bool limits() const { return size > 0 && first > 0; }
  // " limit <size> offset <first - 1>" when it limits, else nothing.
  QString sql() const;
};

struct PlaylistPage {
  QString name;  // empty when there is no such playlist
  QList<TrackRow> tracks;
};

// A search's page and, for its results playlist, every match.
struct SearchPage {
  QString libraryId;      // the playlist in which its tracks play
  bool withAlbum = false;  // an album search, whose rows show the album
  QList<TrackRow> shown;
  TrackIds TrackArray;  // every match's id in result order, on page 1 all of them
  qsizetype TrackCount = 0;
};

struct ArtistTracks {
  QString libraryId;  // the playlist in which its tracks play
  QList<TrackRow> tracks;
};

// The playlist's tracks by artist and name, as its page lists them.
QList<TrackRow> playlistTracks(const QString& playlistId, PageWindow window);

}  // namespace db

// All playlists, by name.
QList<db::PlaylistRow> DBQueryListPlayLists();
// The playlist's name and its tracks.
db::PlaylistPage DBQueryShowPlayList(const QString& playlistId, db::PageWindow window);
// type: "artist", "name", "genre" or "album" ("+" in the term stands for a blank). The
// page shows the window's size of rows at most; page 1 (pageOne) reads no window but
// collects every match's id, other pages read their window.
db::SearchPage DBQuerySearchTrack(const QString& term, const QString& type, db::PageWindow window, bool pageOne);
QStringList DBQueryListGenres();
// The artists with tracks of the genre (letter case and accents ignored).
QList<db::ArtistRow> DBQueryBrowseGenre(const QString& genre, db::PageWindow window);
// All artists.
QList<db::ArtistRow> DBQueryArtistBrowser(db::PageWindow window);
// An artist's tracks, restricted to a genre when one is given.
db::ArtistTracks DBQueryBrowseArtist(const QString& artistId, const std::optional<QString>& genre,
                                     db::PageWindow window);
