/*
 * Parses the library export into a pugixml document and writes its tracks and playlists into the
 * import connection's tables. parseLibrary first reads a trimmed text that keeps only the pairs
 * the walk uses, and reads the whole file again only when that fails, so errors report a real
 * offset. Values are found by scanning a dict's key/value sibling pairs with a case-insensitive
 * key match. TrackImport gathers one track's values as views into the document text and then
 * inserts them with two prepared statements, so the document must stay alive until insert has run.
 * PlaylistWalk inserts one playlist or one entry per step, so its caller can yield between rows.
 */
#include "db/LibraryWalk.h"

#include <QFile>
#include <charconv>
#include <functional>
#include <limits>
#include <strings.h>

#include "db/ExportTrimmer.h"
#include "db/ImportError.h"

namespace db {

namespace {

// The pairs of tracks and playlists that the walk below reads by name; the parser never
// sees the others.
constexpr std::string_view kKeysRead[] = {"Track ID",     "Name",         "Artist",       "Album",
                                          "Genre",        "Kind",         "Total Time",   "Year",
                                          "Album Artist", "Disc Number",  "Track Number", "Artwork Count",
                                          "Playlist ID",  "Playlist Items"};
// Tracks and playlists are dicts four deep (plist > dict > Tracks or Playlists > dict);
// the levels above stay whole for the path queries and for the Tracks entries, which
// are taken by position.
constexpr TrimRule kTrimRule{kKeysRead, 4};

// Reading the file whole, when the trimmed text fails to parse.
constexpr TrimRule kWholeText{{}, std::numeric_limits<int>::max()};

// The buffer is allocated with pugixml's allocation function, so it must be freed with the
// matching deallocator if a throw happens before the document takes it over.
struct PugiDeallocate {
  void operator()(char* text) const { pugi::get_memory_deallocation_function()(text); }
};

pugi::xml_parse_result parseFile(pugi::xml_document& doc, const QString& path, const TrimRule& rule) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) throw ImportError(int(file.error()), file.errorString());
  // At least one byte is allocated, so an empty file still gets a valid buffer; readTrimmed writes
  // no more than the file's size and returns how much it wrote, or a negative value on a read
  // error.
  const size_t capacity = size_t(file.size());
  std::unique_ptr<char, PugiDeallocate> text(
      static_cast<char*>(pugi::get_memory_allocation_function()(capacity ? capacity : 1)));
  if (!text) throw std::bad_alloc();
  const qint64 size = readTrimmed(file, text.get(), capacity, rule);
  if (size < 0) throw ImportError(int(file.error()), file.errorString());
  // The document parses in place and owns the text: no second copy of it.
  return doc.load_buffer_inplace_own(text.release(), size_t(size),
                                     pugi::parse_default | pugi::parse_embed_pcdata, pugi::encoding_utf8);
}

}  // namespace

std::unique_ptr<pugi::xml_document> parseLibrary(const QString& path) {
  auto doc = std::make_unique<pugi::xml_document>();
  // Loading a second time replaces the first document's contents, so the same doc is reused for
  // the whole-text read.
  if (parseFile(*doc, path, kTrimRule)) return doc;
  // Trimming leaves a fault in place but moves it: the file read whole tells its offset.
  const pugi::xml_parse_result parsed = parseFile(*doc, path, kWholeText);
  if (!parsed)
    throw ImportError(int(parsed.status), QString::fromUtf8(parsed.description()) +
                                              " at offset " + QString::number(parsed.offset));
  return doc;
}

std::string_view textOf(pugi::xml_node element) { return element.child_value(); }

namespace {

bool sameKey(pugi::xml_node key, std::string_view name) {
  const std::string_view text = textOf(key);
  // The lengths are compared first so that only an exact match counts: "track id" matches "Track
  // ID", but "Track IDs" does not.
  return text.size() == name.size() && strncasecmp(text.data(), name.data(), name.size()) == 0;
}

std::string_view trimmed(std::string_view s) {
  constexpr std::string_view blanks = " \t\r\n";
  const size_t first = s.find_first_not_of(blanks);
  // Text made only of blanks becomes empty, and "  Foo \n" becomes "Foo".
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(blanks) - first + 1);
}

// An integer value's number, 0 when it has none.
qlonglong number(std::string_view text) {
  text = trimmed(text);
  qlonglong value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Any leftover character, empty text or a value out of range gives 0: " 12 " is 12, "12a" is 0
  // and "" is 0.
  return ec == std::errc() && end == text.data() + text.size() ? value : 0;
}

}  // namespace

pugi::xml_node valueFor(pugi::xml_node dict, std::string_view key) {
  // Keys sit at every second child, with each value just after its key, so the scan jumps two
  // siblings at a time; with no match, or a null dict, a null node is returned.
  for (pugi::xml_node k = dict.first_child(); k; k = k.next_sibling().next_sibling())
    if (sameKey(k, key)) return k.next_sibling();
  return {};
}

pugi::xml_node topLevelValue(const pugi::xml_document& doc, const char* key) {
  // The key is spliced into the path query inside single quotes, so it must not hold a quote; with
  // no match the selected node is null, and so is its next sibling, which callers test for.
  const std::string query = std::string("plist/dict/key[. = '") + key + "']";
  return doc.select_node(query.c_str()).node().next_sibling();
}

