#include "engine/export_document.h"

#include <memory>
#include <string>
#include <vector>

#include "control/control_file.h"
#include "engine/conversion.h"
#include "engine/typed_line.h"
#include "output/export_entry.h"
#include "output/export_keys.h"
#include "output/export_typed.h"
#include "output/split_forms.h"
#include "parsing/line_reader.h"
#include "parsing/reference_record.h"
#include "parsing/table_block.h"
#include "platform/output_file.h"

namespace quillmark {

namespace {

// An entry made on any thread knows neither its key nor whether it is the
// first, so it leaves three of these marks for the ordered writer: one for the
// separator, two around the key's base. No entry text holds the byte: the
// formats escape or blank control characters.
constexpr char kMark = '\x01';

// True when `typed` reads byte for byte as it stands: ASCII without
// carriage returns.
bool ReadsAsTyped(std::string_view typed) {
  for (const char c : typed) {
    if (static_cast<unsigned char>(c) >= 0x80 || c == '\r') return false;
  }
  return true;
}

// Makes the entries of one thread.
class EntryMaker {
 public:
  EntryMaker(const ControlFile& control, ExportFormat format, TextEncoding encoding)
      : control_(control), format_(format), encoding_(encoding) {}

  bool MakeNext(LineReader& source, std::string& out) {
    if (encoding_ == TextEncoding::kWindows1252) {
      if (!ReadNextRecord(source, line_, record_)) return false;
      FillExportEntry(record_, control_.abbreviations, entry_, line_);
    } else {
      if (!ReadNextTypedRecord(source)) return false;
      FillExportEntry(record_, control_.abbreviations, entry_, line_, &restorer_);
    }
    key_.assign(1, kMark);
    key_ += entry_.key_base;
    key_ += kMark;
    out += kMark;
    AppendEntry(format_, entry_, key_, out);
    return true;
  }

  std::size_t lost() const { return restorer_.lost + lost_; }

 private:
  // Reads the typed line `typed_` into `read` as the conversion reads it,
  // and `starts` as TypedLine::Starts gives them when `read` holds a "?" or
  // `always`.
  void ReadForm(std::string& read, std::vector<std::size_t>& starts, bool always) {
    if (ReadsAsTyped(typed_)) {
      read = typed_;
      if (always || read.find('?') != std::string::npos) {
        starts.resize(read.size() + 1);
        for (std::size_t i = 0; i < starts.size(); ++i) starts[i] = i;
      }
      return;
    }
    typed_line_.Assign(typed_, encoding_);
    read = typed_line_.read();
    if (always || read.find('?') != std::string::npos) typed_line_.Starts(starts);
  }

  // ReadNextRecord on the typed form, with the restorer readied for the
  // record: for a reference line, that line; for a reference-table block,
  // its lines, each ended by a line feed.
  bool ReadNextTypedRecord(LineReader& source) {
    do {
      source.ReadTypedLine(typed_);
      ReadForm(line_, starts_, false);
    } while (!IsReferenceLine(line_) && !source.AtEnd());
    if (!IsReferenceLine(line_)) return false;
    if (!OpensTableBlock(line_)) {
      const std::size_t before = line_.size();
      ParseSourceLine(line_, record_);
      form_ = {line_, typed_, {}};
      // A marked paragraph's "***" is no part of the line the parser read.
      if (line_.find('?') != std::string::npos) {
        form_.starts = std::span<const std::size_t>(starts_).subspan(before - line_.size());
      }
      Ready(false);
      return true;
    }
    ReadForm(line_, starts_, true);  // the opening line, its starts too
    block_read_.clear();
    block_typed_.clear();
    block_starts_.clear();
    for (bool opening = true;; opening = false) {
      if (!opening) {
        source.ReadTypedLine(typed_);
        ReadForm(table_line_, starts_, true);
      }
      const std::string& read = opening ? line_ : table_line_;
      for (std::size_t i = 0; i < read.size(); ++i) {
        block_starts_.push_back(block_typed_.size() + starts_[i]);
      }
      block_read_ += read;
      block_typed_ += typed_;
      block_starts_.push_back(block_typed_.size());
      block_read_ += '\n';
      block_typed_ += '\n';
      if (!opening && ClosesTableBlock(read)) break;
    }
    block_starts_.push_back(block_typed_.size());
    StringByteSource block(block_read_.substr(kTableStart.size() + 1));
    LineReader block_reader(block);
    ReadReferenceTable(block_reader, record_);
    line_.clear();
    form_ = {block_read_, block_typed_, block_starts_};
    Ready(true);
    return true;
  }

