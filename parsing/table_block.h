#ifndef QUILLMARK_PARSING_TABLE_BLOCK_H_
#define QUILLMARK_PARSING_TABLE_BLOCK_H_

#include <cstddef>
#include <string_view>

namespace quillmark {

// The one rule for where a reference-table block begins and ends. Every reader
// of a source (the conversion, the chunk cutter, the marking and the review)
// goes by it, so that a chunk never cuts a block the reading would join.

/// The line that opens a block; a marked paragraph begins with the same bytes.
inline constexpr std::string_view kTableStart = "***";

/// True when `line` (without its line end) opens a block: it is exactly "***".
constexpr bool OpensTableBlock(std::string_view line) noexcept { return line == kTableStart; }

/// True when `line` (without its line end) closes an open block: it has fewer
/// than three bytes.
constexpr bool ClosesTableBlock(std::string_view line) noexcept { return line.size() < 3; }

namespace table_block_detail {
// The first four bytes of `raw` without carriage returns: all both tests need.
constexpr std::size_t Head(std::string_view raw, char (&head)[4]) noexcept {
  std::size_t n = 0;
  for (std::size_t i = 0; i < raw.size() && n < 4; ++i) {
    if (raw[i] != '\r') head[n++] = raw[i];
  }
  return n;
}
}  // namespace table_block_detail

/// OpensTableBlock for a line as the source holds it, whose carriage returns
/// (which LineReader drops) do not count.
constexpr bool OpensTableBlockRaw(std::string_view raw) noexcept {
  char head[4] = {};
  return OpensTableBlock({head, table_block_detail::Head(raw, head)});
}

/// ClosesTableBlock for a line as the source holds it (see OpensTableBlockRaw).
constexpr bool ClosesTableBlockRaw(std::string_view raw) noexcept {
  char head[4] = {};
  return ClosesTableBlock({head, table_block_detail::Head(raw, head)});
}

}  // namespace quillmark

#endif  // QUILLMARK_PARSING_TABLE_BLOCK_H_
