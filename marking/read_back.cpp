// The read-back check of a marked line and the doubt decision over it.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "marking/marker_detail.h"
#include "parsing/line_parser.h"
#include "parsing/text.h"

namespace quillmark::marker_detail {

namespace {

// The letters and digits of `text` in lower case, one by one: what a field
// comparison looks at.
class EssenceReader {
 public:
  explicit EssenceReader(std::string_view text) : text_(text) {}
  // The next letter or digit, or 0 at the end.
  char Next() {
    while (at_ < text_.size() && !kAlphaNumerics.Contains(text_[at_])) ++at_;
    return at_ < text_.size() ? LowerAscii(text_[at_++]) : 0;
  }

 private:
  std::string_view text_;
  std::size_t at_ = 0;
};

bool HasEssence(std::string_view text) { return EssenceReader(text).Next() != 0; }

bool SameEssence(std::string_view a, std::string_view b) {
  EssenceReader x(a), y(b);
  for (;;) {
    const char c = x.Next();
    if (c != y.Next()) return false;
    if (c == 0) return true;
  }
}

// The letters and digits of `tail` are the last ones of `text`.
bool EssenceEndsWith(std::string_view text, std::string_view tail) {
  std::size_t i = text.size(), j = tail.size();
  for (;;) {
    while (j > 0 && !kAlphaNumerics.Contains(tail[j - 1])) --j;
    if (j == 0) return true;
    while (i > 0 && !kAlphaNumerics.Contains(text[i - 1])) --i;
    if (i == 0 || LowerAscii(text[i - 1]) != LowerAscii(tail[j - 1])) return false;
    --i;
    --j;
  }
}

// The run of letters that begins at or after `at` in `text`: [begin, end).
std::pair<std::size_t, std::size_t> NextLetterRun(std::string_view text, std::size_t at) {
  while (at < text.size() && !kLetters.Contains(text[at])) ++at;
  std::size_t end = at;
  while (end < text.size() && kLetters.Contains(text[end])) ++end;
  return {at, end};
}

bool SameLetters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  }
  return true;
}

// Every word of two or more letters of the planned name list is a word of
// the parsed one, the joining words («and», «und») aside, which the name
// normalization drops.
bool NamesKept(std::string_view planned, std::string_view parsed) {
  // The parsed list's words, found once (kept per thread from call to call).
  thread_local std::vector<std::string_view> parsed_words;
  parsed_words.clear();
  for (auto [pb, pe] = NextLetterRun(parsed, 0); pb < parsed.size();
       std::tie(pb, pe) = NextLetterRun(parsed, pe)) {
    parsed_words.push_back(parsed.substr(pb, pe - pb));
  }
  for (auto [b, e] = NextLetterRun(planned, 0); b < planned.size();
       std::tie(b, e) = NextLetterRun(planned, e)) {
    const std::string_view word = planned.substr(b, e - b);
    if (word.size() < 2 || SameLetters(word, "and") || SameLetters(word, "und")) continue;
    if (std::none_of(parsed_words.begin(), parsed_words.end(),
                     [word](std::string_view w) { return SameLetters(word, w); })) {
      return false;
    }
  }
  return true;
}

bool IsCapitalAscii(char c) { return c >= 'A' && c <= 'Z'; }

// «Goldman JM Majhail NS»: undotted initials followed by another name, two
// persons run together in one entry of a normalized name list.
bool RunsTwoPersonsTogether(std::string_view names) {
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0 && names[i - 1] != ' ' && names[i - 1] != ',') continue;
    std::size_t j = i;
    while (j < names.size() && IsCapitalAscii(names[j])) ++j;
    if (j == i || j - i > 3 || j + 2 >= names.size()) continue;
    if (names[j] == ' ' && IsCapitalAscii(names[j + 1]) && IsLowerAscii(names[j + 2])) return true;
  }
  return false;
}

}  // namespace

