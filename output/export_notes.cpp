#include "output/export_notes.h"

#include <array>
#include <string>
#include <vector>

#include "output/export_entry.h"
#include "output/export_kinds.h"
#include "output/export_typed.h"
#include "parsing/reference_record.h"
#include "parsing/text.h"

namespace quillmark {

namespace {

constexpr std::size_t kNone = std::string_view::npos;

// The slots of the fields no other export field holds.
const int kCitation = SlotOf('K');
const int kOther = SlotOf('X');
const int kFree = SlotOf('Z');
const int kNumber = SlotOf('L');

// `text` without one pair of brackets around all of it.
std::string_view Unbracketed(std::string_view text) {
  if (text.size() >= 2 && ((text.front() == '(' && text.back() == ')') ||
                           (text.front() == '[' && text.back() == ']'))) {
    text = text.substr(1, text.size() - 2);
  }
  return text;
}

// `text` without a bracket at its start or end whose partner it lacks
// («[Doctoral dissertation» when the rest went to another field).
std::string_view WithoutLoneBracket(std::string_view text) {
  const auto lacks = [&](char open, char close) {
    return text.find(open) == kNone || text.find(close) == kNone;
  };
  if (!text.empty() && (text.front() == '(' || text.front() == '[') &&
      lacks(text.front(), text.front() == '(' ? ')' : ']')) {
    text.remove_prefix(1);
  }
  if (!text.empty() && (text.back() == ')' || text.back() == ']') &&
      lacks(text.back() == ')' ? '(' : '[', text.back())) {
    text.remove_suffix(1);
  }
  return text;
}

// `text` (UTF-8) without blanks, control bytes and the ASCII edge characters
// at either end.
std::string_view WithoutAsciiEdges(std::string_view text) {
  const auto edge = [](char c) {
    return IsControlOrBlank(c) || std::string_view("&'*,-.:;").find(c) != kNone;
  };
  while (!text.empty() && edge(text.front())) text.remove_prefix(1);
  while (!text.empty() && edge(text.back())) text.remove_suffix(1);
  return text;
}

// The ISBN of a statement «ISBN 0-471-35349-3» («ISBN-13:», «ISBN :»): ten
// or thirteen digits (the last may be an X) with hyphens or blanks; the
// empty text for any other.
std::string_view IsbnOf(std::string_view text) {
  if (text.size() < 14 || UpperAscii(text[0]) != 'I' || UpperAscii(text[1]) != 'S' ||
      UpperAscii(text[2]) != 'B' || UpperAscii(text[3]) != 'N') {
    return {};
  }
  text.remove_prefix(4);
  if (text.starts_with("-10") || text.starts_with("-13")) text.remove_prefix(3);
  while (!text.empty() && (text.front() == ' ' || text.front() == ':')) text.remove_prefix(1);
  std::size_t digits = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const bool check = (c == 'X' || c == 'x') && i + 1 == text.size();
    if ((c >= '0' && c <= '9') || check) {
      ++digits;
    } else if (c != '-' && c != ' ') {
      return {};
    }
  }
  return digits == 10 || digits == 13 ? text : std::string_view();
}

// Words that only announce another field, which every format writes in its
// own way: names, editors, containers, pages, links, the medium.
bool IsCue(std::string_view folded) {
  static constexpr std::array<std::string_view, 47> kCues = {"",
                                                             "in",
                                                             "and",
                                                             "&",
                                                             "ed",
                                                             "eds",
                                                             "ed by",
                                                             "edited by",
                                                             "editor",
                                                             "editors",
                                                             "hg",
                                                             "hrsg",
                                                             "hg v",
                                                             "hrsg v",
                                                             "herausgegeben von",
                                                             "trans",
                                                             "transl",
                                                             "translated by",
                                                             "dir",
                                                             "sous la dir",
                                                             "coord",
                                                             "comp",
                                                             "comps",
                                                             "u a",
                                                             "et al",
                                                             "pp",
                                                             "p",
                                                             "s",
                                                             "vol",
                                                             "no",
                                                             "nr",
                                                             "doi",
                                                             "url",
                                                             "online",
                                                             "retrieved from",
                                                             "available from",
                                                             "available at",
                                                             "available online",
                                                             "available online at",
                                                             "accessed",
                                                             "available",
                                                             "n d",
                                                             "s d",
                                                             "internet",
                                                             "web",
                                                             "print",
                                                             "en ligne"};
  for (const std::string_view cue : kCues) {
    if (folded == cue) return true;
  }
  return false;
}

// The number of an edition statement («2nd ed.», «Second edition», «3.
// Aufl.», «2e éd.»), or the empty text for any other text.
std::string EditionNumber(std::string_view folded) {
  const std::size_t blank = folded.find(' ');
  if (blank == kNone) return {};
  const std::string_view number = folded.substr(0, blank);
  const std::string_view word = folded.substr(blank + 1);
  static constexpr std::array<std::string_view, 7> kWords = {
      "ed", "edn", "edition", "aufl", "auflage", "ed rev", "revised ed"};
  bool edition = false;
  for (const std::string_view w : kWords) edition = edition || word == w;
  if (!edition) return {};
  static constexpr std::array<std::string_view, 10> kOrdinals = {
      "first", "second",  "third",  "fourth", "fifth",
      "sixth", "seventh", "eighth", "ninth",  "tenth"};
  for (std::size_t i = 0; i < kOrdinals.size(); ++i) {
    if (number == kOrdinals[i]) return std::to_string(i + 1);
  }
  std::size_t digits = 0;
  while (digits < number.size() && number[digits] >= '0' && number[digits] <= '9') ++digits;
  if (digits == 0 || digits > 3) return {};
  const std::string_view suffix = number.substr(digits);
  for (const std::string_view s : {"", "st", "nd", "rd", "th", "e", "eme", "er", "a", "o"}) {
    if (suffix == s) return std::string(number.substr(0, digits));
  }
  return {};
}

// The texts after the second and later "*X" of `line` (either case), as
// [begin, end) of the line, up to the next asterisk.
void FurtherOtherTexts(std::string_view line,
                       std::vector<std::pair<std::size_t, std::size_t>>& texts) {
  texts.clear();
  bool first = true;
  for (std::size_t i = line.find('*'); i != kNone && i + 1 < line.size();
       i = line.find('*', i + 1)) {
    if (UpperAscii(line[i + 1]) != 'X') continue;
    if (first) {
      first = false;
      continue;
    }
    const std::size_t end = line.find('*', i + 2);
    texts.emplace_back(i + 2, end == kNone ? line.size() : end);
  }
}

// The export text of `text` (Windows-1252) without formatting, its "?"
// restored from read[begin, end) when `typed` is given.
void PlainExport(std::string_view text, TypedRestorer* typed, int slot, std::size_t begin,
                 std::size_t end, std::string& out) {
  ExportTextInto(text, out);
  StripStyleMarks(out);
  if (typed == nullptr || !typed->active()) return;
  std::vector<std::string> found;
  if (slot >= 0) {
    typed->FindSlot(slot, found);
  } else {
    typed->Find(text, begin, end, found);
  }
  std::size_t next = 0;
  TypedRestorer::Apply(found, next, out);
  typed->CountLost(found, next);
}

void AddNotePart(std::string_view part, std::string& note) {
  if (part.empty()) return;
  if (!note.empty()) note += "; ";
  note += part;
}

}  // namespace

