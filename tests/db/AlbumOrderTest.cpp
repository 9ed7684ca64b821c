// Order kept: each playlist's own order and each album's disc and track order, and the
// album table built with the search index, beside the schema's tables.
#include <QStringList>

#include "DbTestSupport.h"
#include "app/ModMain.h"
#include "db/BetterSQLiteDatabase.h"
#include "db/AlbumRows.h"
#include "db/AlbumTable.h"
#include "db/Sqlite.h"

namespace dbtest {
namespace {

// Adds each album pair only when it is given: a null album artist, or a zero disc, number or
// artwork count, leaves its key out of the export. Test 210 then expects the import to store an
// empty string or 0 for it.
Track numbered(int id, const QString& name, const QString& artist, const QString& album, int disc, int number,
               const QString& albumArtist = {}, int artwork = 0) {
  Track t = track(id, name, artist, album, "Bossa");
  // isNull, not isEmpty: an empty string passed on purpose still writes an empty Album Artist
  // pair.
  if (!albumArtist.isNull()) t.pairs.push_back({"Album Artist", "<string>" + escapeXml(albumArtist) + "</string>"});
  if (disc) t.pairs.push_back({"Disc Number", "<integer>" + QString::number(disc) + "</integer>"});
  if (number) t.pairs.push_back({"Track Number", "<integer>" + QString::number(number) + "</integer>"});
  if (artwork) t.pairs.push_back({"Artwork Count", "<integer>" + QString::number(artwork) + "</integer>"});
  return t;
}

// "Café da Manhã": five tracks whose names, ids and library order all differ from their
// track order, one by a guest under the album artist; "Duplo" on two discs with one
// track that has no number; an album without numbers; one album name by two artists.
std::vector<Track> library() {
  return {
      numbered(12, "Sol", "Ana Lua", "Café da Manhã", 0, 2, "Ana Lua"),
      numbered(15, "Amanhecer", "Ana Lua", "Café da Manhã", 0, 5, "Ana Lua"),
      numbered(11, "Pão", "Ana Lua feat. Rui", "Café da Manhã", 0, 1, "Ana Lua"),
      numbered(14, "Café", "Ana Lua", "Café da Manhã", 0, 4, "Ana Lua", 1),
      numbered(13, "Luz", "Ana Lua", "Café da Manhã", 0, 3, "Ana Lua"),
      numbered(21, "Lado B Um", "Rio Grande", "Duplo", 2, 1),
      numbered(22, "Sem Faixa", "Rio Grande", "Duplo", 0, 0),
      numbered(23, "Lado A Dois", "Rio Grande", "Duplo", 1, 2),
      numbered(24, "Lado A Um", "Rio Grande", "Duplo", 1, 1),
      numbered(31, "Zeta", "Quieto", "Sem Números", 0, 0),
      numbered(32, "Alfa", "Quieto", "Sem Números", 0, 0),
      numbered(41, "Hit One", "Alpha", "Hits", 0, 1),
      numbered(42, "Hit Two", "Beta", "Hits", 0, 1),
      track(51, "Loose", "Nobody", QString(), "Misc"),
  };
}

// Every test starts from this import. Playlist 1 lists every track. Playlist 7 ("Mix") holds track
// 14 twice, so order and repeats can both be checked.
class OrderTest : public DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    writeLibrary(libraryXml(library(), {playlist("Library", 1, {12, 15, 11, 14, 13, 21, 22, 23, 24, 31, 32, 41, 42, 51}),
                                        playlist("Mix", 7, {14, 21, 12, 14, 51})}));
    runImport();
    // The log is printed so that a failed import shows why it failed.
    ASSERT_TRUE(modMain.loadcomplete) << log().join('\n').toStdString();
  }

  // Keeps the ids in the order the rows came, so a comparison checks order as well as membership.
  static QStringList ids(const QList<db::TrackRow>& rows) {
    QStringList out;
    for (const db::TrackRow& row : rows) out << row.id;
    return out;
  }
  // An album that is not found gives a null id, which the callers pass on and expect to match
  // nothing.
  static QString albumId(const QString& name, const QString& artist) {
    const auto album = db::albumNamed(name, artist);
    return album ? album->id : QString();
  }
};

