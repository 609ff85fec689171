#ifndef QUILLMARK_TESTS_PARSING_PIECE_SOURCE_H_
#define QUILLMARK_TESTS_PARSING_PIECE_SOURCE_H_

#include <algorithm>
#include <cstring>
#include <string>

#include "parsing/line_reader.h"

namespace quillmark {

/// A ByteSource that hands out its bytes at most `piece` at a time, so that
/// line ends and multi-byte sequences fall on read boundaries.
class PieceSource : public ByteSource {
 public:
  PieceSource(std::string bytes, std::size_t piece) : bytes_(std::move(bytes)), piece_(piece) {}
  std::size_t Read(char* buffer, std::size_t capacity) override {
    const std::size_t n = std::min({capacity, piece_, bytes_.size() - offset_});
    std::memcpy(buffer, bytes_.data() + offset_, n);
    offset_ += n;
    return n;
  }

 private:
  std::string bytes_;
  std::size_t piece_;
  std::size_t offset_ = 0;
};

}  // namespace quillmark

#endif  // QUILLMARK_TESTS_PARSING_PIECE_SOURCE_H_
