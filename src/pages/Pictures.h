#pragma once
// The five fixed pictures, read once into window1 and served from memory with a header
// block that lets browsers cache them for a day; and the header block of the album art,
// which must never be cached.
#include <QByteArray>
#include <QString>
#include <optional>

#include "app/HttpMessage.h"

// Reads "ilogo.gif", "eclairs.jpg", "middle.png", "middle_bar.png" and "title.png" from
// the resources' images folder into window1.slogo, image1, image2, image3 and image6.
// A picture that cannot be read is logged and ends the loading: it and the pictures
// after it stay empty.
void LoadImages();

namespace pages {

// The response for one of the five picture names (its header block also kept in the
// matching window1.strGifHeader, strJpgHeader or strPngHeader); nothing for any other
// name.
std::optional<http::Response> imageReply(const QString& name);
// The same as bytes; empty for any other name.
QByteArray imageResponse(const QString& name);

// The response with the album art's bytes, for contentType "image/jpeg" or "image/png";
// its header block is also kept in window1.strJpgHeader or strPngHeader.
http::Response albumArtReply(const QString& contentType, const QByteArray& bytes);
// The header block alone, for byteCount bytes.
QByteArray albumArtHeader(const QString& contentType, qint64 byteCount);

}  // namespace pages
