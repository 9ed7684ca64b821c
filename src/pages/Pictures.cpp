/*
 * Loads the five fixed pictures into window1 and builds the responses that serve them and the
 * album art. Each Picture ties a file name to the window1 member holding its bytes, a content type
 * and the window1 member that keeps its header text. LoadImages and imageReply both walk that one
 * table. pictureReply builds the header lines, stores their serialized form in the given member
 * and then attaches the body.
 */
#include "pages/Pictures.h"

#include <QFile>
#include <QStringList>
#include <array>

#include "app/ActivityLog.h"
#include "app/Paths.h"
#include "app/ServerWindowState.h"
#include "app/HttpMessage.h"
#include "app/TextCodec.h"

namespace {

struct Picture {
  const char* name;
  // Member pointers let one table serve both for reading pictures into window1 and for answering
  // from it.
  QByteArray ServerWindowState::*bytes;
  const char* contentType;
  QString ServerWindowState::*header;
};

// In loading order.
const std::array<Picture, 5> kPictures = {{
    {"ilogo.gif", &ServerWindowState::slogo, "image/gif", &ServerWindowState::strGifHeader},
    {"eclairs.jpg", &ServerWindowState::image1, "image/jpeg", &ServerWindowState::strJpgHeader},
    {"middle.png", &ServerWindowState::image2, "image/png", &ServerWindowState::strPngHeader},
    {"middle_bar.png", &ServerWindowState::image3, "image/png", &ServerWindowState::strPngHeader},
    {"title.png", &ServerWindowState::image6, "image/png", &ServerWindowState::strPngHeader},
}};

// The response of a picture; its header block is kept in header as text.
http::Response pictureReply(QString& header, const QStringList& lines, const QByteArray& bytes) {
  http::Response response;
  // Each header line is converted to the page encoding before it is added.
  for (const QString& line : lines) response.headers << text::toPageEncoding(line);
  // Serialized before the body is set, so the kept header text holds no picture bytes.
  header = QString::fromLatin1(http::serialize(response));
  response.body = bytes;
  return response;
}

}  // namespace

void LoadImages() {
  const QString folder = paths::resourcesFolder() + "/images/";
  for (const Picture& picture : kPictures) {
    QFile file(folder + picture.name);
    if (!file.open(QIODevice::ReadOnly)) {
      Status("Cannot read picture " + file.fileName());
      // Returning ends the loop, so the pictures after this one are not read either.
      return;
    }
    window1.*picture.bytes = file.readAll();
  }
}

namespace pages {

std::optional<http::Response> imageReply(const QString& name) {
  for (const Picture& picture : kPictures) {
    if (name != picture.name) continue;
    const QByteArray& bytes = window1.*picture.bytes;
    QString& header = window1.*picture.header;
    return pictureReply(header,
                        {"Server: Quaverly", "Connection: close", "Cache-Control: max-age=86400, must-revalidate",
                         QString("Content-Type: ") + picture.contentType,
                         "Content-Length:" + QString::number(bytes.size())},
                        bytes);
  }
  return std::nullopt;
}

QByteArray imageResponse(const QString& name) {
  const std::optional<http::Response> reply = imageReply(name);
  // An unknown name gives empty bytes rather than an error response.
  return reply ? http::serialize(*reply) : QByteArray();
}

http::Response albumArtReply(const QString& contentType, const QByteArray& bytes) {
  // Any content type other than "image/png" has its header kept in the JPEG member.
  QString& header = contentType == "image/png" ? window1.strPngHeader : window1.strJpgHeader;
  return pictureReply(header,
                      {"Server: Quaverly", "Connection: close",
                       "Cache-Control: max-age=0, no-store, no-cache, must-revalidate, post-check=0, pre-check=0",
                       "Pragma: no-cache", "Expires: 0", "Content-Type: " + contentType,
                       "Content-Length:" + QString::number(bytes.size())},
                      bytes);
}

QByteArray albumArtHeader(const QString& contentType, qint64 byteCount) {
  // A zero-filled body of byteCount bytes gives the right Content-Length line, and clearing it
  // leaves only the header block to serialize. For example, 5000 gives "Content-Length:5000" and
  // no body. The call also replaces the header text kept in window1.
  http::Response reply = albumArtReply(contentType, QByteArray(qsizetype(byteCount), '\0'));
  reply.body.clear();
  return http::serialize(reply);
}

}  // namespace pages
