// The server window as a user meets it: its controls, Start and Stop, Settings, the close
// box and the menu that brings the window back, Quit, the log and the request field.
#include <QAbstractButton>
#include <QAction>
#include <QLabel>
#include <QListView>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTcpServer>
#include <QTest>
#include <QTimer>

#include "DesktopFixture.h"
#include "app/ActivityLog.h"
#include "app/ImportProgress.h"
#include "app/ModMain.h"
#include "support/LogLines.h"
#include "support/TestSupport.h"
#include "ui/winprefs.h"

using qvtest::logMessages;

namespace {

// One control's expected object name, class, caption, tooltip and geometry at the window's default
// size.
struct ControlCase {
  const char* name;
  // Checked with inherits, so a subclass of that class passes too.
  const char* kind;  // the Qt class standing for the control's kind
  const char* caption;
  const char* helpText;
  // Relative to the control's parent and valid only at the 640 by 480 default size.
  QRect rect;
};

void PrintTo(const ControlCase& c, std::ostream* os) { *os << c.name; }

// Twelve controls of the server window. All buttons except Phone sit in one row, 12 px apart.
const ControlCase kControls[] = {
    {"StaticText1", "QLabel", "Activity Log", "", {20, 14, 120, 20}},
    {"bbLoadPL", "QPushButton", "Load PLs", "", {199, 14, 60, 22}},
    {"bbLoadDB", "QPushButton", "Load DB", "Load the SQL database", {271, 14, 60, 22}},
    {"bbSettings", "QPushButton", "Settings", "Set Preferences", {343, 14, 60, 22}},
    {"bbStart", "QPushButton", "Start", "Start the server", {415, 14, 60, 22}},
    {"bbStop", "QPushButton", "Stop", "Stop the server", {487, 14, 60, 22}},
    {"bbQuit", "QPushButton", "Quit", "Quit Quaverly", {559, 14, 60, 22}},
    {"lbStatus", "QListView", "", "Recent Activity", {20, 48, 600, 259}},
    {"StaticText2", "QLabel", "Current Request", "", {21, 319, 130, 20}},
    {"stCheck", "QLabel", "", "", {355, 319, 169, 22}},
    {"EditField2", "QPlainTextEdit", "", "Most recent browser request", {21, 351, 599, 109}},
    {"bbPhone", "QPushButton", "Phone", "Open the remote on a phone", {559, 318, 60, 22}},
};

// Gives a label's text, a button's caption or a plain text edit's content. Any other widget, such
// as the list view, gets an empty caption.
QString caption(QWidget* widget) {
  if (auto* label = qobject_cast<QLabel*>(widget)) return label->text();
  if (auto* button = qobject_cast<QAbstractButton*>(widget)) return button->text();
  if (auto* edit = qobject_cast<QPlainTextEdit*>(widget)) return edit->toPlainText();
  return {};
}

// The display text of each row of the list, from the first row down.
QStringList shownLines(QListView* list) {
  QStringList lines;
  for (int row = 0; row < list->model()->rowCount(); ++row)
    lines << list->model()->index(row, 0).data().toString();
  return lines;
}

class ControlTableTest : public DesktopTest, public ::testing::WithParamInterface<ControlCase> {};

}  // namespace

// Finds each control among the central widget's descendants by name and checks its class, caption,
// tooltip, exact place and visibility.
TEST_P(ControlTableTest, ControlHasItsNameKindCaptionHelpAndPlace) {
  openDesktop();
  const ControlCase& c = GetParam();
  auto* widget = window()->centralWidget()->findChild<QWidget*>(QLatin1String(c.name));
  ASSERT_NE(widget, nullptr);
  // On failure the actual class name is printed.
  EXPECT_TRUE(widget->inherits(c.kind)) << widget->metaObject()->className();
  EXPECT_EQ(caption(widget), QString::fromUtf8(c.caption));
  EXPECT_EQ(widget->toolTip(), QString::fromUtf8(c.helpText));
  EXPECT_EQ(widget->geometry(), c.rect);
  EXPECT_TRUE(widget->isVisible());
}

