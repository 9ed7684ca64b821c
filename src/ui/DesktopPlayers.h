#pragma once
// The desktop players on the session bus, for the dialog's choice of the one the MPRIS
// player drives.
#include <QList>
#include <QString>

struct DesktopPlayer {
  QString name;      // the part of the bus name after "org.mpris.MediaPlayer2."
  QString identity;  // the player's own name for people, else the name above
};

// One entry per player process (some register a second "….instance<pid>" name), the
// shorter name kept, sorted by identity. Empty without a session bus. Each player is
// asked for its Identity with a short time-out, so a hung one does not hold the dialog.
QList<DesktopPlayer> desktopPlayers();
