/*
 * Sets up a fake player inside a folder: one shell script written under three names, plus replies
 * and held folders that steer it, and links to the pictures. Each script finds the folder two
 * levels above its own path, appends its name and its arguments joined by | to calls.txt, then
 * polls every 10 ms while a held marker for its first argument exists, and finally prints the
 * matching reply file if there is one. The methods work only through these files: setReply and
 * hold write them, release deletes one, calls reads the log.
 */
#include "FakePlayer.h"

#include <QDir>
#include <QFile>
#include <cstdlib>

namespace {

// Records "name|args..." and prints replies/<name>.<command> when it exists, once
// held/<name>.<command> is gone.
const char kScript[] =
    "#!/bin/sh\n"
    "here=\"$(dirname \"$0\")/../..\"\n"
    "name=\"$(basename \"$0\")\"\n"
    "(IFS='|'; printf '%s|%s\\n' \"$name\" \"$*\") >> \"$here/calls.txt\"\n"
    "while [ -f \"$here/held/$name.$1\" ]; do sleep 0.01; done\n"
    "reply=\"$here/replies/$name.$1\"\n"
    "if [ -f \"$reply\" ]; then cat \"$reply\"; fi\n";

// Any failure to open or a short write aborts the process, so no test goes on with a half-built
// fake.
void writeBytes(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
    std::abort();
}

}  // namespace

// mkpath also makes missing parents and succeeds on existing folders, so a reused folder is
// accepted.
FakePlayer::FakePlayer(const QString& folder, const QString& imagesFolder) : folder_(folder) {
  QDir().mkpath(folder + "/players/builtin");
  QDir().mkpath(folder + "/replies");
  QDir().mkpath(folder + "/held");
  QDir().mkpath(folder + "/images");
  for (const char* name : {"itunes", "qvresults", "plcontrol"}) {
    const QString path = folder + "/players/builtin/" + name;
    writeBytes(path, kScript);
    // Owner execute permission is what lets the server run the script directly.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
  for (const char* picture : {"ilogo.gif", "eclairs.jpg", "middle.png", "middle_bar.png", "title.png"})
    QFile::link(imagesFolder + "/" + picture, folder + "/images/" + picture);
  // Truncating calls.txt means a reused folder starts with an empty call log.
  clearCalls();
}

// The command must match the script's first argument, since the script looks up replies/name.$1.
void FakePlayer::setReply(const QString& script, const QString& command, const QByteArray& reply) {
  writeBytes(folder_ + "/replies/" + script + "." + command, reply);
}

// Only the file's existence matters; an empty marker is enough for the script's wait loop.
void FakePlayer::hold(const QString& script, const QString& command) {
  writeBytes(folder_ + "/held/" + script + "." + command, {});
}

// A waiting script notices within about one 10 ms poll and then goes on to its reply.
void FakePlayer::release(const QString& script, const QString& command) {
  QFile::remove(folder_ + "/held/" + script + "." + command);
}

// With no log file the result is empty; SkipEmptyParts drops the empty piece after the final
// newline.
QStringList FakePlayer::calls() const {
  QFile file(folder_ + "/calls.txt");
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
}

void FakePlayer::clearCalls() { writeBytes(folder_ + "/calls.txt", {}); }