INSTANTIATE_TEST_SUITE_P(ServerWindow, ControlTableTest, ::testing::ValuesIn(kControls),
                         [](const auto& info) { return std::string(info.param.name); });

// The Desktop is built without opening it first, so the title can be checked before start-up
// changes it to show the server state.
TEST_F(DesktopTest, WindowIsTitledQuaverlyUntilStartUpShowsTheServerState) {
  desktop = std::make_unique<Desktop>();
  EXPECT_EQ(window()->windowTitle(), QStringLiteral("Quaverly"));
  openDesktop();
  EXPECT_EQ(window()->windowTitle(), QStringLiteral("Quaverly - Stopped"));
  EXPECT_EQ(logMessages().mid(0, 2), QStringList({"Reading preferences", "Click Start to begin"}));
}

// The content area follows window resizes only between 540 by 320 and 1024 by 768. The menu bar is
// added to the height asked for, because resize sets the whole window and the content excludes the
// menu bar.
TEST_F(DesktopTest, WindowIs640By480AndResizesBetweenItsLimits) {
  openDesktop();
  QWidget* content = window()->centralWidget();
  EXPECT_EQ(content->size(), QSize(640, 480));
  const int menuHeight = window()->menuBar()->height();
  window()->resize(200, 100);
  EXPECT_EQ(content->size(), QSize(540, 320));
  window()->resize(4000, 4000);
  EXPECT_EQ(content->size(), QSize(1024, 768));
  window()->resize(700, 500 + menuHeight);
  EXPECT_EQ(content->size(), QSize(700, 500));
  // The buttons keep to the right edge; the log and the request field take the room.
  EXPECT_EQ(window()->bbQuit->geometry(), QRect(619, 14, 60, 22));
  EXPECT_EQ(window()->lbStatus->geometry(), QRect(20, 48, 660, 279));
  EXPECT_EQ(window()->EditField2->geometry(), QRect(21, 371, 659, 109));
}

// The checked state marks the server state: Start is checked while stopped and Stop while running.
// The title and the log change with them.
TEST_F(DesktopTest, StartAndStopShowTheStateInTheTitleAndTheButtons) {
  openDesktop();
  Window1* w = window();
  EXPECT_TRUE(w->bbStart->isChecked());
  EXPECT_FALSE(w->bbStop->isChecked());

  modMain.ipaddress = QStringLiteral("127.0.0.1");
  modMain.listenport = qvtest::freePort();
  const QString address = "127.0.0.1:" + QString::number(modMain.listenport);
  // Cleared so that the log can be compared with exactly the lines Start and Stop write.
  qvtest::clearLog();
  QTest::mouseClick(w->bbStart, Qt::LeftButton);
  EXPECT_EQ(w->windowTitle(), QStringLiteral("Quaverly - Running"));
  EXPECT_FALSE(w->bbStart->isChecked());
  EXPECT_TRUE(w->bbStop->isChecked());
  EXPECT_EQ(logMessages(), QStringList({"Listening on " + address}));
  EXPECT_TRUE(desktop->core.server.TCPSocket1.isListening());

  QTest::mouseClick(w->bbStop, Qt::LeftButton);
  EXPECT_EQ(w->windowTitle(), QStringLiteral("Quaverly - Stopped"));
  EXPECT_TRUE(w->bbStart->isChecked());
  EXPECT_FALSE(w->bbStop->isChecked());
  EXPECT_EQ(logMessages(), QStringList({"Listening on " + address, "Socket closed"}));
  EXPECT_FALSE(desktop->core.server.TCPSocket1.isListening());
}

