#pragma once
// What a player's listing lines and playlist entries may bring into a page. Our players
// write them as the contract has them (docs/players.md, "Reply formats"), every value
// escaped where it stands; a script of one's own may send anything, a name holding the
// "%@" separator included. So a line or an entry of any other shape shows as text,
// never as markup.
#include <QString>
#include <QStringView>

namespace pages {

// Appends the listing line as it is when it is a link that plays a track (the player's
// <a href="/playsong.qv?...">Artist - Title</a>, or the database's with its hilite
// class) with no markup in its address or text; else the line HTML-escaped.
void appendListingLine(QString& out, QStringView line);

// The playlist entry (an id, a double quote, a backslash, ">" and a name) as it is when
// neither part holds markup; else with the id percent-encoded and the name escaped.
QString shownPlaylistEntry(const QString& entry);

}  // namespace pages