// "Duplo" traced: disc 1 track 1 (24), disc 1 track 2 (23), disc 2 track 1 (21), then 22, whose
// disc and track are both 0, last rather than first. In "Sem Números" nothing is numbered, so
// "Alfa" (32) comes before "Zeta" (31).
TEST_F(OrderTest, AnAlbumsTracksGoByDiscAndTrackNumber) {
  EXPECT_EQ(ids(db::albumTrackRows(albumId("Café da Manhã", "Ana Lua"))), (QStringList{"11", "12", "13", "14", "15"}));
  EXPECT_EQ(ids(db::albumTrackRows(albumId("Duplo", "Rio Grande"))), (QStringList{"24", "23", "21", "22"}))
      << "the track without a number last";
  EXPECT_EQ(ids(db::albumTrackRows(albumId("Sem Números", "Quieto"))), (QStringList{"32", "31"})) << "by name";
  EXPECT_TRUE(db::albumTrackRows("999").isEmpty());
}

TEST_F(OrderTest, TheAlbumTableHoldsEachAlbumOnce) {
  const db::RowPage<db::AlbumInfoRow> page = db::albumRows(10, 0);
  // Five albums. "Loose" has no album and forms none. "Hits" counts twice because its two tracks
  // have different artists. Track 11, by "Ana Lua feat. Rui", still belongs to Ana Lua's album
  // through its album artist, which gives that album five tracks.
  ASSERT_EQ(page.total, 5);
  QStringList shown;
  for (const db::AlbumInfoRow& a : page.rows)
    shown << a.name + "|" + a.artist + "|" + a.year + "|" + a.genre + "|" + QString::number(a.trackCount) + "|" +
                 a.coverTrackId;
  // The order goes by album artist, or by artist where none is set: Alpha, Ana Lua, Beta, Quieto,
  // Rio Grande. Café da Manhã's cover is 14, its one track with an artwork count. Duplo has no
  // artwork, so it takes 24, its first track by disc and number.
  EXPECT_EQ(shown, (QStringList{"Hits|Alpha|2001|Bossa|1|41", "Café da Manhã|Ana Lua|2001|Bossa|5|14",
                                "Hits|Beta|2001|Bossa|1|42", "Sem Números|Quieto|2001|Bossa|2|32",
                                "Duplo|Rio Grande|2001|Bossa|4|24"}))
      << "by album artist; the cover is the first track with artwork, else the first track";
  // Offset 3 of five albums still leaves two rows, the fourth and the fifth.
  EXPECT_EQ(db::albumRows(2, 3).rows.size(), 2);
  // rows[1] is "Café da Manhã" from the order above. Looking it up by id finds it again, while an
  // unknown id and a non-numeric id both give no value.
  const auto one = db::albumRow(page.rows[1].id);
  ASSERT_TRUE(one.has_value());
  EXPECT_EQ(one->name, "Café da Manhã");
  EXPECT_FALSE(db::albumRow("999").has_value());
  EXPECT_FALSE(db::albumRow("x").has_value());
}

// In Playlist order the entries come as listed, repeats included. A page of 2 from offset 2 is the
// third and fourth entries. The default order is by artist and then title: both 14s ("Café" by Ana
// Lua), 12 ("Sol"), 51 (Nobody), 21 (Rio Grande). The total counts the repeat, so it is 5.
TEST_F(OrderTest, APlaylistInItsOwnOrderWithItsRepeats) {
  EXPECT_EQ(ids(db::playlistTrackRows("7", 10, 0, db::PlaylistOrder::Playlist).rows),
            (QStringList{"14", "21", "12", "14", "51"}));
  EXPECT_EQ(ids(db::playlistTrackRows("7", 2, 2, db::PlaylistOrder::Playlist).rows), (QStringList{"12", "14"}));
  EXPECT_EQ(ids(db::playlistTrackRows("7", 10, 0).rows), (QStringList{"14", "14", "12", "51", "21"}))
      << "the pages' order stays by artist and title";
  EXPECT_EQ(db::playlistTrackRows("7", 10, 0, db::PlaylistOrder::Playlist).total, 5);
}

// After the reload, Library holds 12 and Mix holds 51, 13, 12: four entries. An EntryOrder count
// of 4 shows that the reload replaced the old order records instead of adding to them.
TEST_F(OrderTest, APlaylistReloadKeepsTheNewOrder) {
  writeLibrary(libraryXml(library(), {playlist("Library", 1, {12}), playlist("Mix", 7, {51, 13, 12})}));
  runReload();
  ASSERT_TRUE(modMain.loadcomplete) << log().join('\n').toStdString();
  EXPECT_EQ(ids(db::playlistTrackRows("7", 10, 0, db::PlaylistOrder::Playlist).rows), (QStringList{"51", "13", "12"}));
  EXPECT_EQ(rows("select count(*) from EntryOrder"), QStringList{"4"}) << "the old entries went with their tables";
}