// Another socket holds the port, so Start cannot listen, and the window must stay in its stopped
// state.
TEST_F(DesktopTest, StartOnATakenPortStaysStopped) {
  openDesktop();
  QTcpServer squatter;
  // Port 0 lets the system pick a free port, which the occupying socket then holds.
  ASSERT_TRUE(squatter.listen(QHostAddress::LocalHost, 0));
  modMain.ipaddress = QStringLiteral("127.0.0.1");
  modMain.listenport = squatter.serverPort();
  QTest::mouseClick(window()->bbStart, Qt::LeftButton);
  EXPECT_EQ(window()->windowTitle(), QStringLiteral("Quaverly - Stopped"));
  EXPECT_TRUE(window()->bbStart->isChecked());
  EXPECT_FALSE(window()->bbStop->isChecked());
}

// A second click on Settings hides the dialog and clears the shared visibility flag.
TEST_F(DesktopTest, SettingsClickedTwiceOpensThenClosesThePreferences) {
  openDesktop();
  winprefs& prefs = window()->prefsDialog();
  QTest::mouseClick(window()->bbSettings, Qt::LeftButton);
  EXPECT_TRUE(prefs.isVisible());
  EXPECT_TRUE(modMain.PrefsVisible);
  QTest::mouseClick(window()->bbSettings, Qt::LeftButton);
  EXPECT_FALSE(prefs.isVisible());
  EXPECT_FALSE(prefs.isOpen());
  EXPECT_FALSE(modMain.PrefsVisible);
}

// Without a tray icon (as on the offscreen platform) a hidden window could never come
// back, so the close box minimizes it instead.
TEST_F(DesktopTest, CloseBoxPutsTheWindowAwayAndShowServerWindowBringsItBackWithItsLog) {
  // The server is started first, so the test can show that it keeps answering while the window is
  // away.
  openDesktop();
  modMain.ipaddress = QStringLiteral("127.0.0.1");
  modMain.listenport = qvtest::freePort();
  QTest::mouseClick(window()->bbStart, Qt::LeftButton);
  const QStringList logBefore = activityLog().lines();

  // close() returns false because the close is refused: the window is hidden or minimized and not
  // closed.
  EXPECT_FALSE(window()->close());
  if (QSystemTrayIcon::isSystemTrayAvailable())
    EXPECT_FALSE(window()->isVisible());
  else
    EXPECT_TRUE(window()->isMinimized());
  EXPECT_TRUE(desktop->core.server.TCPSocket1.isListening());
  // Even with the window away, the server still answers a poll.
  EXPECT_TRUE(qvtest::exchange(modMain.listenport, "GET /poll HTTP/1.1\r\n\r\n").contains("POLL OK"));

  auto* showItem = desktop->app.quaverlyMenu()->findChild<QAction*>(QStringLiteral("AppleShowServerWindow"));
  ASSERT_NE(showItem, nullptr);
  showItem->trigger();
  EXPECT_TRUE(window()->isVisible());
  EXPECT_FALSE(window()->isMinimized());
  EXPECT_EQ(window()->lbStatus->model()->rowCount(), activityLog().lines().size());
  // The earlier lines must now be the last lines of the log, because newer lines are added above
  // them.
  EXPECT_EQ(activityLog().lines().mid(activityLog().lines().size() - logBefore.size()), logBefore);
  // Start-up ran once: showing the window again does not read the preferences again.
  EXPECT_EQ(logMessages().count(QStringLiteral("Reading preferences")), 1);
}

