#ifndef QUILLMARK_ENGINE_MARK_DOCUMENT_H_
#define QUILLMARK_ENGINE_MARK_DOCUMENT_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "engine/encoding.h"
#include "engine/parallel.h"
#include "engine/typed_line.h"
#include "engine/wrapped_source.h"
#include "marking/marker.h"

namespace quillmark {

class ByteSource;
class OutputFile;

/// What marking a source found.
struct MarkTally {
  std::size_t references = 0;
  std::size_t marked = 0;
  std::size_t doubtful = 0;      // marked, with at least one doubtful field
  std::size_t too_long = 0;      // reference lines left as they were for their length
  std::size_t source_lines = 0;  // lines of the source
  std::size_t joined = 0;        // references of a wrapped list joined from several lines

  MarkTally& operator+=(const MarkTally& other);
};

/// Marks a source line by line, in the typed form of its encoding: a
/// reference line gets the markers MarkReference proposes for it as the
/// conversion reads it (mapped back onto the typed bytes, see
/// TypedLine::AppendMarked); every other line, and each line of a
/// reference-table block (parsing/table_block.h: the opening line as the
/// source's chunks are cut, the closing one as the conversion reads it), is
/// copied as it is.
class LineMarker {
 public:
  explicit LineMarker(TextEncoding encoding, const MarkContext& context = {})
      : encoding_(encoding), context_(context) {}

  /// Appends the marked copy of `typed` (one line of the typed form, without
  /// its line feed) to `copy`, in the typed form.
  void MarkLine(std::string_view typed, std::string& copy);

  /// Appends the line `typed` that opens a reference-table block to `copy`,
  /// as MarkLine does outside a block.
  void CopyTableOpening(std::string_view typed, std::string& copy);

  /// Appends the marked copy of the reference line `typed` to `copy`; a line
  /// whose Windows-1252 form is longer than kLongestMarkedLine is copied as
  /// it is, and costs no more than that copy.
  void MarkReferenceLine(std::string_view typed, std::string& copy);

  /// Appends the marked copy of the lines of a stretch (framed as
  /// ReadStretch reads them) to `copy`: its reference lines are marked
  /// together (MarkList), every other line as MarkLine and the kinds of
  /// WrappedLineKind would have it.
  void MarkStretch(std::string_view framed, std::string& copy);

  MarkTally tally;  // of the lines this marker has seen

 private:
  // How a reference line is read for marking.
  enum class Reading {
    kTooLong,  // over kLongestMarkedLine: copied as it is
    kAsTyped,  // its bytes (a final carriage return aside) are the line as read
    kMapped,   // read through line_ (TypedLine)
  };
  // Counts the reference line `typed` and finds how it reads; `read` is the
  // line as read (kAsTyped: a view of `typed`; kMapped: of line_).
  Reading Read(std::string_view typed, std::string_view& read);
  // Appends the copy of the reference line `typed`, read as `reading`,
  // with its marking `result` (line_ holds it when kMapped).
  void AppendMarked(std::string_view typed, Reading reading, const MarkResult& result,
                    std::string& copy);

  // True when MarkLine copies `typed` as it is (a line of a table block or
  // one too short to mark); keeps the table state.
  bool TakesAsIs(std::string_view typed);
  // True when the line as read closes a table block (ClosesTableBlock),
  // which also makes a line outside one too short to mark.
  bool ReadsShort(std::string_view typed);

  const TextEncoding encoding_;
  const MarkContext context_;
  TypedLine line_;
  bool in_table_ = false;  // inside a block, which no chunk of the source splits
  // The buffers of a stretch, kept from one to the next.
  std::vector<StretchLine> stretch_;
  std::vector<Reading> readings_;
  std::vector<std::string> mapped_;
  std::vector<std::string_view> reads_;
  std::vector<MarkResult> results_;
};

/// Writes the marked copy of `source` (the typed form of `encoding`, see
/// TextForm) to `output` in `encoding` itself, after its byte-order mark
/// when `byte_order_mark`; each line keeps its own line end, and what
/// follows a Ctrl-Z (where the text ends) is copied as it stands. A wrapped list
/// has each reference joined into one line first (WrappedListSource), its
/// headings and page numbers copied unmarked. With `layout` the references
/// of each stretch of the list (ListStretch) are marked together, the
/// doubtful ones with the layout of the sure ones as evidence (MarkList).
/// The copy is the same for every thread count of `options`. Returns the
/// tally of the whole source.
MarkTally MarkDocument(ByteSource& source, TextEncoding encoding, bool byte_order_mark,
                       const ParallelOptions& options, OutputFile& output, bool layout = false,
                       const MarkContext& context = {});

}  // namespace quillmark

#endif  // QUILLMARK_ENGINE_MARK_DOCUMENT_H_
