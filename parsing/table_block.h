#ifndef QUILLMARK_PARSING_TABLE_BLOCK_H_
#define QUILLMARK_PARSING_TABLE_BLOCK_H_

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

}  // namespace quillmark

#endif  // QUILLMARK_PARSING_TABLE_BLOCK_H_