// Quit must close the database and then the socket, and end the event loop with code 0.
TEST_F(DesktopTest, QuitClosesTheDatabaseAndTheSocketThenEndsTheApplication) {
  openDesktop();
  ASSERT_TRUE(uitest::loadDemoDatabase());
  modMain.ipaddress = QStringLiteral("127.0.0.1");
  modMain.listenport = qvtest::freePort();
  QTest::mouseClick(window()->bbStart, Qt::LeftButton);
  ASSERT_TRUE(desktop->core.server.TCPSocket1.isListening());

  // Deferred with a zero-delay timer, so the click happens only once exec below is running the
  // event loop it has to end.
  QTimer::singleShot(0, window(), [this] { QTest::mouseClick(window()->bbQuit, Qt::LeftButton); });
  // Should the quit not end the loop, this ends it with a failure code instead.
  QTimer::singleShot(10000, qApp, [] { QCoreApplication::exit(1); });
  // exec returns 0 only if the quit ended the loop; the guard timer's exit gives 1.
  EXPECT_EQ(QApplication::exec(), 0);

  EXPECT_FALSE(window()->isVisible());
  EXPECT_FALSE(modMain.loadcomplete);
  EXPECT_EQ(modMain.idb, nullptr);
  EXPECT_FALSE(desktop->core.server.TCPSocket1.isListening());
  // The order matters: the database closes before the socket.
  EXPECT_EQ(logMessages().mid(logMessages().size() - 2),
            QStringList({"Database closed", "Socket closed"}));
}

// Double-clicking a log row shows the whole stored line in a message. The line keeps its bracketed
// prefix and loses the spaces at both ends of the text logged.
TEST_F(DesktopTest, DoubleClickOnTheLogShowsTheWholeLine) {
  openDesktop();
  Status(QStringLiteral("  A line to read in full  "));
  QListView* log = window()->lbStatus;
  // The list is filled after the log asynchronously, so the test waits until both hold the same
  // lines.
  ASSERT_TRUE(qvtest::waitUntil([&] { return shownLines(log) == activityLog().lines(); }));
  const QModelIndex top = log->model()->index(0, 0);
  const QPoint where = log->visualRect(top).center();
  // A first click selects the row before the double click.
  QTest::mouseClick(log->viewport(), Qt::LeftButton, {}, where);
  QTest::mouseDClick(log->viewport(), Qt::LeftButton, {}, where);
  const QString line = activityLog().lines().first();
  EXPECT_TRUE(line.endsWith(QLatin1String("] A line to read in full")));
  EXPECT_EQ(uitest::messageTexts(), QStringList({line}));
}

// After a routed request, the request field shows its text.
TEST_F(DesktopTest, RequestFieldShowsTheLastRoutedRequest) {
  openDesktop();
  modMain.ipaddress = QStringLiteral("127.0.0.1");
  modMain.listenport = qvtest::freePort();
  QTest::mouseClick(window()->bbStart, Qt::LeftButton);
  const QByteArray request = "GET /poll HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
  ASSERT_TRUE(qvtest::exchange(modMain.listenport, request).contains("POLL OK"));
  // The field shows each line of the request; it keeps line ends as single line feeds.
  EXPECT_TRUE(qvtest::waitUntil([&] {
    // The request's CR LF pairs appear as single line feeds, and the blank line ending the headers
    // stays.
    return window()->EditField2->toPlainText() == QStringLiteral("GET /poll HTTP/1.1\nHost: 127.0.0.1\n\n");
  })) << window()->EditField2->toPlainText().toStdString();
}

// A burst of lines (a busy server logs several per request) reaches the list in a few
// batches, each inserted in one step, and the list ends up the same as the log.
TEST_F(DesktopTest, TheLogListTakesABurstOfLinesInBatches) {
  // 500 log lines in a row must reach the list in at most two row insertions, and the list must
  // end up equal to the log.
  openDesktop();
  QAbstractItemModel* shown = window()->lbStatus->model();
  ASSERT_TRUE(qvtest::waitUntil([&] { return shownLines(window()->lbStatus) == activityLog().lines(); }));
  // Lets the event loop run so that updates still pending from start-up arrive before the counter
  // is connected.
  qvtest::spin(150);
  int insertions = 0;
  QObject::connect(shown, &QAbstractItemModel::rowsInserted, [&] { ++insertions; });
  for (int i = 0; i < 500; ++i) Status("Line " + QString::number(i));
  EXPECT_TRUE(qvtest::waitUntil([&] { return shownLines(window()->lbStatus) == activityLog().lines(); }));
  EXPECT_LE(insertions, 2);
  // The list ends up with the log's line limit, not all the lines written.
  EXPECT_EQ(shown->rowCount(), ActivityLog::kMaxLines);
  // The newest line is at the top.
  EXPECT_TRUE(shownLines(window()->lbStatus).first().endsWith(QLatin1String("] Line 499")));
}

