#include "engine/mark_document.h"

#include <cstring>
#include <memory>
#include <vector>

#include "engine/wrapped_source.h"
#include "marking/list_layout.h"
#include "parsing/line_reader.h"
#include "parsing/table_block.h"
#include "platform/output_file.h"

namespace quillmark {

namespace {

constexpr char kCtrlZ = 26;

// Hands out a source up to its first Ctrl-Z byte, where LineReader ends the
// text, and keeps what follows, so that the copy holds it too.
class UpToCtrlZ : public ByteSource {
 public:
  explicit UpToCtrlZ(ByteSource& source) : source_(source) {}

  std::size_t Read(char* buffer, std::size_t capacity) override {
    if (stopped_) return 0;
    const std::size_t n = source_.Read(buffer, capacity);
    const void* z = std::memchr(buffer, kCtrlZ, n);
    if (z == nullptr) return n;
    const auto before = static_cast<std::size_t>(static_cast<const char*>(z) - buffer);
    tail_.assign(buffer + before, n - before);
    stopped_ = true;
    return before;
  }

  // Writes the bytes from the Ctrl-Z on to `output` in `encoding`, a piece
  // at a time; a character is never cut between two pieces.
  void CopyTail(TextEncoding encoding, OutputFile& output) {
    if (!stopped_) return;
    std::string piece = std::move(tail_);
    std::string buffer(64 * 1024, '\0');
    std::string encoded;
    for (bool ended = false; !ended;) {
      const std::size_t n = source_.Read(buffer.data(), buffer.size());
      ended = n == 0;
      piece.append(buffer.data(), n);
      const std::size_t whole = ended ? piece.size() : WholeCharacters(piece);
      encoded.clear();
      AppendEncoded(std::string_view(piece).substr(0, whole), encoding, encoded);
      output.Write(encoded);
      piece.erase(0, whole);
    }
  }

 private:
  // The bytes of `text` (the typed form) up to its last character that may
  // go on in the next piece.
  static std::size_t WholeCharacters(std::string_view text) {
    for (std::size_t back = 1; back <= 4 && back <= text.size(); ++back) {
      const auto b = static_cast<unsigned char>(text[text.size() - back]);
      if ((b & 0xC0) == 0x80) continue;
      const std::size_t length = b < 0x80 ? 1 : b >= 0xF8 ? 2 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
      return length > back ? text.size() - back : text.size();
    }
    return text.size();
  }

  ByteSource& source_;
  std::string tail_;
  bool stopped_ = false;
};

// True when `typed` reads byte for byte as it stands: a Windows-1252 line,
// or a UTF-8 line of ASCII alone, without carriage returns.
bool ReadsAsTyped(std::string_view typed, TextEncoding encoding) {
  if (encoding == TextEncoding::kWindows1252) return typed.find('\r') == std::string_view::npos;
  if (encoding != TextEncoding::kUtf8) return false;
  for (const char c : typed) {
    if (static_cast<unsigned char>(c) >= 0x80 || c == '\r') return false;
  }
  return true;
}

}  // namespace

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
  if (const std::string_view read = typed.substr(0, typed.size() - typed.ends_with('\r'));
      ReadsAsTyped(read, encoding_)) {
    return ClosesTableBlock(read);
  }
  // Only a line of a few bytes as read can be short: a longer one is not read.
  if (TypedLine::ReadLength(typed, encoding_) > kTableStart.size()) return false;
  line_.Assign(typed, encoding_);
  return ClosesTableBlock(line_.read());
}

bool LineMarker::TakesAsIs(std::string_view typed) {
  if (in_table_) {
    if (ReadsShort(typed)) in_table_ = false;
    return true;
  }
  if (OpensTableBlockRaw(typed)) {
    in_table_ = true;
    ++tally.references;
    return true;
  }
  return ReadsShort(typed);
}

void LineMarker::MarkLine(std::string_view typed, std::string& copy) {
  if (TakesAsIs(typed)) {
    copy += typed;
  } else {
    MarkReferenceLine(typed, copy);
  }
}

void LineMarker::CopyTableOpening(std::string_view typed, std::string& copy) {
  ++tally.references;
  copy += typed;
}

LineMarker::Reading LineMarker::Read(std::string_view typed, std::string_view& read) {
  ++tally.references;
  if (const std::string_view bytes = typed.substr(0, typed.size() - typed.ends_with('\r'));
      ReadsAsTyped(bytes, encoding_)) {
    // The common line: its bytes (a CR LF line end's carriage return aside)
    // are what the marker reads, so the marked line is the copy's line.
    read = bytes;
    if (bytes.size() <= kLongestMarkedLine) return Reading::kAsTyped;
  } else if (TypedLine::ReadLength(typed, encoding_) <= kLongestMarkedLine) {
    line_.Assign(typed, encoding_);
    read = line_.read();
    return Reading::kMapped;
  }
  ++tally.too_long;
  return Reading::kTooLong;
}

