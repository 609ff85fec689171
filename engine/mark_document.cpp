#include "engine/mark_document.h"

#include <memory>
#include <vector>

#include "engine/wrapped_source.h"
#include "parsing/line_reader.h"
#include "parsing/table_block.h"

namespace quillmark {

MarkTally& MarkTally::operator+=(const MarkTally& other) {
  references += other.references;
  marked += other.marked;
  doubtful += other.doubtful;
  too_long += other.too_long;
  source_lines += other.source_lines;
  joined += other.joined;
  return *this;
}

bool LineMarker::ReadsShort(std::string_view typed) {
  // Only a line of a few bytes as read can be short: a longer one is not read.
  if (TypedLine::ReadLength(typed, encoding_) > kTableStart.size()) return false;
  line_.Assign(typed, encoding_);
  return ClosesTableBlock(line_.read());
}

void LineMarker::MarkLine(std::string_view typed, std::string& copy) {
  if (in_table_) {
    if (ReadsShort(typed)) in_table_ = false;
    copy += typed;
  } else if (OpensTableBlockRaw(typed)) {
    in_table_ = true;
    ++tally.references;
    copy += typed;
  } else if (ReadsShort(typed)) {
    copy += typed;
  } else {
    MarkReferenceLine(typed, copy);
  }
}

void LineMarker::CopyTableOpening(std::string_view typed, std::string& copy) {
  ++tally.references;
  copy += typed;
}

void LineMarker::MarkReferenceLine(std::string_view typed, std::string& copy) {
  ++tally.references;
  if (TypedLine::ReadLength(typed, encoding_) > kLongestMarkedLine) {
    ++tally.too_long;
    copy += typed;
    return;
  }
  line_.Assign(typed, encoding_);
  const MarkResult result = MarkReference(line_.read(), context_);
  if (!result.marked) {
    copy += typed;
    return;
  }
  ++tally.marked;
  if (!result.doubtful.empty()) ++tally.doubtful;
  line_.AppendMarked(result.line, copy);
}

MarkTally MarkDocument(ByteSource& source, TextEncoding encoding, bool byte_order_mark,
                       const ParallelOptions& options, OutputFile& output) {
  struct Thread {
    explicit Thread(TextEncoding encoding) : marker(encoding) {}
    LineMarker marker;
    std::string typed;
    std::string copy;
  };
  std::vector<std::shared_ptr<Thread>> threads;  // one for each converting thread
  const bool reencode = encoding == TextEncoding::kUtf16LE || encoding == TextEncoding::kUtf16BE;
  WrappedListSource joined(source, encoding);
  ConvertInOrder(
      joined, byte_order_mark ? ByteOrderMark(encoding) : "", "",
      [&threads, encoding, reencode] {
        auto thread = std::make_shared<Thread>(encoding);
        threads.push_back(thread);
        return [thread, encoding, reencode](LineReader& reader, std::string& out) {
          // Each line comes with its kind in front (WrappedLineKind).
          const bool line_feed = reader.ReadTypedLine(thread->typed);
          std::string& copy = reencode ? thread->copy : out;
          if (reencode) copy.clear();
          const std::string_view typed = std::string_view(thread->typed).substr(1);
          switch (static_cast<WrappedLineKind>(thread->typed[0])) {
            case WrappedLineKind::kLine:
              thread->marker.MarkLine(typed, copy);
              break;
            case WrappedLineKind::kTableOpening:
              thread->marker.CopyTableOpening(typed, copy);
              break;
            case WrappedLineKind::kKept:
            case WrappedLineKind::kTableLine:
              copy += typed;
              break;
          }
          if (line_feed) copy += '\n';
          if (reencode) AppendEncoded(copy, encoding, out);
          return true;
        };
      },
      options, output);
  MarkTally tally;
  for (const std::shared_ptr<Thread>& thread : threads) tally += thread->marker.tally;
  tally.source_lines = joined.source_lines();
  tally.joined = joined.joined_references();
  return tally;
}

}  // namespace quillmark
