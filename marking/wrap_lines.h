#ifndef QUILLMARK_MARKING_WRAP_LINES_H_
#define QUILLMARK_MARKING_WRAP_LINES_H_

// How the wrapped-list joiner reads a single line: letters, headings, page
// numbers, citation numbers, names, page ranges, years, links and hyphens.
// Internal to the joiner (marking/wrapped_lists.*).

#include <array>
#include <cstddef>
#include <string_view>
#include <utility>

namespace quillmark::wrap_internal {

/// Capitals and small letters of Windows-1252.
inline bool IsUpper(char c) {
  const auto u = static_cast<unsigned char>(c);
  return (u >= 'A' && u <= 'Z') || (u >= 0xC0 && u <= 0xDE && u != 0xD7) || u == 0x8A ||
         u == 0x8C || u == 0x8E || u == 0x9F;
}
inline bool IsLower(char c) {
  const auto u = static_cast<unsigned char>(c);
  return (u >= 'a' && u <= 'z') || (u >= 0xDF && u != 0xF7) || u == 0x9A || u == 0x9C ||
         u == 0x9E || u == 0x83;
}
inline bool IsLetter(char c) { return IsUpper(c) || IsLower(c); }

/// `s` without the bytes from 0 to 32 at both ends.
std::string_view Trimmed(std::string_view s);
/// The width of the blanks that begin `s`, a tab counted as four.
int IndentOf(std::string_view s);

/// True when `a` and `b` are equal but for the case of ASCII letters.
bool EqualsFolded(std::string_view a, std::string_view b);

/// True when `word` is one of `words`, but for the case of ASCII letters.
template <std::size_t N>
bool OneOf(std::string_view word, const std::array<std::string_view, N>& words) {
  for (std::string_view w : words) {
    if (EqualsFolded(word, w)) return true;
  }
  return false;
}

/// The text of `t` before its first blank, and after its last one.
std::string_view FirstWord(std::string_view t);
std::string_view LastWord(std::string_view t);

/// A line that is the heading of a reference list, perhaps numbered and ended
/// by a colon: «References», «7. Bibliography», «LITERATUR:».
bool IsHeading(std::string_view t);

/// A page number standing on its own: «12», «- 12 -», «Page 12». Four digits
/// that make a year are taken as text.
bool IsPageNumber(std::string_view t);

enum class NumberStyle { kNone, kBracket, kPeriod, kParen, kCloseParen, kBare };

struct CitationNumber {
  NumberStyle style = NumberStyle::kNone;
  long value = -1;
  std::size_t length = 0;  // bytes of the number with its brackets
};

/// A citation number at the start of `t`: «[12]», «12.», «(12)», «12)», or
/// «12» followed by a blank and a capital (kBare).
CitationNumber LeadingNumber(std::string_view t);

/// Skips name particles («van der», «de la») at the start of `t`.
std::size_t AfterParticles(std::string_view t);

/// How much the start of `t` looks like the names that begin a reference:
/// 2 for «Smith, J.», «Smith JK,», «J. K. Smith», «van der Berg, A.»; 3 for a
/// given name first, «Florence Bistagne,»; 1 for another capitalised word; 0
/// for none.
int NameStart(std::string_view t);

/// A page range as the last word of a line: «123-145.», «e123-e130».
bool IsPageRange(std::string_view w);
/// A year from 1500 to 2099, perhaps bracketed, lettered or punctuated: «(2003a).».
bool IsYearWord(std::string_view w);
/// A word of a DOI or a URL.
bool IsLinkWord(std::string_view w);

/// A dash or line standing for the names of the reference before: «———.»,
/// «—, ed.», «___.», «--.».
bool IsDitto(std::string_view b);

/// How many initials stand among the first ten words of `b`, and whether a
/// year stands among its first eight.
std::pair<int, bool> FirstWords(std::string_view b);

/// Whether a hyphen at the end of `before` joins a word that has it anyway
/// («Smith-» «Jones», «2-» «phase», «self-» «organized»), and how sure that is.
std::pair<bool, int> KeepsHyphen(std::string_view before, std::string_view after);

/// True when a line beginning with `piece` goes on with a link that ended the
/// line before in `last`: the link did not end there with punctuation, and
/// the line begins as a path or a name in it does.
bool GoesOnLink(char last, std::string_view piece);

}  // namespace quillmark::wrap_internal

#endif  // QUILLMARK_MARKING_WRAP_LINES_H_
