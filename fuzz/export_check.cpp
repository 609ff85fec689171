// The exports target: arbitrary records written in every export format and
// read back by the rules of each format.

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "control/abbreviation_table.h"
#include "fuzz/checks.h"
#include "output/export_entry.h"
#include "output/export_formats.h"
#include "output/export_keys.h"
#include "parsing/reference_record.h"
#include "parsing/text.h"
#include "parsing/windows1252.h"

namespace quillmark::fuzz {

namespace {

// A JSON value as far as the CSL JSON export needs: strings, numbers,
// arrays and objects (members in order).
struct JsonValue {
  // The kind tells which fields count: `text` for strings and numbers, `items` for arrays and
  // objects. In an object names[i] belongs to items[i].
  enum Kind { kString, kNumber, kArray, kObject } kind = kString;
  std::string text;  // a string's characters, a number's digits
  std::vector<JsonValue> items;
  std::vector<std::string> names;  // of an object's items
};

// A recursive descent parser over one cursor, `at_`, that only moves forward. Its parsing methods
// return the empty text on success and a message with the byte offset otherwise; callers pass the
// first message up at once, so a value is complete only when the result is empty.
class JsonReader {
 public:
  explicit JsonReader(std::string_view text) : text_(text) {}

  // Reads the whole text as one value; the empty text when it is JSON.
  std::string Read(JsonValue& value) {
    std::string failure = Value(value, 0);
    if (!failure.empty()) return failure;
    Space();
    // Blanks may follow the value, but a second value or a stray bracket is refused.
    return at_ == text_.size() ? std::string() : Fail("text after the value");
  }

 private:
  std::string Fail(std::string_view what) const {
    return std::string(what) + " at byte " + std::to_string(at_);
  }
  void Space() {
    while (at_ < text_.size() &&
           (text_[at_] == ' ' || text_[at_] == '\r' || text_[at_] == '\n' || text_[at_] == '\t')) {
      ++at_;
    }
  }
  // Skips blanks before it compares, and leaves them skipped even when the character is not there.
  // A failed Take can therefore be followed by another for a different character.
  bool Take(char c) {
    Space();
    if (at_ < text_.size() && text_[at_] == c) {
      ++at_;
      return true;
    }
    return false;
  }

  // Appends the decoded characters to `out`, which the callers pass empty, and leaves the cursor
  // behind the closing quote.
  std::string String(std::string& out) {
    if (!Take('"')) return Fail("no string");
    for (;;) {
      if (at_ >= text_.size()) return Fail("unended string");
      const char c = text_[at_++];
      if (c == '"') return {};
      // The cast matters where char is signed: the bytes of UTF-8 sequences would be negative
      // there and be taken for control characters. Escaped controls get through here and are left
      // to HoldsControlString.
      if (static_cast<unsigned char>(c) < 0x20) return Fail("control character in a string");
      if (c != '\\') {
        out += c;
        continue;
      }
      if (at_ >= text_.size()) return Fail("unended escape");
      const char e = text_[at_++];
      switch (e) {
        case '"':
        case '\\':
        case '/':
          out += e;
          break;
        case 'n':
          out += '\n';
          break;
        case 't':
          out += '\t';
          break;
        case 'r':
          out += '\r';
          break;
        case 'b':
          out += '\b';
          break;
        case 'f':
          out += '\f';
          break;
        case 'u': {
          // Tested once for the four digits, so the loop below can read without a bound of its
          // own.
          if (at_ + 4 > text_.size()) return Fail("short \\u escape");
          std::uint32_t value = 0;
          for (int k = 0; k < 4; ++k) {
            const char h = text_[at_++];
            // Each digit shifts the earlier ones up by four bits: 00e9 runs through 0, 0, 0xE and
            // ends at 0xE9. Setting bit 0x20 folds A to F onto a to f.
            value <<= 4;
            if (h >= '0' && h <= '9') {
              value |= static_cast<std::uint32_t>(h - '0');
            } else if ((h | 0x20) >= 'a' && (h | 0x20) <= 'f') {
              value |= static_cast<std::uint32_t>((h | 0x20) - 'a' + 10);
            } else {
              return Fail("bad \\u escape");
            }
          }
          AppendUtf8CodePoint(value, out);
          break;
        }
        default:
          return Fail("unknown escape");
      }
    }
  }