// These rows are inserted straight into PlayListTracks. They still come back in insertion order
// (13, 11, 12), not sorted by id.
TEST_F(OrderTest, EntriesAddedLaterKeepTheOrderTheyWereAddedIn) {
  // As the search-results builder adds them, through the query connection.
  ASSERT_TRUE(modMain.idb->exec("insert into PlayLists (Name, PlayListID) values ('Quaverly Search Results', 9000)"));
  for (const char* id : {"13", "11", "12"})
    ASSERT_TRUE(modMain.idb->exec(QString("insert into PlayListTracks (TrackID, PlayListID) values (%1, 9000)").arg(id)));
  EXPECT_EQ(ids(db::playlistTrackRows("9000", 10, 0, db::PlaylistOrder::Playlist).rows),
            (QStringList{"13", "11", "12"}));
}

// The stored CREATE texts of the schema's own tables must stay unchanged. The disc, track, artwork
// and album-artist values sit in TrackNumbers instead. Track 51, built by track() alone, gets an
// empty album artist and zeros there.
TEST_F(OrderTest, TheSchemasOwnTablesStayAsTheyWere) {
  EXPECT_EQ(rows("select sql from sqlite_master where name in ('Tracks', 'PlayLists', 'PlayListTracks', 'Genres', "
                 "'Artists') order by name"),
            (QStringList{"CREATE TABLE Artists(ArtistName VarChar, ArtistID INTEGER PRIMARY KEY)",
                         "CREATE TABLE Genres (GenreName VarChar)",
                         "CREATE TABLE PlayListTracks (TrackID integer,PlayListID integer)",
                         "CREATE TABLE PlayLists (PlayListID integer, Name VarChar)",
                         "CREATE TABLE Tracks (TrackID integer, Name VarChar, Artist VarChar, Album VarChar, Genre "
                         "VarChar, Kind VarChar, Year VarChar, TotalTime VarChar)"}));
  EXPECT_EQ(rows("select TrackID, AlbumArtist, DiscNumber, TrackNumber, ArtworkCount from TrackNumbers where TrackID "
                 "in (11, 21, 51) order by TrackID"),
            (QStringList{"11|Ana Lua|0|1|0", "21||2|1|0", "51||0|0|0"}));
}

// This file has only a Tracks table, with no TrackNumbers. nullopt means the build succeeded. The
// one album takes year 1990 from track 2 and genre Pop from track 1. Its cover is track 1, first
// by name ("Alpha" before "Beta"). A second build over the existing Albums table also succeeds.
TEST_F(DbTest, AFileWithoutTrackNumbersStillGetsAlbumsInNameOrder) {
  sqlite::Connection connection(folder() + "/old.sdb", true);
  ASSERT_TRUE(connection.exec(
      "create table Tracks (TrackID integer, Name VarChar, Artist VarChar, Album VarChar, Genre VarChar, "
      "Kind VarChar, Year VarChar, TotalTime VarChar);"
      "insert into Tracks values (2, 'Beta', 'Zed', 'Old', '', '', '1990', ''), (1, 'Alpha', 'Zed', 'Old', 'Pop', '', "
      "'', '')"));
  ASSERT_EQ(db::buildAlbumTable(connection), std::nullopt);
  sqlite::Statement albums(connection, "select Album, AlbumArtist, Year, TrackCount, Genre, CoverTrackID from Albums");
  ASSERT_TRUE(albums.step());
  EXPECT_EQ(albums.row().text(0) + "|" + albums.row().text(1) + "|" + albums.row().text(2) + "|" +
                albums.row().text(3) + "|" + albums.row().text(4) + "|" + albums.row().text(5),
            "Old|Zed|1990|2|Pop|1");
  EXPECT_FALSE(albums.step());
  ASSERT_EQ(db::buildAlbumTable(connection), std::nullopt) << "built again over the old table";
}

// On a file without Tracks the SQLite error text is returned and sqlite_master stays empty, so a
// failed build leaves no table or index behind.
TEST_F(DbTest, AnAlbumTableThatCannotBeBuiltLeavesNoPartOfIt) {
  sqlite::Connection connection(folder() + "/empty.sdb", true);
  EXPECT_EQ(db::buildAlbumTable(connection), QString("no such table: Tracks"));
  sqlite::Statement tables(connection, "select name from sqlite_master");
  EXPECT_FALSE(tables.step());
}

}  // namespace
}  // namespace dbtest
