#include "output/field_spans.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <map>
#include <string>

#include "parsing/reference_record.h"
#include "parsing/text.h"

namespace quillmark {

namespace {

constexpr std::size_t kNone = std::string_view::npos;

// The parser's order: the early texts, the year, the marked numbers, the
// numbers from the end of the line (final page, start page, volume), then
// the other texts.
constexpr std::array<int, 20> kSearchOrder{19, 20, 16, 17, 18, 2, 10, 11, 12, 13,
                                           14, 15, 1,  3,  4,  5, 6,  7,  8,  9};

bool IsNumberSlot(int slot) { return slot == kYear || (slot >= kVolume && slot <= 15); }

bool IsDigitAt(std::string_view s, std::size_t i) { return i < s.size() && kDigits.Contains(s[i]); }

bool IsAlnumAt(std::string_view s, std::size_t i) {
  return i < s.size() && kAlphaNumerics.Contains(s[i]);
}

// How many words of a rewritten text may be missing from the line before the
// rest of that text is given up; each missing word costs a search to the end
// of the stretch, so this bounds the work on a hostile line.
constexpr int kMaxMissingWords = 8;

// The occurrences of `pattern` in text[from, limit), left to right, in time
// linear in the stretch and the pattern (a Knuth-Morris-Pratt automaton): a
// long field searched in a long line costs no more than reading both, where
// a plain search could compare the field at every position.
// REQUIRES: `pattern` is not empty.
class Occurrences {
 public:
  Occurrences(std::string_view text, std::string_view pattern, std::size_t from, std::size_t limit)
      : text_(text),
        pattern_(pattern),
        borders_(pattern.size(), 0),
        at_(from),
        limit_(std::min(limit, text.size())) {
    // borders_[k]: length of the longest proper prefix of pattern[0..k]
    // that is also its suffix.
    for (std::size_t k = 1, border = 0; k < pattern_.size(); ++k) {
      while (border > 0 && pattern_[k] != pattern_[border]) border = borders_[border - 1];
      if (pattern_[k] == pattern_[border]) ++border;
      borders_[k] = border;
    }
  }

  /// The start of the next occurrence, or kNone.
  std::size_t Next() {
    while (at_ < limit_) {
      const char c = text_[at_++];
      while (matched_ > 0 && pattern_[matched_] != c) matched_ = borders_[matched_ - 1];
      if (pattern_[matched_] == c) ++matched_;
      if (matched_ == pattern_.size()) {
        matched_ = borders_[matched_ - 1];
        return at_ - pattern_.size();
      }
    }
    return kNone;
  }

 private:
  std::string_view text_;
  std::string_view pattern_;
  std::vector<std::size_t> borders_;
  std::size_t at_;
  std::size_t limit_;
  std::size_t matched_ = 0;
};

// Searches one line, remembering which bytes earlier fields took.
class SpanFinder {
 public:
  explicit SpanFinder(std::string_view line) : line_(line) {}

  void Place(int slot, std::string_view value) {
    const std::size_t marker_end = AfterMarker(LetterOf(slot));
    if (IsNumberSlot(slot)) {
      PlaceNumber(slot, value, marker_end);
    } else {
      PlaceText(slot, value, marker_end);
    }
  }

  std::vector<FieldSpan> Result() {
    std::sort(spans_.begin(), spans_.end(),
              [](const FieldSpan& a, const FieldSpan& b) { return a.begin < b.begin; });
    return std::move(spans_);
  }

 private:
  // The offset right after the first marker of `letter` (either case), or
  // kNone when the line has none.
  std::size_t AfterMarker(char letter) const {
    for (std::size_t i = line_.find('*'); i != kNone && i + 1 < line_.size();
         i = line_.find('*', i + 1)) {
      if (UpperAscii(line_[i + 1]) == letter) return i + 2;
    }
    return kNone;
  }

  // True when no earlier span overlaps [begin, end).
  bool Free(std::size_t begin, std::size_t end) const {
    const auto after = taken_.upper_bound(begin);
    if (after != taken_.end() && after->first < end) return false;
    return after == taken_.begin() || std::prev(after)->second <= begin;
  }

  bool WholeNumber(std::size_t begin, std::size_t end) const {
    return (begin == 0 || !IsDigitAt(line_, begin - 1)) && !IsDigitAt(line_, end);
  }

  // A marker's letter ends the word before the field's text too.
  bool WholeWord(std::size_t begin, std::size_t end) const {
    const bool starts =
        begin == 0 || !IsAlnumAt(line_, begin - 1) || (begin >= 2 && line_[begin - 2] == '*');
    return starts && !IsAlnumAt(line_, end);
  }

  void Take(std::size_t begin, std::size_t end, int slot) {
    taken_.emplace(begin, end);
    spans_.push_back({begin, end, slot});
  }

  // First free occurrence of `text` in [from, limit) that `accept` takes.
  template <typename Accept>
  std::size_t FindFree(std::string_view text, std::size_t from, std::size_t limit,
                       Accept accept) const {
    Occurrences occurrences(line_, text, from, limit);
    for (std::size_t at = occurrences.Next(); at != kNone; at = occurrences.Next()) {
      if (accept(at, at + text.size()) && Free(at, at + text.size())) return at;
    }
    return kNone;
  }

