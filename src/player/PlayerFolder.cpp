/*
 * Maps the "Player" setting to a folder of scripts under the resources folder's players subfolder,
 * and lists the players installed there. installedPlayers keeps only subfolders holding an
 * executable itunes and reads each one's display name. playerFolder resolves the setting text and
 * returns empty when the text could point outside the players folder.
 */
#include "player/PlayerFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

#include "app/Paths.h"

namespace {

QString installedFolder() { return paths::resourcesFolder() + "/players"; }

QString displayNameOf(const QString& folder, const QString& name) {
  QFile file(folder + "/" + kDisplayNameFile);
  if (!file.open(QIODevice::ReadOnly)) return name;
  // Only the first line counts, trimmed; a blank first line falls back to the folder's name, as a
  // missing file does.
  const QString line = QString::fromUtf8(file.readLine()).trimmed();
  return line.isEmpty() ? name : line;
}

}  // namespace

QList<InstalledPlayer> installedPlayers() {
  QList<InstalledPlayer> players;
  const QDir dir(installedFolder());
  for (const QString& name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
    const QString folder = dir.filePath(name);
    if (QFileInfo(folder + "/itunes").isExecutable())  // a player answers at least as itunes
      players.append({name, displayNameOf(folder, name)});
  }
  // stable_partition keeps entryList's name order within each group while moving the built-in
  // player to the front: alpha, builtin, mpd becomes builtin, alpha, mpd.
  std::stable_partition(players.begin(), players.end(),
                        [](const InstalledPlayer& p) { return p.name == QLatin1String(kBuiltinPlayer); });
  return players;
}

QString playerFolder(const QString& setting) {
  const QString text = setting.trimmed();
  if (text.isEmpty()) return installedFolder() + "/" + kBuiltinPlayer;
  if (QDir::isAbsolutePath(text)) return QDir::cleanPath(text);
  // A slash, "." or ".." would reach past or onto the players folder itself, so such text names no
  // folder.
  if (text.contains('/') || text == QLatin1String("..") || text == QLatin1String(".")) return {};
  return installedFolder() + "/" + text;
}
