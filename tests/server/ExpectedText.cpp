/*
 * Builds the exact texts of web-remote responses from fixed HTML and XML fragments, so tests can
 * compare a whole response by plain string equality. Every body builder reads its fields list by
 * position: 0 to 5 are artist, title, album, genre, year and time, 6 is the playlist name and 7
 * the playlist id used in the link. Each multi-line text goes through lines, so line breaks are
 * always CR LF. normalTable and handheldTable need at least eight fields, while simpleTable and
 * xmlInfo need seven.
 */
#include "ExpectedText.h"

namespace expected {

// Join puts CR LF only between items, so {"", "<table>"} gives "\r\n<table>": a leading empty item
// makes the text start with a line break.
QString lines(const QStringList& lines) { return lines.join("\r\n"); }

// Adjacent literals concatenate into one line; each anchor but the last ends in a space, so
// anything appended must bring its own leading space.
const QString kControlBar = QStringLiteral(
    R"(<a title="Previous Song" class="button" href = "/prev">&lt;&lt;</a> )"
    R"(<a title="Play/Pause" class="button" href = "/playpause">&nbsp;&gt;&nbsp;</a> )"
    R"(<a title="Next Song" class="button" href = "/next">&gt;&gt;</a> )"
    R"(<a title="Now Playing" class="button" href = "/show">Now Playing</a> )"
    R"(<a title="Playlists" class="button" href = "/listpl">Playlists</a> )"
    R"(<a title="Vol+" class="button" href = "/volup">Vol+</a> )"
    R"(<a title="Vol-"  class="button" href = "/voldown">Vol-</a> )"
    R"(<a title="Mute"  class="button" href = "/mute">Mute</a>)");

// The space before the logout anchor continues the single-space separation of kControlBar.
QString loggedInControlBar() {
  return kControlBar + R"( <a title="Log out" class="button" href = "/logout">Log out</a>)";
}

// A one-cell table 240 wide wraps the unchanged bar.
QString handheldControlBar() {
  return "<table border=0 bgcolor=#FFFFFF width=240 cellpadding=0 cellspacing=0><tr><td>" + kControlBar +
         "</td></tr></table>";
}

namespace {
// Shared verbatim by normalTable and handheldTable, so both must change together if the page's row
// changes.
const QString kShuffleRepeatRow = QStringLiteral(
    "<tr><td colspan=2>Shuffle:<a href=/shuffleon>On</a>/<a href=/shuffleoff>Off</a>&nbsp;"
    "Repeat:<a href=/repeatoff>Off</a>/<a href=/repeatall>All</a>/<a href=/repeatone>One</a></td></tr>");
}

// tableAttributes is pasted directly after "<table", so a non-empty value must start with a space.
// artCell spans ten rows beside the labels. The playlist link takes its id from f[7] and its text
// from f[6].
QString normalTable(const QStringList& f, const QString& tableAttributes, const QString& artCell) {
  return lines({"",
                "<table" + tableAttributes + " border=0>",
                "<tr><td>Artist:</td><td>" + f[0] + "</td><td align=left valign=top rowspan=10>" + artCell +
                    "</td></tr>",
                "<tr><td>Title:</td><td>" + f[1] + "</td></tr>",
                "<tr><td>Album:</td><td>" + f[2] + "</td></tr>",
                "<tr><td>Genre:</td><td>" + f[3] + "</td></tr>",
                "<tr><td>Year:</td><td>" + f[4] + "</td></tr>",
                "<tr><td>Time:</td><td>" + f[5] + "</td></tr>",
                "<tr><td colspan=2>&nbsp;</td></tr>",
                "<tr><td colspan=2>&nbsp;</td></tr>",
                "<tr><td><i>Current Playlist:</i></td><td><i><a href=\"/showplaylist.qv?plid=" + f[7] + "\">" +
                    f[6] + "</a></i></td></tr>",
                kShuffleRepeatRow,
                "</table>"});
}

// The loop pairs labels[i] with f[i] for i = 0..5, so label order must match field order.
QString handheldTable(const QStringList& f) {
  QStringList out = {"", "<table bgcolor=#FFFFFF border=0 width=240 cellspadding=0 cellspacing=0>"};
  const char* labels[] = {"Artist:", "Title:", "Album:", "Genre:", "Year:", "Time:"};
  for (int i = 0; i < 6; ++i)
    out << "<tr><td width=\"60\">" + QString(labels[i]) + "</td><td width=\"180\">" + f[i] + "</td></tr>";
  // The playlist label is shorter here than in normalTable, but the link still uses f[7] as id and
  // f[6] as text.
  out << "<tr><td width=\"60\"><i>Playlist:</i></td><td><i><a href=\"/showplaylist.qv?plid=" + f[7] + "\">" +
             f[6] + "</a></i></td></tr>"
      << kShuffleRepeatRow << "</table>";
  return lines(out);
}

// Each field yields four lines (tr, label cell, value cell, /tr), with the ids "lbl" and "txt"
// plus the field name, e.g. lblArtist and txtArtist.
QString simpleTable(const QStringList& f) {
  QStringList out = {"", "<table id=\"info\" border=\"0\">"};
  const char* ids[] = {"Artist", "Title", "Album", "Genre", "Year", "Time", "Playlist"};
  for (int i = 0; i < 7; ++i) {
    const QString id = ids[i];
    // Only the seventh field, the playlist, gets a label that is not its id plus a colon.
    const QString label = i == 6 ? QStringLiteral("Current Playlist:") : id + ":";
    out << "<tr>" << "<td id=\"lbl" + id + "\">" + label + "</td>" << "<td id=\"txt" + id + "\">" + f[i] + "</td>"
        << "</tr>";
  }
  out << "</table>";
  return lines(out);
}

// mid(0, 7) takes at most the first seven fields, so a shorter list gives fewer lines instead of
// failing.
QString justText(const QStringList& f) { return lines(f.mid(0, 7)); }

// Unlike the HTML bodies there is no leading empty line, and the playlist id f[7] is not used.
QString xmlInfo(const QStringList& f) {
  return lines({"<QuaverlyInfo>", "<qvCurrentSong>", "<qvArtist>" + f[0] + "</qvArtist>",
                "<qvTitle>" + f[1] + "</qvTitle >", "<qvAlbum>" + f[2] + "</qvAlbum>",
                "<qvGenre>" + f[3] + "</qvGenre>", "<qvYear>" + f[4] + "</qvYear>",
                "<qvTime>" + f[5] + "</qvTime>", "</qvCurrentSong>", "<qvCurrentPlayList>",
                "<qvPlaylist>" + f[6] + "</qvPlaylist>", "</qvCurrentPlayList>", "</QuaverlyInfo>"});
}

// The logo row and the text after it are two adjacent literals, so they form one line of the page.
QString loginPage() {
  return lines({
      R"(<!DOCTYPE HTML PUBLIC "-//W3C//DTD HTML 3.2 Final//EN">)",
      "<html><head>",
      "<title>Quaverly</title>",
      "<style type=text/css>",
      R"(body,td,th {font-size:smaller;font-family: "Trebuchet MS",Verdana,Arial;})",
      "a {color:#7405E3;}",
      "a.button {padding:2px; color:#7405E3; text-decoration:none; border-style:solid; border-color: #7405E3; "
      "border-width:1px;}",
      "a.gbutton {font-size:smaller;padding:2px; color:#333333; text-decoration:none; border-style:solid; "
      "border-color: #333333; border-width:1px;}",
      ".hilite {text-decoration:none;background-color:#7405E3;color:#FFFFFF;}",
      "</style></head>",
      R"(<body><table><tr><td><img width="100" height="84" src="/ilogo.gif" /></td><td><h3>Quaverly</h3>Version )"
      "0.2.2 Beta</td></tr></table><p align=left></p>",
      R"(<p>You must enter a password<form name="qv" action="/login" method="post"><input name="password" type="password">)",
      R"(<input type="submit" value="Login"></form>)",
      "</body></html>",
  });
}

}  // namespace expected
