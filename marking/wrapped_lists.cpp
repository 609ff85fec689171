#include "marking/wrapped_lists.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "marking/marker.h"
#include "parsing/table_block.h"

namespace quillmark {

namespace {

constexpr std::size_t kBlockLines = 2000;
constexpr std::size_t kBlockBytes = 512 * 1024;
// A block with fewer content lines than this keeps the layout of the block
// before it, when there is one.
constexpr std::size_t kFewLines = 40;

bool IsBlankByte(char c) { return static_cast<unsigned char>(c) <= 32; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsUpper(char c) {
  const auto u = static_cast<unsigned char>(c);
  return (u >= 'A' && u <= 'Z') || (u >= 0xC0 && u <= 0xDE && u != 0xD7) || u == 0x8A ||
         u == 0x8C || u == 0x8E || u == 0x9F;
}
bool IsLower(char c) {
  const auto u = static_cast<unsigned char>(c);
  return (u >= 'a' && u <= 'z') || (u >= 0xDF && u != 0xF7) || u == 0x9A || u == 0x9C ||
         u == 0x9E || u == 0x83;
}
bool IsLetter(char c) { return IsUpper(c) || IsLower(c); }

std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && IsBlankByte(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlankByte(s.back())) s.remove_suffix(1);
  return s;
}

int IndentOf(std::string_view s) {
  int indent = 0;
  for (char c : s) {
    if (!IsBlankByte(c)) break;
    indent += c == '\t' ? 4 : 1;
  }
  return indent;
}

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualsFolded(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  }
  return true;
}

template <std::size_t N>
bool OneOf(std::string_view word, const std::array<std::string_view, N>& words) {
  for (std::string_view w : words) {
    if (EqualsFolded(word, w)) return true;
  }
  return false;
}

std::string_view FirstWord(std::string_view t) {
  const std::size_t end = t.find(' ');
  return end == std::string_view::npos ? t : t.substr(0, end);
}

std::string_view LastWord(std::string_view t) {
  const std::size_t blank = t.rfind(' ');
  return blank == std::string_view::npos ? t : t.substr(blank + 1);
}

// A line that is the heading of a reference list, perhaps numbered and ended
// by a colon: «References», «7. Bibliography», «LITERATUR:».
bool IsHeading(std::string_view t) {
  static constexpr std::array<std::string_view, 24> kHeadings = {"references",
                                                                 "reference list",
                                                                 "bibliography",
                                                                 "literature",
                                                                 "literature cited",
                                                                 "references cited",
                                                                 "works cited",
                                                                 "cited literature",
                                                                 "sources",
                                                                 "literatur",
                                                                 "literaturverzeichnis",
                                                                 "quellen",
                                                                 "quellenverzeichnis",
                                                                 "bibliographie",
                                                                 "références",
                                                                 "références bibliographiques",
                                                                 "bibliografía",
                                                                 "bibliografia",
                                                                 "referencias",
                                                                 "referencias bibliográficas",
                                                                 "riferimenti bibliografici",
                                                                 "notes and references",
                                                                 "further reading",
                                                                 "selected bibliography"};
  std::size_t i = 0;
  while (i < t.size() && (IsDigit(t[i]) || t[i] == '.' || t[i] == ' ')) ++i;
  std::string_view rest = t.substr(i);
  while (!rest.empty() && (rest.back() == ':' || rest.back() == '.')) rest.remove_suffix(1);
  if (rest.empty() || rest.size() > 30) return false;
  std::string folded(rest);
  for (char& c : folded) {
    c = LowerAscii(c);
    const auto u = static_cast<unsigned char>(c);
    if (u >= 0xC0 && u <= 0xDE && u != 0xD7) c = static_cast<char>(u + 0x20);
  }
  return OneOf(folded, kHeadings);
}

// A page number standing on its own: «12», «- 12 -», «Page 12». Four digits
// that make a year are taken as text.
bool IsPageNumber(std::string_view t) {
  if (t.size() > 5 && EqualsFolded(t.substr(0, 5), "page ")) t.remove_prefix(5);
  while (!t.empty() && (t.front() == '-' || t.front() == '\x96' || t.front() == ' ')) {
    t.remove_prefix(1);
  }
  while (!t.empty() && (t.back() == '-' || t.back() == '\x96' || t.back() == ' ')) {
    t.remove_suffix(1);
  }
  if (t.empty() || t.size() > 4) return false;
  for (char c : t) {
    if (!IsDigit(c)) return false;
  }
  return !(t.size() == 4 && (t[0] == '1' || t[0] == '2') && t >= "1500" && t <= "2099");
}

enum class NumberStyle { kNone, kBracket, kPeriod, kParen, kCloseParen, kBare };

struct CitationNumber {
  NumberStyle style = NumberStyle::kNone;
  long value = -1;
  std::size_t length = 0;  // bytes of the number with its brackets
};

// A citation number at the start of `t`: «[12]», «12.», «(12)», «12)», or
// «12» followed by a blank and a capital (kBare).
CitationNumber LeadingNumber(std::string_view t) {
  CitationNumber n;
  std::size_t i = 0;
  const bool bracket = !t.empty() && (t[0] == '[' || t[0] == '(');
  if (bracket) ++i;
  const std::size_t digits_at = i;
  long value = 0;
  while (i < t.size() && IsDigit(t[i]) && i - digits_at < 4) {
    value = value * 10 + (t[i] - '0');
    ++i;
  }
  if (i == digits_at || (i < t.size() && IsDigit(t[i]))) return n;
  if (i - digits_at == 4 && value >= 1500 && value <= 2099) return n;  // a year
  if (bracket) {
    if (i >= t.size() || t[i] != (t[0] == '[' ? ']' : ')')) return n;
    n.style = t[0] == '[' ? NumberStyle::kBracket : NumberStyle::kParen;
    ++i;
  } else if (i < t.size() && t[i] == '.' && (i + 1 == t.size() || t[i + 1] == ' ')) {
    n.style = NumberStyle::kPeriod;
    ++i;
  } else if (i < t.size() && t[i] == ')') {
    n.style = NumberStyle::kCloseParen;
    ++i;
  } else if (i + 1 < t.size() && t[i] == ' ' && IsUpper(t[i + 1])) {
    n.style = NumberStyle::kBare;
  } else {
    return n;
  }
  if (i < t.size() && t[i] != ' ') return CitationNumber{};
  n.value = value;
  n.length = i;
  return n;
}

// Length of a capitalised word at the start of `t` («Smith», «O'Brien»,
// «Smith-Jones», «SMITH»), at least two bytes; 0 when none.
std::size_t CapitalWord(std::string_view t) {
  if (t.empty() || !IsUpper(t[0])) return 0;
  std::size_t i = 1;
  while (i < t.size() && (IsLetter(t[i]) || t[i] == '\'' || t[i] == '\x92' || t[i] == '-')) ++i;
  return i >= 2 && IsLetter(t[i - 1]) ? i : 0;
}

bool IsParticle(std::string_view word) {
  static constexpr std::array<std::string_view, 20> kParticles = {
      "van", "von", "de",  "der", "den", "del", "della", "di", "da", "du",
      "dos", "das", "ten", "ter", "le",  "la",  "d'",    "al", "el", "zu"};
  return OneOf(word, kParticles);
}

// Skips name particles («van der», «de la») at the start of `t`.
std::size_t AfterParticles(std::string_view t) {
  std::size_t i = 0;
  for (;;) {
    const std::size_t blank = t.find(' ', i);
    if (blank == std::string_view::npos || !IsParticle(t.substr(i, blank - i))) return i;
    i = blank + 1;
  }
}

bool IsMonth(std::string_view word) {
  static constexpr std::array<std::string_view, 12> kMonths = {
      "january", "february", "march",     "april",   "may",      "june",
      "july",    "august",   "september", "october", "november", "december"};
  while (!word.empty() && !IsLetter(word.back())) word.remove_suffix(1);
  return OneOf(word, kMonths);
}

// How much the start of `t` looks like the names that begin a reference:
// 2 for «Smith, J.», «Smith JK,», «J. K. Smith», «van der Berg, A.»; 3 for a
// given name first, «Florence Bistagne,»; 1 for another capitalised word; 0
// for none.
int NameStart(std::string_view t) {
  const std::size_t from = AfterParticles(t);
  const std::string_view s = t.substr(from);
  // Initials first: «J. Smith», «J.-P. Dupont», «A.B. Smith».
  std::size_t i = 0;
  int initials = 0;
  while (i + 1 < s.size() && IsUpper(s[i]) && s[i + 1] == '.') {
    i += 2;
    ++initials;
    if (i < s.size() && s[i] == '-') ++i;
    if (i < s.size() && s[i] == ' ') ++i;
  }
  if (initials > 0 && initials <= 3 && CapitalWord(s.substr(i)) > 0) return 2;
  const std::size_t word = CapitalWord(s);
  if (word == 0) return from > 0 ? 1 : 0;
  // The family name: one capitalised word, or two with particles between
  // («Garcia Marquez», «Mendes da Costa»).
  std::size_t j = word;
  std::size_t words = 1;
  {
    std::size_t k = j;
    while (k + 1 < s.size() && s[k] == ' ') {
      const std::size_t end = s.find(' ', k + 1);
      const std::string_view next =
          s.substr(k + 1, end == std::string_view::npos ? end : end - k - 1);
      if (!IsParticle(next)) break;
      k += 1 + next.size();
    }
    if (k + 1 < s.size() && s[k] == ' ') {
      const std::size_t second = CapitalWord(s.substr(k + 1));
      const std::size_t after = k + 1 + second;
      if (second > 2 && after < s.size() && (s[after] == ',' || s[after] == ' ') &&
          !(after + 1 < s.size() && IsLower(s[after + 1]) && s[after] == ' ' &&
            !s.substr(after).starts_with(" and ") && !s.substr(after).starts_with(" et "))) {
        j = after;
        words = 2;
      }
    }
  }
  const std::string_view rest = s.substr(j);
  if (rest.starts_with(", et al") || rest.starts_with(" et al")) return 2;
  // «Smith, J.», «Smith, John»; not «London, UK:» or «ACM, January».
  if (rest.size() > 2 && rest[0] == ',' && rest[1] == ' ' && IsUpper(rest[2])) {
    const std::string_view given = FirstWord(rest.substr(2));
    std::string_view bare = given;
    while (!bare.empty() && (bare.back() == ':' || bare.back() == '.' || bare.back() == ',')) {
      bare.remove_suffix(1);
    }
    const bool code = bare.size() >= 2 && bare.size() <= 3 &&
                      std::all_of(bare.begin(), bare.end(), IsUpper) && given.size() > bare.size();
    if (code || IsMonth(given)) return 1;
    return words == 2 && !IsUpper(given[0]) ? 3 : 2;
  }
  if (words == 2 && !rest.empty() && rest[0] == ',') return 3;  // «Florence Bistagne, «Entre»
  // «Richard (H.),».
  if (rest.size() > 4 && rest[0] == ' ' && rest[1] == '(' && IsUpper(rest[2]) && rest[3] == '.') {
    return 2;
  }
  // «Smith JK,», «Smith J.», «Ruiz Linares A,»; not «Eur J Ophthalmol».
  if (rest.size() > 1 && rest[0] == ' ') {
    std::size_t k = 1;
    std::size_t caps = 0;
    while (k < rest.size() && IsUpper(rest[k]) && caps < 4) {
      ++k;
      ++caps;
    }
    if (caps > 0 && caps <= 3 &&
        (k == rest.size() || rest[k] == ',' || rest[k] == '.' || rest[k] == ':')) {
      return 2;
    }
    if (caps == 1 && k + 2 < rest.size() && rest[k] == ' ' &&
        !(IsUpper(rest[k + 1]) && IsLower(rest[k + 2]))) {
      return 2;
    }
  }
  // Given name first: «Florence Bistagne:», «John A. Smith,», «Peter Puschner and».
  if (words == 1 && rest.size() > 1 && rest[0] == ' ') {
    std::size_t k = 1;
    if (k + 1 < rest.size() && IsUpper(rest[k]) && (rest[k + 1] == '.' || rest[k + 1] == ' ')) {
      k += rest[k + 1] == '.' ? 2 : 1;
      if (k < rest.size() && rest[k] == ' ') ++k;
    }
    const std::size_t family = CapitalWord(rest.substr(k));
    const std::string_view after = rest.substr(k + family);
    if (family > 0 &&
        (after.starts_with(",") || after.starts_with(":") || after.starts_with(" and ") ||
         after.starts_with(" & ") || after.starts_with(" ,"))) {
      return 3;
    }
  }
  if (words == 2 &&
      (rest.starts_with(":") || rest.starts_with(" and ") || rest.starts_with(" & "))) {
    return 3;
  }
  return 1;
}

bool IsPageRange(std::string_view w) {
  while (!w.empty() && (w.back() == '.' || w.back() == ',' || w.back() == ')' || w.back() == ';')) {
    w.remove_suffix(1);
  }
  std::size_t i = 0;
  while (i < w.size() && IsLetter(w[i])) ++i;  // «e123-e130», «S12-S20»
  const std::size_t first = i;
  while (i < w.size() && IsDigit(w[i])) ++i;
  if (i == first || i >= w.size() || (w[i] != '-' && w[i] != '\x96')) return false;
  ++i;
  while (i < w.size() && IsLetter(w[i])) ++i;
  const std::size_t second = i;
  while (i < w.size() && IsDigit(w[i])) ++i;
  return i > second && i == w.size();
}

bool IsYearWord(std::string_view w) {
  while (!w.empty() && (w.front() == '(' || w.front() == '[')) w.remove_prefix(1);
  while (!w.empty() && (w.back() == '.' || w.back() == ',' || w.back() == ')' || w.back() == ']' ||
                        w.back() == ';')) {
    w.remove_suffix(1);
  }
  if (!w.empty() && IsLower(w.back())) w.remove_suffix(1);  // «2003a»
  return w.size() == 4 && IsDigit(w[0]) && IsDigit(w[1]) && IsDigit(w[2]) && IsDigit(w[3]) &&
         w >= "1500" && w <= "2099";
}

bool IsLinkWord(std::string_view w) {
  return w.find("://") != std::string_view::npos || w.find("doi:") != std::string_view::npos ||
         w.find("doi.org/") != std::string_view::npos || w.substr(0, 4) == "www." ||
         (w.size() > 4 && w.substr(0, 3) == "10." && w.find('/') != std::string_view::npos);
}

// The facts a decision "this line begins a reference" is weighed on. Each
// is true or false; the decision is the sum of the weights of the true ones.
enum Fact : std::size_t {
  kBias,
  // How the line begins (one of these).
  kStartsLower,        // a small letter that begins no name particle
  kStartsParticle,     // «van der Berg»
  kStartsPunctuation,  // «,», «)», «&», a dash
  kStartsDigit,        // a number that is no citation number
  kStartsBracket,      // «(2003)», «(Eds.)»
  kStartsLinkWord,     // «In», «pp.», «doi», «and», «http»
  kStartsQuote,
  kStartsName,       // «Smith, J.», «Smith JK», «J. Smith»
  kStartsGivenName,  // «Florence Bistagne,»
  kStartsDitto,      // «———.»
  kStartsCapital,    // another capitalised word
  kStartsOther,
  kStartsNumber,      // a citation number «[12]», «12.», «(12)», «12)»
  kStartsBareNumber,  // «12 Smith»
  // The citation numbers.
  kNextNumber,        // the number after the last one that began a reference
  kNumberedNoNumber,  // a numbered list, the line without a number
  kNumberedOtherNumber,
  kLoneNumberBefore,  // the line before is a citation number alone
  // How the line before ends (one of these).
  kEndsWordHyphen,    // «Det-»
  kEndsNumberHyphen,  // «123-»
  kEndsComma,         // «,», «;», «:», «&», «(», «/», a dash
  kEndsOpenWord,      // «and», «of», «the», «und»
  kEndsLink,          // a DOI or URL
  kEndsLinkPeriod,    // a DOI or URL and a period
  kEndsPages,         // «123-145.»
  kEndsYearPeriod,    // «2003.»
  kEndsEtAl,          // «et al.»
  kEndsInitial,       // «J.», «Ed.»
  kEndsAbbreviation,  // «Phys.»
  kEndsPeriod,        // another word and a period
  kEndsYear,          // «2003», «(2003)»
  kEndsDigit,
  kEndsBracket,  // «)», «]»
  kEndsLowerWord,
  kEndsOther,
  // Lengths against the list's width W.
  kWouldFit80,  // the line's first word would have fitted within 0.8 W
  kWouldFit90,
  kWouldFit100,
  kBeforeBelow60,  // the line before ends before 0.6 W
  kBeforeBelow75,
  kBeforeBelow85,
  kBeforeBelow95,
  kBeforeLong,  // the line before reaches past 1.25 W: a reference on one line
  kLineLong,
  // Indents.
  kAtNextIndent,   // two indents in the list, this line at the second
  kAtStartIndent,  // at the first, the line before at the second
  kSameIndent,     // two indents in the list, both lines at one
  kDeeper,         // one indent in the list; this line deeper than the one before
  kShallower,
  // Blank lines.
  kBlankBefore,
  kNoBlankInBlankList,
  // The reference so far.
  kTwoLines,  // it has two lines or more
  kThreeLines,
  kFiveLines,
  kShortSoFar,     // it holds fewer than 80 bytes
  kLongSoFar,      // more than 250
  kVeryLongSoFar,  // more than 400
  kLineShort,      // this line ends before 0.6 W
  kManyInitials,   // three initials or more among its first ten words: a list of names
  kEarlyYear,      // a year among its first eight words
  kFactCount
};

// Pairs of facts weighed together: how the line begins with how the line
// before ends, and with how far its first word would have fitted.
constexpr std::size_t kStartKinds = kStartsBareNumber - kStartsLower + 1;
constexpr std::size_t kEndKinds = kEndsOther - kEndsWordHyphen + 1;
constexpr std::size_t kFitKinds = 4;
constexpr std::size_t kStartEndPairs = kFactCount;
constexpr std::size_t kStartFitPairs = kStartEndPairs + kStartKinds * kEndKinds;
constexpr std::size_t kWeightCount = kStartFitPairs + kStartKinds * kFitKinds;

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

using Facts = std::array<bool, kWeightCount>;

// The weight of a line's start and the end before it at or below which the
// two plainly belong to one reference.
constexpr int kPlainlyContinues = -250;

// A dash or line standing for the names of the reference before: «———.»,
// «—, ed.», «___.», «--.».
bool IsDitto(std::string_view b) {
  std::size_t i = 0;
  std::size_t dashes = 0;
  while (i < b.size() && (b[i] == '\x97' || b[i] == '\x96' || b[i] == '-' || b[i] == '_')) {
    dashes += b[i] == '\x97' ? 3 : 1;
    ++i;
  }
  if (dashes < 2) return false;
  while (i < b.size() && b[i] == ' ') ++i;
  return i < b.size() && (b[i] == '.' || b[i] == ',');
}

Fact StartFact(std::string_view b) {
  static constexpr std::array<std::string_view, 22> kContinuing = {
      "in",        "in:",       "pp.",      "p.",  "vol.", "vol", "no.",    "doi",
      "doi:",      "url",       "isbn",     "ed.", "eds.", "edn", "(eds.)", "(ed.)",
      "retrieved", "available", "accessed", "and", "&",    "et"};
  const CitationNumber number = LeadingNumber(b);
  if (number.style == NumberStyle::kBare) return kStartsBareNumber;
  if (number.style != NumberStyle::kNone) return kStartsNumber;
  const char c = b[0];
  if (IsLower(c)) {
    const std::size_t from = AfterParticles(b);
    if (from > 0 && from < b.size() && IsUpper(b[from])) return kStartsParticle;
    if (b.substr(0, 4) == "http" || b.substr(0, 4) == "www.") return kStartsLinkWord;
    return kStartsLower;
  }
  if (IsDitto(b)) return kStartsDitto;
  if (c == ',' || c == ';' || c == ':' || c == ')' || c == ']' || c == '}' || c == '&' ||
      c == '-' || c == '\x96' || c == '\x97' || c == '.' || c == '/') {
    return kStartsPunctuation;
  }
  if (IsDigit(c)) return kStartsDigit;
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
  if (c == '-' && a.size() >= 2 && IsLetter(a[a.size() - 2])) return kEndsWordHyphen;
  if (c == '-' && a.size() >= 2 && IsDigit(a[a.size() - 2])) return kEndsNumberHyphen;
  if (c == ',' || c == ';' || c == ':' || c == '&' || c == '(' || c == '/' || c == '-' ||
      c == '\x96' || c == '\x97') {
    return kEndsComma;
  }
  const std::string_view word = LastWord(a);
  if (OneOf(word, kOpenWords)) return kEndsOpenWord;
  if (IsLinkWord(word)) return c == '.' ? kEndsLinkPeriod : kEndsLink;
  if (IsPageRange(word)) return kEndsPages;
  if (c == '.') {
    if (IsYearWord(word)) return kEndsYearPeriod;
    if (EqualsFolded(word, "al.")) return kEndsEtAl;
    if (word.size() <= 3 && IsUpper(word[0])) return kEndsInitial;
    if (word.size() <= 6 && IsUpper(word[0])) return kEndsAbbreviation;
    return kEndsPeriod;
  }
  if (IsYearWord(word)) return kEndsYear;
  if (IsDigit(c)) return kEndsDigit;
  if (c == ')' || c == ']') return kEndsBracket;
  if (IsLower(c)) return kEndsLowerWord;
  return kEndsOther;
}

// An initial: «J.», «A.B.», «JK,», «L,».
bool IsInitials(std::string_view w) {
  while (!w.empty() && (w.back() == ',' || w.back() == ';')) w.remove_suffix(1);
  if (w.empty() || w.size() > 6) return false;
  bool dotted = false;
  std::size_t caps = 0;
  for (const char c : w) {
    if (IsUpper(c)) {
      ++caps;
    } else if (c == '.' || c == '-') {
      dotted = true;
    } else {
      return false;
    }
  }
  return caps > 0 && caps <= 3 && (dotted || w.size() == caps);
}

// How many initials stand among the first ten words of `b`, and whether a
// year stands among its first eight.
std::pair<int, bool> FirstWords(std::string_view b) {
  int initials = 0;
  bool year = false;
  std::size_t at = 0;
  for (int n = 0; n < 10 && at < b.size(); ++n) {
    const std::size_t blank = b.find(' ', at);
    const std::string_view w =
        b.substr(at, blank == std::string_view::npos ? std::string_view::npos : blank - at);
    if (IsInitials(w)) ++initials;
    if (n < 8 && IsYearWord(w)) year = true;
    if (blank == std::string_view::npos) break;
    at = blank + 1;
  }
  return {initials, year};
}

int Score(const Facts& facts) {
  int score = 0;
  for (std::size_t i = 0; i < kWeightCount; ++i) score += facts[i] ? kWeights[i] : 0;
  return score;
}

// True when `a` ends in the middle of a reference: a hyphen, a comma, «and».
bool BreaksOff(std::string_view a) {
  const Fact end = EndFact(a);
  return end == kEndsWordHyphen || end == kEndsNumberHyphen || end == kEndsComma ||
         end == kEndsOpenWord;
}

// True when the start of `b` and the end of `a` alone say that `b` goes on
// with the reference of `a`.
bool PlainlyContinues(std::string_view a, std::string_view b) {
  const Fact start = StartFact(b);
  const Fact end = EndFact(a);
  const std::size_t pair =
      kStartEndPairs + (start - kStartsLower) * kEndKinds + (end - kEndsWordHyphen);
  return kWeights[start] + kWeights[end] + kWeights[pair] <= kPlainlyContinues;
}

}  // namespace

