#ifndef QUILLMARK_ENGINE_WRAPPED_SOURCE_H_
#define QUILLMARK_ENGINE_WRAPPED_SOURCE_H_

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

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
  kStretch = 'S',       // a stretch of lines framed as one (see WrappedListSource)
};

/// One line of a source as the list joiner hands it on, in the typed form.
struct WrappedTypedLine {
  WrappedLineKind kind = WrappedLineKind::kLine;
  std::string typed;       // without its line feed, carriage returns kept
  bool line_feed = false;  // a line feed ends it
  ListLine joined;         // the joiner's line: its source lines and joins
};

/// Reads the typed form of a source (TextForm::kTyped of `encoding`) and
/// hands it on line by line with each wrapped reference joined into one line
/// (WrappedListJoiner): a joined reference is built from its typed lines
/// (trimmed, joined with one blank or at a line-end hyphen) and has the line
/// end of its last line; every other line keeps its bytes and its line end.
/// The table blocks are found as the marked copy finds them. Reads the
/// source in one pass, holding a block of lines at most.
class WrappedLines {
 public:
  WrappedLines(ByteSource& typed, TextEncoding encoding);

  /// Replaces `line` by the next line; false at the end.
  bool Next(WrappedTypedLine& line);

  /// Lines read from the source so far, and how many of the lines handed
  /// on are references joined from more than one line.
  std::size_t source_lines() const { return joiner_.source_lines(); }
  std::size_t joined_references() const { return joined_; }

 private:
  struct Typed {
    std::string text;
    bool line_feed = false;
  };
  void Build(WrappedTypedLine& line);

  LineReader reader_;
  TextEncoding encoding_;
  WrappedListJoiner joiner_;
  std::deque<Typed> typed_;     // the source lines the joiner has not handed on
  std::size_t first_held_ = 1;  // the number of typed_.front()
  bool in_table_ = false;
  bool finished_ = false;
  std::string read_;
  std::size_t joined_ = 0;
};

/// Where a stretch of a list whose references are marked together ends:
/// after kLines lines to mark, or at the line that takes it past kBytes.
/// It depends on the lines alone, so that every reader cuts a list alike.
class ListStretch {
 public:
  static constexpr std::size_t kLines = 24;
  static constexpr std::size_t kBytes = 128 * 1024;

  /// Counts `line` in; true when the stretch ends with it.
  bool EndsWith(const WrappedTypedLine& line);

 private:
  std::size_t lines_ = 0;
  std::size_t bytes_ = 0;
};

/// The lines of WrappedLines as bytes: each line is its kind byte
/// (WrappedLineKind), its typed text and its line feed, so that a reader of
/// it needs no state across lines. With `stretches` each ListStretch is one
/// line of kind kStretch instead, its lines framed in it as ReadStretch
/// reads them, so that no chunk of the source splits a stretch.
class WrappedListSource : public ByteSource {
 public:
  WrappedListSource(ByteSource& typed, TextEncoding encoding, bool stretches = false)
      : lines_(typed, encoding), stretches_(stretches) {}

  std::size_t Read(char* buffer, std::size_t capacity) override;

  std::size_t source_lines() const { return lines_.source_lines(); }
  std::size_t joined_references() const { return lines_.joined_references(); }

 private:
  WrappedLines lines_;
  const bool stretches_;
  ListStretch stretch_;
  WrappedTypedLine line_;
  std::string out_;  // framed bytes not yet read
  std::size_t out_begin_ = 0;
};

/// One line of a stretch framed by WrappedListSource.
struct StretchLine {
  WrappedLineKind kind = WrappedLineKind::kLine;
  std::string_view typed;
  bool line_feed = false;
};

/// The lines of the framed stretch `framed` (without its kind byte) into
/// `lines`, as views into it.
void ReadStretch(std::string_view framed, std::vector<StretchLine>& lines);

}  // namespace quillmark

#endif  // QUILLMARK_ENGINE_WRAPPED_SOURCE_H_
