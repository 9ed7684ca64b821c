// The preferences dialog driven as a user drives it: it fills from the settings, Save
// stores and applies in its order, Cancel discards, and the few controls with rules of
// their own keep them.
#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QMenu>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <algorithm>

#include "DesktopFixture.h"
#include "app/ModMain.h"
#include "app/Paths.h"
#include "app/PrefsStore.h"
#include "mpris/BusSandbox.h"
#include "support/LogLines.h"
#include "support/TestSupport.h"
#include "ui/winprefs.h"

using qvtest::logMessages;

namespace {

// Adds helpers that drive the preferences dialog through simulated mouse clicks and key presses.
// Each test's edits therefore pass through the same event handlers a user's clicks and typing
// reach, and not through setters that could skip the dialog's own rules.
class PrefsTest : public DesktopTest {
 protected:
  // Opens the desktop only when no test has opened it yet, then clicks Settings. Settings toggles
  // the dialog, so call this only while the dialog is closed: a second call while it is shown
  // hides it. The returned reference is the same dialog each time, so tests may keep using an
  // earlier reference after reopening.
  winprefs& openPrefs() {
    if (!desktop) openDesktop();
    QTest::mouseClick(window()->bbSettings, Qt::LeftButton);
    return window()->prefsDialog();
  }

  // Clicks the tab whose text equals title, then checks that this tab became current. A failed
  // ASSERT here returns only from this helper, so the calling test goes on running against
  // whatever page is shown.
  static void showPage(winprefs& prefs, const QString& title) {
    QTabBar* bar = prefs.TabPanel1->tabBar();
    // Clicks at the centre of each matching tab's rectangle, given in the tab bar's own
    // coordinates, as a user would aim.
    for (int i = 0; i < bar->count(); ++i)
      if (bar->tabText(i) == title) QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(i).center());
    ASSERT_EQ(prefs.TabPanel1->tabText(prefs.TabPanel1->currentIndex()), title);
    // A page shown for the first time is laid out on the next turn of the loop.
    QCoreApplication::processEvents();
  }

  // Check boxes and radio buttons answer only over their box and caption, so the user
  // aims at the box; other buttons anywhere.
  static void click(QAbstractButton* button) {
    // Picks the aim point by kind: a check box or radio button is hit 8 px from its left edge at
    // half its height. For a 20 px high box that is (8, 10), over the indicator; any other button
    // is hit at its centre.
    const bool boxed = qobject_cast<QCheckBox*>(button) || qobject_cast<QRadioButton*>(button);
    const QPoint where = boxed ? QPoint(8, button->height() / 2) : button->rect().center();
    QTest::mouseClick(button, Qt::LeftButton, {}, where);
  }

  // Clicks only when the state differs, so asking for the state the box already has sends no
  // click. The ASSERT then confirms that the click really changed the box.
  static void setChecked(QAbstractButton* box, bool on) {
    if (box->isChecked() != on) click(box);
    ASSERT_EQ(box->isChecked(), on);
  }

  // Replaces a line edit's text the way a user does: focus it, select everything, delete the
  // selection with Backspace, then type each character. Edit signals and any validator see each
  // keystroke. An empty text leaves the field empty.
  static void retype(QLineEdit* field, const QString& text) {
    field->setFocus();
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, text);
  }

  // Replaces the text in the results-per-page combo's edit field. It sets no focus first, unlike
  // retype. The combo must be editable, because lineEdit() gives a null pointer otherwise.
  static void retypePages(winprefs& prefs, const QString& text) {
    QLineEdit* edit = prefs.cbPages->lineEdit();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
  }

  // Settings as a first run stores them, with the address the test can listen on.
  static void useKnownSettings() {
    // Tests call this after openDesktop, once start-up has read the preferences, so these values
    // are the ones the dialog fills from.
    modMain.ipaddress = QStringLiteral("127.0.0.1");
    modMain.listenport = 8080;
    modMain.blPlain = true;
    modMain.blUseDB = false;
    modMain.blPageResults = true;
    modMain.intResultsPerPage = 20;
    // Lower case, the form a save stores (Save turns the Artist choice into "artist").
    modMain.browseMode = QStringLiteral("genre");
  }
};

// Reading order of a page: down a column, then the next column to the right.
bool readsBefore(QWidget* a, QWidget* b, QWidget* page) {
  // Maps each widget's top-left corner into page coordinates, so controls nested in group boxes
  // compare on one grid.
  const QRect ra(a->mapTo(page, QPoint(0, 0)), a->size());
  const QRect rb(b->mapTo(page, QPoint(0, 0)), b->size());
  // b reads after a when b starts at or below a's last pixel row, or at or right of a's last pixel
  // column (QRect's bottom and right are inclusive). Example: a at y 20 with height 20 has bottom
  // 39, so a b at top 39 or 40 counts as below it.
  return rb.top() >= ra.bottom() || rb.left() >= ra.right();
}

// One tab's expected contents. Controls are object names, captions line up with them index by
// index, and labels list the texts of every QLabel on the page in reading order.
struct PageCase {
  const char* title;
  // Each control must come after the one before it in reading order.
  std::vector<const char*> controls;  // in order
  // Checked only for buttons that are not tool buttons, so the empty entries of other controls are
  // placeholders.
  std::vector<const char*> captions;  // the controls' captions, in the same order
  std::vector<const char*> labels;    // the page's texts, in order
};

