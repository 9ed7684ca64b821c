#pragma once
// The activity log: the 200 newest lines, newest first, each "[date time] message".
// The core keeps the lines; every line also goes to standard output at once, so a
// headless Quaverly can be followed. A window shows them through ActivityLogModel,
// which catches up in batches at its own pace, so showing the log never slows serving.
#include <QAbstractListModel>
#include <QDateTime>
#include <QObject>
#include <QStringList>

class ActivityLog : public QObject {
  Q_OBJECT
 public:
  static constexpr int kMaxLines = 200;

  using QObject::QObject;

  // Appends one line: the message without control characters, trimmed, behind a time
  // stamp.
  void Status(const QString& message);

  // The lines, newest first.
  const QStringList& lines() const { return lines_; }
  // Lines logged since the last clear, including those pushed out since.
  qint64 linesLogged() const { return linesLogged_; }
  // Counts the clears, so a follower knows to start over.
  int clears() const { return clears_; }
  void clear();

  // Standard output echo; tests switch it off to keep their output readable.
  void setEcho(bool on) { echo_ = on; }

 signals:
  void lineAdded(const QString& line);

 private:
  void scheduleFlush();

  QStringList lines_;
  int numevents = 0;
  qint64 statusDate = 0;  // the moment of the last line, in ms since the epoch
  qint64 linesLogged_ = 0;
  int clears_ = 0;
  bool echo_ = true;
  bool flushScheduled_ = false;
};

// The log as a list view shows it. It changes only in catchUp, which takes every line
// logged since the last call in one insertion (and drops the pushed-out ones in one
// removal), so a view lays out once per batch instead of once per line.
class ActivityLogModel : public QAbstractListModel {
  Q_OBJECT
 public:
  explicit ActivityLogModel(const ActivityLog& log, QObject* parent = nullptr);

  // Shows the lines logged since the last call; false when there were none.
  bool catchUp();

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

 private:
  const ActivityLog& log_;
  QStringList shown_;
  qint64 seen_ = 0;
  int clearsSeen_ = 0;
};

// The one log of the process.
ActivityLog& activityLog();

// "[" + short date + " " + short time + "] ": the prefix of every log line.
QString logStamp(qint64 msecsSinceEpoch);
// The time-of-day text of log lines, also used by the page greeting.
QString logTimeText(const QDateTime& when);

// Adds a line to the activity log.
void Status(const QString& message);
// As Status. With yieldNow the caller is about to start background work; that work is
// scheduled on the event loop, so the line is already shown when it begins. Pending
// events are never processed here: that would re-enter request and button handlers.
void status(const QString& message, bool yieldNow);
