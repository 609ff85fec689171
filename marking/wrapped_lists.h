#ifndef QUILLMARK_MARKING_WRAPPED_LISTS_H_
#define QUILLMARK_MARKING_WRAPPED_LISTS_H_

// Finds where references begin in a list whose references run over several
// lines (as pasted from a PDF or a web page) and joins each into one line.

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace quillmark {

/// A confidence, 0 (a guess) to 100 (sure); below kSureJoin a decision is
/// worth a look.
inline constexpr int kSureJoin = 70;

/// One source line joined onto the line before it.
struct LineJoin {
  enum class Hyphen { kNone, kRemoved, kKept };
  std::size_t line = 0;           // 1-based number of the joined source line
  int confidence = 0;             // that this line continues the reference
  Hyphen hyphen = Hyphen::kNone;  // what became of a hyphen ending the line before
  int hyphen_confidence = 100;
  bool glued = false;  // joined without a blank: a link broken at the line end
};

/// One line handed on by the joiner.
struct ListLine {
  enum class Kind {
    kAsIs,          // a line of a list that is not wrapped, or a line with markers or a
                    // marked paragraph: its bytes unchanged
    kReference,     // a reference of a wrapped list, joined from one or more lines
    kKept,          // a heading or a page number between references, unchanged
    kTableOpening,  // the line "***" that opens a reference-table block, unchanged
    kTableLine,     // a further line of the block, its closing line included
  };
  Kind kind = Kind::kAsIs;
  std::string text;
  std::size_t first = 0;  // 1-based numbers of its first and last source line
  std::size_t last = 0;
  std::vector<LineJoin> joins;  // kReference: one for each line after the first

  bool Uncertain() const;  // a join or a de-hyphenation below kSureJoin
};

/// Joins the lines of a list, one line at a time, so that the memory it holds
/// is bounded (a block of lines and a reference of at most kMaxJoined bytes).
///
/// The list is looked at in blocks of lines. A block that reads as one
/// reference per line is handed on unchanged, blank lines included; in a
/// block that reads as wrapped, each reference becomes one line: its lines
/// trimmed and joined with one blank, a line-end hyphen removed where it only
/// breaks a word and kept where the word has it anyway («Smith-Jones»,
/// «2-phase»), blank lines dropped, headings («References») and page numbers
/// kept as lines of their own. Whether a line begins a reference is decided
/// from the start of the line (a citation number, names), the end of the one
/// before (a page range, a year, a DOI, a period, a hyphen, a comma), the
/// block's layout (its width, indentation, numbering, blank lines). Lines
/// with markers, marked paragraphs and reference-table blocks are never
/// joined. A reference that would pass kMaxJoined bytes is handed on unjoined.
/// The output depends on the lines alone.
class WrappedListJoiner {
 public:
  static constexpr std::size_t kMaxJoined = 64 * 1024;

  /// What the caller knows of a line's place in a reference-table block.
  enum class Role {
    kByText,        // nothing: the joiner follows parsing/table_block.h itself
    kText,          // outside any block
    kTableOpening,  // opens a block
    kTableLine,     // inside one, or closes it
  };

  /// The next source line as read: Windows-1252, without its line end.
  void Add(std::string_view line, Role role = Role::kByText);
  /// No line follows: every line is handed on.
  void Finish();
  /// Moves the next finished line into `out`; false when none is ready.
  bool Take(ListLine& out);

  std::size_t source_lines() const { return numbered_; }

  /// For fitting the weights: each decision appends a line to `log`, the
  /// source line's number and the numbers of the facts found true.
  void LogFacts(std::string* log) { fact_log_ = log; }

  /// The lines of a whole list at once: Add each, Finish, Take all.
  static std::vector<ListLine> JoinAll(const std::vector<std::string>& lines);

 private:
  struct Line {
    std::string text;
    std::size_t number = 0;
    // kReference for a line that may be joined; else what it is handed on as.
    ListLine::Kind kind = ListLine::Kind::kReference;
  };
  // What the lines of a block tell of the list's layout.
  struct Layout {
    bool wrapped = false;
    std::size_t width = 0;  // the right edge most full lines reach
    bool numbered = false;
    bool blank_separated = false;
    int start_indent = -1;  // hanging (or paragraph) indent: the indent of a first
    int next_indent = -1;   // line and of the lines after it; -1 when none
  };

  void DecideBlock();
  void Decide(const Line& line, const Layout& layout);
  void Open(const Line& line);
  void Append(const Line& line, int confidence);
  void Close();
  void Emit(ListLine::Kind kind, const Line& line);

  std::vector<Line> block_;
  std::size_t block_bytes_ = 0;
  std::size_t numbered_ = 0;
  bool in_table_ = false;
  std::deque<ListLine> ready_;
  Layout last_layout_;
  bool have_layout_ = false;

  // The reference being joined, its source lines kept until it is closed.
  std::vector<Line> open_;
  std::vector<LineJoin> open_joins_;
  std::size_t open_bytes_ = 0;
  bool overflow_ = false;  // the open reference passed kMaxJoined: lines go out alone
  // The last content line seen and what stood between it and the next.
  std::string previous_;
  bool previous_valid_ = false;
  bool blank_since_ = false;
  long last_number_ = -1;  // the last citation number that began a reference
  std::string* fact_log_ = nullptr;
};

}  // namespace quillmark

#endif  // QUILLMARK_MARKING_WRAPPED_LISTS_H_
