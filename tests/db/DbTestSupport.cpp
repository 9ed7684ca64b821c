/*
 * Builds the fixtures that the database tests share: library exports written as property-list text
 * from Track and Playlist values, a fresh sandbox and global state for each test, fake player
 * scripts that log their calls, and readers that count an export or query the database file on
 * their own. DbTest::SetUp resets the application's globals and the log, then points the resources
 * folder at an empty folder before any import runs. runImport and runReload only start the
 * background work and then wait for it to end. TearDown waits for imports and result-playlist work
 * to finish before it drops the query connection. CatalogueTest adds a fixed library and scripted
 * players on top of DbTest.
 */
#include "DbTestSupport.h"

#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QXmlStreamReader>

#include "app/ActivityLog.h"
#include "app/ModMain.h"
#include "app/Paths.h"
#include "app/ServerWindowState.h"
#include "db/DatabaseOperations.h"
#include "db/DoResultPL.h"
#include "db/LibraryImport.h"
#include "db/QueryConnection.h"
#include "pages/FancyFrame.h"
#include "support/TestSupport.h"

namespace dbtest {

// '&' must be replaced first. Replacing it after '<' and '>' would turn the '&' of their new
// references into &#38; again.
QString escapeXml(const QString& text) {
  return QString(text).replace("&", "&#38;").replace("<", "&#60;").replace(">", "&#62;");
}

Track track(int id, const QString& name, const QString& artist, const QString& album,
            const QString& genre) {
  // Track ID always comes first. Artist, album and genre are left out when null, so a test can
  // make a track that lacks them. Every track gets the same kind, size, time, year 2001 and date
  // added.
  Track t{id, {{"Track ID", "<integer>" + QString::number(id) + "</integer>"}}};
  t.pairs.push_back({"Name", "<string>" + escapeXml(name) + "</string>"});
  if (!artist.isNull()) t.pairs.push_back({"Artist", "<string>" + escapeXml(artist) + "</string>"});
  if (!album.isNull()) t.pairs.push_back({"Album", "<string>" + escapeXml(album) + "</string>"});
  if (!genre.isNull()) t.pairs.push_back({"Genre", "<string>" + escapeXml(genre) + "</string>"});
  t.pairs.push_back({"Kind", "<string>MPEG audio file</string>"});
  t.pairs.push_back({"Size", "<integer>5730758</integer>"});
  t.pairs.push_back({"Total Time", "<integer>206915</integer>"});
  t.pairs.push_back({"Year", "<integer>2001</integer>"});
  t.pairs.push_back({"Date Added", "<date>2010-10-10T17:26:22Z</date>"});
  return t;
}

Playlist playlist(const QString& name, int id, std::vector<int> items) {
  // Every playlist gets the same persistent id. hasItems keeps its default of true, so an empty
  // items vector still writes an empty Playlist Items array.
  return {{{"Name", "<string>" + escapeXml(name) + "</string>"},
           {"Playlist ID", "<integer>" + QString::number(id) + "</integer>"},
           {"Playlist Persistent ID", "<string>4A11DC05095C54BB</string>"}},
          std::move(items)};
}

QByteArray libraryXml(const std::vector<Track>& tracks, const std::vector<Playlist>& playlists) {
  // Values go into the text as ready-made elements, unescaped, so the caller must escape them, as
  // track() and playlist() do.
  QString x = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple Computer//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
	<key>Major Version</key><integer>1</integer>
	<key>Application Version</key><string>10.0.1</string>
	<key>Tracks</key>
	<dict>
)";
  for (const Track& t : tracks) {
    x += "\t\t<key>" + QString::number(t.id) + "</key>\n\t\t<dict>\n";
    // Pairs are written in vector order, so a test can arrange keys in any order or repeat them.
    for (const auto& [key, value] : t.pairs) x += "\t\t\t<key>" + key + "</key>" + value + "\n";
    x += "\t\t</dict>\n";
  }
  x += "\t</dict>\n\t<key>Playlists</key>\n\t<array>\n";
  for (const Playlist& p : playlists) {
    x += "\t\t<dict>\n";
    for (const auto& [key, value] : p.pairs) x += "\t\t\t<key>" + key + "</key>" + value + "\n";
    // With hasItems false the playlist gets no items key at all, which is not the same as an empty
    // array.
    if (p.hasItems) {
      x += "\t\t\t<key>Playlist Items</key>\n\t\t\t<array>\n";
      for (int id : p.items)
        x += "\t\t\t\t<dict>\n\t\t\t\t\t<key>Track ID</key><integer>" + QString::number(id) +
             "</integer>\n\t\t\t\t</dict>\n";
      x += "\t\t\t</array>\n";
    }
    x += "\t\t</dict>\n";
  }
  x += "\t</array>\n</dict>\n</plist>\n";
  return x.toUtf8();
}