void LineMarker::AppendMarked(std::string_view typed, Reading reading, const MarkResult& result,
                              std::string& copy) {
  if (result.marked) {
    ++tally.marked;
    if (!result.doubtful.empty()) ++tally.doubtful;
  }
  if (reading == Reading::kAsTyped) {
    copy += result.line;
    if (typed.ends_with('\r')) copy += '\r';
  } else if (reading == Reading::kMapped && result.marked) {
    line_.AppendMarked(result.line, copy);
  } else {
    copy += typed;
  }
}

void LineMarker::MarkReferenceLine(std::string_view typed, std::string& copy) {
  std::string_view read;
  const Reading reading = Read(typed, read);
  AppendMarked(typed, reading,
               reading == Reading::kTooLong ? MarkResult{} : MarkReference(read, context_), copy);
}

void LineMarker::MarkStretch(std::string_view framed, std::string& copy) {
  // 1. The reference lines as read (a mapped line's read form kept, as
  // line_ serves one line at a time), every other line marked as it comes.
  ReadStretch(framed, stretch_);
  readings_.assign(stretch_.size(), Reading::kTooLong);
  std::vector<bool> reference(stretch_.size(), false);
  std::size_t mapped = 0;
  std::vector<std::size_t> read_at(stretch_.size(), 0);
  for (std::size_t i = 0; i < stretch_.size(); ++i) {
    const StretchLine& line = stretch_[i];
    if (line.kind == WrappedLineKind::kLine && !TakesAsIs(line.typed)) {
      reference[i] = true;
      std::string_view read;
      readings_[i] = Read(line.typed, read);
      if (readings_[i] == Reading::kMapped) {
        if (mapped_.size() <= mapped) mapped_.emplace_back();
        mapped_[mapped].assign(read);
        read_at[i] = mapped++;
      }
    } else if (line.kind == WrappedLineKind::kTableOpening) {
      ++tally.references;
    }
  }
  // 2. The reference lines marked together.
  reads_.clear();
  for (std::size_t i = 0; i < stretch_.size(); ++i) {
    if (!reference[i]) continue;
    if (readings_[i] == Reading::kAsTyped) {
      reads_.push_back(stretch_[i].typed.substr(
          0, stretch_[i].typed.size() - stretch_[i].typed.ends_with('\r')));
    } else if (readings_[i] == Reading::kMapped) {
      reads_.push_back(mapped_[read_at[i]]);
    }
  }
  MarkList(reads_, results_, context_);
  // 3. The copy, line by line.
  std::size_t next = 0;
  const MarkResult none;
  for (std::size_t i = 0; i < stretch_.size(); ++i) {
    const StretchLine& line = stretch_[i];
    if (reference[i]) {
      const bool read = readings_[i] != Reading::kTooLong;
      if (readings_[i] == Reading::kMapped) line_.Assign(line.typed, encoding_);
      AppendMarked(line.typed, readings_[i], read ? results_[next] : none, copy);
      next += read;
    } else {
      copy += line.typed;
    }
    if (line.line_feed) copy += '\n';
  }
}

MarkTally MarkDocument(ByteSource& source, TextEncoding encoding, bool byte_order_mark,
                       const ParallelOptions& options, OutputFile& output, bool layout,
                       const MarkContext& context) {
  struct Thread {
    Thread(TextEncoding encoding, const MarkContext& context) : marker(encoding, context) {}
    LineMarker marker;
    std::string typed;
    std::string copy;
  };
  std::vector<std::shared_ptr<Thread>> threads;  // one for each converting thread
  const bool reencode = encoding == TextEncoding::kUtf16LE || encoding == TextEncoding::kUtf16BE;
  UpToCtrlZ text(source);
  WrappedListSource joined(text, encoding, layout);
  ConvertInOrder(
      joined, byte_order_mark ? ByteOrderMark(encoding) : "", "",
      [&threads, encoding, reencode, context] {
        auto thread = std::make_shared<Thread>(encoding, context);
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
            case WrappedLineKind::kStretch:
              // Its lines carry their own line feeds.
              thread->marker.MarkStretch(typed, copy);
              break;
          }
          if (line_feed && thread->typed[0] != static_cast<char>(WrappedLineKind::kStretch))
            copy += '\n';
          if (reencode) AppendEncoded(copy, encoding, out);
          return true;
        };
      },
      options, output);
  text.CopyTail(encoding, output);
  MarkTally tally;
  for (const std::shared_ptr<Thread>& thread : threads) tally += thread->marker.tally;
  tally.source_lines = joined.source_lines();
  tally.joined = joined.joined_references();
  return tally;
}

}  // namespace quillmark
