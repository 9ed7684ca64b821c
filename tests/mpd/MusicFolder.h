#pragma once
// A small music library made of generated, tagged files: FLAC, MP3, Opus and Ogg
// Vorbis; accents and CJK text in the tags; one song with an embedded JPEG picture,
// one folder with a PNG cover file, one song without tags.
#include <QString>
#include <QStringList>
#include <vector>

namespace mpdtest {

struct GeneratedSong {
  QString uri;  // relative to the music folder
  QString artist, title, album, genre, date;
  int seconds;
  QString track = {}, disc = {};  // the track and disc numbers' tags
};

// The songs in MPD's database order (folders and files by name).
const std::vector<GeneratedSong>& generatedSongs();

// The URIs of the songs with a picture of each kind.
inline const QString kEmbeddedPictureUri = QStringLiteral("Ensemble Ébène/Été indien/01 Prélude.flac");
inline const QString kCoverFileUri = QStringLiteral("坂本 龍/夏/01 夏の歌.flac");

// Every song's URI, by a short name.
inline const QString kPrelude = kEmbeddedPictureUri;
inline const QString kNocturne = QStringLiteral("Ensemble Ébène/Été indien/02 Nocturne.flac");
inline const QString kEvensong = QStringLiteral("Mixed/evensong.opus");
inline const QString kMorning = QStringLiteral("Mixed/morning.mp3");
inline const QString kUntagged = QStringLiteral("Mixed/untagged.ogg");
inline const QString kSummer = kCoverFileUri;

// Copies the library into folder, generating it once per test run; false (with the
// reason in *why) when a tool to make it is missing.
bool copyMusicTo(const QString& folder, QString* why);

// Copies the FLAC song from (a URI) to to (a URI) in musicFolder with its tags replaced
// by tags ("KEY=value" each); the reason when it failed, else empty.
QString copyRetagged(const QString& musicFolder, const QString& from, const QString& to, const QStringList& tags);

// The bytes of the pictures the library holds.
QByteArray embeddedJpeg();
QByteArray coverPng();

}  // namespace mpdtest
