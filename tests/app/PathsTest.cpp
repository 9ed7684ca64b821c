// The folders Quaverly keeps its files in: made when missing, and the album art folder
// only when no one else can plant a file or a link in it.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <sys/stat.h>

#include "app/Paths.h"
#include "support/TestSupport.h"

namespace {

// Each test starts with an empty runtime folder of its own.
class PathsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    runtime_ = QDir::cleanPath(qvtest::sandboxRoot() + "/paths-runtime");
    QDir(runtime_).removeRecursively();
    QDir().mkpath(runtime_);
    saved_ = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", runtime_.toUtf8());
  }
  void TearDown() override { qputenv("XDG_RUNTIME_DIR", saved_); }
  QString folder() const { return runtime_ + "/Quaverly"; }
  static unsigned modeOf(const QString& path) { return qvtest::modeOf(path); }

  QString runtime_;
  QByteArray saved_;
};

TEST_F(PathsTest, TheArtFolderIsMadeForUsAloneAndTightenedWhenLoose) {
  EXPECT_EQ(paths::tempItemsFolder(), folder());
  EXPECT_EQ(modeOf(folder()), 0700u);
  ASSERT_EQ(::chmod(QFile::encodeName(folder()).constData(), 0755), 0);
  EXPECT_EQ(paths::tempItemsFolder(), folder());
  EXPECT_EQ(modeOf(folder()), 0700u);
}

TEST_F(PathsTest, AnArtFolderRemovedWhileRunningIsMadeAgain) {
  EXPECT_EQ(paths::tempItemsFolder(), folder());
  ASSERT_TRUE(QDir(folder()).removeRecursively());
  EXPECT_EQ(paths::tempItemsFolder(), folder());
  EXPECT_TRUE(QFileInfo(folder()).isDir());
}

TEST_F(PathsTest, ALinkOrAFileInTheArtFoldersPlaceIsRefused) {
  const QString elsewhere = runtime_ + "/elsewhere";
  QDir().mkpath(elsewhere);
  ASSERT_TRUE(QFile::link(elsewhere, folder()));
  EXPECT_EQ(paths::tempItemsFolder(), QString());
  ASSERT_TRUE(QFile::remove(folder()));
  qvtest::writeFile(folder(), "not a folder");
  EXPECT_EQ(paths::tempItemsFolder(), QString());
}

TEST_F(PathsTest, AlbumArtIsOnlyARegularFileInTheArtFolder) {
  EXPECT_FALSE(paths::albumArtFile("wbfittemp.png"));
  qvtest::writeFile(paths::tempItemsFolder() + "/wbfittemp.png", "png");
  ASSERT_TRUE(paths::albumArtFile("wbfittemp.png"));
  EXPECT_EQ(paths::albumArtFile("wbfittemp.png")->size(), 3);
  qvtest::writeFile(runtime_ + "/secret", "secret");
  ASSERT_TRUE(QFile::link(runtime_ + "/secret", folder() + "/wbfittemp.jpg"));
  EXPECT_FALSE(paths::albumArtFile("wbfittemp.jpg"));
}

// It holds the track database and the login sessions.
TEST_F(PathsTest, TheDataFolderIsForUsAloneAndTightenedWhenLoose) {
  const QString data = paths::dataFolder();
  EXPECT_EQ(modeOf(data), 0700u);
  ASSERT_EQ(::chmod(QFile::encodeName(data).constData(), 0755), 0);
  EXPECT_EQ(paths::dataFolder(), data);
  EXPECT_EQ(modeOf(data), 0700u);
  ASSERT_TRUE(QDir(data).removeRecursively());
  EXPECT_EQ(paths::dataFolder(), data);
  EXPECT_EQ(modeOf(data), 0700u);
}

// The demo's preferences hold a password setting: its owner's alone, also when an older
// run left a looser file.
TEST_F(PathsTest, TheDemoProfileIsForItsOwnerAlone) {
  const QString root = runtime_ + "/demo";
  const QString prefs = root + "/config/Quaverly/Quaverly.plist";
  qvtest::writeFile(prefs, "older");
  ASSERT_EQ(::chmod(QFile::encodeName(prefs).constData(), 0644), 0);
  QProcess script;
  script.start(QStringLiteral(QV_SOURCE_DIR "/tools/demo-profile.sh"), {root, "8080"});
  ASSERT_TRUE(script.waitForFinished(30000));
  ASSERT_EQ(script.exitCode(), 0) << script.readAllStandardError().constData();
  EXPECT_TRUE(qvtest::readFile(prefs).contains("<integer>8080</integer>"));
  EXPECT_EQ(modeOf(prefs), 0600u);
  EXPECT_EQ(modeOf(root + "/data"), 0700u);
}

TEST_F(PathsTest, TheDataFolderIsMadeAgainWhenRemoved) {
  const QString data = paths::dataFolder();
  ASSERT_TRUE(QDir(data).removeRecursively());
  EXPECT_EQ(paths::dataFolder(), data);
  EXPECT_TRUE(QFileInfo(data).isDir());
}

}  // namespace
