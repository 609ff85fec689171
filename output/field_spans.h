#ifndef QUILLMARK_OUTPUT_FIELD_SPANS_H_
#define QUILLMARK_OUTPUT_FIELD_SPANS_H_

#include <cstddef>
#include <string_view>
#include <vector>

namespace quillmark {

class ReferenceRecord;

/// Where one field's text stands in a reference as typed: the bytes
/// [begin, end) of the typed text (0-based offsets), and the field's slot.
struct FieldSpan {
  std::size_t begin = 0;
  std::size_t end = 0;
  int slot = 0;
  bool operator==(const FieldSpan&) const = default;
};

/// Finds the fields of `record`, which the line parser filled from `line`,
/// in `line` as typed. The parser keeps no positions, so each field's text is
/// searched for, in the order in which the parser takes the fields, each
/// search skipping the bytes that earlier fields took: after the field's
/// marker when the line has one, numbers as whole numbers (the year leftmost,
/// numbers taken from the end of the line rightmost). A text the parser
/// changed (a normalized name list, a field that lost a filtered byte) is
/// shown word by word: its words found in order within one stretch between
/// asterisks, neighbours joined when only blanks and punctuation stand
/// between them. A field none of whose text stands in the line gets no span.
/// Returns the spans sorted by `begin`; they never overlap and never hold an
/// asterisk. An unsplit record gets none.
std::vector<FieldSpan> FindFieldSpans(std::string_view line, const ReferenceRecord& record);

/// The spans of a reference-table block as typed (its lines, each ended by
/// "\n", the first being "***"): for each field of `record`, the value of the
/// last line that sets it, which stands between the line's second and last
/// byte. An unsplit record gets none.
std::vector<FieldSpan> TableBlockSpans(std::string_view block, const ReferenceRecord& record);

}  // namespace quillmark

#endif  // QUILLMARK_OUTPUT_FIELD_SPANS_H_
