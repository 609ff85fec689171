/*
 * Cuts a line into ordered, non-empty tokens in one pass over its bytes.
 */
#include "marking/tokens.h"

#include <cstddef>

namespace quillmark {

namespace {

bool IsSeparator(char c) { return static_cast<unsigned char>(c) <= 32; }

}  // namespace

void Tokenize(std::string_view line, std::vector<Token>& tokens) {
  tokens.clear();
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && IsSeparator(line[i])) ++i;
    const std::size_t begin = i;
    while (i < line.size() && !IsSeparator(line[i])) ++i;
    // Trailing separators leave i == begin at the line's end, which is no token.
    if (i > begin) {
      tokens.push_back({static_cast<std::uint32_t>(begin), static_cast<std::uint32_t>(i)});
    }
  }
}

}  // namespace quillmark
