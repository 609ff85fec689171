#include "runflow/review_mode.h"

#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "control/control_file.h"
#include "engine/conversion.h"
#include "engine/encoding.h"
#include "engine/text_input.h"
#include "marking/marker.h"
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

// Reads the references of `source` as the conversion does (reference lines,
// reference-table blocks, marked paragraphs) and adds each one to `page`,
// with its text as typed. With `show_marks` a line that the marking marks is
// split as its marked copy, which the entry shows as well.
void AddReferences(LineReader& source, bool show_marks, ReviewPage& page) {
  std::string line;
  std::string typed;
  std::string table_line;
  ReferenceRecord record;
  MarkResult proposal;
  while (!source.AtEnd()) {
    if (!ReadReferenceLine(source, line)) break;

    ReviewReference reference;
    if (OpensTableBlock(line)) {
      // Keep the block's lines, then let the table reader read them again,
      // so the record is the one the reference table would show.
      typed = line;
      typed += '\n';
      for (;;) {
        source.ReadLine(table_line);
        if (ClosesTableBlock(table_line)) break;
        typed += table_line;
        typed += '\n';
      }
      StringByteSource block(typed.substr(kTableStart.size() + 1));
      LineReader block_reader(block);
      ReadReferenceTable(block_reader, record);
      reference.typed = typed;
      reference.table_block = true;
    } else {
      typed = line;
      proposal = show_marks ? MarkReference(line, MarkContext{}) : MarkResult{};
      if (proposal.marked) {
        line = proposal.line;
        reference.proposed = proposal.line;
        reference.doubtful = proposal.doubtful;
      }
      ParseSourceLine(line, record);
      reference.typed = typed;
    }
    reference.record = &record;
    page.Add(reference);
  }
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
  TextInput source = OpenRunSource(*files, platform, in, err);
  if (!source.file) return kFailure;
  const std::string list_name =
      files->SourceIsStandardInput() ? std::string("standard input") : NameAsUtf8(files->source);
  ReviewPage page(list_name, NameAsUtf8(files->control), control->abbreviations, show_marks);
  LineReader reader(*source.file);
  AddReferences(reader, show_marks, page);

  // 3. The output.
  std::unique_ptr<OutputFile> output = OpenRunOutput(*files, platform, out, err);
  if (!output) return kFailure;
  output->Write(page.Head());
  output->Write(page.Entries());
  output->Write(ReviewPage::Tail());
  output->Close();
  TellUnmappable(source.unmappable(), err);
  if (!files->OutputIsStandardOutput()) out << files->output << '\n';
  return 0;
}

}  // namespace quillmark
