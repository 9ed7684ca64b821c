/*
 * Encodes a text with libqrencode into a flat, row-by-row vector of modules. dark answers for any
 * coordinate, and halfBlocks draws two module rows per line.
 */
#include "ui/QrCode.h"

#include <qrencode.h>

#include <memory>

QrCode QrCode::encode(const QString& text) {
  QrCode code;
  const std::unique_ptr<QRcode, decltype(&QRcode_free)> made(
      QRcode_encodeString(text.toUtf8().constData(), 0, QR_ECLEVEL_M, QR_MODE_8, 1), QRcode_free);
  if (!made) return code;
  code.size_ = made->width;
  code.modules_.resize(size_t(made->width) * size_t(made->width));
  // Only bit 0 of each byte tells dark from light.
  for (size_t i = 0; i < code.modules_.size(); ++i) code.modules_[i] = (made->data[i] & 1) != 0;
  return code;
}

bool QrCode::dark(int x, int y) const {
  if (x < 0 || y < 0 || x >= size_ || y >= size_) return false;
  return modules_[size_t(y) * size_t(size_) + size_t(x)];
}

QString QrCode::halfBlocks(bool colours) const {
  static const QString kBlackOnWhite = QStringLiteral("\x1b[30;47m");
  static const QString kReset = QStringLiteral("\x1b[0m");
  QString out;
  for (int y = -kQuietZone; y < size_ + kQuietZone; y += 2) {
    if (colours) out += kBlackOnWhite;
    for (int x = -kQuietZone; x < size_ + kQuietZone; ++x) {
      const bool upper = dark(x, y);
      // For size 21, rows run from -4 to 24, giving fifteen lines. On the last line y + 1 is 25,
      // so its lower half stays light.
      const bool lower = y + 1 < size_ + kQuietZone && dark(x, y + 1);
      out += upper ? (lower ? u'█' : u'▀') : (lower ? u'▄' : u' ');
    }
    if (colours) out += kReset;
    out += u'\n';
  }
  return out;
}
