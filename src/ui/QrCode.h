#pragma once
// A QR code of a text, as libqrencode makes it: a square of modules, each dark or light,
// and the code drawn with UTF-8 half blocks for a terminal.
#include <QString>
#include <vector>

class QrCode {
 public:
  // The light margin around the code that a reader needs, in modules.
  static constexpr int kQuietZone = 4;

  // The code of the text (medium error correction); null when it does not fit in one.
  static QrCode encode(const QString& text);

  bool isNull() const { return size_ == 0; }
  // Modules across (and down), without the quiet zone.
  int size() const { return size_; }
  // Outside the code, in the quiet zone, every module is light.
  bool dark(int x, int y) const;

  // The code with its quiet zone, two rows of modules a line: the dark ones drawn in
  // "▀", "▄" and "█", the light ones blank. With colours, each line is black on white
  // whatever the terminal's own colours are, so it reads on dark terminals too.
  QString halfBlocks(bool colours) const;

 private:
  int size_ = 0;
  std::vector<bool> modules_;
};
