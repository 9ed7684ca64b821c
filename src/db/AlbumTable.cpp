#include "db/AlbumTable.h"

namespace db {
namespace {

// An album is the tracks with one album name and one album artist (the track's artist
// where it has no album artist). Its tracks go by disc, then track number, tracks
// without a number after those with one, then by name; its cover is the picture of the
// first track that has artwork, else of its first track.
const char* const kBuild[] = {
    "drop table if exists AlbumTracks",
    "drop table if exists Albums",
    // A file imported before TrackNumbers existed still gets albums, in name order.
    "create table if not exists TrackNumbers (TrackID integer, AlbumArtist VarChar, DiscNumber integer, "
    "TrackNumber integer, ArtworkCount integer)",
    "create temp table AlbumKeys as select Tracks.rowid as TrackRow, Tracks.TrackID as TrackID, "
    "Tracks.Album as Album, coalesce(nullif(TrackNumbers.AlbumArtist, ''), Tracks.Artist) as AlbumArtist, "
    "coalesce(TrackNumbers.DiscNumber, 0) as Disc, coalesce(TrackNumbers.TrackNumber, 0) as Number, "
    "coalesce(TrackNumbers.ArtworkCount, 0) as Artwork, Tracks.Year as Year, Tracks.Genre as Genre, "
    "Tracks.Name as Name from Tracks left join TrackNumbers on TrackNumbers.TrackID = Tracks.TrackID "
    "where Tracks.Album <> ''",
    "create index temp.idxAKTrack on AlbumKeys(TrackID)",
    "create table Albums (AlbumID integer primary key, Album VarChar, AlbumArtist VarChar, Year VarChar, "
    "TrackCount integer, Genre VarChar, CoverTrackID integer)",
    "insert into Albums (Album, AlbumArtist, Year, TrackCount, Genre) select Album, AlbumArtist, "
    "coalesce(max(nullif(Year, '')), ''), count(*), coalesce(min(nullif(Genre, '')), '') from AlbumKeys "
    "group by Album, AlbumArtist order by AlbumArtist, Album",
    "create index idxAlbumsName on Albums(Album, AlbumArtist)",
    "create table AlbumTracks (AlbumID integer, Position integer, TrackID integer)",
    "insert into AlbumTracks (AlbumID, Position, TrackID) select Albums.AlbumID, row_number() over "
    "(partition by Albums.AlbumID order by AlbumKeys.Disc = 0, AlbumKeys.Disc, AlbumKeys.Number = 0, "
    "AlbumKeys.Number, AlbumKeys.Name, AlbumKeys.TrackRow) - 1, AlbumKeys.TrackID from AlbumKeys join Albums "
    "on Albums.Album = AlbumKeys.Album and Albums.AlbumArtist = AlbumKeys.AlbumArtist",
    "create index idxATBoth on AlbumTracks(AlbumID, Position)",
    // The albums of an artist or a genre are found from their tracks.
    "create index idxATTrack on AlbumTracks(TrackID)",
    "update Albums set CoverTrackID = (select AlbumTracks.TrackID from AlbumTracks join AlbumKeys on "
    "AlbumKeys.TrackID = AlbumTracks.TrackID where AlbumTracks.AlbumID = Albums.AlbumID order by "
    "AlbumKeys.Artwork > 0 desc, AlbumTracks.Position limit 1)",
    "drop table AlbumKeys",
};

}  // namespace

std::optional<QString> buildAlbumTable(sqlite::Connection& db) {
  const std::optional<QString> failure = sqlite::execAll(db, "albumtable", kBuild);
  if (failure) db.exec("drop table if exists temp.AlbumKeys");
  return failure;
}

}  // namespace db
