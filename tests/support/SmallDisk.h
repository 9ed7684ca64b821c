#pragma once
// A disk that runs out of room, for tests of what a failed write keeps. Where the machine
// allows a mount (as root, or in a user namespace of this process's own), a small tmpfs
// is mounted over a folder in a mount namespace private to this process, so it goes away
// with the process whatever happens; elsewhere a file-size limit stands in for it (and
// says so on standard error), so there is always one.
#include <QString>
#include <sys/resource.h>

#include <csignal>

namespace qvtest {

class SmallDisk {
 public:
  // Mounts a filesystem of `bytes` over folder (created when missing), empty.
  SmallDisk(const QString& folder, qint64 bytes);
  ~SmallDisk();
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  // A real filesystem with ENOSPC, not the file-size limit with EFBIG.
  bool mounted() const { return mounted_; }
  // From now on a write finds at most about `room` bytes: the filesystem is filled up to
  // that, or each file written by this process and its children is limited to that size.
  void fill(qint64 room);
  // Gives the room back.
  void empty();
  // What SQLite says of a write that found no room.
  QString sqliteMessage() const;

 private:
  QString folder_;
  bool mounted_ = false;
  bool limited_ = false;
  struct rlimit savedLimit_ {};
  void (*savedHandler_)(int) = SIG_DFL;
};

}  // namespace qvtest
