#include "db/SearchIndex.h"

#include <sqlite3.h>

#include <QStringList>

#include "db/SearchFold.h"

namespace db {
namespace {

// The trigram tokenizer came with SQLite 3.34.0.
constexpr int kTrigramVersion = 3034000;
// The index can only narrow a search by pieces of this many characters.
constexpr int kTrigram = 3;

// Rank is the track's place in search-result order: the order of the plain search,
// whose sort keeps library order among equal artists and names.
const char* const kBuild[] = {
    "drop table if exists TrackSearchIndex",
    "drop table if exists TrackSearch",
    // TrackID is kept as the text a search reads, so no row converts it again.
    "create table TrackSearch (Rank integer primary key, TrackID, Artist VarChar, Name VarChar, "
    "Album VarChar, FoldedName VarChar, FoldedArtist VarChar, FoldedAlbum VarChar, "
    "FoldedGenre VarChar)",
    "insert into TrackSearch (TrackID, Artist, Name, Album, FoldedName, FoldedArtist, FoldedAlbum, "
    "FoldedGenre) select cast(TrackID as text), Artist, Name, Album, searchfold(Name), "
    "searchfold(Artist), searchfold(Album), searchfold(Genre) from Tracks order by Artist, Name, rowid",
    // Only whether a column holds a trigram is kept (detail=column): the LIKE test of
    // each candidate settles where, so positions would only cost space.
    "create virtual table TrackSearchIndex using fts5(FoldedName, FoldedArtist, FoldedAlbum, "
    "FoldedGenre, content='TrackSearch', content_rowid='Rank', tokenize='trigram', "
    "detail='column')",
    "insert into TrackSearchIndex(TrackSearchIndex) values('rebuild')",
    // The albums a short term finds, in order, without grouping every track.
    "create index TrackSearchAlbums on TrackSearch(Album, FoldedAlbum, Artist)",
};

QString foldedColumn(SearchField field) {
  switch (field) {
    case SearchField::Artist: return QStringLiteral("FoldedArtist");
    case SearchField::Album: return QStringLiteral("FoldedAlbum");
    case SearchField::Genre: return QStringLiteral("FoldedGenre");
    case SearchField::Name: break;
  }
  return QStringLiteral("FoldedName");
}

// The three-character pieces that every match must hold: those of each run of literal
// characters in the pattern. LIKE reads "%" and "_" as wildcards and ends the pattern
// at a NUL character, so pieces never span them.
QStringList trigramsOf(const QString& foldedTerm) {
  QStringList pieces;
  QList<uint> run;
  const auto flush = [&] {
    for (qsizetype i = 0; i + kTrigram <= run.size(); ++i)
      pieces << QString::fromUcs4(reinterpret_cast<const char32_t*>(run.constData() + i), kTrigram);
    run.clear();
  };
  for (const uint c : foldedTerm.toUcs4()) {
    if (c == 0) break;
    if (c == '%' || c == '_') {
      flush();
      continue;
    }
    run << c;
  }
  flush();
  pieces.removeDuplicates();
  return pieces;
}

// An FTS5 query for rows whose column holds every piece; each piece is one quoted
// token, with its double quotes doubled.
QString matchQuery(const QString& column, const QStringList& pieces) {
  QStringList terms;
  for (const QString& piece : pieces)
    terms << column + " : \"" + QString(piece).replace('"', QLatin1String("\"\"")) + "\"";
  return terms.join(QLatin1String(" AND "));
}

}  // namespace

std::optional<QString> buildSearchIndex(sqlite::Connection& db) {
  if (sqlite3_libversion_number() < kTrigramVersion || !sqlite3_compileoption_used("ENABLE_FTS5"))
    return QStringLiteral("this SQLite has no FTS5 trigram tokenizer");
  registerSearchFold(db.handle(), "searchfold");
  return sqlite::execAll(db, "searchindex", kBuild);
}

bool searchIndexUsable(const sqlite::Connection& db) {
  // Preparing reads the table's definition: it fails when the table is missing or this
  // SQLite lacks the module or the tokenizer.
  sqlite::Statement probe(db, "select rowid from TrackSearchIndex limit 0");
  sqlite::Statement rows(db, "select Rank from TrackSearch limit 0");
  return probe.isValid() && rows.isValid();
}

namespace {

// The matches of a search: where they come from, with its bound values, and the column
// that ranks them in search-result order.
struct Matching {
  QString from;
  QVariantList values;
  QString rank;
};

Matching matching(SearchField field, const QString& foldedTerm) {
  const QString column = "TrackSearch." + foldedColumn(field);
  const QStringList pieces = trigramsOf(foldedTerm);
  const QString pattern = "%" + foldedTerm + "%";
  // Without a piece to look up (a term of one or two characters), every folded field is
  // read in order, which is still far cheaper than folding every track and sorting.
  if (pieces.isEmpty()) return {" from TrackSearch where " + column + " like ?", {pattern}, "TrackSearch.Rank"};
  // The index hands out its matches in Rank order, so nothing is sorted.
  return {" from TrackSearchIndex join TrackSearch on TrackSearch.Rank = TrackSearchIndex.rowid where "
          "TrackSearchIndex match ? and " +
              column + " like ?",
          {matchQuery(foldedColumn(field), pieces), pattern},
          "TrackSearchIndex.rowid"};
}

}  // namespace

SearchStatement indexedSearch(SearchField field, const QString& foldedTerm, bool withAlbum) {
  const Matching m = matching(field, foldedTerm);
  const QString select = withAlbum
                             ? "select TrackSearch.Artist, TrackSearch.Name, TrackSearch.TrackID, TrackSearch.Album"
                             : "select TrackSearch.Artist, TrackSearch.Name, TrackSearch.TrackID";
  return {select + m.from + " order by " + m.rank, m.values};
}

SearchStatement indexedSearchFrom(SearchField field, const QString& foldedTerm) {
  const Matching m = matching(field, foldedTerm);
  return {m.from, m.values};
}

SearchStatement indexedSearchCount(SearchField field, const QString& foldedTerm) {
  const Matching m = matching(field, foldedTerm);
  return {"select count(*)" + m.from, m.values};
}

SearchStatement indexedSearchIdsAfter(SearchField field, const QString& foldedTerm) {
  const Matching m = matching(field, foldedTerm);
  return {"select " + m.rank + ", TrackSearch.TrackID" + m.from + " and " + m.rank + " > ? order by " + m.rank +
              " limit ?",
          m.values};
}

}  // namespace db
