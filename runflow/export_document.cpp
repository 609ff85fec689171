#include "runflow/export_document.h"

#include <algorithm>
#include <memory>
#include <string>

#include "control/control_file.h"
#include "output/export_entry.h"
#include "output/export_keys.h"
#include "parsing/line_reader.h"
#include "parsing/reference_record.h"
#include "runflow/conversion.h"
#include "runflow/platform.h"

namespace quillmark {

namespace {

// An entry made on any thread cannot know its key (which depends on the
// entries before it) nor whether it is the first. It leaves two marks that
// the ordered writer fills in: kEntryMark where the separator from the entry
// before goes, and kKeyMark + the key's base + kKeyMark where the key goes.
// No entry text holds these bytes: every format writes control characters
// escaped or as blanks, and a base is letters and digits.
constexpr char kEntryMark = '\x01';
constexpr char kKeyMark = '\x02';

// Makes the entries of one thread.
class EntryMaker {
 public:
  EntryMaker(const ControlFile& control, ExportFormat format)
      : control_(control), format_(format) {}

  bool MakeNext(LineReader& source, std::string& out) {
    if (!ReadNextRecord(source, line_, record_)) return false;
    FillExportEntry(record_, control_.abbreviations, entry_);
    key_.assign(1, kKeyMark);
    key_ += entry_.key_base;
    key_ += kKeyMark;
    out += kEntryMark;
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
      if (in_key_) {
        // The base runs to the closing mark, which may come in a later write.
        const std::size_t end = bytes.find(kKeyMark, at);
        base_.append(bytes.substr(at, end - at));
        if (end == std::string_view::npos) break;
        keys_.TakeInto(base_, filled_);
        base_.clear();
        in_key_ = false;
        at = end + 1;
        continue;
      }
      const std::size_t mark = std::min(bytes.find(kEntryMark, at), bytes.find(kKeyMark, at));
      filled_.append(bytes.substr(at, mark - at));
      if (mark == std::string_view::npos) break;
      if (bytes[mark] == kKeyMark) {
        in_key_ = true;
      } else {
        if (!first_) filled_ += EntrySeparator(format_);
        first_ = false;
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
  std::string base_;  // of a key cut by the end of a write
  bool in_key_ = false;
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
