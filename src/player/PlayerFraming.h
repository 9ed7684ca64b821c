#pragma once
// The framing between Quaverly and a served player (docs/players.md): every field is its
// byte count in decimal, a line feed, the bytes, and a line feed, so any byte value
// travels intact. A call is the number of its fields on a line, then the fields (the
// script name, the command word, the arguments); a reply is one field.
#include <QByteArray>
#include <QList>
#include <optional>

// Longer replies are taken as a player out of step, not as data.
inline constexpr qsizetype kMaxReplyBytes = 64 * 1024 * 1024;

QByteArray encodeCall(const QList<QByteArray>& fields);

struct ReplyParse {
  enum Status { Incomplete, Complete, Malformed } status = Incomplete;
  QByteArray reply;      // when Complete
  qsizetype frameSize = 0;  // bytes of the buffer the reply took, when Complete
};

// Reads one reply frame from the start of buffer.
ReplyParse parseReply(const QByteArray& buffer);