// A minimized window is not updated at all; it catches up when it is shown again.
TEST_F(DesktopTest, AMinimizedWindowCatchesUpWhenShownAgain) {
  // Lines logged while the window is minimized leave the list unchanged; showing the window again
  // brings them in.
  openDesktop();
  window()->showMinimized();
  ASSERT_TRUE(qvtest::waitUntil([&] { return window()->isMinimized(); }));
  qvtest::spin(150);
  const QStringList before = shownLines(window()->lbStatus);
  Status(QStringLiteral("Logged while minimized"));
  // Runs the event loop for 300 ms, long enough for any update that was going to happen.
  qvtest::spin(300);
  EXPECT_EQ(shownLines(window()->lbStatus), before);
  window()->showNormal();
  EXPECT_TRUE(qvtest::waitUntil([&] { return shownLines(window()->lbStatus) == activityLog().lines(); }));
  EXPECT_TRUE(shownLines(window()->lbStatus).first().endsWith(QLatin1String("] Logged while minimized")));
}

// One watchdog tick puts the countdown text into the window; before the first tick the text is
// empty.
TEST_F(DesktopTest, CountdownShowsTheWatchdogTicks) {
  openDesktop();
  EXPECT_EQ(window()->stCheck->text(), QString());
  desktop->core.watchdog.Timer1_Action();
  EXPECT_EQ(window()->stCheck->text(), QStringLiteral("Next server poll: 59"));
}

// The progress bar is visible only between begin and end. With a maximum of 0 it shows a busy
// state until report gives the count.
TEST_F(DesktopTest, ProgressBarShowsWhileAnImportRuns) {
  openDesktop();
  QProgressBar* bar = window()->pbImport;
  EXPECT_FALSE(bar->isVisible());
  importProgress().begin();
  EXPECT_TRUE(bar->isVisible());
  EXPECT_EQ(bar->maximum(), 0);  // busy until the track count is known
  importProgress().report(15, 60);
  EXPECT_EQ(bar->maximum(), 60);
  EXPECT_EQ(bar->value(), 15);
  EXPECT_EQ(bar->text(), QStringLiteral("15 of 60 tracks"));
  importProgress().end();
  EXPECT_FALSE(bar->isVisible());
}

// Load DB first tries to close a database, which with none open logs a close error, then starts
// the rebuild on a thread. Completion is awaited for up to 30 s.
TEST_F(DesktopTest, LoadDBRebuildsTheDatabase) {
  openDesktop();
  modMain.itunesfile = uitest::demoLibrary();
  qvtest::clearLog();
  QTest::mouseClick(window()->bbLoadDB, Qt::LeftButton);
  EXPECT_EQ(logMessages().mid(0, 2), QStringList({"Error closing database", "Starting Thread"}));
  // Right after the click the load is still running.
  EXPECT_FALSE(modMain.loadcomplete);
  EXPECT_TRUE(qvtest::waitUntil([] { return modMain.loadcomplete; }, 30000));
}

// Load PLs clears loadcomplete, starts a thread, and sets loadcomplete again when the playlists
// are loaded, within 30 s.
TEST_F(DesktopTest, LoadPLsReloadsThePlaylistsInTheBackground) {
  openDesktop();
  ASSERT_TRUE(uitest::loadDemoDatabase());
  qvtest::clearLog();
  QTest::mouseClick(window()->bbLoadPL, Qt::LeftButton);
  EXPECT_FALSE(modMain.loadcomplete);
  EXPECT_EQ(logMessages().mid(0, 1), QStringList({"Starting Thread"}));
  EXPECT_TRUE(qvtest::waitUntil([] { return modMain.loadcomplete; }, 30000));
}