// Lets gtest print just the tab title when it reports a failing case.
void PrintTo(const PageCase& c, std::ostream* os) { *os << c.title; }

// Six cases, in the same order as the dialog's tabs. The label lists include every QLabel child,
// because findChildren returns hidden labels as well as shown ones.
const PageCase kPages[] = {
    {"General",
     {"efIP", "cbAutoIP", "efPort", "efPwd", "efLibFilePath", "PushButton3", "efAllowedHosts"},
     {"", "Auto Detect and Update IP", "", "", "", "", ""},
     {"Listening IP Address:", "Listening Port:", "Password:", "iTunes Library File:", "Allowed hosts:"}},
    {"Output",
     {"rbPlain", "rbPDA", "rbFancy", "rbTextOnly", "rbXML", "rbSimpleHTML", "cbDisplayArt"},
     {"Normal", "PDA", "Fancy (Experimental)", "Text Only", "XML", "Simple HTML", "Display Album Art"},
     {"Web Interface:", "Text Display:"}},
    {"Runtime",
     {"cbAutoPlay", "cbHideIT", "cbAuto", "cbHideQV", "cbPolling"},
     {"Auto-Start iTunes Player", "Hide iTunes", "Auto-Start Server on Run", "Hide Quaverly",
      "Server self-polling/restart"},
     {"Startup options:", "Recovery options:"}},
    {"Database",
     {"cbUseDB", "cbAutoLoadDB", "cbAutoLoadPL", "cbPageResults", "cbPages", "cbNoQVSR"},
     {"Use SQL Database", "Reload database on Run", "Reload playlists on Run", "Page query results",
      "", "Don't create \"Quaverly Search Results\"\nplaylist"},
     {"Database options:", "results per page"}},
    {"Other",
     {"rbBrowseGenre", "rbBrowseArtist", "cbNoDNSSD", "efTrustedProxies", "efCertificateFile", "efKeyFile"},
     {"Genre", "Artist", "Don't announce Quaverly on the local network (DNS-SD)", "", "", ""},
     {"Browse Mode:", "Local network:", "Trusted proxies:", "Certificate file:", "Key file:"}},
    {"Player",
     {"cbPlayer", "efPlayerFolder", "bbPlayerFolder"},
     {"", "", ""},
     // The MPD settings, then the desktop player, follow, each shown while its player is chosen.
     {"Player:", "MPD Host:", "MPD Port:", "MPD Password:", "Desktop player:"}},
};

// Runs the page check once for each PageCase in kPages.
class PrefsPageTest : public PrefsTest, public ::testing::WithParamInterface<PageCase> {};

}  // namespace

// For each listed control, checks that it exists on the shown page, is visible, carries its
// caption if it is a button, and follows the previous control in reading order. It then compares
// the page's label texts, sorted into reading order, with the expected list.
TEST_P(PrefsPageTest, PageHoldsItsControlsAndLabelsInOrder) {
  const PageCase& c = GetParam();
  winprefs& prefs = openPrefs();
  showPage(prefs, QString::fromUtf8(c.title));
  QWidget* page = prefs.TabPanel1->currentWidget();
  QWidget* previous = nullptr;
  for (size_t i = 0; i < c.controls.size(); ++i) {
    // findChild searches all descendants of the page, so controls inside group boxes are found by
    // object name.
    auto* control = page->findChild<QWidget*>(QLatin1String(c.controls[i]));
    ASSERT_NE(control, nullptr) << c.controls[i];
    EXPECT_TRUE(control->isVisible()) << c.controls[i];
    // Tool buttons are skipped, so the Player page's folder button needs no caption entry.
    if (auto* button = qobject_cast<QAbstractButton*>(control); button && !qobject_cast<QToolButton*>(control)) {
      EXPECT_EQ(button->text(), QString::fromUtf8(c.captions[i]));
    }
    if (previous) {
      EXPECT_TRUE(readsBefore(previous, control, page)) << c.controls[i];
    }
    previous = control;
  }
  QList<QLabel*> labels = page->findChildren<QLabel*>();
  // Sorts the labels with readsBefore as the comparator, turning their tree order into the order a
  // reader meets them.
  std::sort(labels.begin(), labels.end(), [page](QLabel* a, QLabel* b) { return readsBefore(a, b, page); });
  QStringList texts;
  for (QLabel* label : labels) texts << label->text();
  QStringList expected;
  for (const char* label : c.labels) expected << QString::fromUtf8(label);
  EXPECT_EQ(texts, expected);
}

// gtest needs generated test names made only of letters, digits and underscores; each single-word
// title meets that.
INSTANTIATE_TEST_SUITE_P(Preferences, PrefsPageTest, ::testing::ValuesIn(kPages),
                         [](const auto& info) { return std::string(info.param.title); });

