// A database file that is not one: found when the query connection opens, said so in
// the log once, moved aside, and built anew by the next import. Until then searches and
// browsing answer as without the database.
#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include "DbTestSupport.h"
#include "app/ActivityLog.h"
#include "app/ModMain.h"
#include "app/Paths.h"
#include "db/DatabaseOperations.h"
#include "db/QueryConnection.h"
#include "db/Sqlite.h"
#include "server/DatabaseRoutes.h"
#include "support/TestSupport.h"

namespace dbtest {
namespace {

const QString kQuirks = QStringLiteral(QV_SOURCE_DIR "/tests/fixtures/db/quirks_library.xml");

// The bytes of an SQLite file made by sql, built beside the data folder.
QByteArray sqliteFile(const QString& sql) {
  const QString path = qvtest::sandboxRoot() + "/made.sqlite";
  QFile::remove(path);
  {
    sqlite::Connection made(path, true);
    made.exec(sql);
  }
  return qvtest::readFile(path);
}

// What a disk or a copy gone wrong leaves: the file's header, then nonsense.
QByteArray damagedAfterTheHeader() {
  QByteArray bytes = sqliteFile("create table Tracks (TrackID integer, Name VarChar)");
  for (qsizetype i = 100; i < bytes.size(); ++i) bytes[i] = char(0xA5 ^ (i * 31));
  return bytes;
}

QByteArray noise(qsizetype size) {
  QByteArray bytes(size, '\0');
  for (qsizetype i = 0; i < size; ++i) bytes[i] = char((i * 7919 + 13) % 251);
  return bytes;
}

struct NotADatabase {
  const char* name;
  QByteArray (*content)();
  const char* reason;  // as the log line gives it
};

void PrintTo(const NotADatabase& c, std::ostream* out) { *out << c.name; }

class BrokenDatabaseTest : public DbTest, public ::testing::WithParamInterface<NotADatabase> {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    for (const QString& name : brokenFiles()) QFile::remove(paths::dataFile(name));
  }
  static QStringList brokenFiles() {
    return QDir(paths::dataFolder()).entryList({"Quaverly.sdb.broken-*"}, QDir::Files);
  }
};

TEST_P(BrokenDatabaseTest, IsMovedAsideAtOpenAndTheNextImportBuildsANewOne) {
  const QByteArray content = GetParam().content();
  qvtest::writeFile(db::databasePath(), content);

  EXPECT_FALSE(DBOpen());
  EXPECT_FALSE(modMain.loadcomplete);
  EXPECT_FALSE(modMain.idb);
  EXPECT_FALSE(QFile::exists(db::databasePath()));
  const QStringList aside = brokenFiles();
  ASSERT_EQ(aside.size(), 1);
  EXPECT_TRUE(QRegularExpression(R"(^Quaverly\.sdb\.broken-\d{4}-\d\d-\d\d-\d{6}$)").match(aside[0]).hasMatch())
      << aside[0].toStdString();
  EXPECT_EQ(qvtest::readFile(paths::dataFile(aside[0])), content);
  EXPECT_EQ(log(), QStringList({"Error: Quaverly.sdb is not a database (" + QString::fromUtf8(GetParam().reason) +
                                    ").  Moved aside as " + aside[0] + "; the next import builds a new one",
                                "Database searches not available"}));

  // The pages answer as without the database, and nothing more is logged.
  RequestContext browse;
  browse.requestText = "GET /dobrowse HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
  routeDoBrowse(browse);
  shapeDatabaseReply(browse);
  EXPECT_EQ(browse.replyText, "Sorry, you must use the SQL database to Browse<br>");
  EXPECT_EQ(log().size(), 2);

  activityLog().clear();
  modMain.itunesfile = kQuirks;
  runImport();
  EXPECT_EQ(log().constLast(), "DBLoad: Database searches are available");
  EXPECT_TRUE(modMain.loadcomplete);
  EXPECT_EQ(countDatabase(), countLibrary(kQuirks));
  EXPECT_EQ(brokenFiles(), aside) << "the broken file stays aside";
  EXPECT_TRUE(DBClose());
  EXPECT_TRUE(DBOpen()) << "the new file opens";
}

INSTANTIATE_TEST_SUITE_P(
    Files, BrokenDatabaseTest,
    ::testing::Values(
        NotADatabase{"Noise", [] { return noise(8192); }, "file is not a database"},
        NotADatabase{"DamagedAfterTheHeader", damagedAfterTheHeader, "database disk image is malformed"},
        NotADatabase{"AnotherProgramsDatabase", [] { return sqliteFile("create table notes (text VarChar)"); },
                     "no such table: Tracks"},
        NotADatabase{"Empty", [] { return QByteArray(); }, "no such table: Tracks"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace dbtest
