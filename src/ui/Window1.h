#pragma once
// The server window: shows the server's state (title, Start and Stop pressed states),
// the activity log, the last request, the watchdog countdown and the progress of an
// import, and forwards its buttons to the core. Its first showing runs the start-up
// sequence; its close box only hides it. It follows the busy parts (log, request,
// countdown) at most ten times a second, and not at all while hidden or minimized, so
// drawing them never slows the server.
#include <QElapsedTimer>
#include <QMainWindow>
#include <QTimer>

#include "app/ActivityLog.h"

class QLabel;
class QListView;
class QModelIndex;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class DnsSd;
class ServerCore;
class winPhone;
class winprefs;

class Window1 : public QMainWindow {
  Q_OBJECT
 public:
  static constexpr QSize kDesignSize{640, 480};
  static constexpr QSize kMinimumSize{540, 320};
  static constexpr QSize kMaximumSize{1024, 768};
  static constexpr int kRefreshMs = 100;

  Window1(ServerCore& core, DnsSd& dnssd, QWidget* parent = nullptr);
  ~Window1() override;

  winprefs& prefsDialog() { return *prefs_; }
  winPhone& phoneWindow() { return *phone_; }

  void bbQuit_Action();
  void bbSettings_Action();
  void bbLoadDB_Action();
  void bbLoadPL_Action();
  void bbPhone_Action();
  void lbStatus_DoubleClick(const QModelIndex& index);
  // True cancels the close: the window is only hidden unless the application quits.
  bool CancelClose(bool appQuitting);

  QLabel* StaticText1;
  QPushButton* bbLoadPL;
  QPushButton* bbLoadDB;
  QPushButton* bbSettings;
  QPushButton* bbStart;
  QPushButton* bbStop;
  QPushButton* bbQuit;
  QPushButton* bbPhone;
  QListView* lbStatus;
  QLabel* StaticText2;
  QLabel* stCheck;
  QPlainTextEdit* EditField2;
  QProgressBar* pbImport;

 protected:
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void buildControls();
  void showServerState();
  // Something to show has changed: shown on the next refresh.
  void scheduleRefresh();
  void refresh();
  bool isShowing() const;
  void showImportRunning(bool running);
  void showImportProgress(qint64 done, qint64 total);

  ServerCore& core_;
  DnsSd& dnssd_;
  ActivityLogModel logModel_{activityLog()};
  QTimer refreshTimer_;
  QString lastRequest_;
  QString countdown_;
  bool requestChanged_ = false;
  QElapsedTimer sinceRefresh_;
  winprefs* prefs_;
  winPhone* phone_;
  bool opened_ = false;
  bool appQuitting_ = false;
};