// Checks the dialog's fixed frame: title, exact size 440 by 310, version text, the two button
// captions, and the six tab titles in order.
TEST_F(PrefsTest, DialogIsTitledAndShowsTheVersion) {
  winprefs& prefs = openPrefs();
  EXPECT_EQ(prefs.windowTitle(), QStringLiteral("Preferences"));
  EXPECT_EQ(prefs.size(), QSize(440, 310));
  EXPECT_EQ(prefs.stVersion->text(), QStringLiteral("Quaverly v. 0.2.2 Beta"));
  EXPECT_EQ(prefs.bbSave->text(), QStringLiteral("Save"));
  EXPECT_EQ(prefs.bbCancel->text(), QStringLiteral("Cancel"));
  QStringList tabs;
  for (int i = 0; i < prefs.TabPanel1->count(); ++i) tabs << prefs.TabPanel1->tabText(i);
  EXPECT_EQ(tabs, QStringList({"General", "Output", "Runtime", "Database", "Other", "Player"}));
}

// Sets every stored setting to a value different from the first-run values, then opens the dialog,
// so each control can only show the expected value if opening copied it from the settings.
TEST_F(PrefsTest, OpeningFillsEveryControlFromTheSettings) {
  openDesktop();
  modMain.ipaddress = QStringLiteral("10.1.2.3");
  modMain.listenport = 9091;
  modMain.password = QStringLiteral("s3cret");
  modMain.itunesfile = QStringLiteral("/music/Library.xml");
  modMain.blAutoIPUpdate = true;
  modMain.autostart = true;
  modMain.blautoplay = true;
  modMain.blHideIT = true;
  modMain.blHideQV = false;
  modMain.blPolling = true;
  modMain.blDisplayArt = true;
  modMain.blUseDB = true;
  modMain.blAutoLoadDB = false;
  modMain.blAutoLoadPL = true;
  modMain.blPageResults = false;
  modMain.intResultsPerPage = 50;
  modMain.blNoQVSR = true;
  // Capital A: opening must still check the Artist button for a value not in the lower-case form
  // that a save stores.
  modMain.browseMode = QStringLiteral("Artist");
  modMain.blNoDNSSD = true;
  winprefs& prefs = openPrefs();
  EXPECT_EQ(prefs.efIP->text(), QStringLiteral("10.1.2.3"));
  EXPECT_EQ(prefs.efPort->text(), QStringLiteral("9091"));
  EXPECT_EQ(prefs.efPwd->text(), QStringLiteral("s3cret"));
  EXPECT_EQ(prefs.efLibFilePath->toPlainText(), QStringLiteral("/music/Library.xml"));
  EXPECT_TRUE(prefs.cbAutoIP->isChecked());
  EXPECT_TRUE(prefs.cbAuto->isChecked());
  EXPECT_TRUE(prefs.cbAutoPlay->isChecked());
  EXPECT_TRUE(prefs.cbHideIT->isChecked());
  EXPECT_FALSE(prefs.cbHideQV->isChecked());
  EXPECT_TRUE(prefs.cbPolling->isChecked());
  EXPECT_TRUE(prefs.cbDisplayArt->isChecked());
  EXPECT_TRUE(prefs.cbUseDB->isChecked());
  EXPECT_FALSE(prefs.cbAutoLoadDB->isChecked());
  EXPECT_TRUE(prefs.cbAutoLoadPL->isChecked());
  EXPECT_FALSE(prefs.cbPageResults->isChecked());
  // The integer setting shows as the combo's text.
  EXPECT_EQ(prefs.cbPages->currentText(), QStringLiteral("50"));
  EXPECT_TRUE(prefs.cbNoQVSR->isChecked());
  EXPECT_TRUE(prefs.rbBrowseArtist->isChecked());
  EXPECT_TRUE(prefs.cbNoDNSSD->isChecked());
  // Opening also marks the dialog as shown in the shared settings.
  EXPECT_TRUE(modMain.PrefsVisible);
}

namespace {

// One output-style case: which style flag is set before opening, which radio button must then be
// checked, and what blPlain must be afterwards.
struct StyleCase {
  const char* name;
  // A pointer to a bool member of ModMain, applied to the global settings object.
  bool ModMain::*flag;  // the flag set before opening; null: none
  const char* selected;
  bool plainAfterOpen;
};

void PrintTo(const StyleCase& c, std::ostream* os) { *os << c.name; }

// Opening forces blPlain on when no flag, PDA or SimpleHTML is set, and leaves it off when Fancy,
// TextOnly or XML is set.
const StyleCase kStyles[] = {
    {"NoneSelectsNormal", nullptr, "rbPlain", true},
    {"PDA", &ModMain::blPDA, "rbPDA", true},
    {"SimpleHTML", &ModMain::blSimpleHTML, "rbSimpleHTML", true},
    {"Fancy", &ModMain::blfancy, "rbFancy", false},
    {"TextOnly", &ModMain::blTextOnly, "rbTextOnly", false},
    {"XML", &ModMain::blXML, "rbXML", false},
};

class StyleTest : public PrefsTest, public ::testing::WithParamInterface<StyleCase> {};

}  // namespace

TEST_P(StyleTest, OpeningSelectsTheStyleAndForcesNormalOnlyWithoutAnotherPageStyle) {
  openDesktop();
  useKnownSettings();
  // Cleared first, so a true blPlain after opening can only come from the dialog.
  modMain.blPlain = false;
  // Dereferences the member pointer on the global settings object to set that one style flag.
  if (GetParam().flag) modMain.*GetParam().flag = true;
  winprefs& prefs = openPrefs();
  auto* selected = prefs.findChild<QRadioButton*>(QLatin1String(GetParam().selected));
  ASSERT_NE(selected, nullptr);
  EXPECT_TRUE(selected->isChecked());
  EXPECT_EQ(modMain.blPlain, GetParam().plainAfterOpen);
}