bool ListLine::Uncertain() const {
  for (const LineJoin& join : joins) {
    if (join.confidence < kSureJoin) return true;
    if (join.hyphen != LineJoin::Hyphen::kNone && join.hyphen_confidence < kSureJoin) return true;
  }
  return false;
}

void WrappedListJoiner::Add(std::string_view line, Role role) {
  Line next{std::string(line), ++numbered_};
  if (role == Role::kByText) {
    if (in_table_) {
      role = Role::kTableLine;
      if (ClosesTableBlock(line)) in_table_ = false;
    } else if (OpensTableBlock(line)) {
      role = Role::kTableOpening;
      in_table_ = true;
    }
  }
  if (role == Role::kTableOpening) {
    next.kind = ListLine::Kind::kTableOpening;
  } else if (role == Role::kTableLine) {
    next.kind = ListLine::Kind::kTableLine;
  } else if (line.starts_with(kTableStart) || HoldsMarker(line)) {
    next.kind = ListLine::Kind::kAsIs;
  }
  block_bytes_ += next.text.size();
  block_.push_back(std::move(next));
  if (block_.size() >= kBlockLines || block_bytes_ >= kBlockBytes) DecideBlock();
}

void WrappedListJoiner::Finish() {
  DecideBlock();
  Close();
}

