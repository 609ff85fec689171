/*
 * Sorts the start of one line and the end of the line above into one kind each, and weighs such
 * facts with a fitted table of integers. StartFact and EndFact try their tests in a fixed order
 * and the first hit wins, so the order is part of the result. Score sums over a complete array of
 * facts that its caller has filled, while PlainlyContinues looks up just three weights for a pair
 * of lines. The table is indexed by the Fact enum and the pair offsets in the header, so the two
 * must change together.
 */
#include "marking/wrap_facts.h"

#include <array>
#include <cstddef>
#include <iterator>
#include <string_view>

#include "marking/wrap_lines.h"
#include "parsing/text.h"

namespace quillmark::wrap_internal {

namespace {

// The weights (hundredths), fitted by tools/wrap-eval.py --train on wrapped
// lists of the training references.
// clang-format off
constexpr int kWeights[] = {
    // WEIGHTS BEGIN
    -169, -180, -34, -12, -106, -136, -182, -37, 204, 30, 132, -39, -81, 123, 3, 549,
    -628, -248, -2, -295, -184, -291, -281, 139, 190, 287, 284, -9, -192, 86, 75, 145,
    43, 144, -206, -197, 276, 348, 175, -10, 16, 79, 12, 0, 0, -499, 595, -47,
    0, -8, 587, -518, -111, 12, 9, -123, 82, -55, -354, 120, 86, -108, -1, -19,
    -69, -8, 11, -18, 69, 0, -1, -11, 63, 44, -66, -43, -8, -45, -3, 0,
    -1, -3, 1, 0, 5, 2, 0, -1, 0, -8, 0, -1, 2, -28, 2, 0,
    0, 23, -2, -36, 0, 48, -3, 0, -3, 0, 0, 11, -22, -1, -26, -1,
    -3, -17, -56, -7, -14, 1, -14, 19, 0, -14, -27, 26, 1, -31, -2, 34,
    -6, 0, 0, -1, 0, -2, 0, -56, 43, 0, -16, -17, -31, -47, -19, -8,
    27, -12, 0, 0, -18, -16, 0, -1, -59, 13, 0, 0, -12, -83, -5, 0,
    -7, 10, -4, 0, 0, -19, -7, 0, 0, 2, -78, 0, -8, -4, 30, 1,
    5, 49, -9, -1, -150, 0, -139, -41, 98, 78, 56, 157, 0, -127, -23, 108,
    165, 93, 70, -35, -89, -2, 0, -24, -77, 1, 0, 109, 38, 0, -8, 20,
    -9, -80, 27, 44, 14, -25, 0, 0, 0, 0, 0, 0, 8, 6, 0, 1,
    59, 34, 0, 24, 0, 0, 0, -31, -3, -57, -96, 93, 72, 107, -37, -8,
    -5, -5, 40, 35, 11, 32, -168, -13, -2, -1, -26, -17, -3, 0, 53, 21,
    0, -7, 93, -94, -9, 1, -2, -87, -3, -8, -163, 33, 38, 9, 9, 56,
    46, 0, -6, 18, -9, 28, 23, 10, 60, 2, 0, 0, -6, -2, 0, 20,
    8, 0, 0, 0, -3, 14, -1, -1, 0, -21, -4, 6, -8, -102, -95, 2,
    1, -14, -22, 1, 1, -11, -3, 2, 49, -77, -82, 2, -2, -80, -56, 17,
    -2, 16, -213, 4, 8, 18, -68, 88, 50, 59, 23, 18, 6, -33, 38, 4,
    0, 49, 79, 118, -27, -46, -80, 15, -2, -6, -88, 36, 25, 12, 71, 2,
    0, 30, -29,
    // WEIGHTS END
};
// clang-format on
static_assert(std::size(kWeights) == kWeightCount);

// The weight of a line's start and the end before it at or below which the
// two plainly belong to one reference.
constexpr int kPlainlyContinues = -250;

}  // namespace

Fact StartFact(std::string_view b) {
  static constexpr std::array<std::string_view, 22> kContinuing = {
      "in",        "in:",       "pp.",      "p.",  "vol.", "vol", "no.",    "doi",
      "doi:",      "url",       "isbn",     "ed.", "eds.", "edn", "(eds.)", "(ed.)",
      "retrieved", "available", "accessed", "and", "&",    "et"};
  // Numbers go first, since «[12]» would otherwise pass for a bracket and «12.» for a plain digit.
  // A year such as «2003» is refused by LeadingNumber and falls through to the digit test.
  const CitationNumber number = LeadingNumber(b);
  if (number.style == NumberStyle::kBare) return kStartsBareNumber;
  if (number.style != NumberStyle::kNone) return kStartsNumber;
  const char c = b[0];
  if (IsLower(c)) {
    // For «van der Berg» this is 8, the offset of «B». A line that is a particle alone yields 0
    // and counts as a small-letter start.
    const std::size_t from = AfterParticles(b);
    if (from > 0 && from < b.size() && IsUpper(b[from])) return kStartsParticle;
    if (b.substr(0, 4) == "http" || b.substr(0, 4) == "www.") return kStartsLinkWord;
    return kStartsLower;
  }
  // Must precede the punctuation test, which would claim every line that opens with a dash.
  if (IsDitto(b)) return kStartsDitto;
  if (c == ',' || c == ';' || c == ':' || c == ')' || c == ']' || c == '}' || c == '&' ||
      c == '-' || c == '\x96' || c == '\x97' || c == '.' || c == '/') {
    return kStartsPunctuation;
  }
  if (kDigits.Contains(c)) return kStartsDigit;
  // Tested before the brackets, so «(eds.)» is a link word while «(2003)» goes on to the next
  // test.
  if (OneOf(FirstWord(b), kContinuing)) return kStartsLinkWord;
  if (c == '(' || c == '[') return kStartsBracket;
  if (c == '"' || c == '\x93' || c == '\x84' || c == '\xAB' || c == '\'') return kStartsQuote;
  switch (NameStart(b)) {
    case 2:
      return kStartsName;
    case 3:
      return kStartsGivenName;
    case 1:
      return kStartsCapital;
    default:
      return kStartsOther;
  }
}

Fact EndFact(std::string_view a) {
  static constexpr std::array<std::string_view, 35> kOpenWords = {
      "and",  "of",  "the", "in",  "for", "on",  "to",  "with", "a",  "an", "at", "by",
      "from", "und", "der", "die", "das", "des", "et",  "de",   "la", "le", "du", "van",
      "von",  "y",   "e",   "i",   "en",  "zur", "zum", "im",   "am", "or", "u."};
  const char c = a.back();
  // The byte before the hyphen picks the kind: «Det-» is a cut word, «123-» a cut number, and a
  // hyphen after anything else is treated like a comma below.
  if (c == '-' && a.size() >= 2 && IsLetter(a[a.size() - 2])) return kEndsWordHyphen;
  if (c == '-' && a.size() >= 2 && kDigits.Contains(a[a.size() - 2])) return kEndsNumberHyphen;
  if (c == ',' || c == ';' || c == ':' || c == '&' || c == '(' || c == '/' || c == '-' ||
      c == '\x96' || c == '\x97') {
    return kEndsComma;
  }
  const std::string_view word = LastWord(a);
  if (OneOf(word, kOpenWords)) return kEndsOpenWord;
  // Links come before the digit and period tests, because «10.1000/182» would otherwise count as a
  // line that ends in a digit.
  if (IsLinkWord(word)) return c == '.' ? kEndsLinkPeriod : kEndsLink;
  if (IsPageRange(word)) return kEndsPages;
  if (c == '.') {
    if (IsYearWord(word)) return kEndsYearPeriod;
    if (EqualsFolded(word, "al.")) return kEndsEtAl;
    // Length alone parts the next kinds: «Ed.» has three bytes, «Phys.» five, and «Nature.» with
    // seven is an ordinary word. A short closing name like «Smith.» (six) therefore counts as an
    // abbreviation.
    if (word.size() <= 3 && IsUpper(word[0])) return kEndsInitial;
    if (word.size() <= 6 && IsUpper(word[0])) return kEndsAbbreviation;
    return kEndsPeriod;
  }
  // Ahead of the bracket and small-letter tests, so that «(2003)» and «2003a» are years.
  if (IsYearWord(word)) return kEndsYear;
  if (kDigits.Contains(c)) return kEndsDigit;
  if (c == ')' || c == ']') return kEndsBracket;
  if (IsLower(c)) return kEndsLowerWord;
  return kEndsOther;
}

int Score(const Facts& facts) {
  int score = 0;
  // The bias is a fact like the others: it counts only if the caller has set facts[kBias].
  for (std::size_t i = 0; i < kWeightCount; ++i) score += facts[i] ? kWeights[i] : 0;
  return score;
}

bool BreaksOff(std::string_view a) {
  const Fact end = EndFact(a);
  return end == kEndsWordHyphen || end == kEndsNumberHyphen || end == kEndsComma ||
         end == kEndsOpenWord;
}

bool PlainlyContinues(std::string_view a, std::string_view b) {
  const Fact start = StartFact(b);
  const Fact end = EndFact(a);
  // The pairs form a table with one row of kEndKinds weights for each kind of start. A name (8)
  // after a comma (21) gives 61 + 7 * 17 + 2 = 182.
  const std::size_t pair =
      kStartEndPairs + (start - kStartsLower) * kEndKinds + (end - kEndsWordHyphen);
  // The bias is left out here. A small letter after a comma sums to -180 - 291 - 19 = -490 and
  // continues; a name after a comma gives 204 - 291 - 139 = -226, which is not plain enough.
  return kWeights[start] + kWeights[end] + kWeights[pair] <= kPlainlyContinues;
}

}  // namespace quillmark::wrap_internal
