#include "engine/export_document.h"

#include <memory>
#include <string>

#include "control/control_file.h"
#include "engine/conversion.h"
#include "output/export_entry.h"
#include "output/export_keys.h"
#include "parsing/line_reader.h"
#include "parsing/reference_record.h"
#include "platform/output_file.h"

namespace quillmark {

namespace {

// An entry made on any thread knows neither its key nor whether it is the
// first, so it leaves three of these marks for the ordered writer: one for the
// separator, two around the key's base. No entry text holds the byte: the
// formats escape or blank control characters.
constexpr char kMark = '\x01';

// Makes the entries of one thread.
class EntryMaker {
 public:
  EntryMaker(const ControlFile& control, ExportFormat format)
      : control_(control), format_(format) {}

  bool MakeNext(LineReader& source, std::string& out) {
    if (!ReadNextRecord(source, line_, record_)) return false;
    FillExportEntry(record_, control_.abbreviations, entry_);
    key_.assign(1, kMark);
    key_ += entry_.key_base;
    key_ += kMark;
    out += kMark;
    AppendEntry(format_, entry_, key_, out);
    return true;
  }

 private:
  const ControlFile& control_;
  ExportFormat format_;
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

void ExportDocument(ByteSource& source, const ControlFile& control, ExportFormat format,
                    const ParallelOptions& options, OutputFile& output) {
  KeyingOutput keying(output, format);
  ConvertInOrder(
      source, DocumentStart(format), DocumentEnd(format),
      [&] {
        auto maker = std::make_shared<EntryMaker>(control, format);
        return
            [maker](LineReader& reader, std::string& out) { return maker->MakeNext(reader, out); };
      },
      options, keying);
}

}  // namespace quillmark
