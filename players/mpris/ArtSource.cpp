/*
 * Turns an MPRIS art URL into picture bytes, chosen by its scheme. A data: URL is decoded in place
 * and a local file is read. An http or https URL is fetched through a short-lived network manager
 * with its own event loop. A failure, an unknown scheme or a picture over kMaxPictureBytes all
 * give an empty array, so callers only test for emptiness.
 */
#include "ArtSource.h"

#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>
#include <QUrl>

namespace qvmpris {

namespace {

QByteArray readFile(const QString& path) {
  QFile file(path);
  // The size is checked before reading, so an oversized file is never loaded.
  if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxPictureBytes) return {};
  return file.readAll();
}

// data:[<type>][;base64],<payload>
QByteArray decodeData(const QString& url) {
  const qsizetype comma = url.indexOf(',');
  if (comma < 0) return {};
  // The payload is percent-decoded first, then base64-decoded only when the part before the comma
  // ends in ;base64; the media type is ignored.
  const QByteArray payload = QByteArray::fromPercentEncoding(url.mid(comma + 1).toLatin1());
  const QByteArray picture = url.left(comma).endsWith(";base64") ? QByteArray::fromBase64(payload) : payload;
  return picture.size() > kMaxPictureBytes ? QByteArray() : picture;
}

QByteArray fetch(const QUrl& url) {
  QNetworkAccessManager network;
  QNetworkRequest request(url);
  request.setTransferTimeout(kFetchTimeoutMs);
  QNetworkReply* reply = network.get(request);
  QEventLoop loop;
  bool tooLarge = false;
  // Progress is watched so that a download is aborted as soon as it passes the cap, not after it
  // completed.
  QObject::connect(reply, &QNetworkReply::downloadProgress, &loop, [&](qint64 received, qint64) {
    if (received > kMaxPictureBytes) {
      tooLarge = true;
      reply->abort();
    }
  });
  QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
  // The timer bounds the whole fetch besides the transfer time-out; the abort makes the reply
  // finish, which quits the loop.
  QTimer::singleShot(kFetchTimeoutMs, &loop, [reply] { reply->abort(); });
  // A reply already finished will not emit finished again, so the loop runs only while it is
  // pending.
  if (!reply->isFinished()) loop.exec();
  // An abort leaves an error on the reply, so a timed-out or oversized fetch gives an empty array.
  const QByteArray body = reply->error() == QNetworkReply::NoError && !tooLarge ? reply->readAll() : QByteArray();
  return body;
}

}  // namespace

QByteArray pictureAt(const QString& artUrl) {
  const QUrl url(artUrl);
  // data: is tested on the raw string, before the scheme checks below.
  if (artUrl.startsWith("data:")) return decodeData(artUrl);
  if (url.isLocalFile()) return readFile(url.toLocalFile());
  if (url.scheme() == "http" || url.scheme() == "https") return fetch(url);
  return {};
}

}  // namespace qvmpris
