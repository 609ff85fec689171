#include "runflow/review_mode.h"

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "control/control_file.h"
#include "engine/conversion.h"
#include "engine/encoding.h"
#include "engine/text_input.h"
#include "engine/typed_line.h"
#include "engine/wrapped_source.h"
#include "marking/list_layout.h"
#include "marking/marker.h"
#include "marking/wrapped_lists.h"
#include "output/html_text.h"
#include "output/review_page.h"
#include "output/split_forms.h"
#include "parsing/line_reader.h"
#include "parsing/reference_record.h"
#include "parsing/table_block.h"
#include "platform/platform.h"
#include "runflow/invocation.h"
#include "runflow/run_files.h"

namespace quillmark {

namespace {

constexpr std::string_view kPageSuffix = "_review.html";
constexpr int kFailure = 1;

// A name from the command line as UTF-8: taken as it is when it is UTF-8,
// else read as Windows-1252.
std::string NameAsUtf8(std::string_view name) {
  EncodingDetector detector;
  detector.Feed(name);
  if (detector.Result() == TextEncoding::kUtf8) return std::string(name);
  std::string utf8;
  AppendUtf8(name, utf8);
  return utf8;
}

// The lines of a source as the conversion reads them; a source in the typed
// form (TextForm::kTyped) is read through TypedLine, which keeps each line
// as typed too, and with each reference of a wrapped list joined into one
// line as the marked copy has it (its headings and page numbers left out).
class SourceLines {
 public:
  SourceLines(ByteSource& source, const TextInput& input, bool typed)
      : reader_(source), encoding_(input.encoding), typed_(typed) {
    if (typed_) {
      wrapped_.emplace(source, encoding_);
      Advance();
    }
  }

  bool AtEnd() { return typed_ ? !has_next_ : reader_.AtEnd(); }

  void ReadLine(std::string& line) {
    if (!typed_) {
      reader_.ReadLine(line);
      return;
    }
    if (!has_next_) {
      line.clear();
      return;
    }
    std::swap(current_, next_);
    stretch_ = next_stretch_;
    Advance();
    typed_line.Assign(current_.typed, encoding_);
    unmappable += typed_line.unmappable();
    line = typed_line.read();
  }

  // ReadReferenceLine's reading.
  bool ReadReferenceLine(std::string& line) {
    do {
      ReadLine(line);
    } while (!IsReferenceLine(line) && !AtEnd());
    return IsReferenceLine(line);
  }

  // How the joiner made the last line read, when typed.
  const ListLine& joined() const { return current_.joined; }

  // The stretch of the list (ListStretch) the last line read belongs to,
  // when typed, counted from 0 as the marked copy cuts the source.
  std::size_t stretch() const { return stretch_; }

  TypedLine typed_line;        // the last line, when typed
  std::size_t unmappable = 0;  // characters read as "?", when typed

 private:
  void Advance() {
    do {
      has_next_ = wrapped_->Next(next_);
      if (!has_next_) break;
      next_stretch_ = stretches_;
      if (cutter_.EndsWith(next_)) ++stretches_;
    } while (next_.kind == WrappedLineKind::kKept);
  }

