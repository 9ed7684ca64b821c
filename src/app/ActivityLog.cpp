#include "app/ActivityLog.h"

#include <QLocale>
#include <algorithm>
#include <cstdio>

namespace {

// Lines carry what clients sent (a Host header, a search term): a control character
// there could move the cursor or rewrite the terminal that follows the log.
QString withoutControls(const QString& message) {
  QString out;
  out.reserve(message.size());
  for (const QChar c : message)
    if (c.category() != QChar::Other_Control) out += c;
  return out;
}

}  // namespace

void ActivityLog::Status(const QString& message) {
  statusDate = QDateTime::currentMSecsSinceEpoch();
  if (lines_.size() >= kMaxLines || numevents >= kMaxLines) {
    if (lines_.size() > kMaxLines - 1) lines_.removeAt(kMaxLines - 1);
    numevents = 0;
  }
  const QString line = logStamp(statusDate) + withoutControls(message).trimmed();
  lines_.prepend(line);
  ++numevents;
  ++linesLogged_;
  if (echo_) {
    const QByteArray out = line.toUtf8() + '\n';
    std::fwrite(out.constData(), 1, size_t(out.size()), stdout);
    scheduleFlush();
  }
  emit lineAdded(line);
}

// One flush per turn of the event loop, not one per line: a request logs several.
void ActivityLog::scheduleFlush() {
  if (flushScheduled_) return;
  flushScheduled_ = true;
  QMetaObject::invokeMethod(this, [this] {
    flushScheduled_ = false;
    std::fflush(stdout);
  }, Qt::QueuedConnection);
}

void ActivityLog::clear() {
  lines_.clear();
  numevents = 0;
  linesLogged_ = 0;
  ++clears_;
}

ActivityLogModel::ActivityLogModel(const ActivityLog& log, QObject* parent)
    : QAbstractListModel(parent), log_(log) {
  catchUp();
}

bool ActivityLogModel::catchUp() {
  const QStringList& lines = log_.lines();
  if (clearsSeen_ != log_.clears() || log_.linesLogged() < seen_) {
    beginResetModel();
    shown_ = lines;
    endResetModel();
  } else {
    const qint64 added = std::min<qint64>(log_.linesLogged() - seen_, lines.size());
    if (added == 0) return false;
    beginInsertRows({}, 0, int(added) - 1);
    shown_ = lines.mid(0, added) + shown_;
    endInsertRows();
    if (shown_.size() > lines.size()) {
      beginRemoveRows({}, int(lines.size()), int(shown_.size()) - 1);
      shown_ = lines;
      endRemoveRows();
    }
  }
  clearsSeen_ = log_.clears();
  seen_ = log_.linesLogged();
  return true;
}

int ActivityLogModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : int(shown_.size());
}

QVariant ActivityLogModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= shown_.size()) return {};
  if (role == Qt::DisplayRole || role == Qt::ToolTipRole) return shown_.at(index.row());
  return {};
}

ActivityLog& activityLog() {
  static ActivityLog log;
  return log;
}

namespace {

const QLocale& systemLocale() {
  static const QLocale locale = QLocale::system();
  return locale;
}

}  // namespace

QString logTimeText(const QDateTime& when) {
  return systemLocale().toString(when.time(), QLocale::ShortFormat);
}

QString logStamp(qint64 msecsSinceEpoch) {
  // Every request logs several lines within the same second: convert to local time and
  // format once a second, not once a line.
  static qint64 lastSecond = -1;
  static QString lastStamp;
  const qint64 second = msecsSinceEpoch / 1000;
  if (second != lastSecond) {
    const QDateTime when = QDateTime::fromSecsSinceEpoch(second);
    lastStamp = "[" + systemLocale().toString(when.date(), QLocale::ShortFormat) + " " +
                logTimeText(when) + "] ";
    lastSecond = second;
  }
  return lastStamp;
}

void Status(const QString& message) { activityLog().Status(message); }

void status(const QString& message, bool /*yieldNow*/) { activityLog().Status(message); }