  // Dispatches on the first character after blanks and calls itself for the items of arrays and
  // objects. The root is at depth 0 and depth 21 is refused, which bounds the recursion whatever
  // the text holds.
  std::string Value(JsonValue& value, int depth) {
    if (depth > 20) return Fail("nested too deep");
    Space();
    if (at_ >= text_.size()) return Fail("no value");
    const char c = text_[at_];
    if (c == '"') {
      value.kind = JsonValue::kString;
      return String(value.text);
    }
    if (c >= '0' && c <= '9') {
      value.kind = JsonValue::kNumber;
      while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9')
        value.text += text_[at_++];
      // A lone 0 passes and 07 does not. Signs, fractions and exponents are not read, so -1 fails
      // as no value and 1.5 fails at its point.
      if (value.text.size() > 1 && value.text[0] == '0') return Fail("a number with a leading 0");
      return {};
    }
    const bool array = c == '[';
    if (!array && c != '{') return Fail("no value");
    ++at_;
    value.kind = array ? JsonValue::kArray : JsonValue::kObject;
    // The empty container is settled before the loop, so inside it a comma must be followed by
    // another item: [1,] fails because the recursive call finds a bracket where a value should
    // start.
    if (Take(array ? ']' : '}')) return {};
    for (;;) {
      if (!array) {
        std::string name;
        Space();
        std::string failure = String(name);
        if (!failure.empty()) return failure;
        if (!Take(':')) return Fail("no colon");
        // Stored just before its item is added, which keeps both lists in step for Member.
        value.names.push_back(std::move(name));
      }
      value.items.emplace_back();
      // The reference to the new item stays valid during the call, since the recursion adds only
      // to that item's own lists.
      std::string failure = Value(value.items.back(), depth + 1);
      if (!failure.empty()) return failure;
      if (Take(',')) continue;
      if (Take(array ? ']' : '}')) return {};
      return Fail("no comma or end");
    }
  }

  std::string_view text_;
  std::size_t at_ = 0;
};

// Gives the first member of that name, or null when there is none or the value is not an object.
// The pointer leads into `object` and is good only as long as that is neither changed nor
// destroyed.
const JsonValue* Member(const JsonValue& object, std::string_view name) {
  for (std::size_t i = 0; i < object.names.size(); ++i) {
    if (object.names[i] == name) return &object.items[i];
  }
  return nullptr;
}

// `text` without the CSL rich-text tags the export writes.
std::string WithoutTags(std::string_view text) {
  static constexpr std::string_view kTags[] = {
      "<i>",    "</i>",   "<b>",
      "</b>",   "<sup>",  "</sup>",
      "<sub>",  "</sub>", "<span style=\"font-variant:small-caps;\">",
      "</span>"};
  std::string out;
  // Each round skips a whole tag or copies one character, so it always moves on: "<i>C</i>."
  // becomes "C.". A \"<\" that begins none of the listed tags is kept.
  for (std::size_t i = 0; i < text.size();) {
    bool tag = false;
    for (std::string_view t : kTags) {
      if (text.substr(i).starts_with(t)) {
        i += t.size();
        tag = true;
        break;
      }
    }
    if (!tag) out += text[i++];
  }
  return out;
}

// True when the tags of `text` nest: each closes the one opened last.
bool TagsNest(std::string_view text) {
  std::vector<std::string_view> open;
  for (std::size_t i = text.find('<'); i != std::string_view::npos; i = text.find('<', i + 1)) {
    const std::size_t end = text.find('>', i);
    if (end == std::string_view::npos) return false;
    std::string_view tag = text.substr(i + 1, end - i - 1);
    if (tag.starts_with('/')) {
      if (open.empty() || open.back() != tag.substr(1)) return false;
      open.pop_back();
    } else {
      // Only the name up to the first blank is kept, so the span tag with its style attribute is
      // closed by a plain </span>. In <i><b></i> the last open name is b, and the nesting test
      // fails.
      open.push_back(tag.substr(0, tag.find(' ')));
    }
  }
  return open.empty();
}

// True when a string of `value` or below it holds a control character.
bool HoldsControlString(const JsonValue& value) {
  for (const char c : value.text) {
    if (static_cast<unsigned char>(c) < 0x20) return true;
  }
  for (const JsonValue& item : value.items) {
    if (HoldsControlString(item)) return true;
  }
  return false;
}

// Takes its argument by value because the marks are stripped in place; the caller's text is
// untouched.
std::string Plain(std::string text) {
  StripStyleMarks(text);
  return text;
}

bool HoldsControl(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    // A carriage return directly followed by a line feed is the one control sequence let through.
    // Either of them alone, or a tab, counts as a control character.
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      ++i;
      continue;
    }
    if (c < 0x20 || c == 0x7F) return true;
    // The C1 controls in UTF-8: C2 80 to C2 9F.
    if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) < 0xA0) {
      return true;
    }
  }
  return false;
}

