/*
 * Turns a stream of bytes into text lines through one fixed buffer. Both line readers clear the
 * caller's string and pass it to Take, which appends stretches of the buffer while AtEnd refills
 * it through Fill once it is used up. The unread bytes run from begin_ up to end_; after ended_ is
 * set, the source is not read again.
 */
#include "parsing/line_reader.h"

#include <algorithm>
#include <cstring>

namespace quillmark {

namespace {
constexpr std::size_t kBufferSize = 64 * 1024;
constexpr char kCtrlZ = 26;
}  // namespace

std::size_t StringByteSource::Read(char* buffer, std::size_t capacity) {
  const std::size_t n = std::min(capacity, bytes_.size() - offset_);
  std::memcpy(buffer, bytes_.data() + offset_, n);
  offset_ += n;
  return n;
}

LineReader::LineReader(ByteSource& source)
    : source_(source), buffer_(std::make_unique_for_overwrite<char[]>(kBufferSize)) {}

bool LineReader::Fill() {
  if (ended_) return false;
  begin_ = 0;
  end_ = source_.Read(buffer_.get(), kBufferSize);
  if (end_ == 0) {
    ended_ = true;
    return false;
  }
  // A Ctrl-Z ends the input: keep only what stands before it.
  const void* z = std::memchr(buffer_.get(), kCtrlZ, end_);
  // With "ab", Ctrl-Z, "cd" in the buffer, end_ becomes 2: "ab" is still delivered, and ended_
  // stops the next refill.
  if (z != nullptr) {
    end_ = static_cast<std::size_t>(static_cast<const char*>(z) - buffer_.get());
    ended_ = true;
  }
  return end_ > 0;
}

bool LineReader::AtEnd() {
  while (begin_ == end_) {
    if (!Fill()) return true;
  }
  return false;
}

void LineReader::ReadLine(std::string& line) {
  line.clear();
  Take(line, false);
}

bool LineReader::ReadTypedLine(std::string& line) {
  line.clear();
  return Take(line, true);
}

bool LineReader::Take(std::string& line, bool keep_returns) {
  while (!AtEnd()) {
    const char* start = buffer_.get() + begin_;
    const std::size_t available = end_ - begin_;
    const void* lf = std::memchr(start, '\n', available);
    // Without a line feed the stretch is all that is buffered, and the loop goes on after a
    // refill, so a line may span several buffers.
    const std::size_t take =
        lf == nullptr ? available : static_cast<std::size_t>(static_cast<const char*>(lf) - start);
    if (keep_returns) {
      line.append(start, take);
    } else {
      // Copy the stretch without its carriage returns.
      const char* p = start;
      const char* stop = start + take;
      while (p < stop) {
        const void* cr = std::memchr(p, '\r', static_cast<std::size_t>(stop - p));
        const char* piece_end = cr == nullptr ? stop : static_cast<const char*>(cr);
        line.append(p, static_cast<std::size_t>(piece_end - p));
        p = cr == nullptr ? stop : piece_end + 1;
      }
    }
    begin_ += take;
    if (lf != nullptr) {
      ++begin_;  // consume the line feed
      return true;
    }
  }
  // A last line without a line feed also ends here, its text already in `line`.
  return false;
}

}  // namespace quillmark