  LineReader reader_;
  const TextEncoding encoding_;
  const bool typed_;
  std::optional<WrappedLines> wrapped_;
  WrappedTypedLine current_;
  WrappedTypedLine next_;
  bool has_next_ = false;
  ListStretch cutter_;
  std::size_t stretches_ = 0;  // stretches ended so far
  std::size_t next_stretch_ = 0;
  std::size_t stretch_ = 0;
};

// The proposal as the marked copy will hold it, for a source that is not
// Windows-1252: `utf8` and the starts of `proposed`'s characters in it.
// False when the copy would not be UTF-8 (a byte that is none, a lone
// UTF-16 surrogate), which the page then shows as read.
bool ProposalAsTyped(TypedLine& line, std::string_view proposed, TextEncoding encoding,
                     std::string& utf8, std::vector<std::size_t>& starts) {
  if (encoding == TextEncoding::kWindows1252) return false;
  utf8.clear();
  line.AppendMarked(proposed, utf8);
  if (!IsWellFormedUtf8(utf8)) return false;
  TypedLine copy;
  copy.Assign(utf8, encoding);
  copy.Starts(starts);
  return copy.read() == proposed;
}

// One reference as read, kept until the references of its stretch of the
// list are marked.
struct Entry {
  std::string typed;
  std::string line;  // as read
  bool table_block = false;
  ReferenceRecord record;  // a table block's
  TypedLine typed_line;    // the line, when typed
  std::size_t first_line = 0;
  std::size_t last_line = 0;
  std::vector<std::size_t> unsure_joins;
  std::vector<std::size_t> unsure_hyphens;
};

// Adds `entries` to `page` in order. With `show_marks` their reference
// lines are marked, together as the marked copy marks a stretch (MarkList)
// when `layout`, else each alone, with `context`; a line that the marking
// marks is split as its marked copy, in the copy's own characters when typed.
void AddEntries(std::vector<Entry>& entries, bool show_marks, bool layout,
                const MarkContext& context, TextEncoding encoding, ReviewPage& page) {
  std::vector<std::string_view> lines;
  for (const Entry& entry : entries) {
    if (show_marks && !entry.table_block) lines.push_back(entry.line);
  }
  std::vector<MarkResult> proposals;
  if (layout) {
    MarkList(lines, proposals, context);
  } else {
    for (const std::string_view line : lines) proposals.push_back(MarkReference(line, context));
  }
  std::size_t next = 0;
  std::string line;
  ReferenceRecord record;
  std::string proposed_utf8;
  std::vector<std::size_t> proposed_starts;
  for (Entry& entry : entries) {
    ReviewReference reference;
    reference.typed = entry.typed;
    if (entry.table_block) {
      reference.table_block = true;
      reference.record = &entry.record;
      page.Add(reference);
      continue;
    }
    line = entry.line;
    if (show_marks) {
      const MarkResult& proposal = proposals[next++];
      if (proposal.marked) {
        line = proposal.line;
        reference.proposed = proposal.line;
        reference.doubtful = proposal.doubtful;
        if (ProposalAsTyped(entry.typed_line, proposal.line, encoding, proposed_utf8,
                            proposed_starts)) {
          reference.proposed_utf8 = proposed_utf8;
          reference.proposed_starts = &proposed_starts;
        }
      }
    }
    ParseSourceLine(line, record);
    reference.first_line = entry.first_line;
    reference.last_line = entry.last_line;
    reference.unsure_joins = std::move(entry.unsure_joins);
    reference.unsure_hyphens = std::move(entry.unsure_hyphens);
    reference.record = &record;
    page.Add(reference);
  }
  entries.clear();
}

// Reads the references of `source` as the conversion does (reference lines,
// reference-table blocks, marked paragraphs) and adds each one to `page`,
// with its text as read. With `show_marks` a line that the marking marks is
// split as its marked copy, which the entry shows as well, in the copy's
// own characters when `source` is typed; with `layout` too the references
// of each stretch of the list are marked together, as in the marked copy.
void AddReferences(SourceLines& source, bool show_marks, bool layout, const MarkContext& context,
                   TextEncoding encoding, ReviewPage& page) {
  std::string line;
  std::string table_line;
  std::vector<Entry> entries;
  std::size_t stretch = 0;
  while (!source.AtEnd()) {
    if (!source.ReadReferenceLine(line)) break;
    // A stretch is marked once all of it is read.
    if (!entries.empty() && (!show_marks || !layout || source.stretch() != stretch))
      AddEntries(entries, show_marks, layout, context, encoding, page);
    stretch = source.stretch();
    Entry& entry = entries.emplace_back();
    if (OpensTableBlock(line)) {
      // Keep the block's lines, then let the table reader read them again,
      // so the record is the one the reference table would show.
      entry.typed = line;
      entry.typed += '\n';
      for (;;) {
        source.ReadLine(table_line);
        if (ClosesTableBlock(table_line)) break;
        entry.typed += table_line;
        entry.typed += '\n';
      }
      StringByteSource block(entry.typed.substr(kTableStart.size() + 1));
      LineReader block_reader(block);
      ReadReferenceTable(block_reader, entry.record);
      entry.table_block = true;
      continue;
    }
    entry.typed = line;
    entry.line = line;
    if (!show_marks) continue;
    entry.typed_line = source.typed_line;
    if (const ListLine& joined = source.joined(); !joined.joins.empty()) {
      entry.first_line = joined.first;
      entry.last_line = joined.last;
      for (const LineJoin& join : joined.joins) {
        if (join.confidence < kSureJoin) entry.unsure_joins.push_back(join.line);
        if (join.hyphen != LineJoin::Hyphen::kNone && join.hyphen_confidence < kSureJoin) {
          entry.unsure_hyphens.push_back(join.line);
        }
      }
    }
  }
  AddEntries(entries, show_marks, layout, context, encoding, page);
}

}  // namespace

int RunReviewMode(const Invocation& invocation, bool show_marks, Platform& platform,
                  std::istream& in, std::ostream& out, std::ostream& err) {
  // 1. The files, and the control file with its abbreviations.
  const std::optional<RunFiles> files = ResolveRunFiles(invocation, platform, kPageSuffix, err);
  if (!files) return kFailure;
  const std::optional<ControlFile> control = LoadRunControl(*files, platform, err);
  if (!control) return kFailure;

  // 2. The page, whole, since its list of what needs a look comes first.
  if (files->SourceIsStandardInput() || files->OutputIsStandardOutput()) {
    platform.UseBinaryStandardStreams();
  }
  // With proposals the source is read as typed, so that they show in the
  // marked copy's own characters.
  TextInput source = OpenRunSource(*files, platform, in, err,
                                   show_marks ? TextForm::kTyped : TextForm::kWindows1252);
  if (!source.file) return kFailure;
  const std::string list_name =
      files->SourceIsStandardInput() ? std::string("standard input") : NameAsUtf8(files->source);
  ReviewPage page(list_name, NameAsUtf8(files->control), control->abbreviations, show_marks);
  SourceLines lines(*source.file, source, show_marks);
  AddReferences(lines, show_marks, invocation.list_layout, MarkContext{invocation.initials},
                source.encoding, page);

  // 3. The output.
  std::unique_ptr<OutputFile> output = OpenRunOutput(*files, platform, out, err);
  if (!output) return kFailure;
  output->Write(page.Head());
  output->Write(page.Entries());
  output->Write(ReviewPage::Tail());
  output->Close();
  TellUnmappable(source.unmappable() + lines.unmappable, err);
  if (!files->OutputIsStandardOutput()) out << files->output << '\n';
  return 0;
}

}  // namespace quillmark