// The kind is one the record's container allows: a journal's article may be
// a newspaper's or magazine's, a book or an entry without container a
// thesis, report, web page, data set or software; a web page has no
// publisher, a report's number stands only in a report, and a month only
// with a year of digits.
std::string CheckKind(const ReferenceRecord& record, const ExportEntry& e) {
  // J decides first. Without it, a D, or a B together with a T, makes the record a part; a B alone
  // leaves it a whole work.
  const bool journal = !record.field('J').empty();
  const bool part = !journal && (!record.field('D').empty() ||
                                 (!record.field('B').empty() && !record.field('T').empty()));
  const bool periodical = IsPeriodical(e.kind);
  // Depends on the order of the enumerators: a kind from kThesis onwards counts as a whole work
  // unless it is a periodical's. Adding or moving a kind there changes what this accepts.
  const bool whole = e.kind == ExportKind::kBook || e.kind == ExportKind::kGeneric ||
                     (e.kind >= ExportKind::kThesis && !periodical);
  // An unsplit line is judged by its kind alone, before the rules drawn from the slots.
  if (record.IsUnsplit()) {
    return e.kind == ExportKind::kGeneric ? std::string() : "an unsplit line with a kind";
  }
  if (journal != periodical) return "a journal's kind without a journal, or the other way round";
  if (part && (periodical || whole)) return "a part of a container of another kind";
  if (!journal && !part && !whole) return "a whole work of a container's kind";
  if (e.kind == ExportKind::kWebpage && !e.publisher.empty()) return "a web page with a publisher";
  if (!e.number.empty() && e.kind != ExportKind::kReport) return "a number outside a report";
  if (!e.month.empty() && !AllDigits(e.year)) return "a month without a year of digits";
  return {};
}

// The free text Z of a record, exported, stands in its note; a citation
// number K whose export holds a letter or digit gives a label.
std::string CheckOtherTexts(const ReferenceRecord& record, const ExportEntry& e) {
  if (std::string failure = CheckKind(record, e); !failure.empty()) return failure;
  if (record.IsUnsplit()) return {};
  // Put through the same conversion and stripping before the search. A substring is enough, since
  // the note may hold other text as well.
  const std::string free = Plain(ExportText(record.field('Z')));
  if (!free.empty() && e.note.find(free) == std::string::npos)
    return "the Z text is not in the note";
  // Judged after conversion: a K text left with punctuation only needs no label, whereas one
  // holding a digit does.
  const std::string number = Plain(ExportText(record.field('K')));
  const bool word =
      std::any_of(number.begin(), number.end(), [](char c) { return IsAsciiLetterOrDigit(c); });
  if (word && e.label.empty()) return "a citation number without its label";
  return {};
}