// Each case's name becomes its test name.
INSTANTIATE_TEST_SUITE_P(Preferences, StyleTest, ::testing::ValuesIn(kStyles),
                         [](const auto& info) { return std::string(info.param.name); });

// Opening with PDA sets blPlain as well (see kStyles). Saving without touching the Output page
// must then write the flags back from the radio buttons, so PDA alone stays set and no message is
// shown.
TEST_F(PrefsTest, SavingPDAUnchangedLeavesOnlyPDASet) {
  openDesktop();
  useKnownSettings();
  modMain.blPlain = false;
  modMain.blPDA = true;
  winprefs& prefs = openPrefs();
  click(prefs.bbSave);
  EXPECT_TRUE(modMain.blPDA);
  for (bool flag : {modMain.blPlain, modMain.blfancy, modMain.blSimpleHTML, modMain.blTextOnly, modMain.blXML})
    EXPECT_FALSE(flag);
  EXPECT_TRUE(uitest::messageTexts().isEmpty());
}

// Edits a control on every page except Player, saves, then checks the result twice: once in the
// settings that Save changed directly, and once as reloaded from the preferences file.
TEST_F(PrefsTest, SaveStoresEveryEditAppliesItAndClosesTheDialog) {
  openDesktop();
  useKnownSettings();
  const QString library = QDir(qvtest::sandboxRoot()).filePath(QStringLiteral("lib.xml"));
  winprefs& prefs = openPrefs();
  retype(prefs.efPwd, QStringLiteral("open sesame"));
  // The library path is a plain-text edit: selecting all and then typing replaces the selection,
  // so no Backspace is needed.
  prefs.efLibFilePath->setFocus();
  prefs.efLibFilePath->selectAll();
  QTest::keyClicks(prefs.efLibFilePath, library);
  click(prefs.cbAutoIP);
  showPage(prefs, QStringLiteral("Output"));
  click(prefs.rbXML);
  click(prefs.cbDisplayArt);
  showPage(prefs, QStringLiteral("Runtime"));
  click(prefs.cbAutoPlay);
  click(prefs.cbHideQV);
  click(prefs.cbAuto);
  showPage(prefs, QStringLiteral("Database"));
  click(prefs.cbAutoLoadPL);
  click(prefs.cbNoQVSR);
  // Picks the 100 entry by index. findText gives -1 if that entry is missing, and index -1 clears
  // the selection.
  prefs.cbPages->setCurrentIndex(prefs.cbPages->findText(QStringLiteral("100")));
  showPage(prefs, QStringLiteral("Other"));
  click(prefs.rbBrowseArtist);
  click(prefs.cbNoDNSSD);
  retype(prefs.efTrustedProxies, QStringLiteral("10.0.0.0/8 192.168.1.2"));
  // Cleared here so that only the lines written by Save are compared below.
  qvtest::clearLog();
  click(prefs.bbSave);

  EXPECT_FALSE(prefs.isVisible());
  EXPECT_FALSE(prefs.isOpen());
  EXPECT_FALSE(modMain.PrefsVisible);
  EXPECT_EQ(logMessages(), QStringList({"Preferences saved"}));
  EXPECT_TRUE(uitest::messageTexts().isEmpty());
  // Save also copies the results-per-page value into the live query limit.
  EXPECT_EQ(modMain.dbLimit, 100);

  // What the fields hold now is what the preferences file gives back.
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass == 0 ? "fields" : "file");
    // Address and port were not edited, which is also why Save shows no restart message.
    EXPECT_EQ(modMain.ipaddress, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(modMain.listenport, 8080);
    EXPECT_EQ(modMain.password, QStringLiteral("open sesame"));
    EXPECT_EQ(modMain.itunesfile, library);
    EXPECT_TRUE(modMain.blAutoIPUpdate);
    EXPECT_TRUE(modMain.blXML);
    EXPECT_FALSE(modMain.blPlain);
    EXPECT_TRUE(modMain.blDisplayArt);
    EXPECT_TRUE(modMain.blautoplay);
    EXPECT_TRUE(modMain.blHideQV);
    EXPECT_FALSE(modMain.blHideIT);
    EXPECT_TRUE(modMain.autostart);
    EXPECT_TRUE(modMain.blAutoLoadPL);
    EXPECT_FALSE(modMain.blAutoLoadDB);
    EXPECT_TRUE(modMain.blNoQVSR);
    EXPECT_TRUE(modMain.blPageResults);
    EXPECT_EQ(modMain.intResultsPerPage, 100);
    // Stored in lower case whatever the radio button's caption.
    EXPECT_EQ(modMain.browseMode, QStringLiteral("artist"));
    EXPECT_TRUE(modMain.blNoDNSSD);
    EXPECT_EQ(modMain.TrustedProxies, QStringLiteral("10.0.0.0/8 192.168.1.2"));
    resetModMain();
    GetPrefs();
  }
}

// An edit discarded with Cancel leaves the setting alone, and the next opening refills the field
// from the setting rather than showing the old edit.
TEST_F(PrefsTest, CancelDiscardsTheEditsAndTheNextShowingRefills) {
  openDesktop();
  useKnownSettings();
  winprefs& prefs = openPrefs();
  retype(prefs.efPort, QStringLiteral("9999"));
  click(prefs.bbCancel);
  EXPECT_FALSE(prefs.isVisible());
  EXPECT_FALSE(modMain.PrefsVisible);
  EXPECT_EQ(modMain.listenport, 8080);
  openPrefs();
  EXPECT_EQ(prefs.efPort->text(), QStringLiteral("8080"));
}

