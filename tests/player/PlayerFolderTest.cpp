// Which folder the "Player" setting names, and which players count as installed.
#include <gtest/gtest.h>

#include <QDir>

#include "app/Paths.h"
#include "player/PlayerFolder.h"
#include "support/TestSupport.h"

namespace {

// None of these cases create this folder; playerFolder only builds paths from it here.
const QString kResources = QStringLiteral("/opt/quaverly-test/share");

struct FolderCase {
  const char* name;
  QString setting;
  QString folder;
};

class PlayerFolderSetting : public ::testing::TestWithParam<FolderCase> {
 protected:
  // Cleared in TearDown so later suites see no resources folder.
  void SetUp() override { paths::setResourcesFolder(kResources); }
  void TearDown() override { paths::setResourcesFolder({}); }
};

TEST_P(PlayerFolderSetting, NamesOneFolder) { EXPECT_EQ(playerFolder(GetParam().setting), GetParam().folder); }

// An empty or blank setting means builtin. A bare name becomes resources/players/<name>, and an
// absolute path is kept with its trailing slash dropped. A relative path and ".." both give an
// empty string.
INSTANTIATE_TEST_SUITE_P(
    Settings, PlayerFolderSetting,
    ::testing::Values(FolderCase{"AbsentOrEmpty", "", kResources + "/players/builtin"},
                      FolderCase{"Blank", "  ", kResources + "/players/builtin"},
                      FolderCase{"Builtin", "builtin", kResources + "/players/builtin"},
                      FolderCase{"Installed", "mpd", kResources + "/players/mpd"},
                      FolderCase{"OwnFolder", "/home/me/my player/", "/home/me/my player"},
                      FolderCase{"Relative", "mine/scripts", ""},
                      FolderCase{"Parent", "..", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(InstalledPlayers, BuiltinFirstThenByNameWithTheirDisplayNames) {
  const QString root = qvtest::sandboxRoot() + "/installed-players";
  // The folder is wiped first so players left from an earlier run are not listed.
  QDir(root).removeRecursively();
  for (const char* name : {"zeta", "builtin", "mpd"})
    qvtest::writeFile(root + "/players/" + name + "/itunes", "#!/bin/sh\n", true);
  qvtest::writeFile(root + "/players/mpd/displayname", "Music Player Daemon\nsecond line\n");
  qvtest::writeFile(root + "/players/builtin/displayname", "Built-in player\n");
  QDir().mkpath(root + "/players/notaplayer");  // no itunes: not listed
  paths::setResourcesFolder(root);
  QStringList seen;
  for (const InstalledPlayer& p : installedPlayers()) seen << p.name + "=" + p.displayName;
  // Reset before the check, so a failing expectation still leaves no resources folder set.
  paths::setResourcesFolder({});
  EXPECT_EQ(seen, QStringList({"builtin=Built-in player", "mpd=Music Player Daemon", "zeta=zeta"}));
}

}  // namespace
