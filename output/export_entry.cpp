#include "output/export_entry.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <optional>

#include "control/abbreviation_table.h"
#include "output/export_keys.h"
#include "output/export_kinds.h"
#include "output/export_notes.h"
#include "output/export_typed.h"
#include "output/name_format.h"
#include "output/rtf_escape.h"
#include "parsing/reference_record.h"
#include "parsing/text.h"
#include "parsing/windows1252.h"

namespace quillmark {

namespace {

// The UTF-8 bytes of every Windows-1252 byte from 128 on (two or three).
struct Utf8Form {
  std::uint8_t size;
  std::array<char, 4> bytes;
};
constexpr std::array<Utf8Form, 128> kHighUtf8 = [] {
  std::array<Utf8Form, 128> forms{};
  for (std::size_t i = 0; i < 128; ++i) {
    const char32_t code = Windows1252ToUnicode(static_cast<unsigned char>(i + 128));
    forms[i].size = static_cast<std::uint8_t>(EncodeUtf8(code, forms[i].bytes.data()));
  }
  return forms;
}();

// Appends Windows-1252 `text` in UTF-8. Runs of ASCII are copied whole,
// found eight bytes at a time where no byte of a word has its high bit set.
void AppendUtf8Text(std::string_view text, std::string& out) {
  constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;
  std::size_t run = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    if (i + 8 <= text.size()) {
      std::uint64_t word;
      std::memcpy(&word, text.data() + i, 8);
      if ((word & kHighBits) == 0) {
        i += 8;
        continue;
      }
    }
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte >= 0x80) {
      out.append(text, run, i - run);
      const Utf8Form& form = kHighUtf8[byte - 0x80];
      out.append(form.bytes.data(), form.size);
      run = i + 1;
    }
    ++i;
  }
  out.append(text, run, text.size() - run);
}

struct HashEscape {
  std::string_view escape;
  std::string_view replacement;  // Windows-1252
};

// In the order the RTF document converts them.
constexpr std::array<HashEscape, 12> kHashEscapes = {{
    {"#x", "*"},
    {"#N", "#"},
    {"#-", "\x96"},  // en dash
    {"#A", "\xC4"},
    {"#O", "\xD6"},
    {"#U", "\xDC"},
    {"#a", "\xE4"},
    {"#o", "\xF6"},
    {"#u", "\xFC"},
    {"#<", ""},
    {"#>", ""},
    {"#=", ""},
}};

// Replaces every `escape` as a search from the start after each replacement
// would: a replacement that forms the escape anew with its neighbours
// ("#NN", "##<<") is replaced again. One pass from the first occurrence on,
// with the result as a stack (in `spare`, swapped in at the end). The stack
// can only come to end with the escape when its last byte is pushed, or by
// a replacement.
void ReplaceEscape(std::string& text, const HashEscape& e, std::string& spare) {
  const std::size_t first = text.find(e.escape);
  if (first == std::string::npos) return;
  spare.assign(text, 0, first);
  for (std::size_t i = first; i < text.size(); ++i) {
    spare += text[i];
    if (text[i] != e.escape.back()) continue;
    while (spare.ends_with(e.escape)) {
      spare.resize(spare.size() - e.escape.size());
      spare += e.replacement;
    }
  }
  text.swap(spare);
}

// Takes all hash escapes of `text`, in their order.
void ReplaceEscapes(std::string& text, std::string& spare) {
  if (text.find('#') == std::string::npos) return;
  for (const HashEscape& e : kHashEscapes) ReplaceEscape(text, e, spare);
}

// A byte no export holds: a control byte or one the code page leaves
// unassigned.
bool IsNoCharacter(unsigned char byte) {
  return byte < 0x20 || byte == 0x7F || IsUnassignedWindows1252(byte);
}

bool NeedsConversion(std::string_view text) {
  for (const char c : text) {
    if (c == '\\' || IsNoCharacter(static_cast<unsigned char>(c))) return true;
  }
  return false;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  return (c | 0x20) - 'a' + 10;
}

struct CommandWord {
  std::string_view word;
  unsigned set;           // styles it turns on
  unsigned clear;         // styles it turns off
  std::string_view text;  // Windows-1252
};

