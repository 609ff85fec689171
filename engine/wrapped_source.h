#ifndef QUILLMARK_ENGINE_WRAPPED_SOURCE_H_
#define QUILLMARK_ENGINE_WRAPPED_SOURCE_H_

#include <cstddef>
#include <deque>
#include <string>

#include "engine/encoding.h"
#include "engine/typed_line.h"
#include "marking/wrapped_lists.h"
#include "parsing/line_reader.h"

namespace quillmark {

/// The first byte of each line a WrappedListSource yields: what the line is.
enum class WrappedLineKind : char {
  kLine = 'L',          // a line to mark as any line outside a table block
  kKept = 'K',          // a heading or page number of a wrapped list: copied, no reference
  kTableOpening = 'O',  // the line that opens a reference-table block
  kTableLine = 'T',     // a further line of the block
};

/// Reads the typed form of a source (TextForm::kTyped of `encoding`) and
/// yields it with each wrapped reference joined into one line
/// (WrappedListJoiner): every line of the result is one kind byte
/// (WrappedLineKind) and a line as typed, or a joined reference built from
/// the typed lines (trimmed, joined with one blank or at a line-end hyphen)
/// with the line end of its last line. A line the joiner hands on as it is
/// keeps its bytes and its line end. The table blocks are found as the
/// marked copy finds them, so a reader of the result needs no state across
/// lines. Reads the source in one pass, holding a block of lines at most.
class WrappedListSource : public ByteSource {
 public:
  WrappedListSource(ByteSource& typed, TextEncoding encoding);

  std::size_t Read(char* buffer, std::size_t capacity) override;

  /// Lines read from the source so far, and how many of the references
  /// handed on were joined from more than one line.
  std::size_t source_lines() const { return joiner_.source_lines(); }
  std::size_t joined_references() const { return joined_; }
  std::size_t references() const { return references_; }

 private:
  struct Typed {
    std::string text;        // without its line feed, carriage returns kept
    bool line_feed = false;  // a line feed ended it
  };
  // Reads source lines until the joiner hands a line on, or to the end.
  void Pull();
  void Frame(const ListLine& line);

  LineReader reader_;
  TextEncoding encoding_;
  WrappedListJoiner joiner_;
  TypedLine read_;
  std::deque<Typed> typed_;     // the source lines the joiner has not handed on
  std::size_t first_held_ = 1;  // the number of typed_.front()
  bool in_table_ = false;
  bool finished_ = false;
  std::string out_;  // framed bytes not yet read
  std::size_t out_begin_ = 0;
  ListLine taken_;
  std::size_t joined_ = 0;
  std::size_t references_ = 0;
};

}  // namespace quillmark

#endif  // QUILLMARK_ENGINE_WRAPPED_SOURCE_H_
