// Our own property-list files (tests/fixtures/plist): nested dictionaries, an array of
// dictionaries, data over two lines, dates, quotes, an ampersand and a character outside
// the Basic Multilingual Plane, once with LF and once with CR LF line ends.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QTemporaryDir>

#include "PlistTestUtil.h"
#include "plist/Plist.h"

namespace {

QString fixture(const QString& name) { return QStringLiteral(QV_SOURCE_DIR "/tests/fixtures/plist/") + name; }

// A fixture read as a document; a missing or unreadable file fails the test.
void readFixture(const QString& name, std::unique_ptr<plist>& doc) {
  ASSERT_TRUE(QFileInfo(fixture(name)).isReadable()) << "missing fixture " << fixture(name).toStdString();
  doc = std::make_unique<plist>(fixture(name));
  ASSERT_FALSE(doc->error) << name.toStdString() << ": " << doc->errorMessage.toStdString();
}

plistDict& childOf(plistDict& node, const QString& key) {
  plistDict* c = node.child(key);
  if (!c) ADD_FAILURE() << "no nested node " << key.toStdString() << " in " << node.name().toStdString();
  static plistDict none;
  return c ? *c : none;
}

class PlistOwnFixtures : public ::testing::TestWithParam<const char*> {};

TEST_P(PlistOwnFixtures, EveryValueReadsAsWritten) {
  std::unique_ptr<plist> doc;
  ASSERT_NO_FATAL_FAILURE(readFixture(GetParam(), doc));
  EXPECT_EQ(doc->headers, plist::standardHeaders());
  plistDict& r = doc->root();
  EXPECT_EQ(r.keys(), QStringList({"Application", "Created", "History", "Icon", "Empty", "Nothing",
                                   "Muted", "Blank"}));

  plistDict& app = childOf(r, "Application");
  EXPECT_EQ(app.GetString("Name"), "Quaverly Fixture");
  EXPECT_EQ(app.GetInteger("Build"), 42);
  plistDict& window = childOf(app, "Window");
  EXPECT_TRUE(window.GetBoolean("Visible"));
  plistDict& frame = childOf(window, "Frame");
  EXPECT_EQ(frame.GetType("Width"), "real");
  EXPECT_DOUBLE_EQ(frame.GetDouble("Width"), 640.5);
  EXPECT_EQ(frame.GetString("Height"), "480");

  EXPECT_EQ(r.GetType("Created"), "date");
  EXPECT_EQ(r.GetString("Created"), "2004-03-05T07:08:09Z");
  EXPECT_EQ(r.GetDate("Created"), QDateTime(QDate(2004, 3, 5), QTime(7, 8, 9)));

  plistDict& history = childOf(r, "History");
  EXPECT_TRUE(history.isArray());
  EXPECT_EQ(history.keys(), QStringList({"0", "1", "2"}));
  EXPECT_EQ(history.GetType("2"), "date");
  EXPECT_EQ(history.GetDate("2"), QDateTime(QDate(2021, 6, 15), QTime(12, 30, 0)));
  ASSERT_NE(history.index(0), nullptr);
  ASSERT_NE(history.index(1), nullptr);
  EXPECT_EQ(history.index(0)->GetDate("Opened"), QDateTime(QDate(2019, 12, 31), QTime(23, 59, 59)));
  // Values are taken as they stand: the reader resolves no entities.
  EXPECT_EQ(history.index(0)->GetString("Title"), "Rock &amp; Roll \"Live\"");
  EXPECT_EQ(history.index(1)->GetString("Title"), QString::fromUtf8("Guitar \xF0\x9F\x8E\xB8 Night"));
  EXPECT_EQ(history.index(1)->GetString("Title").size(), 15) << "one surrogate pair, not lost bytes";

  // Two lines of Base64 joined without separators, whatever ended the lines.
  EXPECT_EQ(r.GetType("Icon"), "data");
  EXPECT_EQ(QByteArray::fromBase64(r.GetData("Icon").toLatin1()),
            QByteArray("Quaverly fixture data: nested dictionaries, dates and this line of bytes "
                       "\x00\x01\x02\xfe\xff.",
                       79));

  EXPECT_EQ(r.GetType("Empty"), "dict");
  EXPECT_EQ(childOf(r, "Empty").count(), 0);
  EXPECT_EQ(r.GetType("Nothing"), "array");
  EXPECT_EQ(childOf(r, "Nothing").count(), 0);
  EXPECT_EQ(r.GetType("Muted"), "boolean");
  EXPECT_FALSE(r.GetBoolean("Muted"));
  EXPECT_EQ(r.GetType("Blank"), "string");
  EXPECT_EQ(r.GetString("Blank"), "");
  EXPECT_FALSE(doc->error) << doc->errorMessage.toStdString();
}

TEST_P(PlistOwnFixtures, WrittenAndReadAgainKeepsTheTree) {
  std::unique_ptr<plist> doc;
  ASSERT_NO_FATAL_FAILURE(readFixture(GetParam(), doc));
  QTemporaryDir dir;
  doc->savePath = dir.filePath("again.plist");
  ASSERT_TRUE(doc->Save());
  plist back(doc->savePath);
  EXPECT_FALSE(back.error) << back.errorMessage.toStdString();
  plisttest::expectSameTree(doc->root(), back.root());
}

INSTANTIATE_TEST_SUITE_P(LineEnds, PlistOwnFixtures, ::testing::Values("nested.plist", "nested_crlf.plist"));

// The CR LF file is the LF file with other line ends, so both cases above test the same
// content (and a checkout that rewrote the line ends shows here).
TEST(PlistOwnFixtureFiles, TheCrLfFileDiffersOnlyInItsLineEnds) {
  const QByteArray lf = plisttest::readAll(fixture("nested.plist"));
  ASSERT_FALSE(lf.isEmpty()) << "missing fixture " << fixture("nested.plist").toStdString();
  EXPECT_FALSE(lf.contains('\r'));
  EXPECT_EQ(plisttest::readAll(fixture("nested_crlf.plist")), QByteArray(lf).replace("\n", "\r\n"));
}

// A path that exists but cannot be read as a file (a folder stands there) gives an error
// and an empty, usable document, never a crash.
TEST(PlistOwnFixtureFiles, AnUnreadableFileIsAnErrorAndAnEmptyDocument) {
  QTemporaryDir dir;
  const QString path = dir.filePath("folder.plist");
  ASSERT_TRUE(QDir().mkpath(path));
  plist doc(path);
  EXPECT_TRUE(doc.error);
  EXPECT_EQ(doc.errorMessage, path + " could not be read");
  EXPECT_EQ(doc.root().count(), 0);
  EXPECT_EQ(doc.root().child("Application"), nullptr);
  EXPECT_EQ(doc.headers, plist::standardHeaders());
}

}  // namespace