std::size_t FillOtherTexts(const ReferenceRecord& record, std::string_view line,
                           TypedRestorer* typed, ExportEntry& entry) {
  entry.edition.clear();
  entry.genre.clear();
  entry.note.clear();
  entry.label.clear();
  entry.number.clear();
  entry.isbn.clear();
  entry.accessed.clear();
  // A report's statement or a bracketed kind is read only where no container
  // tells the kind.
  const bool whole_work = entry.kind == ExportKind::kBook || entry.kind == ExportKind::kGeneric;
  std::string text;
  std::string exported;
  std::vector<std::pair<std::size_t, std::size_t>> further;

  // The other texts, each read for what it is; a bracket at the start of
  // one («(2nd ed.). Reprint», «[PhD thesis, Oslo]. Oslo») is a part of its own.
  const auto classify = [&](std::string_view part) {
    const std::string_view inner = Unbracketed(part);
    const std::string folded = FoldedWords(inner);
    if (IsCue(folded)) return;
    if (std::string number = EditionNumber(folded); !number.empty() && entry.edition.empty()) {
      entry.edition = std::move(number);
    } else if (entry.accessed.empty() && ReadAccessDate(inner, entry.accessed)) {
      // an access date, a field of its own
    } else if (const std::string_view isbn = IsbnOf(inner);
               !isbn.empty() && entry.isbn.empty() && !IsPeriodical(entry.kind)) {
      entry.isbn.assign(isbn);
    } else if (NamesThesis(folded) && entry.genre.empty()) {
      entry.genre.assign(WithoutLoneBracket(inner));
    } else if (!whole_work || !entry.genre.empty()) {
      AddNotePart(part, entry.note);
    } else if (std::string_view rest; ReadReport(inner, entry.genre, entry.number, rest)) {
      rest = WithoutAsciiEdges(rest);
      if (!IsCue(FoldedWords(rest))) AddNotePart(rest, entry.note);
    } else if (part.starts_with('[') && part.ends_with(']') &&
               BracketedKind(folded) != ExportKind::kGeneric) {
      entry.genre.assign(inner);
    } else {
      AddNotePart(part, entry.note);
    }
  };
  const auto other = [&](int slot, std::size_t begin, std::size_t end) {
    PlainExport(text, typed, slot, begin, end, exported);
    const std::string_view whole = exported;
    const char close = whole.starts_with('(') ? ')' : whole.starts_with('[') ? ']' : '\0';
    const std::size_t closed = close == '\0' ? kNone : whole.find(close);
    if (closed == kNone || closed + 1 == whole.size()) {
      classify(whole);
      return;
    }
    classify(whole.substr(0, closed + 1));
    classify(WithoutAsciiEdges(whole.substr(closed + 1)));
  };
  text = record[kOther];
  if (!text.empty()) other(kOther, 0, 0);
  FurtherOtherTexts(line, further);
  for (const auto& [begin, end] : further) {
    text.assign(line.substr(begin, end - begin));
    Trim(text);
    TrimEdges(text, false);
    if (!text.empty()) other(-1, begin, end);
  }

  // The free texts, and the citation number.
  const std::size_t other_end = entry.note.size();
  for (const int slot : {kFree, kNumber}) {
    if (record[slot].empty()) continue;
    PlainExport(record[slot], typed, slot, 0, 0, exported);
    AddNotePart(exported, entry.note);
  }
  if (!record[kCitation].empty()) {
    std::string_view number = record[kCitation];
    if (number.ends_with('.')) number.remove_suffix(1);
    text.assign(Unbracketed(number));
    Trim(text);
    if (!text.empty()) {
      PlainExport(text, typed, kCitation, 0, 0, exported);
      entry.label = exported;
    }
  }
  return other_end;
}

}  // namespace quillmark
