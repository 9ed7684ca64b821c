/*
 * Builds the server window and wires the core's signals to it. Log lines, routed requests and
 * countdown texts are stored as they arrive, and refresh shows them, throttled by refreshTimer_
 * and sinceRefresh_. The first showEvent sizes the window and calls core_.open(). appQuitting_,
 * set by Quit or by an application Quit event, decides whether closeEvent closes the window or
 * only hides it.
 */
#include "ui/Window1.h"

#include <QApplication>
#include <algorithm>
#include <utility>
#include <QCloseEvent>
#include <QLabel>
#include <QListView>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSystemTrayIcon>

#include "app/ActivityLog.h"
#include "app/ImportProgress.h"
#include "app/ModMain.h"
#include "app/ServerCore.h"
#include "db/DatabaseOperations.h"
#include "server/DnsSd.h"
#include "ui/AnchoredLayout.h"
#include "ui/MessageBox.h"
#include "ui/Quit.h"
#include "ui/winPhone.h"
#include "ui/winprefs.h"

namespace {

template <typename W>
W* named(W* widget, const char* name, const QString& helpText = {}) {
  // Returns the same widget with its own type, so creation, naming and assignment fit in one line.
  widget->setObjectName(QLatin1String(name));
  if (!helpText.isEmpty()) widget->setToolTip(helpText);
  return widget;
}

QPushButton* bevelButton(const char* name, const QString& caption, const QString& helpText = {}) {
  auto* button = named(new QPushButton(caption), name, helpText);
  // Tab reaches the button, but a click does not take the focus.
  button->setFocusPolicy(Qt::TabFocus);
  return button;
}

}  // namespace

Window1::Window1(ServerCore& core, DnsSd& dnssd, QWidget* parent)
    : QMainWindow(parent), core_(core), dnssd_(dnssd) {
  setObjectName(QStringLiteral("Window1"));
  setWindowTitle(QStringLiteral("Quaverly"));
  setWindowIcon(QIcon(QStringLiteral(":/quaverly/quaverly.png")));
  // The controls must exist before the connects below use their pointers.
  buildControls();
  // Parented to the window, so Qt deletes both dialogs with it.
  prefs_ = new winprefs(core_.watchdog, this);
  phone_ = new winPhone(core_.server, dnssd_, this);
  // A saved change of the DNS-SD setting counts at once.
  connect(prefs_, &winprefs::saved, &dnssd_, &DnsSd::update);

  connect(&core_.server, &WebServer::stateShown, this, &Window1::showServerState);
  // This single-shot timer gives the trailing refresh for changes that arrive while throttled.
  refreshTimer_.setSingleShot(true);
  refreshTimer_.setInterval(kRefreshMs);
  connect(&refreshTimer_, &QTimer::timeout, this, &Window1::refresh);
  connect(&activityLog(), &ActivityLog::lineAdded, this, &Window1::scheduleRefresh);
  connect(&core_.handler, &RequestHandler::requestRouted, this, [this](const QString& request) {
    lastRequest_ = request;
    // refresh rewrites the request field only while this flag is set.
    requestChanged_ = true;
    scheduleRefresh();
  });
  // The countdown changes at most once a second: no need to hold it back.
  connect(&core_.watchdog, &Watchdog::countdownChanged, this, [this](const QString& text) {
    // Kept even while hidden, so refresh can catch up when the window is shown.
    countdown_ = text;
    if (isShowing()) stCheck->setText(countdown_);
  });
  connect(&importProgress(), &ImportProgress::runningChanged, this, &Window1::showImportRunning);
  connect(&importProgress(), &ImportProgress::progressChanged, this, &Window1::showImportProgress);

  connect(bbStart, &QPushButton::clicked, this, [this] {
    core_.server.bbStart_Action();
    // A click toggles a checkable button by itself; showServerState sets it back to what the
    // server reports.
    showServerState();
  });
  connect(bbStop, &QPushButton::clicked, this, [this] {
    core_.server.bbStop_Action();
    showServerState();
  });
  connect(bbQuit, &QPushButton::clicked, this, &Window1::bbQuit_Action);
  connect(bbSettings, &QPushButton::clicked, this, &Window1::bbSettings_Action);
  connect(bbLoadDB, &QPushButton::clicked, this, &Window1::bbLoadDB_Action);
  connect(bbLoadPL, &QPushButton::clicked, this, &Window1::bbLoadPL_Action);
  connect(bbPhone, &QPushButton::clicked, this, &Window1::bbPhone_Action);
  connect(lbStatus, &QListView::doubleClicked, this, &Window1::lbStatus_DoubleClick);

  // A quit from anywhere (Quit, the desktop session) closes the window for good.
  qApp->installEventFilter(this);
}

