#pragma once
// Pictures scaled down once with Qt's image code, beside the event loop, and kept in the
// data folder: a grid of covers costs the player one picture per album, not one per
// visit, and the loop never waits for a large picture to be decoded.
#include <QByteArray>
#include <QString>
#include <optional>

#include "app/Async.h"

namespace api {

// The sides a thumbnail is made in: what is asked for, rounded up (at most the largest).
inline constexpr int kThumbnailSides[] = {128, 256, 512, 1024};
int thumbnailSide(int asked);

// The picture scaled to fit a square of that side (never enlarged), as JPEG, or as PNG
// when it has transparency; nothing when the bytes are no picture Qt reads. Decoded and
// scaled on a worker thread; the task finishes on the event loop.
async::Task<std::optional<QByteArray>> scaledPicture(QByteArray source, int side);

// The content type of picture bytes by their first bytes: image/jpeg, else image/png.
QByteArray pictureType(const QByteArray& bytes);

// The thumbnails kept in the data folder, each named by whose picture it is (key), its
// side and the picture it was made from (a digest of the source's bytes).
class ThumbnailFolder {
 public:
  explicit ThumbnailFolder(QString folder);
  // The kept thumbnail, or nothing.
  std::optional<QByteArray> find(const QString& key, int side, const QByteArray& sourceDigest) const;
  // Keeps the thumbnail, written whole or not at all, and forgets those made from an
  // older picture of the same key and side.
  void keep(const QString& key, int side, const QByteArray& sourceDigest, const QByteArray& bytes) const;

 private:
  QString prefix(const QString& key, int side) const;
  QString folder_;
};

}  // namespace api