namespace {

// Walks the pairs of the dict the reader stands in, calling onValue(key) at each value
// element; onValue reads or skips that element.
template <typename F>
void forEachPair(QXmlStreamReader& xml, F onValue) {
  // key holds the last key read. A value with no key before it reaches onValue with an empty key,
  // and the loop ends at the dict's end tag.
  QString key;
  while (xml.readNextStartElement()) {
    if (xml.name() == u"key")
      key = xml.readElementText();
    else
      onValue(key);
  }
}

}  // namespace

// Counts by reading the export again, apart from the import. Every dict in Tracks is a track,
// every element in Playlists is a playlist, and each Track ID pair in a Playlist Items dict is an
// entry. Every branch must read or skip the whole element it stands on, or the outer walk loses
// its place.
LibraryCounts countLibrary(const QString& path) {
  QFile file(path);
  file.open(QIODevice::ReadOnly);
  QXmlStreamReader xml(&file);
  LibraryCounts counts;
  xml.readNextStartElement();  // plist
  xml.readNextStartElement();  // its dict
  forEachPair(xml, [&](const QString& key) {
    if (key == "Tracks") {
      while (xml.readNextStartElement()) {
        if (xml.name() == u"dict") ++counts.tracks;
        xml.skipCurrentElement();
      }
    } else if (key == "Playlists") {
      while (xml.readNextStartElement()) {
        ++counts.playlists;
        forEachPair(xml, [&](const QString& playlistKey) {
          // The skip's void result is returned, which ends the lambda for any value other than the
          // items array.
          if (playlistKey != "Playlist Items") return xml.skipCurrentElement();
          while (xml.readNextStartElement())
            forEachPair(xml, [&](const QString& itemKey) {
              if (itemKey == "Track ID") ++counts.entries;
              xml.skipCurrentElement();
            });
        });
      }
    } else {
      xml.skipCurrentElement();
    }
  });
  EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
  return counts;
}

// Opens a separate read-only connection for each call, so it sees what is in the file, not the
// application's connection. SQL NULL shows as the text NULL. A file that fails to open gives an
// empty list, and a failing statement adds nothing.
QStringList rows(const QString& sql) {
  sqlite3* db = nullptr;
  QStringList out;
  if (sqlite3_open_v2(db::databasePath().toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) ==
      SQLITE_OK) {
    sqlite3_exec(
        db, sql.toUtf8().constData(),
        [](void* list, int n, char** values, char**) {
          QStringList columns;
          for (int i = 0; i < n; ++i) columns << QString::fromUtf8(values[i] ? values[i] : "NULL");
          static_cast<QStringList*>(list)->append(columns.join('|'));
          return 0;
        },
        &out, nullptr);
  }
  // Called even when the open failed, since sqlite3_open_v2 may still hand back a handle that must
  // be released. Closing a null handle does nothing.
  sqlite3_close(db);
  return out;
}

// value(0) on an empty list gives an empty string, whose toInt is 0, so a missing file or table
// counts as zero.
LibraryCounts countDatabase() {
  return {rows("select count(*) from Tracks").value(0).toInt(),
          rows("select count(*) from PlayLists").value(0).toInt(),
          rows("select count(*) from PlayListTracks").value(0).toInt()};
}

// Resets the globals and the log, then recreates the folder empty and removes the database file,
// so nothing from an earlier test reaches this one.
void DbTest::SetUp() {
  resetModMain();
  resetServerWindowState();
  activityLog().setEcho(false);
  activityLog().clear();
  folder_ = qvtest::sandboxRoot() + "/db-test";
  QDir(folder_).removeRecursively();
  QDir().mkpath(folder_);
  QFile::remove(db::databasePath());
  paths::setResourcesFolder(folder_);
  // A player that knows no library file of its own: imports read the library setting.
  qvtest::writeFile(folder_ + "/players/builtin/itunes", "#!/bin/sh\n", true);
  modMain.itunesfile = libraryPath();
  // As the application wires it: the page templates follow the query connection.
  db::setConnectionHook(SetHTML);
}

void DbTest::TearDown() {
  // Waits up to 20 seconds until neither an import nor ResultPL is running, then drops the
  // connection, so no background work outlives the test.
  qvtest::waitUntil([] { return !db::importRunning() && !ResultPL(); }, 20000);
  modMain.idb.reset();
  paths::setResourcesFolder({});
}

void DbTest::writeLibrary(const QByteArray& xml) const { qvtest::writeFile(libraryPath(), xml); }

