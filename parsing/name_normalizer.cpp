#include "parsing/name_normalizer.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "parsing/text.h"

namespace quillmark {

namespace {

// Blank, "*", "," and "." end a word; "*" also ends the whole list.
constexpr ByteSet kNameDelimiters{" *,."};

// Letters and digits, with the Windows-1252 letters outside the ranges of
// kLetters (Š Œ Ž š œ ž Ÿ ÿ): what a one-character last word must be to count
// as an initial.
constexpr ByteSet kInitialChars = kAlphaNumerics.Union(ByteSet{"\x8a\x8c\x8e\x9a\x9c\x9e\x9f\xff"});

struct Replacement {
  std::string_view search;
  std::string_view replacement;
};

// Joining words, then punctuation, become plain commas, in this order. "&" goes
// to "and" first so that ", & " and ", and " give a single comma; ",," is
// collapsed before ", " loses its blank, so «, ,» ends as ",,".
constexpr std::array<Replacement, 3> kJoinerWords{{
    {" & ", " and "},
    {", and ", ", "},
    {" and ", ", "},
}};
// Then the punctuation: ";" -> ",", ",," -> ",", "  " -> " ", ". " -> "."
// and ", " -> ",", each applied to the whole text before the next, which
// CollapsePunctuation does in one pass. Equivalent because:
// - ";" to "," only maps bytes; ",," to "," leaves the first comma of each
//   run of commas, "  " to " " the first blank of each run of blanks. Neither
//   joins two runs of the other kind, since a byte of the run stays between.
// - Then no blank follows a blank, so removing the blank of ". " or ", "
//   never forms a new ". " or ", ": the blanks that go are exactly the
//   first-of-run blanks whose left neighbour is "." or "," (a byte that
//   stayed, or a comma like the one that stayed in its place).
// - The ",," that removing the blank of «, ,» forms stays, as the commas are
//   judged before the blanks go.
// So a byte stays unless it is a comma behind a comma, or a blank behind a
// blank, period or comma, each judged by its left neighbour after ";" -> ",".
void CollapsePunctuation(std::string& text) {
  char previous = '\0';
  std::size_t kept = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i] == ';' ? ',' : text[i];
    const bool drop = (c == ',' && previous == ',') ||
                      (c == ' ' && (previous == ' ' || previous == '.' || previous == ','));
    previous = c;
    if (!drop) text[kept++] = c;
  }
  text.resize(kept);
}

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
// an initial; the other words build the surname. The last word of the list
// is kept as well: in an entry that already has a surname, a one-character
// last word is an initial that lacks its period («Brown K» -> «Brown K.»),
// as one before a comma is; a longer one joins the surname. A lone
// punctuation character there («Ash, C. (» where the list ran into a
// bracket) is no name and is left out, also after a comma. A comma ends an
// entry only once it has initials; «et al.» ends the entry before it in any
// case. Every entry is kept, however many.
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
    // «et al.» is an entry of its own even without a comma before it
    // («Hinshaw et al.», «Sumner J. et al.»): the entry before it ends here.
    if (word == "et" && delimiter == ' ' && Mid(marked, k + 1, 3) == "al." &&
        !(surname.empty() && initials.empty())) {
      if (!first_entry) names += ", ";
      first_entry = false;
      names += surname;
      if (!initials.empty()) names.append(" ").append(initials);
      surname.clear();
      initials.clear();
    }
    // 4.1: place the word.
    if (!word.empty()) {
      if (delimiter == '.') {
        initials.append(word);
        initials += '.';
      } else if (delimiter == '*' && word.size() == 1 && !kInitialChars.Contains(word[0])) {
        // A lone punctuation character at the end («Ash, C. (», «Oak, J.,
        // (» where the list ran into a bracket) is no name.
      } else if (surname.empty()) {
        surname.assign(word);
      } else if (delimiter == '*' && word.size() == 1) {
        initials.append(word);
        initials += '.';
      } else {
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
  // 1. Replacements, each collapsing every run it meets; those of the
  // punctuation in one pass.
  for (const Replacement& r : kJoinerWords) ReplaceAll(text, r.search, r.replacement);
  CollapsePunctuation(text);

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
