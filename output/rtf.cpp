#include "output/rtf.h"

#include <array>

#include "parsing/text.h"

namespace quillmark {

namespace {

struct Replacement {
  std::string_view from;
  std::string_view to;
};

// Doubled punctuation and blanks before punctuation, in the order applied.
inline constexpr std::array<Replacement, 6> kCleanUpPairs{{
    {".. ", ". "},
    {"..,", ".,"},
    {". .", "."},
    {",,", ","},
    {" .", "."},
    {" ,", ","},
}};

// Hash escapes and their RTF, in the order applied. "#N" runs second, so the
// "#" it yields forms an escape with what follows, except with "x".
inline constexpr std::array<Replacement, 12> kHashEscapes{{
    {"#x", "*"},
    {"#N", "#"},
    {"#-", "\\endash "},
    {"#A", "\\'c4"},
    {"#O", "\\'d6"},
    {"#U", "\\'dc"},
    {"#a", "\\'e4"},
    {"#o", "\\'f6"},
    {"#u", "\\'fc"},
    {"#<", "\\sub "},
    {"#>", "\\super "},
    {"#=", "\\nosupersub "},
}};

inline constexpr int kCleanUpPasses = 2;

// The two-byte texts of which every clean-up pair holds one: ".. " and
// "..," hold "..", ". ." holds " .". A pair whose text is absent from a line
// leaves the line unchanged.
enum PairText : unsigned { kTwoPeriods = 1, kTwoCommas = 2, kBlankPeriod = 4, kBlankComma = 8 };

struct CleanUpPair {
  Replacement replacement;
  unsigned needs;  // the PairText the search text holds
};

inline constexpr std::array<CleanUpPair, kCleanUpPairs.size()> kGuardedCleanUpPairs{{
    {kCleanUpPairs[0], kTwoPeriods},
    {kCleanUpPairs[1], kTwoPeriods},
    {kCleanUpPairs[2], kBlankPeriod},
    {kCleanUpPairs[3], kTwoCommas},
    {kCleanUpPairs[4], kBlankPeriod},
    {kCleanUpPairs[5], kBlankComma},
}};

// Which PairTexts `line` holds. Byte flags and no early exit, so that the
// loop compiles to vector code.
unsigned PairTextsIn(std::string_view line) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(line.data());
  unsigned char periods = 0;
  unsigned char commas = 0;
  unsigned char blank_period = 0;
  unsigned char blank_comma = 0;
  for (std::size_t i = 1; i < line.size(); ++i) {
    const unsigned char before = bytes[i - 1];
    const unsigned char c = bytes[i];
    const unsigned char blank = before == ' ';
    periods |= (before == '.') & (c == '.');
    commas |= (before == ',') & (c == ',');
    blank_period |= blank & (c == '.');
    blank_comma |= blank & (c == ',');
  }
  return (periods != 0 ? kTwoPeriods : 0U) | (commas != 0 ? kTwoCommas : 0U) |
         (blank_period != 0 ? kBlankPeriod : 0U) | (blank_comma != 0 ? kBlankComma : 0U);
}

// Applies the clean-up pairs in order, skipping those whose text the line
// does not hold. Every pair shortens the line when it replaces anything, so
// an unchanged length means an unchanged line and the same PairTexts.
void CleanUp(std::string& line) {
  unsigned present = PairTextsIn(line);
  for (const CleanUpPair& pair : kGuardedCleanUpPairs) {
    if ((present & pair.needs) == 0) continue;
    const std::size_t before = line.size();
    ReplaceAll(line, pair.replacement.from, pair.replacement.to);
    if (line.size() != before) present = PairTextsIn(line);
  }
}

}  // namespace

void FinishRtfLine(std::string& line) {
  for (int pass = 0; pass < kCleanUpPasses; ++pass) {
    CleanUp(line);
    // Drops a separator that an empty field or a suffix left right before
    // the final period. A line of one byte has nothing before its last byte.
    const Pos before_last = Len(line) - 1;
    if (before_last >= 1 && kEdgeChars.Contains(CharAt(line, before_last))) {
      DeleteAt(line, before_last, 1);
    }
  }
  // Every escape begins with "#" and only "#N" yields one, so a line without
  // "#" has nothing to convert.
  if (line.find('#') != std::string::npos) {
    for (const Replacement& escape : kHashEscapes) ReplaceAll(line, escape.from, escape.to);
  }
  Trim(line);
  line.append("\\par");
}

}  // namespace quillmark