namespace {

// One Save case: which line edit gets which text, whether the restart message must appear, and the
// port that Save must leave.
struct RestartCase {
  const char* name;
  // Null means nothing is edited before Save.
  const char* field;  // the edit field changed
  const char* text;
  bool restart;
  int portAfter;
};

void PrintTo(const RestartCase& c, std::ostream* os) { *os << c.name; }

// The port text is read as a number: "http" becomes 0 and "8181.9" becomes 8181. Both still count
// as a change and bring the restart message. A password change does not.
const RestartCase kRestarts[] = {
    {"PortChanged", "efPort", "8181", true, 8181},
    {"AddressChanged", "efIP", "127.0.0.2", true, 8080},
    {"PortNotANumberBecomesZero", "efPort", "http", true, 0},
    {"PortFractionTruncated", "efPort", "8181.9", true, 8181},
    {"PasswordChanged", "efPwd", "letmein", false, 8080},
    {"NothingChanged", nullptr, nullptr, false, 8080},
};

class RestartTest : public PrefsTest, public ::testing::WithParamInterface<RestartCase> {};

}  // namespace

// Saves after at most one edit and compares the message boxes shown with the case's expectation,
// then checks the stored port.
TEST_P(RestartTest, RestartMessageOnlyWhenAddressOrPortChanged) {
  openDesktop();
  useKnownSettings();
  winprefs& prefs = openPrefs();
  if (GetParam().field)
    retype(prefs.findChild<QLineEdit*>(QLatin1String(GetParam().field)), QString::fromUtf8(GetParam().text));
  click(prefs.bbSave);
  // Only an address or port edit must bring the one restart message; every other case must show
  // none.
  const QStringList expected = GetParam().restart
      ? QStringList({"You must stop and start the server for the settings to take effect"})
      : QStringList();
  EXPECT_EQ(uitest::messageTexts(), expected);
  EXPECT_EQ(modMain.listenport, GetParam().portAfter);
}

INSTANTIATE_TEST_SUITE_P(Preferences, RestartTest, ::testing::ValuesIn(kRestarts),
                         [](const auto& info) { return std::string(info.param.name); });

// A style change alone is stored without any restart message.
TEST_F(PrefsTest, RestartMessageAfterAStyleChangeIsNotShown) {
  openDesktop();
  useKnownSettings();
  winprefs& prefs = openPrefs();
  showPage(prefs, QStringLiteral("Output"));
  click(prefs.rbFancy);
  click(prefs.bbSave);
  EXPECT_TRUE(modMain.blfancy);
  EXPECT_TRUE(uitest::messageTexts().isEmpty());
}

// Turning polling on starts the watchdog, and its countdown soon appears in the server window.
// Turning it off stops the watchdog and empties the countdown text at once.
TEST_F(PrefsTest, PollingSwitchesTheWatchdogAndTurningItOffClearsTheCountdown) {
  openDesktop();
  useKnownSettings();
  // Held across both saves: the same watchdog object must react to each.
  Watchdog& watchdog = desktop->core.watchdog;
  winprefs& prefs = openPrefs();
  showPage(prefs, QStringLiteral("Runtime"));
  click(prefs.cbPolling);
  click(prefs.bbSave);
  EXPECT_TRUE(modMain.blPolling);
  EXPECT_TRUE(watchdog.isPolling());
  // The first countdown text arrives on a timer, so the test waits up to 3 s for it.
  ASSERT_TRUE(qvtest::waitUntil([&] { return !window()->stCheck->text().isEmpty(); }, 3000));

  // Reopens the same dialog, which the prefs reference still names.
  openPrefs();
  showPage(prefs, QStringLiteral("Runtime"));
  click(prefs.cbPolling);
  click(prefs.bbSave);
  EXPECT_FALSE(modMain.blPolling);
  EXPECT_FALSE(watchdog.isPolling());
  EXPECT_EQ(window()->stCheck->text(), QString());
}

// Unchecking Use SQL Database and saving closes the loaded database. Checking it again and saving
// loads it again.
TEST_F(PrefsTest, TurningTheDatabaseOffClosesItAndOnOpensIt) {
  openDesktop();
  useKnownSettings();
  modMain.blUseDB = true;
  ASSERT_TRUE(uitest::loadDemoDatabase());
  winprefs& prefs = openPrefs();
  showPage(prefs, QStringLiteral("Database"));
  // setChecked, not click, because the box must end up in a known state whatever it held before.
  setChecked(prefs.cbUseDB, false);
  qvtest::clearLog();
  click(prefs.bbSave);
  EXPECT_FALSE(modMain.loadcomplete);
  EXPECT_EQ(modMain.idb, nullptr);
  // The order matters: the save is logged before the database is closed.
  EXPECT_EQ(logMessages(), QStringList({"Preferences saved", "Database closed"}));

  openPrefs();
  showPage(prefs, QStringLiteral("Database"));
  setChecked(prefs.cbUseDB, true);
  qvtest::clearLog();
  click(prefs.bbSave);
  EXPECT_TRUE(modMain.loadcomplete);
  // Only the first line is pinned, because loading logs further lines of its own.
  EXPECT_EQ(logMessages().value(0), QStringLiteral("Preferences saved"));
}