// What each kept command word does in an export; underline is plain text.
constexpr std::array<CommandWord, 18> kCommandWords = {{
    {"i", kItalic, 0, ""},
    {"i0", 0, kItalic, ""},
    {"b", kBold, 0, ""},
    {"b0", 0, kBold, ""},
    {"ul", 0, 0, ""},
    {"ul0", 0, 0, ""},
    {"ulnone", 0, 0, ""},
    {"sub", kSubscript, kSuperscript, ""},
    {"super", kSuperscript, kSubscript, ""},
    {"nosupersub", 0, kSuperscript | kSubscript, ""},
    {"scaps", kSmallCaps, 0, ""},
    {"scaps0", 0, kSmallCaps, ""},
    {"endash", 0, 0, "\x96"},
    {"emdash", 0, 0, "\x97"},
    {"lquote", 0, 0, "\x91"},
    {"rquote", 0, 0, "\x92"},
    {"ldblquote", 0, 0, "\x93"},
    {"rdblquote", 0, 0, "\x94"},
}};

// `text` (Windows-1252, hash escapes taken) into `out` as the RTF document
// reads its formatting commands, with style marks for the formatting.
void ConvertCommands(std::string_view text, std::string& out) {
  out.clear();
  unsigned styles = 0;
  const auto put = [&out](char c) {
    out += IsNoCharacter(static_cast<unsigned char>(c)) ? ' ' : c;
  };
  for (std::size_t i = 0; i < text.size();) {
    const char c = text[i];
    const std::size_t length = c == '\\' ? KeptCommandLength(text, i) : 0;
    if (length == 0) {
      put(c);
      ++i;
      continue;
    }
    const char first = text[i + 1];
    if (first == '\'') {
      put(static_cast<char>(HexValue(text[i + 2]) * 16 + HexValue(text[i + 3])));
    } else if (first == '~') {
      out += ' ';
    } else if (first == '_') {
      out += '-';
    } else if (first == '{' || first == '}' || first == '\\') {
      out += first;
    } else if (first != '-') {
      const std::string_view word = text.substr(i + 1, length - 1);
      for (const CommandWord& command : kCommandWords) {
        if (command.word != word) continue;
        const unsigned changed = (styles & ~command.clear) | command.set;
        if (changed != styles) {
          styles = changed;
          out += kStyleMark;
          out += static_cast<char>('@' + styles);
        }
        out += command.text;
        break;
      }
      // A blank after a command word ends it and is no text.
      if (i + length < text.size() && text[i + length] == ' ') ++i;
    }
    i += length;
  }
}

// `initials` into `spaced` with a blank after every period that a letter
// follows.
void SpacedInitials(std::string_view initials, std::string& spaced) {
  spaced.clear();
  for (std::size_t i = 0; i < initials.size(); ++i) {
    spaced += initials[i];
    const bool letter_follows = i + 1 < initials.size() && initials[i + 1] != '-' &&
                                initials[i + 1] != '.' && initials[i + 1] != ' ';
    if (initials[i] == '.' && letter_follows) spaced += ' ';
  }
}

// The abbreviation style mode puts in place of `journal`, when there is one
// that differs from it.
std::optional<std::string> LookUp(const AbbreviationTable& abbreviations,
                                  const std::string& journal) {
  ReferenceRecord looked_up;
  looked_up[kJournal] = journal;
  LookUpAbbreviation(abbreviations, looked_up);
  if (looked_up[kJournal] == journal) return std::nullopt;
  return std::move(looked_up[kJournal]);
}

// True when `rich` holds formatting marks and nothing else.
bool MarksOnly(std::string_view rich) {
  for (std::size_t i = 0; i < rich.size(); i += 2) {
    if (rich[i] != kStyleMark) return false;
  }
  return true;
}

// Does the container of a D reference read as proceedings or a meeting?
bool ReadsAsProceedings(std::string_view container) {
  std::string lower(container);
  for (char& c : lower) c = LowerAscii(c);
  for (const std::string_view word : {"proceedings", "proc.", "conference", "symposium", "meeting",
                                      "workshop", "congress", "colloquium"}) {
    if (lower.find(word) != std::string::npos) return true;
  }
  return false;
}

// The cue «In» before the container of a chapter or paper («In Proceedings
// of…», «In: Handbook…») and «In:» or «in» before a journal are no part of
// its name: the formats' readers print their own «In». A journal's «In»
// without a colon stays («In Vivo»).
void DropLeadingIn(bool journal, std::string& container) {
  if (container.size() < 4 || (container[0] != 'I' && container[0] != 'i') || container[1] != 'n') {
    return;
  }
  std::size_t cut = 2;
  if (container[cut] == ':') {
    ++cut;
  } else if (journal && container[0] == 'I') {
    return;
  }
  if (cut == container.size() || container[cut] != ' ') return;
  while (cut < container.size() && container[cut] == ' ') ++cut;
  if (cut == container.size()) return;
  container.erase(0, cut);
  if (MarksOnly(container)) container.clear();  // the cue's formatting alone
}