bool WrappedListJoiner::Take(ListLine& out) {
  if (ready_.empty()) return false;
  out = std::move(ready_.front());
  ready_.pop_front();
  return true;
}

std::vector<ListLine> WrappedListJoiner::JoinAll(const std::vector<std::string>& lines) {
  WrappedListJoiner joiner;
  std::vector<ListLine> out;
  ListLine line;
  for (const std::string& text : lines) {
    joiner.Add(text);
    while (joiner.Take(line)) out.push_back(std::move(line));
  }
  joiner.Finish();
  while (joiner.Take(line)) out.push_back(std::move(line));
  return out;
}

namespace {

enum class LineClass { kBlank, kBarrier, kHeading, kPage, kContent };

}  // namespace

void WrappedListJoiner::DecideBlock() {
  if (block_.empty()) return;
  // The layout: widths, indents, numbering and blank lines of the content lines.
  std::vector<LineClass> classes;
  classes.reserve(block_.size());
  std::vector<std::size_t> edges;
  std::array<std::size_t, 41> indents{};
  std::size_t content = 0;
  std::size_t continuing = 0;  // transitions that plainly continue a reference
  std::size_t starting = 0;    // lines that plainly begin one
  std::size_t blank_breaks = 0;
  std::size_t numbers = 0;
  std::size_t in_sequence = 0;
  long last_number = -1;
  std::string_view before;  // the content line before, in this block
  bool blank_between = false;
  for (const Line& line : block_) {
    const std::string_view t = Trimmed(line.text);
    LineClass kind = LineClass::kContent;
    if (line.kind != ListLine::Kind::kReference) {
      kind = LineClass::kBarrier;
    } else if (t.empty()) {
      kind = LineClass::kBlank;
    } else if (IsHeading(t)) {
      kind = LineClass::kHeading;
    } else if (IsPageNumber(t) && (before.empty() || !BreaksOff(before))) {
      kind = LineClass::kPage;  // a number after «pp. 11-» ends the reference instead
    }
    classes.push_back(kind);
    if (kind == LineClass::kBlank) {
      blank_between = true;
      continue;
    }
    if (kind != LineClass::kContent) {
      before = {};
      blank_between = false;
      continue;
    }
    ++content;
    edges.push_back(static_cast<std::size_t>(IndentOf(line.text)) + t.size());
    ++indents[static_cast<std::size_t>(std::min(IndentOf(line.text), 40))];
    const CitationNumber number = LeadingNumber(t);
    if (number.style != NumberStyle::kNone && number.style != NumberStyle::kBare) {
      ++numbers;
      if (number.value == last_number + 1 || (last_number < 0 && number.value <= 1)) {
        ++in_sequence;
      }
      last_number = number.value;
    }
    if (number.style != NumberStyle::kNone || NameStart(t) == 2) ++starting;
    if (!before.empty()) {
      if (blank_between) ++blank_breaks;
      if (PlainlyContinues(before, t)) ++continuing;
    }
    before = t;
    blank_between = false;
  }

  Layout layout;
  if (content > 0) {
    std::vector<std::size_t> sorted = edges;
    std::sort(sorted.begin(), sorted.end());
    // The width: the edge that most lines reach within 15 %, among widths
    // a page of text has.
    std::size_t best = 0;
    std::size_t best_count = 0;
    for (std::size_t i = 0; i < sorted.size(); ++i) {
      const std::size_t e = sorted[i];
      if (e > 140) break;
      const std::size_t low = e - e * 15 / 100;
      const auto from = std::lower_bound(sorted.begin(), sorted.end(), low);
      const auto to = std::upper_bound(sorted.begin(), sorted.end(), e);
      const auto count = static_cast<std::size_t>(to - from);
      if (count >= best_count) {
        best_count = count;
        best = e;
      }
    }
    layout.width = best;
    std::size_t longer = 0;
    for (std::size_t e : sorted) longer += e > best + best / 4 + 5 ? 1 : 0;
    const bool bunched = best_count * 10 >= content * 3;
    const bool cues = continuing * 100 >= content * 15 && continuing > 0;
    const bool all_starts = starting * 10 >= content * 9 && continuing * 20 < content;
    layout.wrapped = best > 0 && bunched && cues && !all_starts && longer * 2 < content;
    if (fact_log_ != nullptr) {
      *fact_log_ += "B " + std::to_string(content) + ' ' + std::to_string(best) + ' ' +
                    std::to_string(best_count) + ' ' + std::to_string(continuing) + ' ' +
                    std::to_string(starting) + ' ' + std::to_string(longer) + '\n';
    }
    layout.numbered =
        in_sequence >= 2 && numbers * 100 >= content * 12 && in_sequence * 10 >= numbers * 6;
    layout.blank_separated = blank_breaks >= 2 && blank_breaks * 100 >= content * 12;
    // Two indents, each held by a share of the lines: the one that more of
    // the plainly starting lines have is the first lines'.
    std::size_t first = 0;
    for (std::size_t i = 1; i < indents.size(); ++i) {
      if (indents[i] > indents[first]) first = i;
    }
    std::size_t second = first == 0 ? 1 : 0;
    for (std::size_t i = 0; i < indents.size(); ++i) {
      if (i != first && indents[i] > indents[second]) second = i;
    }
    if (first != second && indents[second] * 100 >= content * 15) {
      std::array<std::size_t, 2> starts{};
      for (std::size_t i = 0; i < block_.size(); ++i) {
        if (classes[i] != LineClass::kContent) continue;
        const std::string_view t = Trimmed(block_[i].text);
        const auto indent = static_cast<std::size_t>(std::min(IndentOf(block_[i].text), 40));
        const bool starts_here = LeadingNumber(t).style != NumberStyle::kNone || NameStart(t) == 2;
        if (starts_here && indent == first) ++starts[0];
        if (starts_here && indent == second) ++starts[1];
      }
      const bool first_starts = starts[0] * indents[second] >= starts[1] * indents[first];
      layout.start_indent = static_cast<int>(first_starts ? first : second);
      layout.next_indent = static_cast<int>(first_starts ? second : first);
    }
  }
  if (content < kFewLines && have_layout_) layout = last_layout_;
  if (content >= kFewLines || !have_layout_) {
    last_layout_ = layout;
    have_layout_ = content > 0;
  }

  for (std::size_t i = 0; i < block_.size(); ++i) {
    const Line& line = block_[i];
    switch (classes[i]) {
      case LineClass::kBarrier:
        Close();
        previous_valid_ = false;
        Emit(line.kind, line);
        break;
      case LineClass::kBlank:
        if (layout.wrapped) {
          blank_since_ = true;
        } else {
          Close();
          Emit(ListLine::Kind::kAsIs, line);
        }
        break;
      case LineClass::kHeading:
      case LineClass::kPage:
        Close();
        previous_valid_ = false;
        Emit(layout.wrapped ? ListLine::Kind::kKept : ListLine::Kind::kAsIs, line);
        break;
      case LineClass::kContent:
        Decide(line, layout);
        break;
    }
  }
  block_.clear();
  block_bytes_ = 0;
}