// The combo keeps its seven entries. Typed text that is not one of them gives 0, while picking an
// entry from the list works.
TEST_F(PrefsTest, ResultsPerPageKeepsOnlyItsEntries) {
  openDesktop();
  useKnownSettings();
  winprefs& prefs = openPrefs();
  showPage(prefs, QStringLiteral("Database"));
  retypePages(prefs, QStringLiteral("25"));
  // Typing 25, which is no entry, leaves the combo showing 0.
  EXPECT_EQ(prefs.cbPages->currentText(), QStringLiteral("0"));
  EXPECT_EQ(prefs.cbPages->count(), 7);

  // Opens the list and clicks the 250 row at the centre of its rectangle in the view's viewport,
  // as a user would.
  prefs.cbPages->showPopup();
  QAbstractItemView* list = prefs.cbPages->view();
  const QRect entry = list->visualRect(list->model()->index(prefs.cbPages->findText("250"), 0));
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, entry.center());
  EXPECT_EQ(prefs.cbPages->currentText(), QStringLiteral("250"));

  retypePages(prefs, QStringLiteral("25"));
  // Return in an editable combo could add the typed text as an entry; the count shows it did not.
  QTest::keyClick(prefs.cbPages->lineEdit(), Qt::Key_Return);
  EXPECT_EQ(prefs.cbPages->count(), 7);
  click(prefs.bbSave);
  // The typed 25 is saved as 0 both in the setting and in the live limit.
  EXPECT_EQ(modMain.intResultsPerPage, 0);
  EXPECT_EQ(modMain.dbLimit, 0);
}

// Checking either reload box unchecks the other, and unchecking one leaves both off. openPrefs
// opens the desktop here itself.
TEST_F(PrefsTest, TheTwoReloadBoxesExcludeEachOther) {
  winprefs& prefs = openPrefs();
  showPage(prefs, QStringLiteral("Database"));
  setChecked(prefs.cbAutoLoadDB, true);
  click(prefs.cbAutoLoadPL);
  EXPECT_TRUE(prefs.cbAutoLoadPL->isChecked());
  EXPECT_FALSE(prefs.cbAutoLoadDB->isChecked());
  click(prefs.cbAutoLoadDB);
  EXPECT_TRUE(prefs.cbAutoLoadDB->isChecked());
  EXPECT_FALSE(prefs.cbAutoLoadPL->isChecked());
  click(prefs.cbAutoLoadDB);
  EXPECT_FALSE(prefs.cbAutoLoadDB->isChecked());
  EXPECT_FALSE(prefs.cbAutoLoadPL->isChecked());
}

TEST_F(PrefsTest, LibraryChooserStartsInTheMusicFolderAndTakesThePickedFile) {
  // Writing a file here makes the folder exist, so the chooser can start in it and canonicalPath
  // below resolves it.
  const QString folder = paths::homeFolder() + "/Music/iTunes";
  const QString picked = folder + "/iTunes Music Library.xml";
  qvtest::writeFile(picked, "<plist/>");
  winprefs& prefs = openPrefs();
  const QString before = prefs.efLibFilePath->toPlainText();

  click(prefs.PushButton3);
  // The chooser must be a child QFileDialog object of the dialog, not a native one, or findChild
  // would not find it.
  auto* chooser = prefs.findChild<QFileDialog*>();
  ASSERT_NE(chooser, nullptr);
  EXPECT_EQ(chooser->windowTitle(), QStringLiteral("Select iTunes Library XML file:"));
  // Compares canonical paths so that symbolic links or a trailing separator do not make equal
  // folders differ.
  EXPECT_EQ(QDir(chooser->directory()).canonicalPath(), QDir(folder).canonicalPath());
  EXPECT_EQ(chooser->nameFilters(), QStringList({"All Files (*)"}));
  // Rejecting the chooser must leave the field as it was.
  chooser->reject();
  EXPECT_EQ(prefs.efLibFilePath->toPlainText(), before);

  click(prefs.PushButton3);
  chooser = prefs.findChild<QFileDialog*>();
  ASSERT_NE(chooser, nullptr);
  chooser->selectFile(picked);
  // QFileDialog's accept override is protected; calling it through a QDialog pointer compiles, and
  // virtual dispatch still runs the file dialog's own accept, which takes the selected file.
  static_cast<QDialog*>(chooser)->accept();
  EXPECT_EQ(prefs.efLibFilePath->toPlainText(), picked);
}

// The Preferences menu item toggles the dialog like the Settings button. Hiding and reshowing it
// this way keeps unsaved edits, unlike Cancel followed by a new opening.
TEST_F(PrefsTest, MenuTogglesTheDialogAndKeepsUnsavedEdits) {
  openDesktop();
  winprefs& prefs = window()->prefsDialog();
  QAction* item = desktop->app.quaverlyMenu()->findChild<QAction*>(QStringLiteral("Preferences"));
  ASSERT_NE(item, nullptr);
  item->trigger();
  EXPECT_TRUE(prefs.isVisible());
  EXPECT_TRUE(modMain.PrefsVisible);
  retype(prefs.efPwd, QStringLiteral("half typed"));
  item->trigger();
  EXPECT_FALSE(prefs.isVisible());
  EXPECT_FALSE(modMain.PrefsVisible);
  item->trigger();
  EXPECT_EQ(prefs.efPwd->text(), QStringLiteral("half typed"));
}

