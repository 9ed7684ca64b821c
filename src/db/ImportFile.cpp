#include "db/ImportFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>
#include <cstring>

#include "db/QueryConnection.h"
#include "db/Sqlite.h"

namespace db::importfile {
namespace {

QByteArray encoded(const QString& file) { return QFile::encodeName(file); }

QString systemError() { return QString::fromLocal8Bit(std::strerror(errno)); }

// SQLite's own files beside a database: its rollback journal.
QString journalOf(const QString& database) { return database + "-journal"; }

bool removeIfThere(const QString& file) {
  return ::unlink(encoded(file).constData()) == 0 || errno == ENOENT;
}

}  // namespace

QString path() { return databasePath() + ".new"; }

bool clear() { return removeIfThere(path()) && removeIfThere(journalOf(path())); }

std::optional<QString> copyDatabase() {
  try {
    sqlite::Connection current(databasePath(), false);
    // A writer's commit holds the file for a moment; the copy waits for it.
    current.exec(QStringLiteral("pragma busy_timeout = 10000"));
    if (!current.exec("vacuum into '" + QString(path()).replace('\'', "''") + "'")) return current.lastError();
  } catch (const sqlite::Error& e) {
    return e.message();
  }
  return std::nullopt;
}

std::optional<QString> sync() {
  const int fd = ::open(encoded(path()).constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return systemError();
  const bool synced = ::fsync(fd) == 0;
  const QString failure = synced ? QString() : systemError();
  ::close(fd);
  if (!synced) return failure;
  return std::nullopt;
}

std::optional<QString> replaceDatabase() {
  // A journal left by a crash belongs to the file being replaced; beside the new file it
  // would be played back into it.
  if (!removeIfThere(journalOf(databasePath()))) return systemError();
  if (::rename(encoded(path()).constData(), encoded(databasePath()).constData()) != 0) return systemError();
  return std::nullopt;
}

}  // namespace db::importfile
