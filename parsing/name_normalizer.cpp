#include "parsing/name_normalizer.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "parsing/text.h"

namespace quillmark {

namespace {

// Blank, "*", "," and "." end a word; "*" also ends the whole list.
constexpr ByteSet kNameDelimiters{" *,."};

struct Replacement {
  std::string_view search;
  std::string_view replacement;
};

// Joining words and punctuation become plain commas, in this order. "&" goes
// to "and" first so that ", & " and ", and " give a single comma; ",," is
// collapsed before ", " loses its blank, so «, ,» ends as ",,".
constexpr std::array<Replacement, 8> kJoinerReplacements{{
    {" & ", " and "},
    {", and ", ", "},
    {" and ", ", "},
    {";", ","},
    {",,", ","},
    {"  ", " "},
    {". ", "."},
    {", ", ","},
}};

// Gives a one-character word between a delimiter and a comma its period
// («Smith J,Brown» -> «Smith J.,Brown»). The tests look at `t` only, never at
// the text being built.
void MarkSingleInitials(std::string_view t, std::string& marked) {
  // At most one period goes in per byte of `t`; the text is written through
  // a pointer and cut to its length at the end.
  marked.resize(2 * t.size() + 2);
  char* out = marked.data();
  const Pos length = Len(t);
  for (Pos i = 1; i <= std::min<Pos>(length, 2); ++i) *out++ = CharAt(t, i);
  for (Pos i = 1; i <= length - 2; ++i) {
    if (kNameDelimiters.Contains(CharAt(t, i)) && !kNameDelimiters.Contains(CharAt(t, i + 1)) &&
        CharAt(t, i + 2) == ',') {
      *out++ = '.';
    }
    *out++ = CharAt(t, i + 2);
  }
  marked.resize(static_cast<std::size_t>(out - marked.data()));
}

// Reads `marked` token by token (a word and the delimiter that ends it) up to
// its first "*" and appends the entries, in order, to `names`, each as its
// surname, a blank and its initials, joined by ", ". A word ended by "." is
// an initial; the other words build the surname, except that a last word
// ended by "*" is dropped when the entry already has a surname. A comma ends
// an entry only once it has initials. Every entry is kept, however many.
// REQUIRES: `marked` contains a "*".
void AssembleEntries(std::string_view marked, std::string& names) {
  // Scratch texts reused from list to list.
  thread_local std::string surname;
  thread_local std::string initials;
  surname.clear();
  initials.clear();
  bool first_entry = true;
  Pos word_start = 1;
  for (Pos k = 1;; ++k) {
    const char delimiter = CharAt(marked, k);
    if (!kNameDelimiters.Contains(delimiter)) continue;
    const std::string_view word = Mid(marked, word_start, k - word_start);
    word_start = k + 1;
    // 4.1: place the word.
    if (!word.empty()) {
      if (delimiter == '.') {
        initials.append(word);
        initials += '.';
      } else if (surname.empty()) {
        surname.assign(word);
      } else if (delimiter != '*') {
        surname += ' ';
        surname.append(word);
      }
    }
    // 4.2 and 4.3: the terminator ends entry and list; a comma ends an entry
    // that has initials. 5: the entry joins the result.
    if (delimiter == '*' || (delimiter == ',' && !initials.empty())) {
      if (!first_entry) names += ", ";
      first_entry = false;
      names += surname;
      names += ' ';
      names += initials;
      surname.clear();
      initials.clear();
      if (delimiter == '*') return;
    }
  }
}

}  // namespace

void NormalizeNames(std::string& text) {
  // 1. Replacements, each collapsing every run it meets.
  for (const Replacement& r : kJoinerReplacements) ReplaceAll(text, r.search, r.replacement);

  // 2. Period pass, then 3. the terminator, in a scratch text reused from
  // list to list.
  thread_local std::string marked;
  MarkSingleInitials(text, marked);
  marked += '*';

  // 4. Tokens and entries, 5. assembly: surname, blank, initials; entries
  // joined by ", ".
  text.clear();
  AssembleEntries(marked, text);

  // 6. Drops the blank of an empty first surname or of missing last initials.
  TrimEdges(text, true);
}

}  // namespace quillmark
