#include "runflow/export_document.h"

#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "control/control_file.h"
#include "output/export_entry.h"
#include "parsing/line_reader.h"
#include "parsing/reference_record.h"
#include "runflow/conversion.h"
#include "runflow/platform.h"

namespace quillmark {

namespace {

// A reference's entry is made on a converting thread with the base of its key
// in the key's place; the writing thread gives the keys in source order (a
// base met before gets "a", "b", ... behind it) and puts the separators
// between entries. What goes from one to the other, per reference: the
// entry's bytes up to the end of the base, the base's size, then the rest.
void PutSize(std::size_t size, std::string& out) {
  char bytes[sizeof size];
  std::memcpy(bytes, &size, sizeof size);
  out.append(bytes, sizeof size);
}

std::size_t TakeSize(std::string_view& in) {
  std::size_t size = 0;
  std::memcpy(&size, in.data(), sizeof size);
  in.remove_prefix(sizeof size);
  return size;
}

class EntryMaker {
 public:
  EntryMaker(const ControlFile& control, ExportFormat format)
      : control_(control), format_(format) {}

  bool MakeNext(LineReader& source, std::string& out) {
    if (!ReadNextRecord(source, line_, record_)) return false;
    const ExportEntry entry = MakeExportEntry(record_, control_.abbreviations);
    // Where the key ends: the first byte where the entry with the base and
    // the entry with one more letter behind it differ (the key is written
    // once, and a letter is written as it stands in every format).
    with_base_.clear();
    AppendEntry(format_, entry, entry.key_base, with_base_);
    with_letter_ = entry.key_base + "a";
    probe_.clear();
    AppendEntry(format_, entry, with_letter_, probe_);
    std::size_t key_end = 0;
    while (key_end < with_base_.size() && with_base_[key_end] == probe_[key_end]) ++key_end;
    PutSize(key_end, out);
    PutSize(entry.key_base.size(), out);
    out += entry.key_base;
    out += with_base_;
    return true;
  }

 private:
  const ControlFile& control_;
  const ExportFormat format_;
  std::string line_;
  ReferenceRecord record_;
  std::string with_base_;
  std::string with_letter_;
  std::string probe_;
};

class EntryFinisher {
 public:
  explicit EntryFinisher(ExportFormat format) : format_(format) {}

  void Finish(std::string_view made, std::string& out) {
    const std::size_t key_end = TakeSize(made);
    const std::size_t base_size = TakeSize(made);
    base_.assign(made.substr(0, base_size));
    made.remove_prefix(base_size);
    const std::string key = keys_.Take(base_);
    if (!first_) out += EntrySeparator(format_);
    first_ = false;
    out += made.substr(0, key_end);
    out += std::string_view(key).substr(base_.size());  // the suffix that makes it unique
    out += made.substr(key_end);
  }

 private:
  const ExportFormat format_;
  ExportKeys keys_;
  std::string base_;
  bool first_ = true;
};

}  // namespace

void ExportDocument(ByteSource& source, const ControlFile& control, ExportFormat format,
                    const ParallelOptions& options, OutputFile& output) {
  EntryFinisher finisher(format);
  std::string trailer(DocumentEnd(format));
  ConvertInOrder(
      source, DocumentStart(format), trailer,
      [&] {
        auto maker = std::make_shared<EntryMaker>(control, format);
        return
            [maker](LineReader& reader, std::string& out) { return maker->MakeNext(reader, out); };
      },
      options, output,
      [&finisher](std::string_view made, std::string& out) { finisher.Finish(made, out); });
}

}  // namespace quillmark
