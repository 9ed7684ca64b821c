// The served-player framing, both ends: any bytes from a player give a reply, a wait for
// more, or a malformed frame; any bytes from Quaverly are answered or refused by the
// player's loop without a crash; and any fields, every byte value included, arrive as
// they were sent, in both directions.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "ServeLoop.h"
#include "player/PlayerFraming.h"

namespace {

// A file in memory holding the bytes, read from its start.
int memoryFile(const QByteArray& bytes) {
  const int fd = memfd_create("fuzz", 0);
  if (fd < 0 || write(fd, bytes.constData(), size_t(bytes.size())) != bytes.size()) std::abort();
  lseek(fd, 0, SEEK_SET);
  return fd;
}

std::vector<std::vector<std::string>> serve(const QByteArray& input, int& result) {
  std::vector<std::vector<std::string>> calls;
  const int in = memoryFile(input);
  const int out = memoryFile({});
  result = qvplayer::serveCalls(in, out, [&](const std::vector<std::string>& fields) {
    calls.push_back(fields);
    return std::string("ok");
  });
  close(in);
  close(out);
  return calls;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));

  // Quaverly reading whatever a player wrote.
  const ReplyParse parsed = parseReply(bytes);
  if (parsed.status == ReplyParse::Complete &&
      (parsed.frameSize > bytes.size() || parsed.reply.size() >= parsed.frameSize))
    std::abort();
  // A player's reply frame around these bytes reads back as exactly them.
  const std::string frame = qvplayer::replyFrame(bytes.toStdString());
  const ReplyParse back = parseReply(QByteArray::fromStdString(frame));
  if (back.status != ReplyParse::Complete || back.reply != bytes || back.frameSize != qsizetype(frame.size()))
    std::abort();

  // The player's loop reading whatever arrives.
  int result = -1;
  serve(bytes, result);
  if (result != 0 && result != 2) std::abort();

  // A call of these bytes, cut into fields at every byte 0xff, arrives whole, unless it
  // has more fields than a player takes.
  QList<QByteArray> fields = bytes.split('\xff');
  const std::vector<std::vector<std::string>> calls = serve(encodeCall(fields), result);
  if (size_t(fields.size()) > qvplayer::kMaxCallFields) {
    if (result != 2 || !calls.empty()) std::abort();
    return 0;
  }
  if (result != 0 || calls.size() != 1 || calls[0].size() != size_t(fields.size())) std::abort();
  for (qsizetype i = 0; i < fields.size(); ++i)
    if (calls[0][size_t(i)] != fields[i].toStdString()) std::abort();
  return 0;
}