// Calls `take(surname, initials)` for each entry of a normalized name list
// but «et al.», which stands for names not given; returns whether the list
// holds one.
template <typename Take>
bool ForEachName(std::string_view normalized, Take take) {
  bool et_al = false;
  std::size_t begin = 0;
  while (begin < normalized.size()) {
    std::size_t end = normalized.find(", ", begin);
    if (end == std::string_view::npos) end = normalized.size();
    std::string_view entry = normalized.substr(begin, end - begin);
    begin = end + 2;
    while (!entry.empty() && entry.front() == ' ') entry.remove_prefix(1);
    while (!entry.empty() && entry.back() == ' ') entry.remove_suffix(1);
    if (entry.empty()) continue;
    if (entry == "et al.") {
      et_al = true;
      continue;
    }
    // A body is one whole name; the period behind its last word is the
    // list's stop («World Health Organization.»), not an initial's.
    if (NamesABody(entry)) {
      if (entry.size() > 1 && entry.back() == '.') entry.remove_suffix(1);
      take(entry, std::string_view());
      continue;
    }
    // The initials are the word after the last blank, when it holds a period.
    const std::size_t blank = entry.rfind(' ');
    if (blank != std::string_view::npos &&
        entry.substr(blank + 1).find('.') != std::string_view::npos) {
      take(entry.substr(0, blank), entry.substr(blank + 1));
    } else {
      take(entry, std::string_view());
    }
  }
  return et_al;
}

// The names of the list in `slot` in UTF-8, into `names` (whose texts are
// reused), their "?" restored by `typed` when given; returns whether the
// list holds «et al.».
bool FillNames(const ReferenceRecord& record, int slot, TypedRestorer* typed,
               std::vector<ExportName>& names) {
  std::size_t count = 0;
  std::string scratch;
  std::vector<std::string> found;
  found.clear();
  if (typed != nullptr) typed->FindSlot(slot, found);
  std::size_t next = 0;
  const bool et_al =
      ForEachName(record[slot], [&](std::string_view surname, std::string_view initials) {
        if (count == names.size()) names.emplace_back();
        ExportName& name = names[count++];
        ExportTextInto(surname, name.family);
        StripStyleMarks(name.family);
        TypedRestorer::Apply(found, next, name.family);
        ExportTextInto(initials, scratch);
        StripStyleMarks(scratch);
        TypedRestorer::Apply(found, next, scratch);
        SpacedInitials(scratch, name.given);
      });
  names.resize(count);
  if (typed != nullptr) typed->CountLost(found, next);
  return et_al;
}

// A web address as the parser leaves it ("//host/..." or "host/...") with
// its scheme.
void AddScheme(std::string& url) {
  if (url.empty() || url.find("://") != std::string::npos) return;
  url.insert(0, url.starts_with("//") ? "http:" : "http://");
}

}  // namespace

void ExportTextInto(std::string_view text, std::string& out) {
  out.clear();
  const bool escapes = text.find('#') != std::string_view::npos;
  if (!escapes && !NeedsConversion(text)) {
    AppendUtf8Text(text, out);
    return;
  }
  // The escapes change the Windows-1252 text first, then the commands are
  // read. The scratch texts are the call's own: the MinGW build's worker
  // threads crashed now and then at their exit while freeing thread_local
  // strings and vectors, so the export path keeps none.
  std::string escaped;
  std::string spare;
  escaped.assign(text);
  if (escapes) ReplaceEscapes(escaped, spare);
  ConvertCommands(escaped, spare);
  // A text of formatting alone holds nothing to export.
  if (!MarksOnly(spare)) AppendUtf8Text(spare, out);
}

void StripStyleMarks(std::string& rich) {
  std::size_t mark = rich.find(kStyleMark);
  if (mark == std::string::npos) return;
  std::size_t kept = mark;
  for (std::size_t i = mark; i < rich.size(); ++i) {
    if (rich[i] == kStyleMark) {
      ++i;  // the mark's set
      continue;
    }
    rich[kept++] = rich[i];
  }
  rich.resize(kept);
}

std::string ExportText(std::string_view text) {
  std::string utf8;
  ExportTextInto(text, utf8);
  return utf8;
}

std::vector<ExportName> SplitNames(std::string_view normalized) {
  std::vector<ExportName> names;
  ForEachName(normalized, [&](std::string_view surname, std::string_view initials) {
    names.push_back({std::string(surname), std::string(initials)});
  });
  return names;
}

