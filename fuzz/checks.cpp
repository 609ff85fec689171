// The parsing and marking targets: a source line's record, and the marked
// line and its typed copy.

#include "fuzz/checks.h"

#include <algorithm>
#include <string>
#include <vector>

#include "engine/encoding.h"
#include "engine/typed_line.h"
#include "fuzz/check_detail.h"
#include "marking/marker.h"
#include "output/split_forms.h"
#include "parsing/line_parser.h"
#include "parsing/line_reader.h"
#include "parsing/reference_record.h"
#include "parsing/text.h"
#include "tests/marking/marked_text.h"

namespace quillmark::fuzz {

namespace {

// True for the bytes the reference line filter keeps: the letters and
// digits, printable ASCII, the dashes and the soft hyphen, and the letters
// Š Œ Ž š œ ž Ÿ.
bool FilterKeeps(char c) {
  const unsigned char code = static_cast<unsigned char>(c);
  constexpr std::string_view kSigns = "\x80\xa3\xa7\xaa\xb0\xb1\xb2\xb3\xb5\xb7\xb9\xba\xd7\xff";
  return kAlphaNumerics.Contains(c) || (code >= 32 && code <= 126) || code == 150 || code == 151 ||
         code == 173 || code == 138 || code == 140 || code == 142 || code == 154 || code == 156 ||
         code == 158 || code == 159 || kSigns.find(c) != std::string_view::npos;
}

bool InWord(char c) {
  const unsigned char code = static_cast<unsigned char>(c);
  return kLetters.Contains(c) || code == 138 || code == 140 || code == 142 || code == 154 ||
         code == 156 || code == 158 || code == 159 || code == 255;
}

// The line as the parser's filter leaves it: a tab or no-break space as a
// blank, ‘ and ’ only between two letters as typed.
std::string Filtered(std::string_view line) {
  std::string out;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (c == '\t' || c == '\xa0') {
      out += ' ';
    } else if (c == '\x91' || c == '\x92') {
      if (i > 0 && i + 1 < line.size() && InWord(line[i - 1]) && InWord(line[i + 1])) out += c;
    } else if (FilterKeeps(c)) {
      out += c;
    }
  }
  return out;
}

std::string CheckRecordShape(std::string_view line, const ReferenceRecord& record) {
  if (record.IsUnsplit()) {
    const std::string expected = Filtered(line) + '*';
    if (record[kUnsplit] != expected) {
      return "slot 0 " + Show(record[kUnsplit]) + " is not the filtered line plus \"*\"";
    }
    for (int slot = 1; slot < kSlotCount; ++slot) {
      if (!record[slot].empty())
        return "slot 0 and slot " + std::to_string(slot) + " both hold text";
    }
    return {};
  }
  const int containers =
      !record[kJournal].empty() + !record[kInBook].empty() + !record[kBook].empty();
  if (containers > 1) return "more than one container field: " + DebugString(record);
  for (int slot = 1; slot < kSlotCount; ++slot) {
    const std::string& value = record[slot];
    for (char c : value) {
      if (c == '*' || !(FilterKeeps(c) || c == '\x91' || c == '\x92')) {
        return "slot " + std::to_string(slot) + " holds byte " + Show(std::string(1, c));
      }
    }
    const bool number = slot == kYear || (slot >= kVolume && slot <= 15);
    if (number) {
      if (value.size() >= 2 && !kDigits.Contains(value.back())) {
        return "number field " + std::to_string(slot) + " " + Show(value) + " ends in no digit";
      }
    } else if (!EdgesTrimmed(value, slot == kNames || slot == kJournal || slot == kEditors)) {
      return "field " + std::to_string(slot) + " " + Show(value) + " has untrimmed edges";
    }
  }
  return {};
}

// The letters and digits of a text, sorted, without those of the words that
// join two persons («and», «und», «y»…), which the name rewrite may turn into
// «&»; the rewrite may also reorder names and put periods between initials.
std::string SortedLetters(std::string_view text) {
  static constexpr std::string_view kJoining[] = {"and", "und", "et", "y", "e", "i", "og"};
  std::string letters;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && !kAlphaNumerics.Contains(text[i])) ++i;
    const std::size_t b = i;
    while (i < text.size() && kAlphaNumerics.Contains(text[i])) ++i;
    const std::string_view word = text.substr(b, i - b);
    if (std::find(std::begin(kJoining), std::end(kJoining), word) == std::end(kJoining)) {
      letters.append(word);
    }
  }
  std::sort(letters.begin(), letters.end());
  return letters;
}

// The input as a typed UTF-8 line, marked as the conversion reads it: the
// copy reads as the marked line, and is UTF-8 when the input is.
std::string CheckMarkedCopy(std::string_view input) {
  TypedLine line;
  line.Assign(input, TextEncoding::kUtf8);
  if (TypedLine::ReadLength(input, TextEncoding::kUtf8) != line.read().size()) {
    return "the read length of " + Show(input) + " is not that of its line as read";
  }
  const MarkResult result = MarkReference(line.read(), MarkContext{});
  if (!result.marked) return {};
  std::string copy;
  line.AppendMarked(result.line, copy);
  TypedLine again;
  again.Assign(copy, TextEncoding::kUtf8);
  if (again.read() != result.line) {
    return "the typed copy " + Show(copy) + " reads as " + Show(again.read()) + ", not as " +
           Show(result.line);
  }
  if (IsWellFormedUtf8(input) && !IsWellFormedUtf8(copy)) {
    return "the typed copy " + Show(copy) + " is no longer UTF-8";
  }
  return {};
}

}  // namespace

std::string CheckParseReference(std::string_view input) {
  ReferenceRecord record;
  ParseReference(input, record);
  if (std::string failure = CheckRecordShape(input, record); !failure.empty()) return failure;

  // A record refilled from a used one holds nothing of the earlier record.
  ReferenceRecord reused;
  for (int slot = 0; slot < kSlotCount; ++slot) reused[slot] = "stale*";
  ParseReference(input, reused);
  if (!(reused == record)) return "a reused record differs: " + DebugString(reused);

  if (!record.IsUnsplit()) {
    std::string table;
    WriteReferenceTable(record, table);
    StringByteSource bytes(table);
    LineReader reader(bytes);
    std::string first;
    reader.ReadLine(first);
    ReferenceRecord read_back;
    ReadReferenceTable(reader, read_back);
    if (first != "***" || !(read_back == record)) {
      return "reference table " + Show(table) + " reads back as " + DebugString(read_back);
    }
  }
  return {};
}

std::string CheckMarkReference(std::string_view input) {
  const MarkResult result = MarkReference(input, MarkContext{});
  if (!result.marked) {
    if (result.line != input) return "a line left alone changed into " + Show(result.line);
    return {};
  }
  const std::string bare = WithoutMarkers(result.line);
  if (bare != input && SortedLetters(bare) != SortedLetters(input)) {
    return "the marked line " + Show(result.line) + " lost or gained bytes";
  }
  ReferenceRecord record;
  ParseReference(result.line, record);
  if (record.IsUnsplit()) return "the marked line " + Show(result.line) + " is not split";
  const MarkResult again = MarkReference(result.line, MarkContext{});
  if (again.line != result.line) return "marking " + Show(result.line) + " again changed it";
  return CheckMarkedCopy(input);
}

}  // namespace quillmark::fuzz