// Both statements are prepared once per import and reused for every track.
TrackImport::TrackImport(const sqlite::Connection& db)
    : db_(db),
      insert_(db,
              "Insert into Tracks (Name,Artist,TrackID,Album,Year,Genre,Kind,TotalTime) Values  "
              "(?,?,?,?,?,?,?,?)"),
      insertNumbers_(db,
                     "insert into TrackNumbers (TrackID, AlbumArtist, DiscNumber, TrackNumber, ArtworkCount) "
                     "values (?,?,?,?,?)") {}

void TrackImport::begin() {
  // Every value is cleared, so a track without some key binds an empty value instead of the
  // previous track's.
  title = artist = trackID = album = sYear = genre = kind = totalTime = {};
  albumArtist = discNumber = trackNumber = artworkCount = {};
}

void TrackImport::take(pugi::xml_node key, pugi::xml_node value) {
  const std::string_view v = textOf(value);
  // Unlisted keys are ignored, and a key that appears twice keeps its last value; text fields are
  // trimmed, while ids and numbers are kept as they appear.
  if (sameKey(key, "Track ID")) trackID = v;
  else if (sameKey(key, "Name")) title = trimmed(v);
  else if (sameKey(key, "Artist")) artist = trimmed(v);
  else if (sameKey(key, "Album")) album = trimmed(v);
  else if (sameKey(key, "Genre")) genre = trimmed(v);
  else if (sameKey(key, "Kind")) kind = v;
  else if (sameKey(key, "Total Time")) totalTime = v;
  else if (sameKey(key, "Year")) sYear = v;
  else if (sameKey(key, "Album Artist")) albumArtist = trimmed(v);
  else if (sameKey(key, "Disc Number")) discNumber = v;
  else if (sameKey(key, "Track Number")) trackNumber = v;
  else if (sameKey(key, "Artwork Count")) artworkCount = v;
}

void TrackImport::insert(const std::function<void(const QString&)>& log) {
  sqlite::Statement::Scope scope(insert_);
  int i = 0;
  // The binding order follows the column list: Name, Artist, TrackID, Album, Year, Genre, Kind,
  // TotalTime at positions 1 to 8.
  for (std::string_view value : {title, artist, trackID, album, sYear, genre, kind, totalTime})
    insert_.bindUtf8(++i, value);
  insert_.step();
  if (!insert_.ok()) {
    log("Error importing track:" + db_.lastError() + "SQL was: " + insert_.expandedSql());
    // Returning here leaves out the TrackNumbers row as well, so TrackNumbers never gets a row for
    // a track that was not inserted.
    return;
  }
  // Beside the schema's row: what orders an album and names its artist.
  sqlite::Statement::Scope numbersScope(insertNumbers_);
  insertNumbers_.bindUtf8(1, trackID);
  insertNumbers_.bindUtf8(2, albumArtist);
  // Missing or non-numeric disc, track and artwork values are stored as 0.
  insertNumbers_.bind(3, number(discNumber));
  insertNumbers_.bind(4, number(trackNumber));
  insertNumbers_.bind(5, number(artworkCount));
  insertNumbers_.step();
}

PlaylistWalk::PlaylistWalk(const sqlite::Connection& db, pugi::xml_node playlists)
    : insertPlaylist_(db, "Insert into PlayLists (Name,PlayListID) Values  (?,?)"),
      insertEntry_(db, "Insert into PlayListTracks (TrackID,PlayListID) Values  (?,?)"),
      insertOrder_(db, "insert into EntryOrder (PlayListID, Position, TrackID) values (?,?,?)"),
      nextPlaylist_(playlists.first_child()) {}

bool PlaylistWalk::step() {
  // The current playlist's entries come before the next playlist: a playlist A with two items
  // followed by an empty B gives A's row, A's two entries, then B's row, and the fifth call
  // returns false.
  if (nextItem_) {
    traversePLTracks(nextItem_);
    nextItem_ = nextItem_.next_sibling();
    return true;
  }
  if (!nextPlaylist_) return false;
  traversePL(nextPlaylist_);
  nextPlaylist_ = nextPlaylist_.next_sibling();
  return true;
}

void PlaylistWalk::traversePL(pugi::xml_node playlist) {
  // This view into the document names the playlist for each of its entry rows until the next
  // playlist is read.
  playlistId_ = textOf(valueFor(playlist, "Playlist ID"));
  {
    sqlite::Statement::Scope scope(insertPlaylist_);
    insertPlaylist_.bindUtf8(1, textOf(valueFor(playlist, "Name")));
    insertPlaylist_.bindUtf8(2, playlistId_);
    insertPlaylist_.step();
  }
  ++plCount;
  // Positions restart at 0 for each playlist, and playlistTrackRows orders EntryOrder by these
  // positions.
  position_ = 0;
  // Smart and built-in playlists often have no items at all.
  nextItem_ = valueFor(playlist, "Playlist Items").first_child();
}

void PlaylistWalk::traversePLTracks(pugi::xml_node item) {
  const pugi::xml_node trackId = valueFor(item, "Track ID");
  // An item without a Track ID adds no entry and does not use up a position.
  if (!trackId) return;
  {
    sqlite::Statement::Scope scope(insertEntry_);
    insertEntry_.bindUtf8(1, textOf(trackId));
    insertEntry_.bindUtf8(2, playlistId_);
    insertEntry_.step();
  }
  // The entry's place in the playlist, beside the schema's row.
  sqlite::Statement::Scope scope(insertOrder_);
  insertOrder_.bindUtf8(1, playlistId_);
  // Positions rise by one for each entry written, so the entries are numbered 0, 1, 2 in file
  // order.
  insertOrder_.bind(2, position_++);
  insertOrder_.bindUtf8(3, textOf(trackId));
  insertOrder_.step();
}

}  // namespace db
