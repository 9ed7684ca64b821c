// The preferences store, with the faults it mends.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QSet>
#include <algorithm>
#include <sys/stat.h>

#include "app/ActivityLog.h"
#include "app/MachineAddress.h"
#include "app/ModMain.h"
#include "app/Paths.h"
#include "app/PrefsStore.h"
#include "app/SettingsTable.h"
#include "plist/Plist.h"
#include "plist/PlistTestUtil.h"
#include "support/SmallDisk.h"
#include "support/TestSupport.h"

namespace {

using plisttest::kFooter;
using plisttest::kHeader;


// These are the keys a first run writes, in file order. The first-run test checks both the exact
// bytes and this order.
const QStringList kFirstRunKeys = {
    "ListenIPAddress", "ListenPort", "FancyStyle", "PlainStyle", "TextOnlyStyle",
    "SimpleHTMLStyle", "PDAStyle", "XMLStyle", "AutoStart", "AutoPlay", "Password",
    "DisplayArt", "UseDB", "AutoLoadDB", "AutoLoadPL", "PageResults", "ResultsPerPage",
    "AutoIPUpdate", "NoQVSR", "Polling", "iTunesFile", "BrowseMode"};

// These are the keys SetPrefs writes, in its order. It adds or replaces them and keeps any other
// key, which SetPrefsKeepsKeysItDoesNotWrite shows by counting 1 plus this list.
const QStringList kSetPrefsKeys = {
    "ListenIPAddress", "ListenPort", "FancyStyle", "AutoStart", "PlainStyle", "PDAStyle",
    "TextOnlyStyle", "SimpleHTMLStyle", "XMLStyle", "AutoPlay", "Password", "DisplayArt",
    "iTunesFile", "AutoLoadDB", "AutoLoadPL", "UseDB", "PageResults", "ResultsPerPage",
    "AutoIPUpdate", "HideQV", "HideIT", "NoQVSR", "Polling", "BrowseMode", "Player",
    "MPDHost", "MPDPort", "MPDPassword", "AllowedHosts", "MPRISPlayer", "NoDNSSD", "TrustedProxies",
    "CertificateFile", "KeyFile"};

// These are the eight keys the web route writes. With no file on disk they make up the whole file.
const QStringList kWebKeys = {"FancyStyle", "PlainStyle", "PDAStyle", "DisplayArt",
                              "UseDB", "PageResults", "ResultsPerPage", "BrowseMode"};

// A first run creates the current file. The legacy file is the one read when both exist, and the
// one SetPrefs, WebSetPrefs and UpdateIP save to.
QString current() { return paths::preferencesFolder() + "/Quaverly.plist"; }
QString legacy() { return paths::preferencesFolder() + "/Lanternfold.plist"; }

// Builds one tab-indented key and value in the writer's own layout, so whole files can be compared
// byte for byte.
QByteArray entry(const QString& key, const QByteArray& element) {
  return "\t<key>" + key.toUtf8() + "</key>\n\t" + element + "\n";
}

// Wraps the entries in the shared header and footer. Empty entries give a file with an empty
// dictionary.
void writePrefs(const QString& path, const QByteArray& entries) {
  qvtest::writeFile(path, kHeader + entries + kFooter);
}

// Keys of a file as the reader sees them.
QStringList keysOf(const QString& path) {
  // The file is read afresh, so the order returned is the file's, not that of a document held in
  // modMain.
  plist doc(path);
  return doc.root().keys();
}

// Several values differ from a first run's: plainStyle, useDB and pageResults are false where a
// first run writes true, and the port is 9090, not 8080. A read-back therefore shows the value
// came from this save.
PrefsArgs sampleArgs() {
  PrefsArgs a;
  a.listenIPAddress = "10.1.2.3";
  a.listenPort = 9090;
  a.fancyStyle = true;
  a.autoStart = true;
  a.plainStyle = false;
  a.textOnlyStyle = true;
  a.autoPlay = true;
  a.password = "s3cret";
  a.displayArt = true;
  a.simpleHTMLStyle = true;
  a.xmlStyle = true;
  a.iTunesFile = "/music/lib.xml";
  a.useDB = false;
  a.autoLoadDB = true;
  a.pageResults = false;
  a.resultsPerPage = 50;
  a.pdaStyle = true;
  a.autoIPUpdate = true;
  a.hideIT = true;
  a.hideQV = true;
  a.autoLoadPL = true;
  a.noQVSR = true;
  a.polling = true;
  a.browseMode = "artist";
  a.player = "mpd";
  // The host and proxy lists are stored as the given strings and read back unchanged, separators
  // included.
  a.allowedHosts = "music.home, remote.example";
  a.noDNSSD = true;
  a.trustedProxies = "192.168.1.2 10.1.0.0/16";
  a.certificateFile = "/etc/quaverly/server.crt";
  a.keyFile = "/etc/quaverly/server.key";
  return a;
}

// Each test starts with no preferences folder, a reset modMain and an empty, silent activity log.
// The machine address is fixed and calls to the form hook are counted.
class PrefsStore : public ::testing::Test {
 protected:
  void SetUp() override {
    // With the folder gone, GetPrefs takes its first-run path unless the test writes a file first.
    QDir(paths::preferencesFolder()).removeRecursively();
    resetModMain();
    activityLog().setEcho(false);
    activityLog().clear();
    // A fixed address makes the first-run ListenIPAddress predictable. The address comes from the
    // range set aside for documentation.
    setMachineAddressSource([] { return std::optional<QString>("192.0.2.7"); });
    hookCalls = 0;
    // Counts each rebuild of the preferences form, so tests can check how often SetPrefs and
    // WebSetPrefs trigger it.
    setSetPrefsHTMLHook([this] { ++hookCalls; });
  }
  // Both lambdas capture this fixture or its values, so they are cleared before the fixture is
  // destroyed.
  void TearDown() override {
    setMachineAddressSource(nullptr);
    setSetPrefsHTMLHook(nullptr);
  }
  int hookCalls = 0;
};

// On a first run GetPrefs returns false. It writes the defaults to the current file only, never
// the legacy one, and loads them into modMain.
TEST_F(PrefsStore, FirstRunWritesTheTwentyTwoKeysInOrder) {
  EXPECT_FALSE(GetPrefs());
  ASSERT_TRUE(QFileInfo::exists(current()));
  EXPECT_FALSE(QFileInfo::exists(legacy()));
  // The default library path depends on the home folder, so it is taken from paths rather than
  // spelled out.
  const QByteArray lib = paths::defaultLibraryPath().toUtf8();
  const QByteArray expected =
      kHeader + entry("ListenIPAddress", "<string>192.0.2.7</string>") +
      entry("ListenPort", "<integer>8080</integer>") + entry("FancyStyle", "<false/>") +
      entry("PlainStyle", "<true/>") + entry("TextOnlyStyle", "<false/>") +
      entry("SimpleHTMLStyle", "<false/>") + entry("PDAStyle", "<false/>") +
      entry("XMLStyle", "<false/>") + entry("AutoStart", "<false/>") +
      entry("AutoPlay", "<false/>") + entry("Password", "<string></string>") +
      entry("DisplayArt", "<false/>") + entry("UseDB", "<true/>") +
      entry("AutoLoadDB", "<false/>") + entry("AutoLoadPL", "<false/>") +
      entry("PageResults", "<true/>") + entry("ResultsPerPage", "<integer>20</integer>") +
      entry("AutoIPUpdate", "<false/>") + entry("NoQVSR", "<false/>") +
      entry("Polling", "<false/>") + entry("iTunesFile", "<string>" + lib + "</string>") +
      entry("BrowseMode", "<string>genre</string>") + kFooter;
  EXPECT_EQ(qvtest::readFile(current()), expected);
  EXPECT_EQ(keysOf(current()), kFirstRunKeys);

  // The loaded fields match the written file: plain style on, fancy style off, 20 results per
  // page, browsing by genre and an empty password.
  EXPECT_EQ(modMain.ipaddress, "192.0.2.7");
  EXPECT_EQ(modMain.listenport, 8080);
  EXPECT_TRUE(modMain.blPlain);
  EXPECT_FALSE(modMain.blfancy);
  EXPECT_TRUE(modMain.blUseDB);
  EXPECT_TRUE(modMain.blPageResults);
  EXPECT_EQ(modMain.intResultsPerPage, 20);
  EXPECT_FALSE(modMain.blHideIT);
  EXPECT_FALSE(modMain.blHideQV);
  EXPECT_EQ(modMain.browseMode, "genre");
  EXPECT_EQ(modMain.password, "");
  EXPECT_EQ(modMain.itunesfile, paths::defaultLibraryPath());
  EXPECT_TRUE(modMain.itunesfile.endsWith("/Music/iTunes/iTunes Music Library.xml"));
  // Prefs stays bound to the file just written, so a later save by UpdateIP would go to that path.
  ASSERT_TRUE(modMain.Prefs);
  EXPECT_EQ(modMain.Prefs->savePath, current());
}

TEST_F(PrefsStore, FirstRunWithoutAnAddressStoresLoopback) {
  setMachineAddressSource([] { return std::optional<QString>(); });
  GetPrefs();
  EXPECT_EQ(modMain.ipaddress, "127.0.0.1");
  plist doc(current());
  EXPECT_EQ(doc.root().GetString("ListenIPAddress"), "127.0.0.1");
}

// This runs against the real machine, so the address is checked only when one is found. It must
// parse, be IPv4 and not be loopback.
TEST_F(PrefsStore, MachineAddressIsIPv4WhenThereIsOne) {
  const auto address = detectMachineAddress();
  if (address) {
    QHostAddress ip;
    EXPECT_TRUE(ip.setAddress(*address));
    EXPECT_EQ(ip.protocol(), QAbstractSocket::IPv4Protocol);
    EXPECT_FALSE(ip.isLoopback());
  }
}

// The folder sits under XDG_CONFIG_HOME, and GetPrefs creates both the folder and the file when
// they are missing.
TEST_F(PrefsStore, PreferencesFolderIsCreatedWhenMissing) {
  const QString folder = qEnvironmentVariable("XDG_CONFIG_HOME") + "/Quaverly";
  QDir(folder).removeRecursively();
  ASSERT_FALSE(QFileInfo::exists(folder));
  GetPrefs();
  EXPECT_TRUE(QFileInfo::exists(folder + "/Quaverly.plist"));
  EXPECT_EQ(modMain.listenport, 8080);
}

// Only the permission bits are compared. Both the first-run file and the file SetPrefs creates
// must be 0600.
TEST_F(PrefsStore, SavedFilesAreOwnerOnly) {
  GetPrefs();
  struct stat st {};
  ASSERT_EQ(::stat(QFile::encodeName(current()).constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  SetPrefs(sampleArgs());
  ASSERT_EQ(::stat(QFile::encodeName(legacy()).constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// Reading from the legacy file alone migrates it. Afterwards the legacy file is gone, the current
// file holds exactly its three keys in their order, and Prefs saves to the current path.
TEST_F(PrefsStore, MigrationWithOnlyTheLegacyFile) {
  writePrefs(legacy(), entry("ListenIPAddress", "<string>10.0.0.9</string>") +
                           entry("ListenPort", "<integer>81</integer>") +
                           entry("UseDB", "<true/>"));
  GetPrefs();
  EXPECT_FALSE(QFileInfo::exists(legacy()));
  EXPECT_TRUE(QFileInfo::exists(current()));
  EXPECT_EQ(modMain.ipaddress, "10.0.0.9");
  EXPECT_EQ(modMain.listenport, 81);
  EXPECT_TRUE(modMain.blUseDB);
  EXPECT_EQ(modMain.Prefs->savePath, current());
  EXPECT_EQ(keysOf(current()), QStringList({"ListenIPAddress", "ListenPort", "UseDB"}));
}

// With both files present, the legacy value wins (2222, not 1111) and neither file is removed.
TEST_F(PrefsStore, MigrationWithBothFilesReadsTheLegacyOne) {
  writePrefs(current(), entry("ListenPort", "<integer>1111</integer>"));
  writePrefs(legacy(), entry("ListenPort", "<integer>2222</integer>"));
  GetPrefs();
  EXPECT_EQ(modMain.listenport, 2222);
  EXPECT_TRUE(QFileInfo::exists(current()));
  EXPECT_TRUE(QFileInfo::exists(legacy()));
}

TEST_F(PrefsStore, ReadingRulesAndTheTwoFallbacks) {
  // Each row names itself for the trace, supplies the entries to write and checks one reading
  // rule. The rules shown: a ResultsPerPage of 0 or absent reads as 10, digits stored as a string
  // still read as a number, and a boolean stored as a string reads false.
  const struct {
    const char* what;
    QByteArray entries;
    std::function<void()> check;
  } rows[] = {
      {"ResultsPerPage 0 reads as 10", entry("ResultsPerPage", "<integer>0</integer>"),
       [] { EXPECT_EQ(modMain.intResultsPerPage, 10); }},
      {"ResultsPerPage absent reads as 10", "", [] { EXPECT_EQ(modMain.intResultsPerPage, 10); }},
      {"ResultsPerPage kept", entry("ResultsPerPage", "<integer>250</integer>"),
       [] { EXPECT_EQ(modMain.intResultsPerPage, 250); }},
      {"ResultsPerPage as digits in a string", entry("ResultsPerPage", "<string>50</string>"),
       [] { EXPECT_EQ(modMain.intResultsPerPage, 50); }},
      {"iTunesFile empty reads as the default", entry("iTunesFile", "<string></string>"),
       [] { EXPECT_EQ(modMain.itunesfile, paths::defaultLibraryPath()); }},
      {"iTunesFile absent reads as the default", "",
       [] { EXPECT_EQ(modMain.itunesfile, paths::defaultLibraryPath()); }},
      {"iTunesFile kept", entry("iTunesFile", "<string>/x/y.xml</string>"),
       [] { EXPECT_EQ(modMain.itunesfile, "/x/y.xml"); }},
      {"UseDB absent reads false", "", [] { EXPECT_FALSE(modMain.blUseDB); }},
      {"BrowseMode absent reads empty", "", [] { EXPECT_EQ(modMain.browseMode, ""); }},
      {"a boolean stored as a string reads false", entry("UseDB", "<string>true</string>"),
       [] { EXPECT_FALSE(modMain.blUseDB); }},
      {"Player absent reads empty, the built-in player", "", [] { EXPECT_EQ(modMain.player, ""); }},
      {"Player kept", entry("Player", "<string>/home/me/my player</string>"),
       [] { EXPECT_EQ(modMain.player, "/home/me/my player"); }},
      {"MPD settings absent leave MPD's defaults", "",
       [] { EXPECT_TRUE(modMain.mpdHost.isEmpty() && modMain.mpdPort == 0 && modMain.mpdPassword.isEmpty()); }},
      {"MPD settings kept",
       entry("MPDHost", "<string>/run/mpd/socket</string>") + entry("MPDPort", "<integer>6601</integer>") +
           entry("MPDPassword", "<string>pw</string>"),
       [] {
         // The host may be a socket path. Port and password are read as stored, with no defaults
         // applied.
         EXPECT_EQ(modMain.mpdHost, "/run/mpd/socket");
         EXPECT_EQ(modMain.mpdPort, 6601);
         EXPECT_EQ(modMain.mpdPassword, "pw");
       }},
      {"MPRISPlayer absent reads empty, the desktop player that is playing", "",
       [] { EXPECT_EQ(modMain.mprisPlayer, ""); }},
      {"MPRISPlayer kept", entry("MPRISPlayer", "<string>vlc</string>"), [] { EXPECT_EQ(modMain.mprisPlayer, "vlc"); }},
      {"NoDNSSD absent reads false: announced", "", [] { EXPECT_FALSE(modMain.blNoDNSSD); }},
      {"NoDNSSD kept", entry("NoDNSSD", "<true/>"), [] { EXPECT_TRUE(modMain.blNoDNSSD); }},
      {"CertificateFile and KeyFile absent read empty: plain HTTP", "",
       [] { EXPECT_EQ(modMain.certificateFile + modMain.keyFile, ""); }},
      {"CertificateFile and KeyFile kept",
       entry("CertificateFile", "<string>/c.pem</string>") + entry("KeyFile", "<string>/k.pem</string>"),
       [] {
         // Present paths are read as stored. The row before shows that when both are absent they
         // stay empty.
         EXPECT_EQ(modMain.certificateFile, "/c.pem");
         EXPECT_EQ(modMain.keyFile, "/k.pem");
       }},
      {"HideIT and HideQV read when present",
       entry("HideIT", "<true/>") + entry("HideQV", "<true/>"),
       [] { EXPECT_TRUE(modMain.blHideIT && modMain.blHideQV); }},
  };
  // Every row starts from an empty folder and a reset modMain, so no row depends on a file or
  // field left by another. SCOPED_TRACE names the failing row.
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    QDir(paths::preferencesFolder()).removeRecursively();
    resetModMain();
    writePrefs(current(), r.entries);
    GetPrefs();
    r.check();
  }
}

// A file that is not a plist gives an empty root, with its lines kept as headers. The values read
// are neutral: no address, port 0, plain style off, the default library and 10 results per page.
// The file is neither rewritten nor migrated.
TEST_F(PrefsStore, NotAPlistFileReadsNeutralValuesAndSavesNothing) {
  const QByteArray garbage = "this is not\na property list\n";
  qvtest::writeFile(current(), garbage);
  GetPrefs();
  EXPECT_EQ(modMain.Prefs->root().count(), 0);
  EXPECT_EQ(modMain.Prefs->headers, QStringList({"this is not", "a property list"}));
  EXPECT_EQ(modMain.ipaddress, "");
  EXPECT_EQ(modMain.listenport, 0);
  EXPECT_FALSE(modMain.blPlain);
  EXPECT_EQ(modMain.itunesfile, paths::defaultLibraryPath());
  EXPECT_EQ(modMain.intResultsPerPage, 10);
  EXPECT_EQ(qvtest::readFile(current()), garbage);
  EXPECT_FALSE(QFileInfo::exists(legacy()));
}

// The design wrote the foreign lines back as the header, so the saved settings could
// never be read again.
TEST_F(PrefsStore, SettingsSavedOverANotAPlistFilePersist) {
  // After a save over the garbage file, the legacy file starts with the standard header. The next
  // read therefore has no error and finds the saved address and port.
  qvtest::writeFile(current(), "garbage\n");
  GetPrefs();
  SetPrefs(sampleArgs());
  EXPECT_TRUE(qvtest::readFile(legacy()).startsWith(kHeader));
  resetModMain();
  GetPrefs();
  EXPECT_FALSE(modMain.Prefs->error);
  EXPECT_EQ(modMain.ipaddress, "10.1.2.3");
  EXPECT_EQ(modMain.listenport, 9090);
}

// With no file, SetPrefs creates the legacy file and calls the form hook once. It only writes:
// modMain keeps its reset values until GetPrefs reads them back.
TEST_F(PrefsStore, SetPrefsWritesItsKeysInOrderAndLeavesTheFieldsAlone) {
  SetPrefs(sampleArgs());  // neither file exists: a new "Lanternfold.plist"
  EXPECT_EQ(hookCalls, 1);
  EXPECT_EQ(keysOf(legacy()), kSetPrefsKeys);
  EXPECT_EQ(modMain.listenport, 0);  // SetPrefs does not change modMain's settings
  GetPrefs();
  const PrefsArgs a = sampleArgs();
  // Each field equals its sampleArgs value, which shows that every argument lands under the key
  // GetPrefs reads it from.
  EXPECT_EQ(modMain.ipaddress, a.listenIPAddress);
  EXPECT_EQ(modMain.listenport, 9090);
  EXPECT_TRUE(modMain.blfancy);
  EXPECT_TRUE(modMain.autostart);
  EXPECT_FALSE(modMain.blPlain);
  EXPECT_TRUE(modMain.blTextOnly);
  EXPECT_TRUE(modMain.blautoplay);
  EXPECT_EQ(modMain.password, "s3cret");
  EXPECT_TRUE(modMain.blDisplayArt);
  EXPECT_TRUE(modMain.blSimpleHTML);
  EXPECT_TRUE(modMain.blXML);
  EXPECT_EQ(modMain.itunesfile, "/music/lib.xml");
  EXPECT_FALSE(modMain.blUseDB);
  EXPECT_TRUE(modMain.blAutoLoadDB);
  EXPECT_FALSE(modMain.blPageResults);
  EXPECT_EQ(modMain.intResultsPerPage, 50);
  EXPECT_TRUE(modMain.blPDA);
  EXPECT_TRUE(modMain.blAutoIPUpdate);
  EXPECT_TRUE(modMain.blHideIT);
  EXPECT_TRUE(modMain.blHideQV);
  EXPECT_TRUE(modMain.blAutoLoadPL);
  EXPECT_TRUE(modMain.blNoQVSR);
  EXPECT_TRUE(modMain.blPolling);
  EXPECT_EQ(modMain.browseMode, "artist");
  EXPECT_EQ(modMain.player, "mpd");
  EXPECT_EQ(modMain.AllowedHosts, "music.home, remote.example");
  EXPECT_TRUE(modMain.blNoDNSSD);
  EXPECT_EQ(modMain.TrustedProxies, "192.168.1.2 10.1.0.0/16");
  EXPECT_EQ(modMain.certificateFile, "/etc/quaverly/server.crt");
  EXPECT_EQ(modMain.keyFile, "/etc/quaverly/server.key");
}

// The positional overload takes the values in the order listed. HideQV and HideIT are read back
// with opposite values, so a swap of those two arguments would show.
TEST_F(PrefsStore, SetPrefsPositionalFormKeepsTheArgumentOrder) {
  SetPrefs("10.9.8.7", 7000, false, false, true, false, false, "pw", false, false, false,
           "/lib.xml", true, false, true, 100, false, false, false, true, false, false, false,
           "genre");
  plist doc(legacy());
  EXPECT_EQ(doc.root().GetString("ListenIPAddress"), "10.9.8.7");
  EXPECT_EQ(doc.root().GetInteger("ListenPort"), 7000);
  EXPECT_TRUE(doc.root().GetBoolean("PlainStyle"));
  EXPECT_EQ(doc.root().GetString("Password"), "pw");
  EXPECT_EQ(doc.root().GetString("iTunesFile"), "/lib.xml");
  EXPECT_TRUE(doc.root().GetBoolean("UseDB"));
  EXPECT_TRUE(doc.root().GetBoolean("PageResults"));
  EXPECT_EQ(doc.root().GetInteger("ResultsPerPage"), 100);
  EXPECT_TRUE(doc.root().GetBoolean("HideQV"));
  EXPECT_FALSE(doc.root().GetBoolean("HideIT"));
  EXPECT_EQ(doc.root().GetString("BrowseMode"), "genre");
}

// The positional form names only the first settings; the newer ones keep their values
// rather than being saved empty.
TEST_F(PrefsStore, SetPrefsPositionalFormKeepsTheSettingsItDoesNotName) {
  // The positional form has no arguments for these fields, so they are set in modMain first. The
  // save takes them from there instead of writing them empty.
  modMain.player = "mpd";
  modMain.mpdHost = "/run/mpd/socket";
  modMain.mpdPort = 6601;
  modMain.AllowedHosts = "music.home";
  modMain.blNoDNSSD = true;
  modMain.TrustedProxies = "10.0.0.0/8";
  modMain.certificateFile = "/c.pem";
  SetPrefs("10.9.8.7", 7000, false, false, true, false, false, "pw", false, false, false,
           "/lib.xml", true, false, true, 100, false, false, false, true, false, false, false,
           "genre");
  plist doc(legacy());
  EXPECT_EQ(doc.root().GetString("Player"), "mpd");
  EXPECT_EQ(doc.root().GetString("MPDHost"), "/run/mpd/socket");
  EXPECT_EQ(doc.root().GetInteger("MPDPort"), 6601);
  EXPECT_EQ(doc.root().GetString("AllowedHosts"), "music.home");
  EXPECT_TRUE(doc.root().GetBoolean("NoDNSSD"));
  EXPECT_EQ(doc.root().GetString("TrustedProxies"), "10.0.0.0/8");
  EXPECT_EQ(doc.root().GetString("CertificateFile"), "/c.pem");
}

// The design started from an empty document: the next start read eight keys and came up
// with no address, no port and no password.
TEST_F(PrefsStore, WebSetPrefsKeepsTheOtherSettings) {
  // The test starts from a first run, so the current file holds the twenty-two keys. WebSetPrefs
  // writes the legacy file starting from those keys.
  GetPrefs();  // first run: "Quaverly.plist" only
  modMain.blfancy = true;
  modMain.blPlain = false;
  modMain.blPDA = true;
  modMain.blDisplayArt = true;
  modMain.blUseDB = false;
  modMain.blPageResults = true;
  modMain.intResultsPerPage = 500;
  modMain.browseMode = "artist";
  // Returns true on a good save and calls the form hook once.
  EXPECT_TRUE(WebSetPrefs());
  EXPECT_EQ(hookCalls, 1);
  ASSERT_TRUE(QFileInfo::exists(legacy()));
  // A fresh read now takes the legacy file. The address, port and library show the first-run keys
  // were carried over next to the eight web keys.
  resetModMain();
  GetPrefs();
  EXPECT_EQ(modMain.ipaddress, "192.0.2.7");
  EXPECT_EQ(modMain.listenport, 8080);
  EXPECT_EQ(modMain.itunesfile, paths::defaultLibraryPath());
  EXPECT_TRUE(modMain.blfancy);
  EXPECT_FALSE(modMain.blPlain);
  EXPECT_TRUE(modMain.blPDA);
  EXPECT_TRUE(modMain.blDisplayArt);
  EXPECT_FALSE(modMain.blUseDB);
  EXPECT_EQ(modMain.intResultsPerPage, 500);
  EXPECT_EQ(modMain.browseMode, "artist");
  // A second change re-opens "Lanternfold.plist" itself.
  modMain.browseMode = "genre";
  // The second save starts from the legacy file itself, so the first-run address is still there
  // beside the new browse mode.
  WebSetPrefs();
  plist doc(legacy());
  EXPECT_EQ(doc.root().GetString("BrowseMode"), "genre");
  EXPECT_EQ(doc.root().GetString("ListenIPAddress"), "192.0.2.7");
}

// Only the current file exists, with a key the code does not know. SetPrefs carries that key into
// the legacy file, and the count shows that nothing beyond its own keys is added.
TEST_F(PrefsStore, SetPrefsKeepsKeysItDoesNotWrite) {
  writePrefs(current(), entry("Custom", "<string>kept</string>"));
  SetPrefs(sampleArgs());
  plist doc(legacy());
  EXPECT_EQ(doc.root().GetString("Custom"), "kept");
  EXPECT_EQ(doc.root().count(), 1 + kSetPrefsKeys.size());
}

// With no file at all, WebSetPrefs writes just its eight keys and creates only the legacy file.
TEST_F(PrefsStore, WebSetPrefsWithNoFileWritesOnlyItsEightKeys) {
  modMain.browseMode = "genre";
  EXPECT_TRUE(WebSetPrefs());
  EXPECT_EQ(keysOf(legacy()), kWebKeys);
  EXPECT_FALSE(QFileInfo::exists(current()));
}

// A hand-edited file held a key with another type: the setter refused it, and the
// setting could never be changed again.
TEST_F(PrefsStore, AKeyOfAnotherTypeIsReplacedOnSave) {
  // Every key here has the wrong type: strings where a boolean and an integer belong, a boolean
  // where a string belongs, and a dictionary where an integer belongs.
  writePrefs(legacy(), entry("UseDB", "<string>yes</string>") +
                           entry("ResultsPerPage", "<string>7</string>") +
                           entry("BrowseMode", "<true/>") +
                           entry("ListenPort", "<dict/>"));
  modMain.blUseDB = true;
  modMain.intResultsPerPage = 20;
  modMain.browseMode = "artist";
  // WebSetPrefs replaces the three keys it writes with values of the right type. ListenPort is not
  // among them and keeps its dictionary until SetPrefs.
  WebSetPrefs();
  {
    plist doc(legacy());
    EXPECT_EQ(doc.root().GetType("UseDB"), "boolean");
    EXPECT_TRUE(doc.root().GetBoolean("UseDB"));
    EXPECT_EQ(doc.root().GetType("ResultsPerPage"), "integer");
    EXPECT_EQ(doc.root().GetInteger("ResultsPerPage"), 20);
    EXPECT_EQ(doc.root().GetString("BrowseMode"), "artist");
  }
  // After SetPrefs an integer stands under ListenPort, and child returns null, so no dictionary
  // node is left behind.
  SetPrefs(sampleArgs());
  plist doc(legacy());
  EXPECT_EQ(doc.root().GetType("ListenPort"), "integer");
  EXPECT_EQ(doc.root().GetInteger("ListenPort"), 9090);
  EXPECT_EQ(doc.root().child("ListenPort"), nullptr);
  // The file is rewritten so that UpdateIP meets an integer under ListenIPAddress, which it
  // replaces with the address string.
  modMain.ipaddress = "10.10.10.10";
  writePrefs(legacy(), entry("ListenIPAddress", "<integer>1</integer>"));
  UpdateIP();
  plist updated(legacy());
  EXPECT_EQ(updated.root().GetString("ListenIPAddress"), "10.10.10.10");
}

// Without a legacy file, UpdateIP still returns true and keeps the address in memory. It creates
// no file and leaves the current one byte for byte unchanged.
TEST_F(PrefsStore, UpdateIPWithoutTheLegacyFileStoresNothing) {
  GetPrefs();
  const QByteArray before = qvtest::readFile(current());
  modMain.ipaddress = "10.20.30.40";
  EXPECT_TRUE(UpdateIP());
  EXPECT_FALSE(QFileInfo::exists(legacy()));
  EXPECT_EQ(qvtest::readFile(current()), before);
  EXPECT_EQ(modMain.ipaddress, "10.20.30.40");
}

// UpdateIP changes only the address and keeps the port, and afterwards Prefs saves to the legacy
// path.
TEST_F(PrefsStore, UpdateIPStoresTheAddressInTheLegacyFile) {
  writePrefs(legacy(), entry("ListenIPAddress", "<string>1.1.1.1</string>") +
                           entry("ListenPort", "<integer>8081</integer>"));
  modMain.ipaddress = "10.20.30.40";
  EXPECT_TRUE(UpdateIP());
  plist doc(legacy());
  EXPECT_EQ(doc.root().GetString("ListenIPAddress"), "10.20.30.40");
  EXPECT_EQ(doc.root().GetInteger("ListenPort"), 8081);
  EXPECT_EQ(modMain.Prefs->savePath, legacy());
}

// A directory stands where the legacy file belongs, so it cannot be opened as a file and UpdateIP
// returns false.
TEST_F(PrefsStore, UpdateIPFailsWhenTheFileCannotBeReached) {
  QDir().mkpath(legacy());  // a folder where the file should be
  modMain.ipaddress = "10.20.30.40";
  EXPECT_FALSE(UpdateIP());
}

// The design reported "saved" whatever happened to the file. The preferences folder is
// on a small disk of its own that fills up (a file-size limit where no mount can be had).
TEST_F(PrefsStore, AFailedSaveIsLoggedAndChangesNothingOnDisk) {
  // The folder sits on a 1 << 20 byte (1 MiB) disk. GetPrefs and SetPrefs run while there is room,
  // leaving a good legacy file to compare against.
  qvtest::SmallDisk disk(paths::preferencesFolder(), 1 << 20);
  GetPrefs();
  SetPrefs(sampleArgs());
  const QByteArray before = qvtest::readFile(legacy());
  activityLog().clear();
  modMain.browseMode = "genre";
  disk.fill(64);
  // On the full disk the save fails. WebSetPrefs returns false, sets the error message and leaves
  // the old bytes, and one log line names the file.
  EXPECT_FALSE(WebSetPrefs());
  EXPECT_EQ(modMain.Prefs->errorMessage, "Could not open file for saving");
  EXPECT_EQ(qvtest::readFile(legacy()), before);
  ASSERT_EQ(activityLog().lines().size(), 1);
  EXPECT_TRUE(activityLog().lines().first().contains("Error: could not save the preferences"));
  EXPECT_TRUE(activityLog().lines().first().contains("Lanternfold.plist"));
  // The count is 2: once for SetPrefs above and once for this failed WebSetPrefs.
  EXPECT_EQ(hookCalls, 2);  // the form is rebuilt regardless

  activityLog().clear();
  modMain.ipaddress = "10.0.0.1";
  // UpdateIP returns true even though its save failed. It logs one line and leaves the file
  // unchanged.
  EXPECT_TRUE(UpdateIP());  // still an update
  EXPECT_EQ(activityLog().lines().size(), 1);
  EXPECT_EQ(qvtest::readFile(legacy()), before);
  // Hidden files are included in the listing, so any leftover temporary name next to the two files
  // would appear in it.
  QStringList files = QDir(paths::preferencesFolder()).entryList({"*.plist*"}, QDir::Files | QDir::Hidden);
  files.sort();
  EXPECT_EQ(files, QStringList({"Lanternfold.plist", "Quaverly.plist"})) << "no temporary file is left";

  // Once there is room again, the save succeeds with no log line and writes the browse mode set
  // before the failed attempt.
  disk.empty();
  activityLog().clear();
  EXPECT_TRUE(WebSetPrefs());
  EXPECT_TRUE(activityLog().lines().isEmpty());
  EXPECT_EQ(plist(legacy()).root().GetString("BrowseMode"), "genre");
}

// WebSetPrefs does not write Player: the "mpd" saved by SetPrefs stays, although modMain now holds
// another value.
TEST_F(PrefsStore, WebSetPrefsLeavesThePlayerAlone) {
  SetPrefs(sampleArgs());
  GetPrefs();
  modMain.player = "builtin";  // not saved: the web route must not write it
  EXPECT_TRUE(WebSetPrefs());
  EXPECT_EQ(plist(legacy()).root().GetString("Player"), "mpd");
}

// Every setting survives a save and a read: the field, the SetPrefs argument and the
// key of each row belong together.
TEST_F(PrefsStore, EverySettingRoundTripsThroughTheFile) {
  // values starts as a default ModMain. Text and number fields get distinct values and every
  // boolean setting is stored as true, so a field that came back as its default would not match.
  ModMain values;
  values.ipaddress = "10.4.4.4";
  values.listenport = 4444;
  values.password = "pw";
  values.itunesfile = "/m/lib.xml";
  values.browseMode = "artist";
  values.player = "/opt/players/mine";
  values.intResultsPerPage = 250;
  for (const Setting& s : settingsTable())
    if (std::holds_alternative<SettingMembers<bool>>(s.members)) s.storeIn(values, true);
  // prefsArgsFrom turns the fields into SetPrefs arguments. Each table setting is then compared
  // between the freshly read modMain and values.
  SetPrefs(prefsArgsFrom(values));
  GetPrefs();
  for (const Setting& s : settingsTable()) {
    SCOPED_TRACE(s.key);
    EXPECT_EQ(s.valueIn(modMain), s.valueIn(values));
  }
}

// Keys must be unique, and the save orders must be exactly 1 to n with no gap or repeat.
// findSetting ignores case, since "player" finds "Player", and returns null for an unknown key.
TEST(SettingsTable, KeysAreUniqueAndSetPrefsWritesEachOnce) {
  QStringList keys;
  QList<int> order;
  for (const Setting& s : settingsTable()) {
    keys << s.key;
    order << s.saveOrder;
  }
  EXPECT_EQ(QSet<QString>(keys.begin(), keys.end()).size(), keys.size());
  std::sort(order.begin(), order.end());
  for (int i = 0; i < order.size(); ++i) EXPECT_EQ(order[i], i + 1);
  EXPECT_EQ(findSetting("player"), findSetting("Player"));
  EXPECT_EQ(findSetting("NoSuchKey"), nullptr);
}

// A save that succeeds adds no log line; only failed saves are logged.
TEST_F(PrefsStore, ASuccessfulSaveLogsNothing) {
  GetPrefs();
  EXPECT_TRUE(WebSetPrefs());
  EXPECT_TRUE(activityLog().lines().isEmpty());
}

}  // namespace