// Parses the document back and compares it with the entries by position: item i belongs to
// entries[i] and keys[i], so both lists must have the same length and order.
std::string CheckCslJson(std::string_view document, const std::vector<ExportEntry>& entries,
                         const std::vector<std::string>& keys) {
  JsonValue root;
  std::string failure = JsonReader(document).Read(root);
  if (!failure.empty()) return "CSL JSON does not parse: " + failure;
  // Has to come before the loop, which indexes the items by entry number.
  if (root.kind != JsonValue::kArray || root.items.size() != entries.size()) {
    return "CSL JSON is not an array of one item per record";
  }
  if (HoldsControlString(root)) return "a control character in a CSL JSON string";
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const JsonValue& item = root.items[i];
    const ExportEntry& e = entries[i];
    const JsonValue* id = Member(item, "id");
    if (id == nullptr || id->text != keys[i]) return "CSL JSON item without its key";
    // Pairs member names with the entry's fields. The values are references into `e`, so the table
    // is valid only within this round.
    const struct {
      std::string_view name;
      const std::string& value;
    } texts[] = {{"title", e.title},
                 {"container-title", e.container},
                 {"publisher", e.publisher},
                 {"publisher-place", e.place},
                 {"volume", e.volume},
                 {"number", e.number},
                 {"DOI", e.doi},
                 {"ISBN", e.isbn},
                 {"URL", e.url},
                 {"edition", e.edition},
                 {"genre", e.genre},
                 {"note", e.note},
                 {"citation-label", e.label}};
    for (const auto& t : texts) {
      const JsonValue* member = Member(item, t.name);
      const std::string plain = Plain(t.value);
      // A member must be there exactly when the stripped text is not empty, so a dropped text and
      // an empty extra member both fail.
      if ((member == nullptr) != plain.empty()) {
        return "CSL JSON " + std::string(t.name) + " is missing or extra";
      }
      // Text of the record's own with a "<" could read as a tag with the
      // tags beside it; the texts are compared when there is none.
      if (member == nullptr || plain.find('<') != std::string::npos) continue;
      if (WithoutTags(member->text) != plain) {
        return "CSL JSON " + std::string(t.name) + " reads back differently";
      }
      if (!TagsNest(member->text)) {
        return "CSL JSON " + std::string(t.name) + " has tags that do not nest";
      }
    }
    const JsonValue* authors = Member(item, "author");
    // A missing author member counts as zero authors, which matches an entry without any.
    const std::size_t count = authors == nullptr ? 0 : authors->items.size();
    if (count != e.authors.size()) return "CSL JSON authors read back differently";
    for (std::size_t k = 0; k < count; ++k) {
      const JsonValue* family = Member(authors->items[k], "family");
      // Families are compared in order and exactly, without the stripping used for the texts
      // above.
      if (family == nullptr || family->text != e.authors[k].family) {
        return "CSL JSON author family reads back differently";
      }
    }
  }
  return {};
}

// Every entry opens "@type{key," and every field line's value balances as
// BibTeX counts braces (never below zero, zero at its end).
std::string CheckBibtex(std::string_view document, const std::vector<std::string>& keys) {
  std::size_t entry = 0;
  std::size_t begin = 0;
  while (begin < document.size()) {
    std::size_t end = document.find("\r\n", begin);
    if (end == std::string_view::npos) return "a BibTeX line without its line end";
    const std::string_view line = document.substr(begin, end - begin);
    // Moved on before the line is examined, so every branch below continues with the next line.
    begin = end + 2;
    if (line.starts_with('@')) {
      // Guards the index into `keys` below; too few entries are found only after the last line.
      if (entry >= keys.size()) return "more BibTeX entries than records";
      const std::size_t brace = line.find('{');
      // Whatever follows the first brace must be the key and a comma and nothing else, as in
      // "@book{smith2001,".
      if (brace == std::string_view::npos || line.substr(brace + 1) != keys[entry] + ",") {
        return "BibTeX entry opens without its key and comma: " + std::string(line);
      }
      ++entry;
    } else if (line.starts_with("  ")) {
      const std::size_t equals = line.find(" = {");
      if (equals == std::string_view::npos) return "a BibTeX field line without its value";
      // Skips the blank, the equals sign and the second blank but keeps the opening brace: "
      // title = {A {B} C}," leaves "{A {B} C}" once its comma is gone.
      std::string_view value = line.substr(equals + 3);
      if (value.ends_with(',')) value.remove_suffix(1);
      long depth = 0;
      for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '{') ++depth;
        // The depth drops in the condition itself, once for each closing brace. In "{A {B} C}" it
        // goes 1, 2, 1, 0 and reaches zero at the last character; in "{A} B}" it is zero too
        // early. A brace behind a backslash counts like any other.
        if (value[i] == '}' && --depth == 0 && i + 1 != value.size()) {
          return "a BibTeX field closes early: " + std::string(line);
        }
        if (depth < 0) return "a BibTeX field closes a brace it never opened";
      }
      if (depth != 0) return "a BibTeX field does not balance: " + std::string(line);
    } else if (!line.empty() && line != "}") {
      return "a BibTeX line that is no entry, field or end: " + std::string(line);
    }
  }
  return entry == keys.size() ? std::string() : "fewer BibTeX entries than records";
}

