#include "marking/journal_names.h"

#include <algorithm>
#include <cstddef>
#include <string>

#include "marking/hashed_table.h"
#include "marking/journal_names_data.h"

namespace quillmark {

namespace {

using hashed_table::kFnvOffset;
using hashed_table::kFnvPrime;
using hashed_table::kFold;

bool IsSmallWord(std::string_view w) {
  switch (w.size()) {
    case 1:
      return w[0] == 'a' || w[0] == '&';
    case 2:
      return w == "an" || w == "in" || w == "of" || w == "on";
    case 3:
      return w == "and" || w == "for" || w == "the";
    default:
      return false;
  }
}

// Facts of a word sequence kept in the table's low bits.
constexpr std::uint32_t kPrefix = 1;       // a known name goes on after it
constexpr std::uint32_t kFull = 2;         // a full title
constexpr std::uint32_t kAbbreviated = 4;  // an abbreviation
constexpr std::uint32_t kAbbreviatedWord = 8;

// The table built into the program (tools/journal_names.py), read in place.
const hashed_table::Table& BuiltInNames() {
  // Most words of a line are no journal's: a filter of 512 Kbit (64 KB)
  // answers them.
  static const hashed_table::Table table(BuiltInJournalNames(), "QJN1", std::size_t{1} << 19);
  return table;
}

// Writes the words of `text` at `out`, joined by one blank (none before the
// first), and returns the end of what it wrote. `out` has room for
// 2 * text.size() bytes (a word of one «&» between two letters is three).
char* AppendWords(std::string_view text, char* out) {
  char* const begin = out;
  std::size_t i = 0;
  while (i < text.size()) {
    char c = kFold[static_cast<unsigned char>(text[i])];
    if (c == ' ') {
      ++i;
      continue;
    }
    char* const start = out;
    if (start != begin) *out++ = ' ';
    char* const word = out;
    if (c == '&') {
      *out++ = '&';
      ++i;
    } else {
      while (c != ' ' && c != '&') {
        *out++ = c;
        if (++i == text.size()) break;
        c = kFold[static_cast<unsigned char>(text[i])];
      }
    }
    if (out - word <= 3 &&
        IsSmallWord(std::string_view(word, static_cast<std::size_t>(out - word)))) {
      out = start;
    }
  }
  return out;
}

void FindNames(std::string_view line, const std::vector<Token>& tokens,
               std::vector<std::uint8_t>& codes);

}  // namespace

void JournalWords(std::string_view text, std::string& out) {
  out.resize(2 * text.size());
  out.resize(static_cast<std::size_t>(AppendWords(text, out.data()) - out.data()));
}

void FindJournalNames(std::string_view line, const std::vector<Token>& tokens,
                      std::vector<std::uint8_t>& codes) {
  // The codes of the last line, kept per thread: the marker asks for the
  // names of a line more than once.
  thread_local std::vector<char> last_line;
  thread_local std::vector<Token> last_tokens;
  thread_local std::vector<std::uint8_t> last_codes;
  const auto same_token = [](Token a, Token b) { return a.begin == b.begin && a.end == b.end; };
  if (std::string_view(last_line.data(), last_line.size()) == line &&
      std::equal(tokens.begin(), tokens.end(), last_tokens.begin(), last_tokens.end(),
                 same_token)) {
    codes = last_codes;
    return;
  }
  FindNames(line, tokens, codes);
  last_line.assign(line.begin(), line.end());
  last_tokens = tokens;
  last_codes = codes;
}

namespace {

// FindJournalNames, looked up.
void FindNames(std::string_view line, const std::vector<Token>& tokens,
               std::vector<std::uint8_t>& codes) {
  const hashed_table::Table& table = BuiltInNames();
  thread_local hashed_table::Recent recent;
  const std::size_t n = tokens.size();
  codes.assign(n, 0);
  // The words of every token, one after the other: token i's are
  // all[at[i], at[i + 1]) (buffers kept per thread from line to line).
  thread_local std::vector<char> all;
  thread_local std::vector<std::uint32_t> at;
  all.assign(2 * line.size(), ' ');
  at.assign(n + 1, 0);
  char* end = all.data();
  for (std::size_t i = 0; i < n; ++i) {
    end = AppendWords(TokenText(line, tokens[i]), end);
    at[i + 1] = static_cast<std::uint32_t>(end - all.data());
  }
  auto words = [](std::size_t i) {
    return std::string_view(all.data() + at[i], at[i + 1] - at[i]);
  };
  // The table is too large for the processor's caches: the first word of
  // every token is fetched from memory before the names are looked up.
  for (std::size_t t = 0; t < n; ++t) {
    std::uint64_t h = kFnvOffset;
    for (const char c : words(t)) {
      if (c == ' ') break;
      h = (h ^ static_cast<unsigned char>(c)) * kFnvPrime;
    }
    if (at[t + 1] > at[t]) recent.Prefetch(table, h);
  }
  std::size_t i = 0;
  while (i < n) {
    if (words(i).empty()) {
      ++i;
      continue;
    }
    // The longest known name that begins at token i, word by word: it may
    // end inside its last token («Phys. Rev.D53»).
    std::uint64_t h = kFnvOffset;
    std::size_t best_end = n;
    std::uint32_t best_facts = 0;
    bool goes_on = true;
    for (std::size_t j = i; j < n && goes_on; ++j) {
      const std::string_view w = words(j);
      if (w.empty()) continue;
      if (j > i) h = (h ^ static_cast<unsigned char>(' ')) * kFnvPrime;
      for (std::size_t k = 0; k <= w.size(); ++k) {
        if (k < w.size() && w[k] != ' ') {
          h = (h ^ static_cast<unsigned char>(w[k])) * kFnvPrime;
          continue;
        }
        const std::uint32_t facts = recent.Facts(table, h);
        // A token of one word that only abbreviations hold.
        if (j == i && k == w.size() && w.find(' ') == std::string_view::npos &&
            (facts & kAbbreviatedWord) != 0 && TokenText(line, tokens[i]).back() != ',') {
          codes[i] |= JournalNameCode::kAbbreviatedWord;
        }
        if ((facts & (kFull | kAbbreviated)) != 0) {
          best_end = j;
          best_facts = facts;
        }
        goes_on = (facts & kPrefix) != 0;
        if (!goes_on) break;
        if (k < w.size()) h = (h ^ static_cast<unsigned char>(' ')) * kFnvPrime;
      }
    }
    if (best_end == n) {
      ++i;
      continue;
    }
    const std::size_t length = best_end - i + 1;
    std::uint8_t run =
        static_cast<std::uint8_t>((length > 4 ? 3 : length - 1) << JournalNameCode::kLengthShift);
    if ((best_facts & kFull) != 0) run |= JournalNameCode::kFullTitle;
    if ((best_facts & kAbbreviated) != 0) run |= JournalNameCode::kAbbreviation;
    for (std::size_t t = i; t <= best_end; ++t) {
      const int place = length == 1 ? 1 : t == i ? 2 : t == best_end ? 4 : 3;
      codes[t] = static_cast<std::uint8_t>(codes[t] | run | place);
    }
    i = best_end + 1;
  }
}

}  // namespace

}  // namespace quillmark