// Removed so qApp never calls into a destroyed window.
Window1::~Window1() { qApp->removeEventFilter(this); }

void Window1::buildControls() {
  auto* content = new QWidget;
  content->setObjectName(QStringLiteral("content"));
  QFont font = content->font();
  font.setPixelSize(12);
  content->setFont(font);

  StaticText1 = named(new QLabel(QStringLiteral("Activity Log")), "StaticText1");
  bbLoadPL = bevelButton("bbLoadPL", QStringLiteral("Load PLs"));
  bbLoadDB = bevelButton("bbLoadDB", QStringLiteral("Load DB"), QStringLiteral("Load the SQL database"));
  bbSettings = bevelButton("bbSettings", QStringLiteral("Settings"), QStringLiteral("Set Preferences"));
  bbStart = bevelButton("bbStart", QStringLiteral("Start"), QStringLiteral("Start the server"));
  bbStop = bevelButton("bbStop", QStringLiteral("Stop"), QStringLiteral("Stop the server"));
  bbQuit = bevelButton("bbQuit", QStringLiteral("Quit"), QStringLiteral("Quit Quaverly"));
  bbPhone = bevelButton("bbPhone", QStringLiteral("Phone"), QStringLiteral("Open the remote on a phone"));
  // Checkable so they can show the server's pressed state.
  bbStart->setCheckable(true);
  bbStop->setCheckable(true);
  lbStatus = named(new QListView, "lbStatus", QStringLiteral("Recent Activity"));
  lbStatus->setModel(&logModel_);
  lbStatus->setEditTriggers(QAbstractItemView::NoEditTriggers);
  lbStatus->setSelectionMode(QAbstractItemView::SingleSelection);
  // Uniform sizes let the view skip measuring each row of a long log.
  lbStatus->setUniformItemSizes(true);
  StaticText2 = named(new QLabel(QStringLiteral("Current Request")), "StaticText2");
  stCheck = named(new QLabel, "stCheck");
  EditField2 = named(new QPlainTextEdit, "EditField2", QStringLiteral("Most recent browser request"));
  EditField2->setReadOnly(true);
  pbImport = named(new QProgressBar, "pbImport", QStringLiteral("Reading the library file"));
  pbImport->setFormat(QStringLiteral("%v of %m tracks"));
  // Hidden until an import runs.
  pbImport->setVisible(false);

  // Laid out for 640 by 480; the buttons keep to the right edge, the log and the request
  // field take up any extra room.
  using A = AnchoredLayout;
  auto* placement = new AnchoredLayout(content, kDesignSize);
  placement->addWidget(StaticText1, {20, 14, 120, 20}, A::ShrinkW);
  placement->addWidget(bbLoadPL, {199, 14, 60, 22}, A::MoveX);
  placement->addWidget(bbLoadDB, {271, 14, 60, 22}, A::MoveX);
  placement->addWidget(bbSettings, {343, 14, 60, 22}, A::MoveX);
  placement->addWidget(bbStart, {415, 14, 60, 22}, A::MoveX);
  placement->addWidget(bbStop, {487, 14, 60, 22}, A::MoveX);
  placement->addWidget(bbQuit, {559, 14, 60, 22}, A::MoveX);
  placement->addWidget(lbStatus, {20, 48, 600, 259}, A::GrowW | A::GrowH);
  placement->addWidget(StaticText2, {21, 319, 130, 20}, A::MoveY);
  placement->addWidget(pbImport, {160, 320, 185, 20}, A::MoveY | A::GrowW);
  placement->addWidget(stCheck, {355, 319, 169, 22}, A::MoveX | A::MoveY);
  placement->addWidget(bbPhone, {559, 318, 60, 22}, A::MoveX | A::MoveY);
  placement->addWidget(EditField2, {21, 351, 599, 109}, A::MoveY | A::GrowW);

  content->setMinimumSize(kMinimumSize);
  content->setMaximumSize(kMaximumSize);
  setCentralWidget(content);
  // The window as a whole keeps to the limits of its content.
  QMainWindow::layout()->setSizeConstraint(QLayout::SetMinAndMaxSize);
}