void WrappedListJoiner::Decide(const Line& line, const Layout& layout) {
  const std::string_view b = Trimmed(line.text);
  const CitationNumber number = LeadingNumber(b);
  if (!layout.wrapped) {
    Close();
    Emit(ListLine::Kind::kAsIs, line);
    previous_valid_ = false;
    return;
  }
  bool start = true;
  int confidence = 100;
  if (previous_valid_ && (!open_.empty() || overflow_)) {
    Facts facts{};
    const std::string_view a = Trimmed(previous_);
    const int a_indent = IndentOf(previous_);
    const int b_indent = IndentOf(line.text);
    const Fact start_fact = StartFact(b);
    const Fact end_fact = EndFact(a);
    facts[kBias] = true;
    facts[start_fact] = true;
    facts[end_fact] = true;
    const bool has_number =
        number.style != NumberStyle::kNone && number.style != NumberStyle::kBare;
    facts[kNextNumber] = number.style != NumberStyle::kNone && number.value == last_number_ + 1;
    facts[kNumberedNoNumber] = layout.numbered && number.style == NumberStyle::kNone;
    facts[kNumberedOtherNumber] = layout.numbered && has_number && !facts[kNextNumber];
    facts[kLoneNumberBefore] = LeadingNumber(a).length == a.size();
    const auto width = static_cast<long>(layout.width);
    const auto a_edge = static_cast<long>(static_cast<std::size_t>(a_indent) + a.size());
    const auto b_edge = static_cast<long>(static_cast<std::size_t>(b_indent) + b.size());
    const auto fits = a_edge + 1 + static_cast<long>(FirstWord(b).size());
    facts[kWouldFit80] = fits * 10 <= width * 8;
    facts[kWouldFit90] = fits * 10 <= width * 9;
    facts[kWouldFit100] = fits <= width;
    const std::size_t fit = facts[kWouldFit80]    ? 0
                            : facts[kWouldFit90]  ? 1
                            : facts[kWouldFit100] ? 2
                                                  : 3;
    const std::size_t start_kind = start_fact - kStartsLower;
    facts[kStartEndPairs + start_kind * kEndKinds + (end_fact - kEndsWordHyphen)] = true;
    facts[kStartFitPairs + start_kind * kFitKinds + fit] = true;
    facts[kBeforeBelow60] = a_edge * 10 < width * 6;
    facts[kBeforeBelow75] = a_edge * 100 < width * 75;
    facts[kBeforeBelow85] = a_edge * 100 < width * 85;
    facts[kBeforeBelow95] = a_edge * 100 < width * 95;
    facts[kBeforeLong] = a_edge * 4 > width * 5 + 20;
    facts[kLineLong] = b_edge * 4 > width * 5 + 20;
    if (layout.start_indent >= 0) {
      facts[kAtNextIndent] = b_indent == layout.next_indent && a_indent != b_indent;
      facts[kAtStartIndent] = b_indent == layout.start_indent && a_indent != b_indent;
      facts[kSameIndent] = a_indent == b_indent;
    } else {
      facts[kDeeper] = b_indent > a_indent;
      facts[kShallower] = b_indent < a_indent;
    }
    facts[kBlankBefore] = blank_since_;
    facts[kNoBlankInBlankList] = layout.blank_separated && !blank_since_;
    const std::size_t lines = overflow_ ? 5 : open_.size();
    facts[kTwoLines] = lines >= 2;
    facts[kThreeLines] = lines >= 3;
    facts[kFiveLines] = lines >= 5;
    facts[kShortSoFar] = !overflow_ && open_bytes_ < 80;
    facts[kLongSoFar] = overflow_ || open_bytes_ > 250;
    facts[kVeryLongSoFar] = overflow_ || open_bytes_ > 400;
    facts[kLineShort] = b_edge * 10 < width * 6;
    const auto [initials, early_year] = FirstWords(b);
    facts[kManyInitials] = initials >= 3;
    facts[kEarlyYear] = early_year;
    const int score = Score(facts);
    start = score > 0;
    confidence = std::min(100, 50 + (score < 0 ? -score : score) / 10);
    if (fact_log_ != nullptr) {
      *fact_log_ += std::to_string(line.number);
      for (std::size_t i = 0; i < kWeightCount; ++i) {
        if (facts[i]) *fact_log_ += ' ' + std::to_string(i);
      }
      *fact_log_ += '\n';
    }
  }
  blank_since_ = false;
  if (start) {
    Close();
    Open(line);
    if (number.style != NumberStyle::kNone) last_number_ = number.value;
  } else {
    Append(line, confidence);
  }
  previous_ = line.text;
  previous_valid_ = true;
}

