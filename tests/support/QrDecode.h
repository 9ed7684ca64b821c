#pragma once
// Reading QR codes back as a phone would, with zbarimg: from a picture, or from the
// UTF-8 half blocks a terminal shows.
#include <QString>

namespace qvtest {

// Empty when zbarimg is there; else the reason to skip.
QString missingQrReader();

// The text of the one QR code in the picture file; empty when none is read.
QString decodeQrPicture(const QString& file);

// Draws half-block text ("▀", "▄", "█" dark, anything else light; colour escapes
// ignored) as a picture, each module a square of pixels, and reads it.
QString decodeQrBlocks(const QString& blocks);

}  // namespace qvtest