void Window1::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  refresh();
  // Each showing catches up, but the sizing and the start-up below run only once, even when the
  // window is hidden and shown again.
  if (opened_) return;
  opened_ = true;
  const int menuHeight = menuWidget() ? menuWidget()->sizeHint().height() : 0;
  // Adds the menu bar's height, so the content gets its full design size.
  resize(kDesignSize.width(), kDesignSize.height() + menuHeight);
  // Starts the core only after the window is visible.
  core_.open();
}

bool Window1::isShowing() const { return isVisible() && !isMinimized(); }

// The first change after a quiet spell shows at once; the ones that follow within the
// refresh interval wait for its end and show together.
void Window1::scheduleRefresh() {
  // While the timer runs, its timeout will show this change.
  if (refreshTimer_.isActive()) return;
  // Example: changes at 0, 30 and 60 ms. The first is shown at once, and the other two appear
  // together when the timer ends at 100. A change at 150 is not shown at once (only 50 ms since
  // the last refresh); it waits for the timer's end at 250.
  if (!sinceRefresh_.isValid() || sinceRefresh_.hasExpired(kRefreshMs))
    refresh();
  refreshTimer_.start();
}

void Window1::refresh() {
  // Nothing is drawn while hidden or minimized. showEvent and changeEvent call refresh again
  // later.
  if (!isShowing()) return;  // caught up when shown again
  sinceRefresh_.start();
  logModel_.catchUp();
  // exchange reads and clears the flag in one step, so a request is written once.
  if (std::exchange(requestChanged_, false)) EditField2->setPlainText(lastRequest_);
  if (stCheck->text() != countdown_) stCheck->setText(countdown_);
}

void Window1::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  // Catches up on what was skipped while minimized.
  if (event->type() == QEvent::WindowStateChange && !isMinimized()) refresh();
}

void Window1::showServerState() {
  setWindowTitle(core_.server.title());
  bbStart->setChecked(core_.server.startPressed());
  bbStop->setChecked(core_.server.stopPressed());
}

void Window1::showImportRunning(bool running) {
  // A range of 0 to 0 makes the bar a busy indicator until progressChanged brings a total.
  pbImport->setRange(0, 0);
  pbImport->setVisible(running);
}

void Window1::showImportProgress(qint64 done, qint64 total) {
  // Until the file's track count is known, the bar only shows that work goes on.
  pbImport->setRange(0, int(total));
  // A total of 0 keeps the bar busy. done is clamped, so 1200 of a total of 1000 shows as 1000 of
  // 1000.
  pbImport->setValue(int(std::min(done, total)));
}

void Window1::bbQuit_Action() {
  // Set first, so any close during the quit is accepted.
  appQuitting_ = true;
  // The event loop ends only once the task has finished.
  quitServer(core_, dnssd_).then([] { QCoreApplication::quit(); });
}

void Window1::bbSettings_Action() {
  // PrefsVisible is the shared flag that makes the button toggle the dialog.
  if (modMain.PrefsVisible) {
    prefs_->closeDialog();
    modMain.PrefsVisible = false;
  } else {
    prefs_->showDialog();
    modMain.PrefsVisible = true;
  }
}

void Window1::bbLoadDB_Action() {
  DBClose();
  DBLoad();
}

void Window1::bbLoadPL_Action() { DBPLReload(); }

void Window1::bbPhone_Action() {
  // Open computes the address anew before showing. raise and activateWindow bring an already open
  // dialog to the front.
  phone_->Open();
  phone_->show();
  phone_->raise();
  phone_->activateWindow();
}

void Window1::lbStatus_DoubleClick(const QModelIndex& index) {
  // Shows the whole log line, which may be cut off in the list.
  if (index.isValid()) showMessage(this, index.data().toString());
}

bool Window1::CancelClose(bool appQuitting) {
  // Only a quit lets the close through.
  if (appQuitting) return false;
  // The server keeps running either way. Only a tray icon can bring a hidden window
  // back (the menu lives inside the window); without one, the window is minimized so it
  // stays reachable from the task bar.
  if (QSystemTrayIcon::isSystemTrayAvailable())
    hide();
  else
    showMinimized();
  return true;
}

void Window1::closeEvent(QCloseEvent* event) {
  // Ignoring the event keeps the window object and the server alive.
  if (CancelClose(appQuitting_))
    event->ignore();
  else
    event->accept();
}

bool Window1::eventFilter(QObject* watched, QEvent* event) {
  // The Quit event reaches qApp before the windows are closed, so the flag is set in time. The
  // event is passed on, never consumed.
  if (watched == qApp && event->type() == QEvent::Quit) appQuitting_ = true;
  return QMainWindow::eventFilter(watched, event);
}