// The script logs its name and arguments to calls.log and then runs body. The name and folder are
// pasted into shell text inside double and single quotes, so they must not contain those quotes.
void DbTest::script(const QString& name, const QByteArray& body) const {
  qvtest::writeFile(folder_ + "/players/builtin/" + name,
                    "#!/bin/sh\necho \"" + name.toUtf8() + " $*\" >> '" + folder_.toUtf8() +
                        "/calls.log'\n" + body,
                    true);
}

// Empty lines are dropped, so a missing calls.log gives an empty list.
QStringList DbTest::scriptCalls() const {
  return QString::fromUtf8(qvtest::readFile(folder_ + "/calls.log")).split('\n', Qt::SkipEmptyParts);
}

// DBLoad only starts the import. Waiting up to 60 seconds keeps a test from reading a half-built
// database.
void DbTest::runImport() const {
  DBLoad();
  EXPECT_TRUE(qvtest::waitUntil([] { return !db::importRunning(); }, 60000));
  // The import asked the player for a library file of its own (LibraryFileTest); the
  // calls a test looks at come after it.
  QFile::remove(folder_ + "/calls.log");
}

void DbTest::runReload() const {
  DBPLReload();
  EXPECT_TRUE(qvtest::waitUntil([] { return !db::importRunning(); }, 60000));
}

// Each line is cut after its first "] ", which drops the time stamp. Prepending reverses the order
// of lines(), so the result is oldest first. A line without "] " gets index -1 and loses only its
// first character.
QStringList DbTest::log() {
  QStringList lines;
  for (const QString& line : activityLog().lines()) lines.prepend(line.mid(line.indexOf("] ") + 2));
  return lines;
}

}  // namespace dbtest

namespace dbtest {

// The '0' padding to two digits ("Love 01", "Love 37") makes name order match number order.
QByteArray catalogueXml() {
  std::vector<Track> tracks;
  std::vector<int> all;
  for (int n = 1; n <= 37; ++n) {
    tracks.push_back(track(100 + n, QString("Love %1").arg(n, 2, 10, QChar('0')), "The Lovers",
                           "Loveless", "Lovecore"));
    all.push_back(100 + n);
  }
  tracks.push_back(track(201, "Halo", QString::fromUtf8("Beyoncé"), "I Am", "R&B"));
  tracks.push_back(track(202, QString::fromUtf8("Déjà Vu"), QString::fromUtf8("Beyoncé"), "B'Day", "r&b"));
  tracks.push_back(track(203, QString::fromUtf8("Ojalá"), QString::fromUtf8("Café Tacvba"), "Re", "Rock"));
  tracks.push_back(track(204, "It's Only", "Alpha", "O'Brien \"Live\"", "Rock"));
  tracks.push_back(track(205, "Quiet", "Alpha", "Quiet Times", "Jazz"));
  all.insert(all.end(), {201, 202, 203, 204, 205});
  // "Rock 'n' Roll" has an empty items vector but keeps the items key.
  return libraryXml(tracks, {playlist("Library", 1000, all), playlist("Mix", 2000, {203, 201, 204}),
                             playlist("Rock 'n' Roll", 3000, {})});
}

void CatalogueTest::SetUp() {
  DbTest::SetUp();
  writeLibrary(catalogueXml());
  // The itunes stub answers by its first argument. printf '%s' prints the reply with no trailing
  // newline, and any other call prints nothing.
  script("itunes",
         "case \"$1\" in listpl) printf '%s' 'cd7\"\\>Audio CD%@';; currentsongid) printf '%s' 201;; search) printf '%s' '<a href=\"/playsong.qv?plid=77&tid=5\">A - B</a>%@QV Results 1';; esac\n");
  script("qvresults", "case \"$1\" in createplaylist) printf '%s' 9000;; esac\n");
  runImport();
  ASSERT_TRUE(modMain.loadcomplete);
  // The paging settings are set and the log cleared after the import, so every test starts from
  // these values and an empty log.
  modMain.blPageResults = true;
  modMain.intResultsPerPage = 10;
  modMain.dbLimit = 10;
  activityLog().clear();
}

QString CatalogueTest::artistId(const QString& name) {
  // The name is placed inside single quotes in the SQL, so it must not contain one. value(0) gives
  // an empty string when no artist matches.
  return rows("select ArtistID from Artists where ArtistName = '" + name + "'").value(0);
}

// Fills the parsed request, its raw text and its request line. target goes into the request line
// as it is, so it must already be percent-encoded.
RequestContext requestFor(const QString& target) {
  RequestContext ctx;
  ctx.request = http::parse(("GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n").toUtf8(), "127.0.0.1");
  ctx.requestText = ctx.request.text;
  ctx.requestLine = "GET " + target;
  return ctx;
}

}  // namespace dbtest
