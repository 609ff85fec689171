#ifndef QUILLMARK_TESTS_PARSING_PIECE_SOURCE_H_
#define QUILLMARK_TESTS_PARSING_PIECE_SOURCE_H_

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>

#include "parsing/line_reader.h"

namespace quillmark {

/// A ByteSource that hands out its bytes at most `piece` at a time, so that
/// line ends and multi-byte sequences fall on read boundaries. The read
/// numbered `fail_at` (from 0) throws, as a failing disk would.
class PieceSource : public ByteSource {
 public:
  PieceSource(std::string bytes, std::size_t piece, int fail_at = -1)
      : bytes_(std::move(bytes)), piece_(piece), fail_at_(fail_at) {}
  std::size_t Read(char* buffer, std::size_t capacity) override {
    if (reads_++ == fail_at_) throw std::runtime_error("read failed");
    const std::size_t n = std::min({capacity, piece_, bytes_.size() - offset_});
    std::memcpy(buffer, bytes_.data() + offset_, n);
    offset_ += n;
    return n;
  }

 private:
  std::string bytes_;
  std::size_t piece_;
  std::size_t offset_ = 0;
  int fail_at_;
  int reads_ = 0;
};

}  // namespace quillmark

#endif  // QUILLMARK_TESTS_PARSING_PIECE_SOURCE_H_
