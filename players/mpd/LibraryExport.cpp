/*
 * Builds an XML property-list library file from MPD's database: a Tracks dictionary keyed by each
 * song's id, then a Playlists array with the whole-library playlist first and each stored playlist
 * after it in name order. writeLibraryFile drives the work. It asks Session for the ids and MPD
 * for the songs, appends text through appendTrack, appendPlaylist and keyValue, and then writes
 * the file atomically. Playlist items name tracks only by id, so each id must match the one
 * written in Tracks.
 */
#include "LibraryExport.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>

#include "Files.h"
#include "Text.h"

namespace qvmpd {

namespace {

// Writes one key/value line of the plist. Only the value is escaped, so key and element must
// already be valid XML. For example, key "Name", element "string" and value "Blue" give
// <key>Name</key><string>Blue</string> followed by a line end.
void keyValue(std::string& out, std::string_view indent, std::string_view key, std::string_view element,
              std::string_view value) {
  out += indent;
  out += "<key>";
  out += key;
  out += "</key><";
  out += element;
  out += ">";
  out += qvplayer::htmlEscape(value);  // the same five entities serve XML
  out += "</";
  out += element;
  out += ">\n";
}

// "FLAC audio file", "MP3 audio file": the kind after the file's extension.
std::string kindOf(const Song& song) {
  // rfind searches the whole URI, folders included. "x/y.flac" gives "FLAC audio file". "a.b/song"
  // gives the extension "B/SONG", which holds a slash, so the result is "Audio file".
  const size_t dot = song.uri.rfind('.');
  std::string extension = dot == std::string::npos ? std::string() : song.uri.substr(dot + 1);
  // Passing each char as unsigned char keeps toupper defined for bytes above 127.
  std::transform(extension.begin(), extension.end(), extension.begin(), [](unsigned char c) { return std::toupper(c); });
  return extension.empty() || extension.find('/') != std::string::npos ? "Audio file" : extension + " audio file";
}

// Track ID, Name, Kind, Total Time and Location are always written. Artist, Album Artist, Album
// and Genre are left out when empty. Disc, track and year are left out when their number comes
// back empty.
void appendTrack(std::string& out, const std::string& id, const Song& song) {
  // The same id is both the dictionary key and the Track ID value, and playlists refer to the
  // track by it.
  out += "\t\t<key>" + id + "</key>\n\t\t<dict>\n";
  keyValue(out, "\t\t\t", "Track ID", "integer", id);
  keyValue(out, "\t\t\t", "Name", "string", displayName(song));
  if (!song.artist.empty()) keyValue(out, "\t\t\t", "Artist", "string", song.artist);
  if (!song.albumArtist.empty()) keyValue(out, "\t\t\t", "Album Artist", "string", song.albumArtist);
  if (!song.album.empty()) keyValue(out, "\t\t\t", "Album", "string", song.album);
  if (!song.genre.empty()) keyValue(out, "\t\t\t", "Genre", "string", song.genre);
  keyValue(out, "\t\t\t", "Kind", "string", kindOf(song));
  keyValue(out, "\t\t\t", "Total Time", "integer", std::to_string(song.durationMs));
  if (const std::string disc = leadingNumber(song.discNumber); !disc.empty())
    keyValue(out, "\t\t\t", "Disc Number", "integer", disc);
  if (const std::string track = leadingNumber(song.trackNumber); !track.empty())
    keyValue(out, "\t\t\t", "Track Number", "integer", track);
  if (const std::string year = yearOf(song); !year.empty()) keyValue(out, "\t\t\t", "Year", "integer", year);
  keyValue(out, "\t\t\t", "Location", "string", song.uri);
  out += "\t\t</dict>\n";
}

// The whole-library playlist carries the "Master" flag as its second pair.
void appendPlaylist(std::string& out, std::string_view name, const std::string& id, bool master,
                    const std::vector<std::string>& trackIds) {
  out += "\t\t<dict>\n";
  keyValue(out, "\t\t\t", "Name", "string", name);
  // The flag sits between Name and Playlist ID only for the whole-library playlist.
  if (master) out += "\t\t\t<key>Master</key><true/>\n";
  keyValue(out, "\t\t\t", "Playlist ID", "integer", id);
  out += "\t\t\t<key>Playlist Items</key>\n\t\t\t<array>\n";
  for (const std::string& trackId : trackIds)
    out += "\t\t\t\t<dict>\n\t\t\t\t\t<key>Track ID</key><integer>" + trackId + "</integer>\n\t\t\t\t</dict>\n";
  out += "\t\t\t</array>\n\t\t</dict>\n";
}

std::string absolute(const std::string& folder) {
  char resolved[PATH_MAX];
  // When realpath fails, the folder comes back as given, which may be relative.
  return ::realpath(folder.c_str(), resolved) ? std::string(resolved) : folder;
}

}  // namespace

std::string writeLibraryFile(Session& s) {
  qvplayer::makeFolders(s.env().dataDir);  // so that its absolute path can be resolved
  const std::vector<Song> songs = s.mpd().allSongs();
  std::string out =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<!DOCTYPE plist PUBLIC \"-//Apple Computer//DTD PLIST 1.0//EN\" "
      "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
      "<plist version=\"1.0\">\n<dict>\n"
      "\t<key>Tracks</key>\n\t<dict>\n";
  std::vector<std::string> libraryIds;
  for (const Song& song : songs) {
    // libraryIds follows the order of songs, so the whole-library playlist lists every song in
    // database order.
    libraryIds.push_back(s.trackId(song));
    appendTrack(out, libraryIds.back(), song);
  }
  out += "\t</dict>\n\t<key>Playlists</key>\n\t<array>\n";
  appendPlaylist(out, kLibraryName, s.libraryId(), true, libraryIds);
  std::vector<std::string> names = s.mpd().storedPlaylists();
  // Sorting by name keeps the playlist order the same from one export to the next, whatever order
  // MPD lists them in.
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    std::vector<std::string> ids;
    // One MPD round trip per stored playlist. A song listed twice gets its id twice.
    for (const Song& song : s.mpd().playlistSongs(name)) ids.push_back(s.trackId(song));
    appendPlaylist(out, name, s.playlistId(name), false, ids);
  }
  out += "\t</array>\n</dict>\n</plist>\n";

  const std::string path = absolute(s.env().dataDir) + "/library.xml";
  // On failure the message is returned instead of a path, and save is not called.
  if (!qvplayer::writeFileAtomically(path, out))
    return "Could not write the library file " + path + ".";
  s.save();  // the ids in the file must outlive this call
  return path;
}

}  // namespace qvmpd