void WrappedListJoiner::Open(const Line& line) {
  open_.clear();
  open_joins_.clear();
  overflow_ = false;
  if (line.text.size() > kMaxJoined) {
    overflow_ = true;
    Emit(ListLine::Kind::kReference, line);
    return;
  }
  open_.push_back(line);
  open_bytes_ = line.text.size();
}

void WrappedListJoiner::Append(const Line& line, int confidence) {
  if (overflow_) {
    Emit(ListLine::Kind::kReference, line);
    return;
  }
  if (open_bytes_ + 1 + line.text.size() > kMaxJoined) {
    for (const Line& piece : open_) Emit(ListLine::Kind::kReference, piece);
    open_.clear();
    open_joins_.clear();
    overflow_ = true;
    Emit(ListLine::Kind::kReference, line);
    return;
  }
  open_.push_back(line);
  open_bytes_ += 1 + line.text.size();
  LineJoin join;
  join.line = line.number;
  join.confidence = confidence;
  open_joins_.push_back(join);
}

namespace {

// Whether a hyphen at the end of `before` joins a word that has it anyway
// («Smith-» «Jones», «2-» «phase», «self-» «organized»), and how sure that is.
std::pair<bool, int> KeepsHyphen(std::string_view before, std::string_view after) {
  static constexpr std::array<std::string_view, 24> kPrefixes = {
      "self",  "non",    "well",  "multi", "anti", "semi",  "cross", "high",
      "low",   "long",   "short", "real",  "one",  "two",   "three", "four",
      "first", "second", "third", "state", "time", "large", "small", "co"};
  std::string_view word = LastWord(before);
  word.remove_suffix(1);
  while (!word.empty() && !IsLetter(word.front()) && !IsDigit(word.front())) {
    word.remove_prefix(1);
  }
  const std::size_t inner = word.rfind('-');
  const std::string_view piece = inner == std::string_view::npos ? word : word.substr(inner + 1);
  if (piece.empty() || after.empty()) return {true, 50};
  if (IsDigit(piece.back()) || IsDigit(after[0])) return {true, 90};
  if (IsUpper(after[0])) return {true, 90};
  if (!IsLetter(after[0])) return {true, 60};
  if (inner != std::string_view::npos) return {true, 60};  // «state-of-the-» «art»
  if (OneOf(piece, kPrefixes)) return {true, 55};
  return {false, piece.size() >= 2 ? 85 : 65};
}

// True when a line beginning with `piece` goes on with a link that ended the
// line before in `last`: the link did not end there with punctuation, and
// the line begins as a path or a name in it does.
bool GoesOnLink(char last, std::string_view piece) {
  if (last == '.' || last == ',' || last == ';' || last == ')' || last == ']' || last == '>') {
    return false;
  }
  const char c = piece.front();
  return IsLower(c) || IsDigit(c) || c == '/' || c == '.' || c == '_' || c == '-' || c == '~' ||
         c == '%' || c == '?' || c == '=' || c == '&' || c == '#';
}

}  // namespace

