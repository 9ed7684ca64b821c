/*
 * Builds a small tagged music library once per test run and hands out copies of it. It runs the
 * command-line tools sox, flac, metaflac, oggenc and ffmpeg into a sandbox folder. generate checks
 * that every tool is installed, makes the two pictures, then encodes each song from a fresh tone
 * WAV with the tool its extension calls for. copyMusicTo keeps generate's result in a
 * function-local static, so the library is built at most once and later calls only copy the tree.
 * The pictures sit in their own sandbox folder, shared by the generator, by embeddedJpeg and
 * coverPng, and by nothing in the music tree.
 */
#include "MusicFolder.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include "support/TestSupport.h"

namespace mpdtest {

namespace {

// Folders sort before files at each level, and names by their bytes, as in MPD.
const std::vector<GeneratedSong> kSongs = {
    {"Ensemble Ébène/Été indien/01 Prélude.flac", "Ensemble Ébène", "Prélude à l’été", "Été indien", "Classique",
     "1998-05-01", 61, "1/2", "1"},
    {"Ensemble Ébène/Été indien/02 Nocturne.flac", "Ensemble Ébène", "Nocturne & Fugue", "Été indien", "Classique",
     "1998", 75, "2/2", "1"},
    {"Mixed/evensong.opus", "Opus Choir", "Evensong", "Broadcasts", "Choral", "", 90},
    {"Mixed/morning.mp3", "Radio Sun", "Morning Show", "Broadcasts", "Talk", "2011", 64},
    {"Mixed/untagged.ogg", "", "", "", "", "", 70},
    {"坂本 龍/夏/01 夏の歌.flac", "坂本 龍", "夏の歌", "夏", "J-Pop", "2003", 80},
};

// Returns empty on success; otherwise the command line and at most 400 characters of its standard
// error. A program that cannot start, runs past 60 s, crashes or exits non-zero counts as a
// failure.
QString run(const QString& program, const QStringList& args) {
  QProcess p;
  p.start(program, args);
  if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
    return program + " " + args.join(' ') + ": " + QString::fromLocal8Bit(p.readAllStandardError()).left(400);
  return {};
}

// Kept outside the music root, so removing the library before generating it leaves the pictures in
// place.
QString pictureFolder() { return qvtest::sandboxRoot() + "/mpd-pictures"; }

// A picture in the given format, made by ffmpeg from a plain colour.
QString makePicture(const QString& name, const QString& colour) {
  const QString path = pictureFolder() + "/" + name;
  // An existing picture is kept, so every generation in one sandbox embeds and copies the same
  // bytes that embeddedJpeg and coverPng read back.
  if (QFile::exists(path)) return {};
  QDir().mkpath(pictureFolder());
  // A single 16x16 frame; ffmpeg takes the image format from the extension of the name.
  return run("ffmpeg", {"-v", "error", "-f", "lavfi", "-i", "color=" + colour + ":s=16x16", "-frames:v", "1", path});
}

QString makeSong(const QString& root, const GeneratedSong& s) {
  const QString path = root + "/" + s.uri;
  QDir().mkpath(QFileInfo(path).absolutePath());
  // One scratch WAV at the root is shared by all songs: made here, encoded, then removed at the
  // end of this call.
  const QString wav = root + "/tone.wav";
  // A quiet low-rate tone keeps the files small; the length is what MPD reports.
  if (QString e = run("sox", {"-n", "-r", "8000", "-c", "1", "-b", "16", wav, "synth", QString::number(s.seconds), "sine", "440",
                              "vol", "0.1"});
      !e.isEmpty())
    return e;
  const QString ext = QFileInfo(path).suffix();
  QString error;
  // Only tags with a value are written, so a song with an empty date (Evensong) has no DATE tag at
  // all rather than an empty one.
  if (ext == "flac") {
    QStringList args{"-s", "-f", "-o", path};
    for (const auto& [key, value] : {std::pair{"ARTIST", s.artist}, {"TITLE", s.title}, {"ALBUM", s.album},
                                     {"GENRE", s.genre}, {"DATE", s.date}, {"TRACKNUMBER", s.track},
                                     {"DISCNUMBER", s.disc}})
      if (!value.isEmpty()) args << "-T" << QString(key) + "=" + value;
    error = run("flac", args << wav);
    // The picture is added only after encoding succeeds, and only to the song whose URI is
    // kEmbeddedPictureUri.
    if (error.isEmpty() && s.uri == kEmbeddedPictureUri)
      error = run("metaflac", {"--import-picture-from=" + pictureFolder() + "/embedded.jpg", path});
  } else if (ext == "ogg") {
    // Written with no tags; the only Ogg song in kSongs is the untagged one.
    error = run("oggenc", {"-Q", "-o", path, wav});
  } else {
    // MP3 and Opus go through ffmpeg; track and disc numbers are not written for these formats.
    // Opus names its encoder explicitly; for MP3, ffmpeg chooses one from the extension.
    QStringList args{"-v", "error", "-y", "-i", wav};
    for (const auto& [key, value] : {std::pair{"artist", s.artist}, {"title", s.title}, {"album", s.album},
                                     {"genre", s.genre}, {"date", s.date}})
      if (!value.isEmpty()) args << "-metadata" << QString(key) + "=" + value;
    if (ext == "opus") args << "-c:a" << "libopus";
    error = run("ffmpeg", args << path);
  }
  // Removed whether or not encoding succeeded, so no tone.wav is left among the songs MPD scans.
  QFile::remove(wav);
  return error;
}

QString generate(const QString& root) {
  // Every tool is checked before anything is made, so a missing one is reported by name rather
  // than as a failed run halfway through.
  for (const char* tool : {"sox", "flac", "metaflac", "oggenc", "ffmpeg"})
    if (QStandardPaths::findExecutable(tool).isEmpty()) return QString("%1 is not installed").arg(tool);
  if (QString e = makePicture("embedded.jpg", "red"); !e.isEmpty()) return e;
  if (QString e = makePicture("cover.png", "blue"); !e.isEmpty()) return e;
  for (const GeneratedSong& s : kSongs)
    if (QString e = makeSong(root, s); !e.isEmpty()) return e;
  // QFileInfo::path of the URI gives the song's folder ("坂本 龍/夏"), where cover.png is placed
  // beside it. The copy's result is not checked.
  QFile::copy(pictureFolder() + "/cover.png", root + "/" + QFileInfo(kCoverFileUri).path() + "/cover.png");
  return {};
}

// Recurses into folders and stops at the first entry it cannot copy; QFile::copy fails when the
// target already exists.
bool copyTree(const QString& from, const QString& to) {
  QDir().mkpath(to);
  for (const QFileInfo& entry : QDir(from).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
    const QString target = to + "/" + entry.fileName();
    if (entry.isDir() ? !copyTree(entry.filePath(), target) : !QFile::copy(entry.filePath(), target)) return false;
  }
  return true;
}

}  // namespace

const std::vector<GeneratedSong>& generatedSongs() { return kSongs; }

bool copyMusicTo(const QString& folder, QString* why) {
  // Both statics are set on the first call only. The lambda first removes any library left in the
  // sandbox, then generates; a failure string is cached too, so every later call fails the same
  // way without trying again.
  static const QString root = qvtest::sandboxRoot() + "/mpd-music";
  static const QString failure = [] {
    QDir(root).removeRecursively();
    return generate(root);
  }();
  // why must point at a string; it is written only on failure.
  if (!failure.isEmpty()) {
    *why = "cannot generate the music library: " + failure;
    return false;
  }
  if (!copyTree(root, folder)) {
    *why = "cannot copy the music library to " + folder;
    return false;
  }
  return true;
}

// Meaningful only after the library has been generated, since both read from the picture folder.
QByteArray embeddedJpeg() { return qvtest::readFile(pictureFolder() + "/embedded.jpg"); }
QByteArray coverPng() { return qvtest::readFile(pictureFolder() + "/cover.png"); }

QString copyRetagged(const QString& musicFolder, const QString& from, const QString& to, const QStringList& tags) {
  const QString path = musicFolder + "/" + to;
  QDir().mkpath(QFileInfo(path).absolutePath());
  if (!QFile::copy(musicFolder + "/" + from, path)) return "cannot copy " + from + " to " + to;
  // Makes the copy writable by its owner, so metaflac can rewrite its tags.
  QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
  // All old tags are removed, then each given "KEY=value" is set; an empty list leaves the copy
  // with no tags.
  QStringList args{"--remove-all-tags"};
  for (const QString& tag : tags) args << "--set-tag=" + tag;
  return run("metaflac", args << path);
}

}  // namespace mpdtest
