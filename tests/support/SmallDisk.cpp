#include "support/SmallDisk.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iostream>

namespace qvtest {
namespace {

constexpr const char* kFiller = "/.filler";

QString lastError() { return QString::fromLocal8Bit(std::strerror(errno)); }

bool writeProcFile(const char* path, const QByteArray& text) {
  const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = ::write(fd, text.constData(), size_t(text.size())) == text.size();
  ::close(fd);
  return ok;
}

// Puts this thread (the tests' own, whose later threads and children follow it) into a
// mount namespace of its own, where nothing mounted reaches the rest of the machine.
// Without root, a user namespace that maps our own ids gives the right to mount; the
// kernel grants one only to a process that has a single thread. Empty when done.
QString enterPrivateMounts() {
  static const QString failure = []() -> QString {
    if (::geteuid() == 0) {
      if (::unshare(CLONE_NEWNS) != 0) return "no mount namespace: " + lastError();
    } else {
      const QByteArray uid = QByteArray::number(::geteuid()), gid = QByteArray::number(::getegid());
      if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return "no user namespace: " + lastError();
      if (!writeProcFile("/proc/self/setgroups", "deny") ||
          !writeProcFile("/proc/self/uid_map", uid + ' ' + uid + " 1") ||
          !writeProcFile("/proc/self/gid_map", gid + ' ' + gid + " 1"))
        return "no id map in the user namespace: " + lastError();
    }
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return "mounts stay shared: " + lastError();
    return {};
  }();
  return failure;
}

}  // namespace

SmallDisk::SmallDisk(const QString& folder, qint64 bytes) : folder_(folder) {
  QDir().mkpath(folder);
  QString failure = enterPrivateMounts();
  if (failure.isEmpty()) {
    const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0700";
    if (::mount("quaverly-test", QFile::encodeName(folder).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                options.constData()) == 0) {
      mounted_ = true;
      return;
    }
    failure = "no tmpfs: " + lastError();
  }
  std::cerr << "No small filesystem (" << failure.toStdString() << "); a file-size limit stands in\n";
}

SmallDisk::~SmallDisk() {
  empty();
  if (mounted_) ::umount2(QFile::encodeName(folder_).constData(), MNT_DETACH);
}

void SmallDisk::fill(qint64 room) {
  if (!mounted_) {
    savedHandler_ = std::signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails with EFBIG
    ::getrlimit(RLIMIT_FSIZE, &savedLimit_);
    struct rlimit tight = savedLimit_;
    tight.rlim_cur = rlim_t(room);
    limited_ = ::setrlimit(RLIMIT_FSIZE, &tight) == 0;
    return;
  }
  struct statvfs fs {};
  if (::statvfs(QFile::encodeName(folder_).constData(), &fs) != 0) return;
  qint64 excess = qint64(fs.f_bavail) * qint64(fs.f_frsize) - room;
  const int fd = ::open(QFile::encodeName(folder_ + kFiller).constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (fd < 0) return;
  static const QByteArray zeros(65536, '\0');
  while (excess > 0) {
    const ssize_t n = ::write(fd, zeros.constData(), size_t(std::min<qint64>(excess, zeros.size())));
    if (n <= 0) break;
    excess -= n;
  }
  ::close(fd);
}

void SmallDisk::empty() {
  if (limited_) {
    ::setrlimit(RLIMIT_FSIZE, &savedLimit_);
    std::signal(SIGXFSZ, savedHandler_);
    limited_ = false;
  }
  if (mounted_) QFile::remove(folder_ + kFiller);
}

QString SmallDisk::sqliteMessage() const {
  return mounted_ ? QStringLiteral("database or disk is full") : QStringLiteral("disk I/O error");
}

}  // namespace qvtest