// True when the reference says it has no date («n.d.», «o. J.», «s.d.»), or
// the year the parser would find stands in a note of when a page was read
// («Retrieved March 3, 2020, from», «Accessed», «abgerufen am»).
bool YearIsNoDate(std::string_view line, const std::vector<Span>& spans, std::string_view year) {
  static constexpr std::string_view kNoDate[] = {"N.D.", "N. D.", "O.J.",      "O. J.",
                                                 "S.D.", "S. D.", "SANS DATE", "SIN FECHA"};
  for (std::string_view cue : kNoDate) {
    const std::size_t at = FindUpper(line, cue);
    if (at != std::string_view::npos && (at == 0 || !kLetters.Contains(line[at - 1]))) return true;
  }
  static constexpr std::string_view kRead[] = {"RETRIEVED", "ACCESSED", "ABGERUFEN", "ZUGRIFF",
                                               "CONSULT",   "VIEWED",   "CITED",     "LAST VISITED",
                                               "ZULETZT",   "VISITED"};
  for (const Span& s : spans) {
    if (s.label != Label::kOther && s.label != Label::kUrl) continue;
    const std::string_view text = line.substr(s.begin, s.end - s.begin);
    if (year.empty() || text.find(year) == std::string_view::npos) continue;
    for (std::string_view cue : kRead) {
      if (FindUpper(text, cue) != std::string_view::npos) return true;
    }
  }
  return false;
}

// Marks the fields of the parsed record that are wrong whatever the labels
// meant: a field of punctuation alone, a title beside a book's title, two
// persons in one name entry, a number field holding words, a title, journal,
// publisher or editor list that begins with a small letter.
void CheckRecord(const ReferenceRecord& record, std::array<bool, kSlotCount>& faulty) {
  for (int slot = 1; slot < kSlotCount; ++slot) {
    const std::string& v = record[slot];
    bool letters = false, alnum = false;
    int letter_count = 0;
    for (char c : v) {
      if (kAlphaNumerics.Contains(c)) alnum = true;
      if (kLetters.Contains(c)) {
        letters = true;
        ++letter_count;
      }
    }
    bool wrong = !v.empty() && !alnum;
    if (slot == kNames || slot == kEditors) wrong = wrong || RunsTwoPersonsTogether(v);
    const char letter = LetterOf(slot);
    if (letter == 'V' || letter == 'N' || letter == 'S' || letter == 'F' || letter == 'R' ||
        letter == 'L') {
      wrong = wrong || (letters && letter_count >= 2);
    }
    if ((letter == 'B' || letter == 'E' || letter == 'J' || letter == 'P') && !v.empty()) {
      wrong = wrong || IsLowerAscii(v.front());
    }
    if (wrong) faulty[static_cast<std::size_t>(slot)] = true;
  }
  if (!record[kTitle].empty() && !record[kBook].empty()) faulty[kTitle] = true;
}

// Marks the fields that the parser does not read back as planned; returns
// how many there are, the year aside.
int CheckPlan(const ReferenceRecord& record, Plan& plan) {
  int wrong = 0;
  for (int slot = 1; slot < kSlotCount; ++slot) {
    const std::string& want = plan.expected[static_cast<std::size_t>(slot)];
    const std::string& got = record[slot];
    bool right;
    if (slot == kNames || slot == kEditors) {
      right = NamesKept(want, got);
    } else if (want.empty()) {
      right = !HasEssence(got) || slot == SlotOf('K') || slot == SlotOf('X');
    } else {
      right = SameEssence(got, want) ||
              ((slot == kDoi || slot == kUrl) && HasEssence(got) && EssenceEndsWith(want, got));
    }
    if (!right) {
      plan.doubtful[static_cast<std::size_t>(slot)] = true;
      plan.unread[static_cast<std::size_t>(slot)] = true;
      if (slot != kYear) ++wrong;
      if (slot == kYear) plan.year_unread = true;
    }
  }
  return wrong;
}

}  // namespace quillmark::marker_detail