void FillExportEntry(const ReferenceRecord& record, const AbbreviationTable& abbreviations,
                     ExportEntry& entry, std::string_view line, TypedRestorer* typed) {
  if (typed != nullptr && !typed->active()) typed = nullptr;
  const auto text = [&](int slot, std::string& field) {
    ExportTextInto(record[slot], field);
    if (typed != nullptr) typed->RestoreSlot(slot, field);
  };
  const auto clear = [](std::string& field) { field.clear(); };

  // 1. The kind, from the container slot that holds text.
  entry.kind = ExportKind::kGeneric;
  clear(entry.container);
  clear(entry.container_short);
  if (record.IsUnsplit()) {
    std::string_view unsplit = record[kUnsplit];
    if (unsplit.ends_with('*')) unsplit.remove_suffix(1);  // the mark of a line that was not split
    entry = ExportEntry();
    ExportTextInto(unsplit, entry.title);
    if (typed != nullptr) typed->RestoreSlot(kUnsplit, entry.title);
    entry.key_base = "ref";
    return;
  }
  if (!record[kJournal].empty()) {
    entry.kind = ExportKind::kArticle;
    text(kJournal, entry.container);
    DropLeadingIn(true, entry.container);
    if (const std::optional<std::string> abbreviation = LookUp(abbreviations, record[kJournal])) {
      ExportTextInto(*abbreviation, entry.container_short);
    }
  } else if (!record[kInBook].empty()) {
    entry.kind = ReadsAsProceedings(record[kInBook]) ? ExportKind::kPaper : ExportKind::kChapter;
    text(kInBook, entry.container);
    DropLeadingIn(false, entry.container);
  } else if (!record[kBook].empty()) {
    // A book with a title of its own beside it: the title is a part of it.
    entry.kind = record[kTitle].empty() ? ExportKind::kBook : ExportKind::kChapter;
  }

  // 2. The fields. A book's title is its container text; a title marked
  // beside it stays the title, and the book then is its container.
  entry.authors_et_al = FillNames(record, kNames, typed, entry.authors);
  entry.editors_et_al = FillNames(record, kEditors, typed, entry.editors);
  text(kYear, entry.year);
  text(kTitle, entry.title);
  if (record[kJournal].empty() && record[kInBook].empty() && !record[kBook].empty()) {
    text(kBook, entry.title.empty() ? entry.title : entry.container);
  }
  text(kVolume, entry.volume);
  text(kIssue, entry.issue);
  text(kRange, entry.article_number);
  clear(entry.start_page);
  clear(entry.final_page);
  if (entry.article_number.empty()) {
    text(kStartPage, entry.start_page);
    text(kFinalPage, entry.final_page);
  }
  text(SlotOf('P'), entry.publisher);
  text(SlotOf('C'), entry.place);
  text(kDoi, entry.doi);
  text(kUrl, entry.url);
  AddScheme(entry.url);
  const std::size_t other_end = FillOtherTexts(record, line, typed, entry);
  RefineExportKind(line, other_end, entry);
  // Formatting stays only in the texts that can carry it.
  for (std::string* plain : {&entry.year, &entry.volume, &entry.issue, &entry.article_number,
                             &entry.start_page, &entry.final_page, &entry.doi, &entry.url}) {
    StripStyleMarks(*plain);
  }

  // 3. The key's base: the first author's (else editor's) family name and the year.
  std::string family;
  std::string spare;
  family.clear();
  ForEachName(!record[kNames].empty() ? record[kNames] : record[kEditors],
              [&](std::string_view surname, std::string_view) {
                if (family.empty()) family = surname;
              });
  ReplaceEscapes(family, spare);
  if (NeedsConversion(family)) {
    ConvertCommands(family, spare);
    StripStyleMarks(spare);
    family.swap(spare);
  }
  entry.key_base.clear();
  const std::vector<ExportName>& names = record[kNames].empty() ? entry.editors : entry.authors;
  if (typed != nullptr && family.find('?') != std::string::npos && !names.empty()) {
    AppendKeyLettersUtf8(names.front().family, entry.key_base);  // the letters as typed
  } else {
    AppendKeyLetters(family, entry.key_base);
  }
  if (entry.key_base.empty()) entry.key_base = "ref";
  for (const char c : record[kYear]) {
    if (c >= '0' && c <= '9') entry.key_base += c;
  }
}

bool HasPages(const ExportEntry& entry) {
  return !entry.article_number.empty() || !entry.start_page.empty() || !entry.final_page.empty();
}

ExportEntry MakeExportEntry(const ReferenceRecord& record, const AbbreviationTable& abbreviations) {
  ExportEntry entry;
  FillExportEntry(record, abbreviations, entry);
  return entry;
}

}  // namespace quillmark
