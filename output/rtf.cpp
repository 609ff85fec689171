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

}  // namespace

void FinishRtfLine(std::string& line) {
  for (int pass = 0; pass < kCleanUpPasses; ++pass) {
    for (const Replacement& pair : kCleanUpPairs) ReplaceAll(line, pair.from, pair.to);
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