void WrappedListJoiner::Close() {
  if (open_.empty()) {
    overflow_ = false;
    return;
  }
  ListLine out;
  out.kind = ListLine::Kind::kReference;
  out.first = open_.front().number;
  out.last = open_.back().number;
  if (open_.size() == 1) {
    out.text = std::move(open_.front().text);
  } else {
    out.text = std::string(Trimmed(open_.front().text));
    for (std::size_t i = 1; i < open_.size(); ++i) {
      const std::string_view piece = Trimmed(open_[i].text);
      LineJoin join = open_joins_[i - 1];
      const std::size_t size = out.text.size();
      const bool link = IsLinkWord(LastWord(out.text));
      if (size >= 2 && out.text[size - 1] == '-' &&
          (IsLetter(out.text[size - 2]) || IsDigit(out.text[size - 2])) && !piece.empty()) {
        const auto [keep, sure] = link ? std::pair{true, 90} : KeepsHyphen(out.text, piece);
        join.hyphen = keep ? LineJoin::Hyphen::kKept : LineJoin::Hyphen::kRemoved;
        join.hyphen_confidence = sure;
        if (!keep) out.text.pop_back();
      } else if (link && GoesOnLink(out.text.back(), piece)) {
        join.glued = true;  // a link broken where the line ended
      } else {
        out.text += ' ';
      }
      out.text += piece;
      out.joins.push_back(join);
    }
  }
  ready_.push_back(std::move(out));
  open_.clear();
  open_joins_.clear();
  open_bytes_ = 0;
  overflow_ = false;
}

void WrappedListJoiner::Emit(ListLine::Kind kind, const Line& line) {
  ListLine out;
  out.kind = kind;
  out.text = line.text;
  out.first = line.number;
  out.last = line.number;
  ready_.push_back(std::move(out));
}

}  // namespace quillmark