// Every line is a tag, two blanks, a hyphen and a blank; entries run from TY
// to ER.
std::string CheckRis(std::string_view document, std::size_t count) {
  std::size_t entries = 0;
  bool inside = false;
  std::size_t begin = 0;
  while (begin < document.size()) {
    const std::size_t end = document.find("\r\n", begin);
    if (end == std::string_view::npos) return "a RIS line without its line end";
    const std::string_view line = document.substr(begin, end - begin);
    begin = end + 2;
    // Blank lines may stand between entries; inside one they fall through to the tag test and
    // fail.
    if (line.empty() && !inside) continue;
    // The length test comes first and protects the character reads. Six characters suffice, so "ER
    // - " without a value is a tag, and the second character may be a digit, as in "A1  - ".
    const bool tag = line.size() >= 6 && line[0] >= 'A' && line[0] <= 'Z' &&
                     ((line[1] >= 'A' && line[1] <= 'Z') || (line[1] >= '0' && line[1] <= '9')) &&
                     line.substr(2, 4) == "  - ";
    if (!tag) return "a RIS line that is no tag: " + std::string(line);
    if (line.starts_with("TY")) {
      if (inside) return "a RIS entry opens inside another";
      inside = true;
    } else if (!inside) {
      return "a RIS tag outside an entry";
    }
    // The closing tag is counted here, so an entry left open at the end is caught by `inside`
    // rather than by the count.
    if (line.starts_with("ER")) {
      inside = false;
      ++entries;
    }
  }
  return !inside && entries == count ? std::string() : "RIS entries do not match the records";
}

}  // namespace

// Builds records from the bytes, derives an entry and a key for each, then writes and checks one
// document per format. Returns the first failure, or the empty text.
std::string CheckExports(std::string_view input) {
  // Records separated by 0xFE, each of slots 0 to 20 separated by line feeds.
  std::vector<ReferenceRecord> records;
  std::size_t begin = 0;
  // The comparison includes the size, so empty input still gives one empty record, and so does a
  // separator at the very end. The cap of 64 bounds the work.
  while (begin <= input.size() && records.size() < 64) {
    std::size_t end = input.find('\xFE', begin);
    // Without this, end + 1 would wrap round to 0 for the last record and the loop would begin
    // again at the start.
    if (end == std::string_view::npos) end = input.size();
    ReferenceRecord record;
    std::string_view rest = input.substr(begin, end - begin);
    // Empty lines keep their slot: "a", an empty line and "b" fill slots 0, 1 and 2. Text beyond
    // the last slot is dropped.
    for (int slot = 0; slot < kSlotCount && !rest.empty(); ++slot) {
      const std::size_t feed = rest.find('\n');
      record[slot] = std::string(rest.substr(0, feed));
      rest = feed == std::string_view::npos ? std::string_view() : rest.substr(feed + 1);
    }
    records.push_back(std::move(record));
    begin = end + 1;
  }

  AbbreviationTable abbreviations;
  abbreviations.Add("J=J.");
  // This expansion carries style codes and its name carries braces, the characters that the tag
  // and brace checks are concerned with.
  abbreviations.Add("Journal of {Cells}=J. \\i C\\i0 .");
  std::vector<ExportEntry> entries;
  std::vector<std::string> keys;
  ExportKeys taken;
  for (const ReferenceRecord& record : records) {
    entries.push_back(MakeExportEntry(record, abbreviations));
    // One ExportKeys serves the whole run, in record order, and entries[i] and keys[i] stay
    // parallel for the writers and checks below.
    keys.push_back(taken.Take(entries.back().key_base));
    if (std::string failure = CheckOtherTexts(record, entries.back()); !failure.empty()) {
      return failure;
    }
  }

  for (const ExportFormat format :
       {ExportFormat::kCslJson, ExportFormat::kBibtex, ExportFormat::kRis}) {
    std::string document(DocumentStart(format));
    for (std::size_t i = 0; i < entries.size(); ++i) {
      if (i > 0) document += EntrySeparator(format);
      AppendEntry(format, entries[i], keys[i], document);
    }
    document += DocumentEnd(format);
    // Runs on the raw document before the reader for its format, so it applies to the separators
    // and the document's start and end as well as the entries.
    if (HoldsControl(document)) return "a control character in an export";
    std::string failure;
    switch (format) {
      case ExportFormat::kCslJson:
        failure = CheckCslJson(document, entries, keys);
        break;
      case ExportFormat::kBibtex:
        failure = CheckBibtex(document, keys);
        break;
      case ExportFormat::kRis:
        failure = CheckRis(document, entries.size());
        break;
    }
    if (!failure.empty()) return failure;
  }
  return {};
}

}  // namespace quillmark::fuzz
