#pragma once
// Which folder of scripts the "Player" setting names. Installed players live in
// <resources>/players/<name>/; a setting may also be the absolute path of a folder.
#include <QList>
#include <QString>

inline constexpr const char* kBuiltinPlayer = "builtin";
// A player folder may name itself for the preferences dialog in this file (one line).
inline constexpr const char* kDisplayNameFile = "displayname";

struct InstalledPlayer {
  QString name;         // the folder's name, as the setting stores it
  QString displayName;  // the first line of its display-name file, else its name
};

// The installed players (folders holding an executable itunes): the built-in one first, then the others by name.
QList<InstalledPlayer> installedPlayers();

// The folder of the player the setting names: empty or "builtin" is the built-in player,
// an absolute path is taken as it is, any other text is an installed player's name.
// Empty when the text can name no folder (a relative path, "..").
QString playerFolder(const QString& setting);
