// Real property-list files written by other programs: the optional samples (plist/), so
// every test here skips when they are missing.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "PlistTestUtil.h"
#include "plist/Plist.h"
#include "support/TestSupport.h"

namespace {

// Turns a sample name into its path under the shared "plist/" sample folder. Every test here finds
// its file through this helper.
QString fixture(const QString& name) { return qvtest::sharedFixture("plist/" + name); }

// A sample read as a document; a failed read fails the test.
void readFixture(const QString& name, std::unique_ptr<plist>& doc) {
  // The document comes back through the out-parameter because gtest's ASSERT macros only work in
  // functions that return void. Callers wrap the call in ASSERT_NO_FATAL_FAILURE, so a failed read
  // ends the calling test there.
  doc = std::make_unique<plist>(fixture(name));
  // The failure message names the sample and adds the reader's own errorMessage, so the report
  // says which file failed and why.
  ASSERT_FALSE(doc->error) << name.toStdString() << ": " << doc->errorMessage.toStdString();
}

class PlistFixtures : public ::testing::Test {
 protected:
  // This runs before each test, so missing samples skip every test in the fixture rather than
  // failing each one on an unreadable file.
  void SetUp() override { QV_SKIP_WITHOUT_SAMPLES("plist"); }
};

// Counts the entries of a tree, nested ones included.
int entries(plistDict& node) {
  // Starts from this node's direct count and adds the totals of its nested containers. For
  // example, a root with a string and a dict of 3 entries gives 2 + 3 = 5.
  int n = node.count();
  // It descends only into a key that is typed dict or array and also has a nested node. A null
  // child is skipped, never dereferenced.
  for (const QString& key : node.keys())
    if (plistDict* c = node.child(key); c && (node.GetType(key) == "dict" || node.GetType(key) == "array"))
      n += entries(*c);
  return n;
}

TEST_F(PlistFixtures, EveryFixtureReadsWithoutErrorAndCountsItsEntries) {
  // Entries = <key> lines + array elements, counted by hand from the files.
  const struct {
    const char* name;
    // The expected number of direct entries of the root dictionary, compared with root().count().
    int topLevel;
  } rows[] = {
      {"ipodupdater_CodeResources.plist", 2}, {"iterm2_prefs_a.plist", 51},
      {"itunes_app_Info.plist", 27},           {"itunes_media_preferences.plist", 2},
      {"pubsub_Clients.plist", 3},             {"terminal_profile_Glass.terminal.plist", 17},
  };
  for (const auto& r : rows) {
    // All rows share one test body, so the trace puts the sample name on every failure.
    SCOPED_TRACE(r.name);
    std::unique_ptr<plist> doc;
    // A fatal failure here leaves the whole test, so the rows after an unreadable sample are not
    // checked.
    ASSERT_NO_FATAL_FAILURE(readFixture(r.name, doc));
    EXPECT_EQ(doc->root().count(), r.topLevel);
    // Every one of the six samples is expected to keep exactly four header entries.
    EXPECT_EQ(doc->headers.size(), 4);
    // The hand counts above cover only the top level. The whole-tree count is only required to be
    // positive, which also shows that recursion through every nested container finished.
    EXPECT_GT(entries(doc->root()), 0);
  }
}

TEST_F(PlistFixtures, ValuesOfTheSmallFiles) {
  std::unique_ptr<plist> media;
  ASSERT_NO_FATAL_FAILURE(readFixture("itunes_media_preferences.plist", media));
  EXPECT_EQ(media->root().keys(), QStringList({"GUID", "Layout Version"}));
  EXPECT_EQ(media->root().GetType("GUID"), "string");
  EXPECT_EQ(media->root().GetString("GUID"), "AEFC393DAD821ECC1A0091044F62AB6D");
  EXPECT_EQ(media->root().GetType("Layout Version"), "integer");
  EXPECT_EQ(media->root().GetInteger("Layout Version"), 1);

  std::unique_ptr<plist> pubsub;
  ASSERT_NO_FATAL_FAILURE(readFixture("pubsub_Clients.plist", pubsub));
  EXPECT_EQ(pubsub->root().keys(), QStringList({"Clients", "Feeds", "Subscriptions"}));
  // Each of the three keys holds a dict that has a nested node and no entries. This shows that an
  // empty container reads as present but empty.
  for (const QString& key : pubsub->root().keys()) {
    EXPECT_EQ(pubsub->root().GetType(key), "dict");
    // This is asserted before the pointer is dereferenced on the next line.
    ASSERT_NE(pubsub->root().child(key), nullptr);
    EXPECT_EQ(pubsub->root().child(key)->count(), 0);
  }
}

TEST_F(PlistFixtures, CodeResourcesNestedDictsAndData) {
  std::unique_ptr<plist> doc;
  ASSERT_NO_FATAL_FAILURE(readFixture("ipodupdater_CodeResources.plist", doc));
  plistDict* files = doc->root().child("files");
  ASSERT_NE(files, nullptr);
  // Data values come back from GetData as their Base64 text, not as decoded bytes.
  EXPECT_EQ(files->GetType("Resources/Customization.plist"), "data");
  EXPECT_EQ(files->GetData("Resources/Customization.plist"), "TdAn3gzDpn8q7pry9dBM9JPwnsE=");
  // A key containing slashes and dots is one literal key, not a path through nested nodes.
  plistDict* strings = files->child("Resources/English.lproj/InfoPlist.strings");
  ASSERT_NE(strings, nullptr);
  EXPECT_EQ(strings->GetData("hash"), "HdRqP7MQ773GS14/DWu3jRt3oA8=");
  EXPECT_TRUE(strings->GetBoolean("optional"));
  plistDict* rules = doc->root().child("rules");
  ASSERT_NE(rules, nullptr);
  // A key full of pattern characters is also matched literally.
  EXPECT_TRUE(rules->GetBoolean("^version.plist$"));
}

TEST_F(PlistFixtures, ITermPreferences) {
  std::unique_ptr<plist> doc;
  ASSERT_NO_FATAL_FAILURE(readFixture("iterm2_prefs_a.plist", doc));
  plistDict& r = doc->root();
  EXPECT_EQ(r.GetInteger("AppleAntiAliasingThreshold"), 1);
  EXPECT_EQ(r.GetString("AppleWindowTabbingMode"), "manual");
  EXPECT_EQ(r.GetString("iTerm Version"), "3.1.5");
  // keys() keeps the file's order, so index count() - 1 is the key written last.
  // QStringList::value gives an empty string instead of failing if the index is out of range.
  EXPECT_EQ(r.keys().value(r.count() - 1), "iTerm Version");
  EXPECT_EQ(r.GetType("SULastCheckTime"), "date");
  EXPECT_EQ(r.GetDate("SULastCheckTime"), QDateTime(QDate(2018, 6, 29), QTime(21, 24, 9)));
  EXPECT_TRUE(r.GetBoolean("SUHasLaunchedBefore"));
  // An empty string element reads back as "", not as a missing value.
  EXPECT_EQ(r.GetString("NSRepeatCountBinding"), "");
  plistDict* blue = r.child("Custom Color Presets");
  ASSERT_NE(blue, nullptr);
  blue = blue->child("solarized");
  ASSERT_NE(blue, nullptr);
  blue = blue->child("Ansi 0 Color");
  ASSERT_NE(blue, nullptr);
  EXPECT_EQ(blue->GetType("Blue Component"), "real");
  // GetString on a real gives back the digits exactly as stored, while GetDouble parses them.
  EXPECT_EQ(blue->GetString("Blue Component"), "0.19370138645172119");
  EXPECT_DOUBLE_EQ(blue->GetDouble("Blue Component"), 0.19370138645172119);
  // Ten lines of Base64 joined without separators.
  const QString data = r.GetData("NSTableView Columns v2 KeyBingingTable");
  EXPECT_TRUE(data.startsWith("YnBsaXN0MDDUAQIDBAUGNjdYJHZlcnNpb25YJG9iamVjdHNZJGFyY2hpdmVyVCR0b3ASAAGGoK4H"));
  EXPECT_TRUE(data.endsWith("AAAAAAAAADoAAAAAAAAAAAAAAAAAAAFM"));
  // Neither the line breaks nor the indentation of the stored lines survive inside the joined
  // value.
  EXPECT_FALSE(data.contains('\r'));
  EXPECT_FALSE(data.contains('\t'));
}

TEST_F(PlistFixtures, ITunesInfoArraysOfDicts) {
  std::unique_ptr<plist> doc;
  ASSERT_NO_FATAL_FAILURE(readFixture("itunes_app_Info.plist", doc));
  plistDict& r = doc->root();
  EXPECT_EQ(r.GetString("CFBundleDevelopmentRegion"), "English");
  EXPECT_EQ(r.GetString("CFBundleExecutable"), "iTunes");
  // The non-ASCII character in the expected text is written as UTF-8 bytes, so this matches only
  // if the reader decodes the file as UTF-8.
  EXPECT_EQ(r.GetString("CFBundleGetInfoString"),
            QString::fromUtf8("iTunes 10.0.1, \xc2\xa9 2000-2010 Apple Inc. All rights reserved."));
  plistDict* types = r.child("CFBundleDocumentTypes");
  ASSERT_NE(types, nullptr);
  // An array is also a plistDict, told apart by isArray().
  EXPECT_TRUE(types->isArray());
  plistDict* first = types->index(0);
  ASSERT_NE(first, nullptr);
  // An array element is named by its position as text, so the first element is "0".
  EXPECT_EQ(first->name(), "0");
  plistDict* os = first->child("CFBundleTypeOSTypes");
  ASSERT_NE(os, nullptr);
  EXPECT_EQ(os->keys(), QStringList({"0", "1", "2"}));
  EXPECT_EQ(os->GetString("0"), "****");
  EXPECT_EQ(os->GetString("2"), "disk");
  EXPECT_EQ(first->GetString("CFBundleTypeRole"), "Viewer");
  plistDict* second = types->index(1);
  ASSERT_NE(second, nullptr);
  plistDict* extensions = second->child("CFBundleTypeExtensions");
  ASSERT_NE(extensions, nullptr);
  EXPECT_EQ(extensions->GetString("1"), "itl");
}

TEST_F(PlistFixtures, TerminalProfileData) {
  std::unique_ptr<plist> doc;
  ASSERT_NO_FATAL_FAILURE(readFixture("terminal_profile_Glass.terminal.plist", doc));
  plistDict& r = doc->root();
  EXPECT_EQ(r.GetType("BackgroundAlphaInactive"), "real");
  EXPECT_DOUBLE_EQ(r.GetDouble("BackgroundAlphaInactive"), 0.40317919075144509);
  const QString color = r.GetData("BackgroundColor");
  EXPECT_TRUE(color.startsWith("YnBsaXN0MDDUAQIDBAUGHyBYJHZlcnNpb25YJG9iamVjdHNZJGFyY2hpdmVyVCR0b3ASAAGG"));
  EXPECT_TRUE(color.endsWith("AAAAAAEF"));
  // 7 * 68 + 8 = 484 characters. Any separator kept between the joined lines would make the value
  // longer.
  EXPECT_EQ(color.size(), 7 * 68 + 8);
  EXPECT_TRUE(r.GetBoolean("BackgroundSettingsForInactiveWindows"));
}

// Files without multi-line data come back byte for byte: same header, same layout.
TEST_F(PlistFixtures, SavedAgainByteForByte) {
  // The saved copies go to a temporary folder that is removed when the test ends.
  QTemporaryDir dir;
  for (const char* name : {"ipodupdater_CodeResources.plist", "itunes_app_Info.plist",
                           "itunes_media_preferences.plist", "pubsub_Clients.plist"}) {
    SCOPED_TRACE(name);
    plist doc(fixture(name));
    ASSERT_FALSE(doc.error) << doc.errorMessage.toStdString();
    // Pointing savePath elsewhere keeps Save() from overwriting the sample.
    doc.savePath = dir.filePath(name);
    ASSERT_TRUE(doc.Save());
    // Raw bytes are compared, so a change in spacing, line ends or attribute order would show
    // here.
    EXPECT_EQ(plisttest::readAll(doc.savePath), plisttest::readAll(fixture(name)));
  }
}

// Every fixture survives a write and a read with the same tree.
TEST_F(PlistFixtures, RoundTripKeepsTheTree) {
  QTemporaryDir dir;
  for (const char* name : {"ipodupdater_CodeResources.plist", "iterm2_prefs_a.plist",
                           "itunes_app_Info.plist", "itunes_media_preferences.plist",
                           "pubsub_Clients.plist", "terminal_profile_Glass.terminal.plist"}) {
    SCOPED_TRACE(name);
    plist doc(fixture(name));
    ASSERT_FALSE(doc.error) << doc.errorMessage.toStdString();
    doc.savePath = dir.filePath(name);
    ASSERT_TRUE(doc.Save());
    // A second document reads the saved file fresh, so the tree is compared with what the writer
    // actually produced.
    plist back(doc.savePath);
    EXPECT_FALSE(back.error);
    plisttest::expectSameTree(doc.root(), back.root());
  }
}

// The same files in other layouts fail as the reader defines, without a crash.
TEST_F(PlistFixtures, OtherLayoutsFailAsSpecified) {
  for (const char* name : {"iterm2_prefs_a.plist", "itunes_app_Info.plist", "pubsub_Clients.plist"}) {
    SCOPED_TRACE(name);
    const QByteArray original = plisttest::readAll(fixture(name));
    // An empty read means the sample could not be opened. Stopping here keeps the layout checks
    // below from failing for the wrong reason.
    ASSERT_FALSE(original.isEmpty()) << "unreadable: " << fixture(name).toStdString();
    // All on one line (whitespace between elements removed): no "<dict>" line.
    QByteArray oneLine = original;
    // QByteArray::replace removes every line feed and tab, so the whole document ends up on one
    // line.
    oneLine.replace("\n", "").replace("\t", "");
    plist a;
    a.LoadText(oneLine);
    EXPECT_EQ(a.errorMessage, "Not a plist file");
    // A rejected document still has a usable root, with no entries.
    EXPECT_EQ(a.root().count(), 0);
    // Indented with spaces: the "<dict>" line has leading white space.
    QByteArray spaced = original;
    // Every "<dict>" that starts a line gets two leading spaces, the root's included.
    spaced.replace("\n<dict>", "\n  <dict>");
    plist b;
    b.LoadText(spaced);
    EXPECT_EQ(b.errorMessage, "Not a plist file");
    // Root content on the "<dict>" line's successor in one line: read as far as it goes.
    QByteArray squeezed = original;
    // indexOf finds the first "<dict>" line, and 7 is the length of "<dict>\n", so `at` is where
    // the next line starts. For example, a match at offset 100 gives 107.
    const int at = squeezed.indexOf("<dict>\n") + 7;
    QByteArray rest = squeezed.mid(at);
    rest.replace("\n", "").replace("\t", "");
    plist c;
    c.LoadText(squeezed.left(at) + rest);
    EXPECT_FALSE(c.error);
    // This only requires that no error is flagged and that at most one root entry is read from the
    // flattened rest.
    EXPECT_LE(c.root().count(), 1);
  }
}

}  // namespace
