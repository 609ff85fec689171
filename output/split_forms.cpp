#include "output/split_forms.h"

#include "parsing/line_reader.h"
#include "parsing/reference_record.h"
#include "parsing/table_block.h"
#include "parsing/text.h"

namespace quillmark {

namespace {

// An unparsed record is written as its slot 0 text alone, in every form.
bool WriteUnparsed(const ReferenceRecord& record, std::string& out) {
  if (!record.IsUnsplit()) return false;
  out.append(record[kUnsplit]).append(kLineEnd);
  return true;
}

}  // namespace

void WriteMarkedParagraph(const ReferenceRecord& record, std::string& out) {
  if (WriteUnparsed(record, out)) return;
  out.append(kTableStart).append(record[kNames]);
  for (int slot = kNames + 1; slot < kSlotCount; ++slot) {
    if (record[slot].empty()) continue;
    out.append(" *");
    out += LetterOf(slot);
    out += ' ';
    out.append(record[slot]);
  }
  out.append(kLineEnd);
}

void WriteReferenceTable(const ReferenceRecord& record, std::string& out) {
  if (WriteUnparsed(record, out)) return;
  out.append(kTableStart).append(kLineEnd);
  for (int slot = kNames; slot < kSlotCount; ++slot) {
    if (record[slot].empty()) continue;
    out += LetterOf(slot);
    out += '*';
    out.append(record[slot]);
    out += '*';
    out.append(kLineEnd);
  }
  out.append(kLineEnd);
}

void WriteExcelRow(const ReferenceRecord& record, std::string& out) {
  if (WriteUnparsed(record, out)) return;
  if (record[kJournal].empty()) return;
  for (int slot : {kNames, kYear, kTitle, kJournal, kVolume}) {
    out.append(record[slot]);
    out += '\t';
  }
  // A page range takes the start page's cell and leaves the final page's
  // cell empty.
  if (!record[kRange].empty()) {
    out.append(record[kRange]);
    out += '\t';
  } else {
    out.append(record[kStartPage]);
    out += '\t';
    out.append(record[kFinalPage]);
  }
  out.append(kLineEnd);
}

void ReadReferenceTable(LineReader& reader, ReferenceRecord& record) {
  record.Clear();
  std::string line;
  for (;;) {
    reader.ReadLine(line);
    if (ClosesTableBlock(line)) return;
    const Pos n = Len(line);
    // The letter, the byte after it and the last byte frame the value.
    record[SlotOf(CharAt(line, 1))].assign(Mid(line, 3, n - 3));
  }
}

}  // namespace quillmark
