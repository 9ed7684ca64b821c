/*
 * Turns QR codes back into text by running zbarimg. decodeQrPicture reads a picture file.
 * decodeQrBlocks first redraws terminal half-block text as a greyscale PGM picture in the sandbox,
 * then passes that file to decodeQrPicture. missingQrReader lets a test skip when the tool is not
 * on the PATH.
 */
#include "support/QrDecode.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringList>
#include <vector>

#include "support/TestSupport.h"

namespace qvtest {

QString missingQrReader() {
  if (QStandardPaths::findExecutable(QStringLiteral("zbarimg")).isEmpty())
    return QStringLiteral("zbarimg is not installed (tools/prerequisites.sh --tests installs zbar-tools)");
  return {};
}

QString decodeQrPicture(const QString& file) {
  QProcess zbar;
  // --raw prints the payload alone, and -Sdisable followed by -Sqrcode.enable turns every
  // symbology off except QR.
  zbar.start(QStringLiteral("zbarimg"), {"--raw", "-q", "-Sdisable", "-Sqrcode.enable", file});
  // The event loop keeps running while this waits. After 30 s a zbarimg that is still running is
  // killed, and whatever it printed so far is still read.
  waitUntil([&] { return zbar.state() == QProcess::NotRunning; }, 30000);
  if (zbar.state() != QProcess::NotRunning) {
    zbar.kill();
    zbar.waitForFinished(5000);
  }
  QString text = QString::fromUtf8(zbar.readAllStandardOutput());
  if (text.endsWith('\n')) text.chop(1);
  return text;
}

QString decodeQrBlocks(const QString& blocks) {
  constexpr int kScale = 8;
  QString plain = blocks;
  // Colour escapes such as ESC[0m are removed so that only the block characters count towards the
  // widths.
  plain.remove(QRegularExpression(QStringLiteral("\x1b\\[[0-9;]*m")));
  const QStringList lines = plain.split('\n', Qt::SkipEmptyParts);
  qsizetype width = 0;
  for (const QString& line : lines) width = std::max(width, line.size());
  // Two rows of modules a line; a margin of light modules around all.
  const int columns = int(width) + 8;
  // Example: 10 lines at most 25 characters wide give 33 columns and 28 rows, because each line
  // holds two module rows and 4 light modules border every side.
  const int rows = int(lines.size()) * 2 + 8;
  std::vector<bool> dark(size_t(columns) * size_t(rows), false);
  for (int y = 0; y < lines.size(); ++y)
    for (int x = 0; x < lines[y].size(); ++x) {
      const QChar c = lines[y][x];
      const bool upper = c == u'█' || c == u'▀';
      const bool lower = c == u'█' || c == u'▄';
      // Character x of line y covers module rows 2y+4 and 2y+5 in column x+4, where the 4 is the
      // margin.
      dark[size_t(2 * y + 4) * size_t(columns) + size_t(x + 4)] = upper;
      dark[size_t(2 * y + 5) * size_t(columns) + size_t(x + 4)] = lower;
    }
  // A plain PGM picture: 0 black, 255 white.
  QByteArray pgm = "P5\n" + QByteArray::number(columns * kScale) + " " + QByteArray::number(rows * kScale) + "\n255\n";
  // Each module becomes a kScale by kScale square, so pixel (x, y) takes the value of module (x/8,
  // y/8).
  for (int y = 0; y < rows * kScale; ++y)
    for (int x = 0; x < columns * kScale; ++x)
      pgm += dark[size_t(y / kScale) * size_t(columns) + size_t(x / kScale)] ? char(0) : char(255);
  // The counter gives every call its own file name within the run.
  static int pictures = 0;
  const QString file = sandboxRoot() + "/qr-blocks-" + QString::number(++pictures) + ".pgm";
  writeFile(file, pgm);
  return decodeQrPicture(file);
}

}  // namespace qvtest
