/*
 * Puts typed characters back where reading a line in a code page left "?" in a record's texts.
 * Reset comes first and works out a stretch of the line for each slot that has spans. Find then
 * pairs the words of a text with words of its stretch and maps each "?" through the form's offsets
 * to its typed bytes, and Apply writes the results out in order. With a form active, the found
 * list holds one entry per "?" of the text, so Apply and CountLost can work by position alone.
 */
#include "output/export_typed.h"

#include <algorithm>

#include "output/field_spans.h"
#include "parsing/reference_record.h"
#include "parsing/text.h"

namespace quillmark {

namespace {

constexpr std::size_t kNone = std::string_view::npos;

bool IsWordByte(char c) { return c == '?' || kAlphaNumerics.Contains(c); }

// The words of text[begin, end) as [begin, end) pairs, appended to `words`.
void AppendWords(std::string_view text, std::size_t begin, std::size_t end,
                 std::vector<std::pair<std::size_t, std::size_t>>& words) {
  for (std::size_t i = begin; i < end;) {
    if (!IsWordByte(text[i])) {
      ++i;
      continue;
    }
    const std::size_t b = i;
    while (i < end && IsWordByte(text[i])) ++i;
    words.emplace_back(b, i);
  }
}

}  // namespace

// Form and record are kept by pointer, so both must outlive the restoring calls. `lost` is not
// cleared here and goes on adding up from record to record.
void TypedRestorer::Reset(const TypedForm* form, const ReferenceRecord& record, bool table) {
  form_ = nullptr;
  record_ = &record;
  table_ = table;
  if (form == nullptr || form->read.find('?') == std::string_view::npos) return;
  form_ = form;
  spans_.fill({kNone, kNone});
  for (const FieldSpan& span :
       table ? TableBlockSpans(form->read, record) : FindFieldSpans(form->read, record)) {
    // A field found word by word has several spans. They widen to one stretch, so spans 10 to 14
    // and 20 to 26 give 10 to 26, including whatever stands between.
    auto& [begin, end] = spans_[static_cast<std::size_t>(span.slot)];
    if (begin == kNone || span.begin < begin) begin = span.begin;
    if (end == kNone || span.end > end) end = span.end;
  }
}

std::pair<std::size_t, std::size_t> TypedRestorer::Region(int slot) const {
  const std::string_view read = form_->read;
  if (slot == kUnsplit) return {0, read.size()};
  // A slot without a span yields kNone twice, which Find takes as a stretch without words, so each
  // "?" of its text ends up as not found.
  if (table_) return spans_[static_cast<std::size_t>(slot)];
  // The parser takes a marked text from its first marker, either case, up
  // to the next asterisk.
  const char letter = LetterOf(slot);
  for (std::size_t i = read.find('*'); i != kNone && i + 1 < read.size();
       i = read.find('*', i + 1)) {
    if (UpperAscii(read[i + 1]) != letter) continue;
    const std::size_t end = read.find('*', i + 2);
    return {i + 2, end == kNone ? read.size() : end};
  }
  auto [begin, end] = spans_[static_cast<std::size_t>(slot)];
  // Names without a marker are the text before the first one.
  if (slot == kNames) {
    const std::size_t star = read.find('*');
    begin = 0;
    // With a name span ending at 12 and the first asterisk at 30, the stretch grows to 30; an
    // asterisk before the span's end leaves that end alone.
    if (end == kNone || (star != kNone && star > end)) end = star == kNone ? read.size() : star;
  }
  return {begin, end};
}

void TypedRestorer::Find(std::string_view text, std::size_t begin, std::size_t end,
                         std::vector<std::string>& found) {
  found.clear();
  if (form_ == nullptr || text.find('?') == std::string_view::npos) return;
  const std::string_view read = form_->read;
  words_.clear();
  if (begin != kNone && end != kNone && begin < end && end <= read.size()) {
    AppendWords(read, begin, end, words_);
  }
  used_.assign(words_.size(), false);
  const auto typed_at = [&](std::size_t i) {
    std::string character;
    for (std::size_t b = form_->starts[i]; b < form_->starts[i + 1]; ++b) {
      if (static_cast<unsigned char>(form_->typed[b]) >= 0x20) character += form_->typed[b];
    }
    // Control bytes are dropped. If nothing else was typed, the answer is "?" and not an empty
    // text, so CountLost does not take it for a missing character.
    return character.empty() ? std::string("?") : character;
  };
  // The first unused word from `from` on (then from the start) that `fits`.
  std::size_t cursor = 0;
  const auto take = [&](auto fits) {
    for (const std::size_t from : {cursor, std::size_t{0}}) {
      for (std::size_t w = from; w < words_.size(); ++w) {
        if (used_[w] || !fits(words_[w])) continue;
        used_[w] = true;
        cursor = w + 1;
        return w;
      }
    }
    return kNone;
  };
  std::vector<std::pair<std::size_t, std::size_t>> text_words;
  AppendWords(text, 0, text.size(), text_words);
  // Words without a "?" are matched as well, because taking them moves the cursor: in "Jan ?ukasz"
  // the search for "?ukasz" starts behind "Jan".
  for (const auto& [b, e] : text_words) {
    const std::string_view word = text.substr(b, e - b);
    const bool unknown = word.find('?') != std::string_view::npos;
    std::size_t w = take([&](std::pair<std::size_t, std::size_t> r) {
      return read.substr(r.first, r.second - r.first) == word;
    });
    if (!unknown) continue;
    if (w != kNone) {
      for (std::size_t k = 0; k < word.size(); ++k) {
        if (word[k] == '?') found.push_back(typed_at(words_[w].first + k));
      }
      continue;
    }
    // An initial: the first letter of a word the parser cut short.
    if (word.size() == 1) {
      w = take([&](std::pair<std::size_t, std::size_t> r) { return read[r.first] == '?'; });
      if (w != kNone) {
        found.push_back(typed_at(words_[w].first));
        continue;
      }
    }
    for (const char c : word) {
      if (c == '?') found.emplace_back();  // not found: stays "?"
    }
  }
}

void TypedRestorer::FindSlot(int slot, std::vector<std::string>& found) {
  found.clear();
  if (form_ == nullptr) return;
  const auto [begin, end] = Region(slot);
  Find((*record_)[slot], begin, end, found);
}

void TypedRestorer::Apply(const std::vector<std::string>& found, std::size_t& next,
                          std::string& exported) {
  if (next >= found.size() || exported.find('?') == std::string::npos) return;
  std::string restored;
  for (const char c : exported) {
    if (c == '?' && next < found.size()) {
      // An empty entry is used up too, so that the next "?" still gets its own character.
      const std::string& character = found[next++];
      restored += character.empty() ? std::string_view("?") : std::string_view(character);
    } else {
      restored += c;
    }
  }
  exported.swap(restored);
}

void TypedRestorer::RestoreSlot(int slot, std::string& exported) {
  if (form_ == nullptr) return;
  FindSlot(slot, found_);
  std::size_t next = 0;
  // A "?" the export made itself (from \'3f) would take another's character.
  if (static_cast<std::size_t>(std::count(exported.begin(), exported.end(), '?')) ==
      found_.size()) {
    Apply(found_, next, exported);
  }
  // When the counts differ, `next` is still 0 and every "?" of the slot's text counts as lost.
  CountLost(found_, next);
}

void TypedRestorer::CountLost(const std::vector<std::string>& found, std::size_t next) {
  for (std::size_t k = 0; k < found.size(); ++k) lost += k >= next || found[k].empty();
}

}  // namespace quillmark