namespace {

// The combo's entry texts in order.
QStringList playerChoices(const winprefs& prefs) {
  QStringList items;
  for (int i = 0; i < prefs.cbPlayer->count(); ++i) items << prefs.cbPlayer->itemText(i);
  return items;
}

}  // namespace

// With no stored player, the built-in player is chosen. The folder field and its button stay
// disabled until the last entry, Scripts in a folder, is chosen.
TEST_F(PrefsTest, PlayerTabOffersTheInstalledPlayersAndAFolderOfScripts) {
  openDesktop();
  modMain.player.clear();  // absent in an older file: the built-in player
  winprefs& prefs = openPrefs();
  showPage(prefs, QStringLiteral("Player"));
  EXPECT_EQ(playerChoices(prefs), QStringList({"Built-in player (simulated)", "Music Player Daemon",
                                               "Desktop player (MPRIS)",
                                               QString::fromUtf8("Scripts in a folder\u2026")}));
  EXPECT_EQ(prefs.cbPlayer->currentIndex(), 0);
  EXPECT_FALSE(prefs.efPlayerFolder->isEnabled());
  EXPECT_FALSE(prefs.bbPlayerFolder->isEnabled());
  // The last entry is always the scripts folder, even when an extra player entry is listed before
  // it.
  prefs.cbPlayer->setCurrentIndex(prefs.cbPlayer->count() - 1);
  EXPECT_TRUE(prefs.efPlayerFolder->isEnabled());
  EXPECT_TRUE(prefs.bbPlayerFolder->isEnabled());
}

// A folder picked in the chooser is stored as the player itself. It survives a reload from the
// file, and reopening the dialog selects the scripts entry and shows the folder again.
TEST_F(PrefsTest, AFolderOfScriptsChosenInThePlayerTabIsSavedAndReopened) {
  openDesktop();
  useKnownSettings();
  const QString own = qvtest::sandboxRoot() + "/my-player";
  QDir().mkpath(own);
  winprefs& prefs = openPrefs();
  showPage(prefs, QStringLiteral("Player"));
  prefs.cbPlayer->setCurrentIndex(prefs.cbPlayer->count() - 1);
  click(prefs.bbPlayerFolder);
  // Found by its object name, so it cannot be confused with the library file chooser.
  auto* chooser = prefs.findChild<QFileDialog*>(QStringLiteral("playerFolderChooser"));
  ASSERT_NE(chooser, nullptr);
  EXPECT_EQ(chooser->windowTitle(), QStringLiteral("Select the folder of the player scripts:"));
  EXPECT_EQ(chooser->fileMode(), QFileDialog::Directory);
  chooser->selectFile(own);
  static_cast<QDialog*>(chooser)->accept();
  EXPECT_EQ(prefs.efPlayerFolder->text(), own);
  click(prefs.bbSave);

  EXPECT_EQ(modMain.player, own);
  resetModMain();
  GetPrefs();
  EXPECT_EQ(modMain.player, own);

  winprefs& again = openPrefs();
  EXPECT_EQ(again.cbPlayer->currentIndex(), again.cbPlayer->count() - 1);
  EXPECT_EQ(again.efPlayerFolder->text(), own);
}

// Going back to the first entry stores the keyword "builtin" in place of the folder path.
TEST_F(PrefsTest, ChoosingTheBuiltinPlayerAgainIsSaved) {
  openDesktop();
  useKnownSettings();
  modMain.player = QStringLiteral("/somewhere/else");
  winprefs& prefs = openPrefs();
  prefs.cbPlayer->setCurrentIndex(0);
  click(prefs.bbSave);
  EXPECT_EQ(modMain.player, QStringLiteral("builtin"));
}

// A stored player with no entry of its own is added as an extra entry before the scripts entry,
// selected, and saved unchanged.
TEST_F(PrefsTest, APlayerThatIsNotInstalledStaysChosenThroughASave) {
  openDesktop();
  useKnownSettings();
  modMain.player = QStringLiteral("jukebox");
  winprefs& prefs = openPrefs();
  EXPECT_EQ(playerChoices(prefs), QStringList({"Built-in player (simulated)", "Music Player Daemon",
                                               "Desktop player (MPRIS)", "jukebox",
                                               QString::fromUtf8("Scripts in a folder\u2026")}));
  EXPECT_EQ(prefs.cbPlayer->currentText(), QStringLiteral("jukebox"));
  click(prefs.bbSave);
  EXPECT_EQ(modMain.player, QStringLiteral("jukebox"));
}

