/*
 * Writes calls and reads replies in the count-prefixed framing. encodeCall writes the field count,
 * then each field as its count and bytes. parseReply looks only at the start of the buffer and
 * says whether a whole frame is there, is still arriving, or cannot be a frame.
 */
#include "player/PlayerFraming.h"

#include <algorithm>

namespace {

// A byte count is at most this many digits; more means the stream is not ours.
constexpr qsizetype kMaxCountDigits = 10;

bool allDigits(const QByteArray& bytes) {
  return bytes.size() <= kMaxCountDigits &&
         std::all_of(bytes.begin(), bytes.end(), [](char c) { return c >= '0' && c <= '9'; });
}

void appendField(QByteArray& out, const QByteArray& bytes) {
  out += QByteArray::number(bytes.size());
  out += '\n';
  out += bytes;
  out += '\n';
}

}  // namespace

QByteArray encodeCall(const QList<QByteArray>& fields) {
  QByteArray out = QByteArray::number(fields.size()) + '\n';
  for (const QByteArray& field : fields) appendField(out, field);
  return out;
}

ReplyParse parseReply(const QByteArray& buffer) {
  const qsizetype lineEnd = buffer.indexOf('\n');
  if (lineEnd < 0) {
    // With no line feed yet, a run of digits, or an empty buffer, may be a count still arriving;
    // any other byte cannot start a frame.
    return {allDigits(buffer) ? ReplyParse::Incomplete : ReplyParse::Malformed, {}, 0};
  }
  const QByteArray digits = buffer.left(lineEnd);
  // An empty count line is malformed, and the ten-digit limit keeps toLongLong within range.
  bool ok = !digits.isEmpty() && allDigits(digits);
  const qlonglong count = ok ? digits.toLongLong(&ok) : 0;
  if (!ok || count > kMaxReplyBytes) return {ReplyParse::Malformed, {}, 0};
  // For "3\nabc\n": lineEnd 1, count 3, frameSize 1 + 1 + 3 + 1 = 6.
  const qsizetype frameSize = lineEnd + 1 + count + 1;
  if (buffer.size() < frameSize) return {ReplyParse::Incomplete, {}, 0};
  // The byte after the field must be the closing line feed, else the stream is out of step.
  if (buffer.at(frameSize - 1) != '\n') return {ReplyParse::Malformed, {}, 0};
  return {ReplyParse::Complete, buffer.mid(lineEnd + 1, count), frameSize};
}
