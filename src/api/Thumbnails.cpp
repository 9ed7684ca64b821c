/*
 * Scales pictures off the event loop and keeps them on disk: scaledPicture() hands a copy of the
 * bytes to a pool thread, where scale() decodes, shrinks and encodes them, and posts the result to
 * the application object so the task finishes on the loop. ThumbnailFolder names each file by a
 * hash of the key, the side and the source digest, so a changed source misses find() and keep()
 * replaces the old file.
 */
#include "api/Thumbnails.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QSaveFile>
#include <QThreadPool>

namespace api {
namespace {

constexpr int kJpegQuality = 85;

std::optional<QByteArray> scale(const QByteArray& source, int side) {
  QImage image;
  if (!image.loadFromData(source)) return std::nullopt;
  // Only larger pictures shrink, keeping their aspect: 2000x1000 at side 512 becomes 512x256; a
  // 300x200 picture stays as it is.
  if (image.width() > side || image.height() > side)
    image = image.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  QByteArray out;
  QBuffer buffer(&out);
  buffer.open(QIODevice::WriteOnly);
  const bool jpeg = !image.hasAlphaChannel() && image.save(&buffer, "JPEG", kJpegQuality);
  if (!jpeg) {
    out.clear();
    // The failed JPEG attempt may have left bytes behind: empty the array and rewind before
    // writing PNG.
    buffer.seek(0);
    if (!image.save(&buffer, "PNG")) return std::nullopt;
  }
  return out;
}

}  // namespace

int thumbnailSide(int asked) {
  for (int side : kThumbnailSides)
    if (asked <= side) return side;
  return std::end(kThumbnailSides)[-1];
}

async::Task<std::optional<QByteArray>> scaledPicture(QByteArray source, int side) {
  async::Resolver<std::optional<QByteArray>> done;
  // The worker touches only its own copy; the result comes back through the loop.
  QThreadPool::globalInstance()->start([source = std::move(source), side, done]() mutable {
    std::optional<QByteArray> scaled = scale(source, side);
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [done = std::move(done), scaled = std::move(scaled)] { done.finish(scaled); },
        Qt::QueuedConnection);
  });
  return done.task();
}

QByteArray pictureType(const QByteArray& bytes) {
  return bytes.startsWith("\xFF\xD8") ? QByteArrayLiteral("image/jpeg") : QByteArrayLiteral("image/png");
}

ThumbnailFolder::ThumbnailFolder(QString folder) : folder_(std::move(folder)) {}

QString ThumbnailFolder::prefix(const QString& key, int side) const {
  const QByteArray name = QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha1).toHex().left(24);
  return QString::fromLatin1(name) + "-" + QString::number(side) + "-";
}

std::optional<QByteArray> ThumbnailFolder::find(const QString& key, int side, const QByteArray& sourceDigest) const {
  QFile file(folder_ + "/" + prefix(key, side) + QString::fromLatin1(sourceDigest));
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  return file.readAll();
}

void ThumbnailFolder::keep(const QString& key, int side, const QByteArray& sourceDigest, const QByteArray& bytes) const {
  if (!QDir().mkpath(folder_)) return;
  const QString start = prefix(key, side);
  const QString name = start + QString::fromLatin1(sourceDigest);
  // Files of the same key and side made from another source digest are removed before the new one
  // is written.
  for (const QString& older : QDir(folder_).entryList({start + "*"}, QDir::Files))
    if (older != name) QFile::remove(folder_ + "/" + older);
  QSaveFile file(folder_ + "/" + name);
  if (!file.open(QIODevice::WriteOnly)) return;
  file.write(bytes);
  file.commit();
}

}  // namespace api
