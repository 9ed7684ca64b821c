/*
 * Reads length-prefixed call frames from a descriptor through one buffered Reader, hands each
 * call's fields to the answer function and writes its reply back in the same framing. readCount
 * parses every count and tells a clean end between frames from a cut or malformed frame.
 * serveCalls turns those outcomes into its exit codes. answerAsCalled chooses between this loop
 * and a single call taken from the command line.
 */
#include "ServeLoop.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <optional>

#include "CallWords.h"

namespace qvplayer {

namespace {

// A count is at most this many digits.
constexpr size_t kMaxCountDigits = 10;
// Largest field accepted, 64 MiB; a bigger count ends serving with 2 before any of its bytes are
// read.
constexpr size_t kMaxFieldBytes = 64u * 1024 * 1024;

class Reader {
 public:
  explicit Reader(int fd) : fd_(fd) {}

  // The next byte, or nothing at the end of input.
  std::optional<char> byte() {
    // byte and bytes draw on the same 64 KiB buffer, so a field's bytes and its closing line feed
    // are read from wherever the counts left off.
    if (pos_ == end_ && !fill()) return std::nullopt;
    return buf_[pos_++];
  }

  bool bytes(std::string& out, size_t count) {
    while (count > 0) {
      if (pos_ == end_ && !fill()) return false;
      const size_t take = std::min(count, end_ - pos_);
      out.append(buf_ + pos_, take);
      pos_ += take;
      count -= take;
    }
    return true;
  }

 private:
  bool fill() {
    for (;;) {
      const ssize_t n = ::read(fd_, buf_, sizeof buf_);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      pos_ = 0;
      end_ = static_cast<size_t>(n);
      return true;
    }
  }

  int fd_;
  char buf_[65536];
  size_t pos_ = 0, end_ = 0;
};

enum class Count { Value, EndOfInput, Malformed };

// A decimal count ended by a line feed.
Count readCount(Reader& in, size_t& value, bool firstOfFrame) {
  value = 0;
  for (size_t digits = 0;; ++digits) {
    const auto c = in.byte();
    // Input that ends before the first digit of a frame's field count is a clean end; ending
    // anywhere else is a cut frame.
    if (!c) return firstOfFrame && digits == 0 ? Count::EndOfInput : Count::Malformed;
    if (*c == '\n') return digits > 0 ? Count::Value : Count::Malformed;
    // At most ten digits, so "12345678901\n" is malformed; "0\n" is a valid count, an empty field
    // where a size is expected.
    if (*c < '0' || *c > '9' || digits == kMaxCountDigits) return Count::Malformed;
    value = value * 10 + static_cast<size_t>(*c - '0');
  }
}

bool writeAll(int fd, const std::string& data) {
  size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

std::string replyFrame(const std::string& reply) {
  // For example, "hello" becomes "5\nhello\n".
  return std::to_string(reply.size()) + '\n' + reply + '\n';
}

int serveCalls(int inFd, int outFd, const Answer& answer) {
  Reader in(inFd);
  for (;;) {
    size_t fieldCount = 0;
    const Count frame = readCount(in, fieldCount, true);
    if (frame == Count::EndOfInput) return 0;
    if (frame == Count::Malformed || fieldCount == 0 || fieldCount > kMaxCallFields) return 2;
    std::vector<std::string> fields(fieldCount);
    for (std::string& field : fields) {
      size_t size = 0;
      if (readCount(in, size, false) != Count::Value || size > kMaxFieldBytes) return 2;
      // An empty optional from byte also differs from '\n', so input that ends here returns 2.
      if (!in.bytes(field, size) || in.byte() != '\n') return 2;
    }
    // A failed write ends serving with 0, the same code as a clean end of input.
    if (!writeAll(outFd, replyFrame(answer(fields)))) return 0;  // Quaverly went away
  }
}

int answerAsCalled(int argc, char** argv, const ScriptAnswer& answer) {
  const std::string_view name = calledAs(argv[0]);
  if (name == "serve")
    return serveCalls(STDIN_FILENO, STDOUT_FILENO, [&](const std::vector<std::string>& fields) {
      // fields is never empty here, since serveCalls refuses a field count of zero.
      return answer(fields[0], std::vector<std::string_view>(fields.begin() + 1, fields.end()));
    });
  // Outside serve mode the reply is written unframed, and the exit code is 0 whatever the reply
  // says.
  const std::string reply = answer(name, std::vector<std::string_view>(argv + 1, argv + argc));
  std::fwrite(reply.data(), 1, reply.size(), stdout);
  return 0;
}

}  // namespace qvplayer
