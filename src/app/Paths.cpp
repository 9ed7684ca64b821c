#include "app/Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <sys/stat.h>
#include <unistd.h>

namespace paths {
namespace {

// Asked for on every player call: a folder that is there costs one look.
QString ensured(const QString& folder) {
  if (!QFileInfo(folder).isDir()) QDir().mkpath(folder);
  return folder;
}

QString xdgBase(const char* var, const QString& fallbackUnderHome) {
  const QString value = qEnvironmentVariable(var);
  return value.isEmpty() ? QDir::homePath() + "/" + fallbackUnderHome : value;
}

// A folder only we can enter, so that no other local user can plant a file or a link.
// Asked for on every player call, so a folder already as it should be costs one look.
bool privateFolder(const QString& folder) {
  static const uid_t us = ::getuid();
  const QByteArray path = QFile::encodeName(folder);
  struct stat st {};
  if (::lstat(path.constData(), &st) != 0) {
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST) return false;
    if (::lstat(path.constData(), &st) != 0) return false;
  }
  if (!S_ISDIR(st.st_mode) || st.st_uid != us) return false;
  if ((st.st_mode & 077) != 0 && ::chmod(path.constData(), 0700) != 0) return false;
  return true;
}

QString& resourcesOverride() {
  static QString folder;
  return folder;
}

}  // namespace

QString preferencesFolder() { return ensured(xdgBase("XDG_CONFIG_HOME", ".config") + "/Quaverly"); }

QString homeFolder() { return QDir::homePath(); }

QString defaultLibraryPath() {
  return QDir::cleanPath(homeFolder() + "/Music/iTunes/iTunes Music Library.xml");
}

QString dataFolder() {
  // It holds the track database and the login sessions: ours alone, like the art folder.
  const QString base = ensured(xdgBase("XDG_DATA_HOME", ".local/share"));
  const QString folder = base + "/Quaverly";
  privateFolder(folder);
  return folder;
}

QString dataFile(const QString& name) { return dataFolder() + "/" + name; }

QString tempItemsFolder() {
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  const QString folder = runtime.isEmpty()
                             ? QDir::tempPath() + "/quaverly-" + QString::number(::getuid())
                             : runtime + "/Quaverly";
  return privateFolder(folder) ? folder : QString();
}

std::optional<QFileInfo> albumArtFile(const QString& name) {
  const QString folder = tempItemsFolder();
  const QFileInfo info(folder + "/" + name);
  if (folder.isEmpty() || info.isSymLink() || !info.isFile()) return std::nullopt;
  return info;
}

QString resourcesFolder() {
  if (!resourcesOverride().isEmpty()) return resourcesOverride();
  // Looked up once: an installation does not move while it runs.
  static const QString found = [] {
    const QString exeDir = QCoreApplication::applicationDirPath();
    const QString installed = QDir::cleanPath(exeDir + "/../share/quaverly");
    return QFileInfo(installed + "/images").isDir() ? installed : exeDir;
  }();
  return found;
}

void setResourcesFolder(const QString& folder) { resourcesOverride() = folder; }

}  // namespace paths