  // Last free whole-number occurrence of `text`.
  std::size_t FindLastFreeNumber(std::string_view text) const {
    std::size_t last = kNone;
    Occurrences occurrences(line_, text, 0, line_.size());
    for (std::size_t at = occurrences.Next(); at != kNone; at = occurrences.Next()) {
      if (WholeNumber(at, at + text.size()) && Free(at, at + text.size())) last = at;
    }
    return last;
  }

  // A marked number is the first one after its marker; the year otherwise
  // is the first in the line, and the other numbers come from its end.
  void PlaceNumber(int slot, std::string_view value, std::size_t marker_end) {
    const auto whole = [this](std::size_t b, std::size_t e) { return WholeNumber(b, e); };
    std::size_t at = kNone;
    if (marker_end != kNone) at = FindFree(value, marker_end, line_.size(), whole);
    if (at == kNone && slot == kYear) at = FindFree(value, 0, line_.size(), whole);
    if (at == kNone) at = FindLastFreeNumber(value);
    if (at != kNone) Take(at, at + value.size(), slot);
  }

  void PlaceText(int slot, std::string_view value, std::size_t marker_end) {
    const auto any = [](std::size_t, std::size_t) { return true; };
    std::size_t from = marker_end;
    // Without its marker the title follows the year.
    if (from == kNone && slot == kTitle) from = EndOfSpan(kYear);
    if (from == kNone) from = 0;
    std::size_t at = FindFree(value, from, line_.size(), any);
    if (at == kNone && from > 0) at = FindFree(value, 0, line_.size(), any);
    if (at != kNone) {
      Take(at, at + value.size(), slot);
      return;
    }
    PlaceWords(slot, value, marker_end);
  }

  std::size_t EndOfSpan(int slot) const {
    for (const FieldSpan& span : spans_) {
      if (span.slot == slot) return span.end;
    }
    return kNone;
  }

  // The stretch between asterisks that holds offset `at`.
  std::pair<std::size_t, std::size_t> StretchAround(std::size_t at) const {
    const std::size_t star_before = at == 0 ? kNone : line_.rfind('*', at - 1);
    const std::size_t begin = star_before == kNone ? 0 : star_before + 1;
    const std::size_t star_after = line_.find('*', at);
    return {begin, star_after == kNone ? line_.size() : star_after};
  }

  void PlaceWords(int slot, std::string_view value, std::size_t marker_end) {
    const auto whole = [this](std::size_t b, std::size_t e) { return WholeWord(b, e); };
    std::size_t limit = line_.size();
    std::size_t from = 0;
    if (marker_end != kNone) {
      from = marker_end;
      limit = StretchAround(marker_end).second;
    }
    std::vector<FieldSpan> words;
    int missing = 0;
    for (std::size_t i = 0; i < value.size() && missing < kMaxMissingWords;) {
      if (!kAlphaNumerics.Contains(value[i])) {
        ++i;
        continue;
      }
      std::size_t j = i;
      while (j < value.size() && kAlphaNumerics.Contains(value[j])) ++j;
      const std::size_t at = FindFree(value.substr(i, j - i), from, limit, whole);
      if (at != kNone) {
        if (words.empty() && marker_end == kNone) limit = StretchAround(at).second;
        words.push_back({at, at + (j - i), slot});
        from = at + (j - i);
      } else {
        ++missing;
      }
      i = j;
    }
    JoinNeighbours(words);
    for (const FieldSpan& word : words) Take(word.begin, word.end, slot);
  }

  // Joins words that only blanks and punctuation (no letter, digit or
  // asterisk, nothing another field took) separate.
  void JoinNeighbours(std::vector<FieldSpan>& words) const {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < words.size(); ++i) {
      if (kept > 0 && Separates(words[kept - 1].end, words[i].begin)) {
        words[kept - 1].end = words[i].end;
      } else {
        words[kept++] = words[i];
      }
    }
    words.resize(kept);
  }

  bool Separates(std::size_t begin, std::size_t end) const {
    if (!Free(begin, end)) return false;
    for (std::size_t i = begin; i < end; ++i) {
      if (line_[i] == '*' || kAlphaNumerics.Contains(line_[i])) return false;
    }
    return true;
  }

  std::string_view line_;
  std::map<std::size_t, std::size_t> taken_;  // begin -> end of each span placed
  std::vector<FieldSpan> spans_;
};

}  // namespace

std::vector<FieldSpan> FindFieldSpans(std::string_view line, const ReferenceRecord& record) {
  if (record.IsUnsplit()) return {};
  SpanFinder finder(line);
  for (const int slot : kSearchOrder) {
    if (!record[slot].empty()) finder.Place(slot, record[slot]);
  }
  return finder.Result();
}

std::vector<FieldSpan> TableBlockSpans(std::string_view block, const ReferenceRecord& record) {
  if (record.IsUnsplit()) return {};
  std::array<FieldSpan, kSlotCount> last{};
  for (std::size_t begin = 0; begin < block.size();) {
    std::size_t end = block.find('\n', begin);
    if (end == kNone) end = block.size();
    const int slot = end - begin >= 3 ? SlotOf(block[begin]) : 0;
    if (slot > 0) last[static_cast<std::size_t>(slot)] = {begin + 2, end - 1, slot};
    begin = end + 1;
  }
  std::vector<FieldSpan> spans;
  for (const FieldSpan& span : last) {
    if (span.slot > 0 && span.end > span.begin && !record[span.slot].empty()) spans.push_back(span);
  }
  std::sort(spans.begin(), spans.end(),
            [](const FieldSpan& a, const FieldSpan& b) { return a.begin < b.begin; });
  return spans;
}

}  // namespace quillmark
