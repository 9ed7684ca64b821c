// Any track's or album's picture, as a thumbnail: the player says where the picture is,
// it is scaled once and kept, and the browser keeps it too (ETag, a long max-age). A
// track without a picture gets a placeholder.
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include "api/Calls.h"
#include "api/PlayerCalls.h"
#include "api/Thumbnails.h"
#include "app/ModMain.h"
#include "app/Paths.h"
#include "db/AlbumRows.h"
#include "player/PlayerFolder.h"
#include "player/StructuredReply.h"

namespace api {
namespace {

// Pictures change seldom, and a changed one is asked for under a new ETag once the
// browser asks again.
constexpr char kKeptPicture[] = "Cache-Control: max-age=604800";
// A thumbnail made in this run is served without asking the player again for this long.
constexpr qint64 kRememberedMs = 10 * 60 * 1000;
constexpr int kDefaultSide = 512;
// Thumbnails kept in memory at most (a few megabytes); past that they are read again
// from the data folder.
constexpr qsizetype kRememberedAtMost = 256;

// A square with a quaver, in the app's colours, for a track without a picture.
const QByteArray kPlaceholder =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 120 120\">"
    "<rect width=\"120\" height=\"120\" fill=\"#e4ddf0\"/>"
    "<path d=\"M54 30v44a12 12 0 1 0 6 10V48l20 8V44z\" fill=\"#7405e3\" opacity=\".55\"/></svg>";

struct Thumbnail {
  QByteArray bytes;
  QByteArray etag;
  qint64 madeAt = 0;  // ms since the epoch
};

QHash<QString, Thumbnail>& remembered() {
  static QHash<QString, Thumbnail> thumbnails;
  return thumbnails;
}

// The player's tracks: ids are the player's own.
QString keyOf(const QString& trackId) { return playerFolder(modMain.player) + QChar(0) + trackId; }

ApiResponse picture(const http::Request& request, const QByteArray& type, const QByteArray& bytes,
                    const QByteArray& etag, const char* caching) {
  http::Response out;
  const bool unchanged = request.header(u"if-none-match") == QString::fromLatin1(etag);
  out.status = unchanged ? "304 Not Modified" : "200 OK";
  out.headers = {"Server: Quaverly", "Content-Type: " + type, caching, "ETag: " + etag};
  if (!unchanged) out.body = bytes;
  out.headers << "Content-Length: " + QByteArray::number(out.body.size());
  ApiResponse answer;
  answer.status = unchanged ? 304 : 200;
  answer.raw = out;
  return answer;
}

// Kept a while by the browser; not at all when the player could not say.
ApiResponse placeholder(const http::Request& request, bool known) {
  return picture(request, "image/svg+xml", kPlaceholder, "\"placeholder\"",
                 known ? "Cache-Control: max-age=3600" : "Cache-Control: no-store");
}

// The picture file the player names: a regular file in the private temporary folder.
std::optional<QByteArray> pictureFile(const QString& path) {
  const QString temp = paths::tempItemsFolder();
  const QFileInfo info(path);
  if (temp.isEmpty() || !info.isAbsolute() || info.isSymLink() || !info.isFile()) return std::nullopt;
  const QString inside = QFileInfo(temp).canonicalFilePath() + "/";
  if (!info.canonicalFilePath().startsWith(inside)) return std::nullopt;
  QFile file(info.filePath());
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  return file.readAll();
}

std::variant<int, ApiResponse> sideOf(const http::Request& request) {
  const std::optional<QString> text = request.parameter("size");
  if (!text) return thumbnailSide(kDefaultSide);
  bool ok = false;
  const int asked = text->toInt(&ok);
  if (!ok || asked < 1 || asked > 4096) return error(400, QStringLiteral("size must be a whole number from 1 to 4096."));
  return thumbnailSide(asked);
}

Answer trackPicture(const http::Request& request, const QString& trackId) {
  const auto sized = sideOf(request);
  if (const auto* refused = std::get_if<ApiResponse>(&sized)) co_return *refused;
  const int side = std::get<int>(sized);
  const QString key = keyOf(trackId) + QChar(0) + QString::number(side);
  const auto known = remembered().constFind(key);
  if (known != remembered().cend() && QDateTime::currentMSecsSinceEpoch() - known->madeAt < kRememberedMs)
    co_return picture(request, pictureType(known->bytes), known->bytes, known->etag, kKeptPicture);

  const PlayerReply reply = co_await player::art(trackId);
  if (reply.unavailable) co_return placeholder(request, false);
  const QList<QStringList> records = parseRecords(reply.text);
  const QString kind = records.isEmpty() ? QString() : records.front().value(0);
  if (kind == QLatin1String("message")) co_return error(404, records.front().value(1));
  const std::optional<QByteArray> source =
      kind == QLatin1String("art") ? pictureFile(records.front().value(1)) : std::nullopt;
  // An empty path, or a player without the word: no picture to show.
  if (!source) co_return placeholder(request, true);

  const QByteArray digest = QCryptographicHash::hash(*source, QCryptographicHash::Sha1).toHex().left(20);
  const ThumbnailFolder folder(paths::dataFolder() + "/thumbnails");
  std::optional<QByteArray> bytes = folder.find(keyOf(trackId), side, digest);
  if (!bytes) {
    const std::optional<QByteArray> scaled = co_await scaledPicture(*source, side);
    if (!scaled) co_return placeholder(request, true);
    folder.keep(keyOf(trackId), side, digest, *scaled);
    bytes = scaled;
  }
  const QByteArray etag = "\"" + digest + "-" + QByteArray::number(side) + "\"";
  if (remembered().size() >= kRememberedAtMost) remembered().clear();
  remembered().insert(key, {*bytes, etag, QDateTime::currentMSecsSinceEpoch()});
  co_return picture(request, pictureType(*bytes), *bytes, etag, kKeptPicture);
}

}  // namespace

Answer getTrackArt(const http::Request& request, const QString& id) {
  const ApiResponse answered = co_await trackPicture(request, id);
  co_return answered;
}

Answer getAlbumArt(const http::Request& request, const QString& id) {
  if (!modMain.loadcomplete) co_return error(409, QStringLiteral("Albums need the track database."));
  const std::optional<db::AlbumInfoRow> album = db::albumRow(id);
  if (!album) co_return error(404, QStringLiteral("No such album."));
  const ApiResponse answered = co_await trackPicture(request, album->coverTrackId);
  co_return answered;
}

}  // namespace api