// The MPD group is visible only while the MPD entry is chosen. Host, port and password survive the
// file round trip, the password's ampersand included, and reopening shows them again.
TEST_F(PrefsTest, MPDsAddressShowsOnlyWhileMPDIsChosenAndIsSavedAndReopened) {
  openDesktop();
  useKnownSettings();
  winprefs& prefs = openPrefs();
  showPage(prefs, QStringLiteral("Player"));
  EXPECT_FALSE(prefs.gpMPD->isVisible());
  // Entries carry keys as item data, so the MPD entry is found by its key, not by its caption.
  prefs.cbPlayer->setCurrentIndex(prefs.cbPlayer->findData(QStringLiteral("mpd")));
  ASSERT_TRUE(prefs.gpMPD->isVisible());
  EXPECT_EQ(prefs.efMPDPort->text(), QString());  // no port yet: MPD's default
  retype(prefs.efMPDHost, QStringLiteral("/run/mpd/socket"));
  retype(prefs.efMPDPort, QStringLiteral("6601"));
  retype(prefs.efMPDPassword, QStringLiteral("s3cret & more"));
  click(prefs.bbSave);

  EXPECT_EQ(modMain.player, QStringLiteral("mpd"));
  resetModMain();
  GetPrefs();
  EXPECT_EQ(modMain.mpdHost, QStringLiteral("/run/mpd/socket"));
  EXPECT_EQ(modMain.mpdPort, 6601);
  EXPECT_EQ(modMain.mpdPassword, QStringLiteral("s3cret & more"));

  winprefs& again = openPrefs();
  showPage(again, QStringLiteral("Player"));
  EXPECT_TRUE(again.gpMPD->isVisible());
  EXPECT_EQ(again.efMPDHost->text(), QStringLiteral("/run/mpd/socket"));
  EXPECT_EQ(again.efMPDPort->text(), QStringLiteral("6601"));
  again.cbPlayer->setCurrentIndex(0);
  EXPECT_FALSE(again.gpMPD->isVisible());
}

// Starts a private session bus with two fake players, so the listing depends on nothing running on
// the machine. Each player is listed by its identity, with its own bus name as the data, after the
// fixed first entry.
TEST_F(PrefsTest, TheDesktopPlayersOnTheBusAreListedByIdentityOncePerProcess) {
  mpristest::MprisSandbox bus;
  bus.startBus();
  // A null directory means the bus could not be started, so the test is skipped rather than
  // failed.
  if (bus.dir == nullptr) GTEST_SKIP() << "dbus-daemon is not installed";
  // A fatal assertion inside startBus returns only from that helper; this stops the test there
  // too.
  ASSERT_FALSE(HasFatalFailure());
  // Kept so the real session bus address is restored at the end.
  const QByteArray before = qgetenv("DBUS_SESSION_BUS_ADDRESS");
  qputenv("DBUS_SESSION_BUS_ADDRESS", bus.busAddress.toUtf8());
  // zeta also claims an alias name, yet only one entry, zeta, may appear for it.
  bus.startFake("zeta", {"identity=Alpha Player", "alias=zeta.instance42"});
  bus.startFake("beta", {"identity=Beta"});
  openDesktop();
  useKnownSettings();
  winprefs& prefs = openPrefs();
  showPage(prefs, QStringLiteral("Player"));
  QStringList shown;
  for (int i = 0; i < prefs.cbMPRISPlayer->count(); ++i)
    shown << prefs.cbMPRISPlayer->itemText(i) + "=" + prefs.cbMPRISPlayer->itemData(i).toString();
  EXPECT_EQ(shown, QStringList({"The one playing=", "Alpha Player=zeta", "Beta=beta"}));
  prefs.cbPlayer->setCurrentIndex(prefs.cbPlayer->findData(QStringLiteral("mpris")));
  // Entry 1 is Alpha Player; what is saved is its data, zeta, not the caption shown.
  prefs.cbMPRISPlayer->setCurrentIndex(1);
  click(prefs.bbSave);
  EXPECT_EQ(modMain.mprisPlayer, QStringLiteral("zeta"));
  qputenv("DBUS_SESSION_BUS_ADDRESS", before);
}

// A chosen player that is not running now still shows as the current entry and survives a save.
// Choosing the first entry, The one playing, saves an empty name.
TEST_F(PrefsTest, TheDesktopPlayerShowsOnlyWhileMPRISIsChosenAndIsKeptThroughASave) {
  openDesktop();
  useKnownSettings();
  modMain.mprisPlayer = QStringLiteral("vlc");  // not running now
  winprefs& prefs = openPrefs();
  showPage(prefs, QStringLiteral("Player"));
  EXPECT_FALSE(prefs.gpMPRIS->isVisible());
  prefs.cbPlayer->setCurrentIndex(prefs.cbPlayer->findData(QStringLiteral("mpris")));
  ASSERT_TRUE(prefs.gpMPRIS->isVisible());
  EXPECT_FALSE(prefs.gpMPD->isVisible());
  EXPECT_EQ(prefs.cbMPRISPlayer->itemText(0), QStringLiteral("The one playing"));
  EXPECT_EQ(prefs.cbMPRISPlayer->currentText(), QStringLiteral("vlc"));
  click(prefs.bbSave);
  resetModMain();
  GetPrefs();
  EXPECT_EQ(modMain.player, QStringLiteral("mpris"));
  EXPECT_EQ(modMain.mprisPlayer, QStringLiteral("vlc"));

  winprefs& again = openPrefs();
  showPage(again, QStringLiteral("Player"));
  EXPECT_TRUE(again.gpMPRIS->isVisible());
  again.cbMPRISPlayer->setCurrentIndex(0);
  click(again.bbSave);
  resetModMain();
  GetPrefs();
  EXPECT_EQ(modMain.mprisPlayer, QString()) << "the one playing";
}
