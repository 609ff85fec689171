#include "parsing/name_normalizer.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>
#include <vector>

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

struct NameEntry {
  std::string surname;
  std::string initials;
};

// Gives a one-character word between a delimiter and a comma its period
// («Smith J,Brown» -> «Smith J.,Brown»). The tests look at `t` only, never at
// the text being built.
void MarkSingleInitials(std::string_view t, std::string& marked) {
  const Pos length = Len(t);
  marked.clear();
  marked.reserve(t.size() + t.size() / 2 + 1);
  marked.append(Mid(t, 1, 2));
  for (Pos i = 1; i <= length - 2; ++i) {
    if (kNameDelimiters.Contains(CharAt(t, i)) && !kNameDelimiters.Contains(CharAt(t, i + 1)) &&
        CharAt(t, i + 2) == ',') {
      marked += '.';
    }
    marked += CharAt(t, i + 2);
  }
}

// Reads `marked` token by token (a word and the delimiter that ends it) up to
// its first "*", collecting the entries in order. A word ended by "." is an
// initial; the other words build the surname, except that a last word ended
// by "*" is dropped when the entry already has a surname. A comma ends an
// entry only once it has initials. Every entry is kept: the table grows
// beyond 999 entries when the list is that long.
// REQUIRES: `marked` contains a "*".
std::vector<NameEntry> CollectEntries(std::string_view marked) {
  std::vector<NameEntry> table;
  // Every entry but the last ends at a comma.
  table.reserve(static_cast<std::size_t>(std::count(marked.begin(), marked.end(), ',')) + 1);
  NameEntry entry;
  Pos word_start = 1;
  for (Pos k = 1;; ++k) {
    const char delimiter = CharAt(marked, k);
    if (!kNameDelimiters.Contains(delimiter)) continue;
    const std::string_view word = Mid(marked, word_start, k - word_start);
    word_start = k + 1;
    // 4.1: place the word.
    if (!word.empty()) {
      if (delimiter == '.') {
        entry.initials.append(word);
        entry.initials += '.';
      } else if (entry.surname.empty()) {
        entry.surname.assign(word);
      } else if (delimiter != '*') {
        entry.surname += ' ';
        entry.surname.append(word);
      }
    }
    // 4.2 and 4.3: the terminator ends entry and list; a comma ends an entry
    // that has initials.
    if (delimiter == '*') {
      table.push_back(std::move(entry));
      return table;
    }
    if (delimiter == ',' && !entry.initials.empty()) {
      table.push_back(std::move(entry));
      entry.surname.clear();
      entry.initials.clear();
    }
  }
}

}  // namespace

void NormalizeNames(std::string& text) {
  // 1. Replacements, each collapsing every run it meets.
  for (const Replacement& r : kJoinerReplacements) ReplaceAll(text, r.search, r.replacement);

  // 2. Period pass, then 3. the terminator.
  std::string marked;
  MarkSingleInitials(text, marked);
  marked += '*';

  // 4. Tokens and entries.
  const std::vector<NameEntry> table = CollectEntries(marked);

  // 5. Assembly: surname, blank, initials; entries joined by ", ".
  text.clear();
  for (std::size_t k = 0; k < table.size(); ++k) {
    if (k > 0) text += ", ";
    text += table[k].surname;
    text += ' ';
    text += table[k].initials;
  }

  // 6. Drops the blank of an empty first surname or of missing last initials.
  TrimEdges(text, true);
}

}  // namespace quillmark