  // Readies the restorer for form_ when its line holds a "?" to restore; a
  // line that is not UTF-8 as typed (a lone UTF-16 surrogate) keeps them all.
  void Ready(bool table) {
    const bool unknown = form_.read.find('?') != std::string_view::npos;
    const bool restore = unknown && IsWellFormedUtf8(form_.typed);
    if (unknown && !restore) {
      for (const char c : form_.read) lost_ += c == '?';
    }
    restorer_.Reset(restore ? &form_ : nullptr, record_, table);
  }

  const ControlFile& control_;
  ExportFormat format_;
  TextEncoding encoding_;
  std::string typed_;
  TypedLine typed_line_;
  std::vector<std::size_t> starts_;
  TypedForm form_;
  TypedRestorer restorer_;
  std::size_t lost_ = 0;  // "?" of lines the restorer cannot read
  std::string table_line_;
  std::string block_read_;                 // a reference-table block as read,
  std::string block_typed_;                // as typed,
  std::vector<std::size_t> block_starts_;  // and where each byte read begins
  std::string line_;
  ReferenceRecord record_;
  ExportEntry entry_;
  std::string key_;
};

// Fills the marks in, in source order, on the way to `target`.
class KeyingOutput : public OutputFile {
 public:
  KeyingOutput(OutputFile& target, ExportFormat format) : target_(target), format_(format) {}

  void Write(std::string_view bytes) override {
    filled_.clear();
    std::size_t at = 0;
    while (at < bytes.size()) {
      // A key's base may be cut by the end of a write: it is kept in base_.
      const std::size_t mark = bytes.find(kMark, at);
      (next_ == Mark::kKeyEnd ? base_ : filled_).append(bytes.substr(at, mark - at));
      if (mark == std::string_view::npos) break;
      switch (next_) {
        case Mark::kEntry:
          if (!first_) filled_ += EntrySeparator(format_);
          first_ = false;
          next_ = Mark::kKeyStart;
          break;
        case Mark::kKeyStart:
          next_ = Mark::kKeyEnd;
          break;
        case Mark::kKeyEnd:
          keys_.TakeInto(base_, filled_);
          base_.clear();
          next_ = Mark::kEntry;
          break;
      }
      at = mark + 1;
    }
    target_.Write(filled_);
  }

  void Close() override { target_.Close(); }

 private:
  OutputFile& target_;
  ExportFormat format_;
  ExportKeys keys_;
  std::string filled_;
  std::string base_;
  enum class Mark { kEntry, kKeyStart, kKeyEnd };
  Mark next_ = Mark::kEntry;  // what the next mark stands for
  bool first_ = true;
};

}  // namespace

std::size_t ExportDocument(ByteSource& source, const ControlFile& control, ExportFormat format,
                           const ParallelOptions& options, OutputFile& output,
                           TextEncoding encoding) {
  KeyingOutput keying(output, format);
  std::vector<std::shared_ptr<EntryMaker>> makers;  // the factory runs on this thread
  ConvertInOrder(
      source, DocumentStart(format), DocumentEnd(format),
      [&] {
        auto maker = std::make_shared<EntryMaker>(control, format, encoding);
        makers.push_back(maker);
        return
            [maker](LineReader& reader, std::string& out) { return maker->MakeNext(reader, out); };
      },
      options, keying);
  std::size_t lost = 0;
  for (const auto& maker : makers) lost += maker->lost();
  return lost;
}

}  // namespace quillmark
