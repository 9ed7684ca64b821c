// A player with a library of its own (MPD, say) names the export it writes: the import
// and the playlist reload read that file instead of the library file setting, and read
// the setting when the player names no file.
#include "DbTestSupport.h"

#include "app/ModMain.h"
#include "db/DatabaseOperations.h"
#include "db/LibraryImport.h"
#include "support/TestSupport.h"

namespace dbtest {
namespace {

struct LibraryFileCase {
  const char* name;
  QByteArray reply;  // the player's answer to "libraryfile"; {own} is its export's path
  bool readsOwnFile;
};

const LibraryFileCase kCases[] = {
    {"OwnFile", "printf '%s\\n' '{own}'", true},
    {"NoAnswer", "", false},
    {"AMessage", "echo 'Unknown command: libraryfile'", false},
    {"ARelativePath", "echo 'own library.xml'", false},
    {"AMissingFile", "echo '{own}.gone'", false},
};

class LibraryFileTest : public DbTest, public ::testing::WithParamInterface<LibraryFileCase> {
 protected:
  QString ownPath() const { return folder() + "/own library.xml"; }
  void setUpLibraries() const {
    // The setting's library has one track; the player's own export has two.
    writeLibrary(libraryXml({track(1, "Setting", "A", "B", "C")}, {playlist("Library", 10, {1})}));
    qvtest::writeFile(ownPath(), libraryXml({track(7, "Own", "A", "B", "C"), track(8, "Own too", "A", "B", "C")},
                                            {playlist("Library", 70, {7, 8}), playlist("Mix", 71, {8})}));
    QByteArray body = GetParam().reply;
    body.replace("{own}", ownPath().toUtf8());
    script("itunes", "[ \"$1\" = libraryfile ] && " + (body.isEmpty() ? QByteArray("true") : body) + "\n");
  }
  QStringList names() const { return rows("select Name from Tracks order by TrackID"); }
};

TEST_P(LibraryFileTest, ImportReadsThePlayersOwnFileOnlyWhenItNamesOne) {
  setUpLibraries();
  runImport();
  EXPECT_EQ(names(), GetParam().readsOwnFile ? QStringList({"Own", "Own too"}) : QStringList({"Setting"}));
  EXPECT_EQ(modMain.itunesfile, libraryPath());  // the setting itself stays as it was
}

TEST_P(LibraryFileTest, ReloadReadsTheSameFileAsTheImport) {
  setUpLibraries();
  runImport();
  runReload();
  EXPECT_EQ(rows("select Name from PlayLists order by PlayListID"),
            GetParam().readsOwnFile ? QStringList({"Library", "Mix"}) : QStringList({"Library"}));
}

INSTANTIATE_TEST_SUITE_P(Player, LibraryFileTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The player is asked once per import, with the usual placeholders.
TEST_F(DbTest, ImportAsksThePlayerForItsLibraryFile) {
  writeLibrary(libraryXml({track(1, "Setting", "A", "B", "C")}, {playlist("Library", 10, {1})}));
  script("itunes", "");
  DBLoad();
  ASSERT_TRUE(qvtest::waitUntil([] { return !db::importRunning(); }, 60000));
  EXPECT_EQ(scriptCalls(), QStringList({"itunes libraryfile x x itunes"}));
}

}  // namespace
}  // namespace dbtest
