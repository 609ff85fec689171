/*
 * Recognises the small patterns that reference lists are made of, such as headings, page and
 * citation numbers, names, years, page ranges and links, by scanning bytes in Windows-1252. The
 * functions keep no state and work on views; those that return a view point into the caller's
 * text, which must outlive it. NameStart is the most involved: it skips particles with
 * AfterParticles, measures words with CapitalWord and then reads the punctuation that follows. The
 * last two functions judge how text split at a line break goes together again.
 */
#include "marking/wrap_lines.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#include "parsing/text.h"

namespace quillmark::wrap_internal {

namespace {

// Length of a capitalised word at the start of `t` («Smith», «O'Brien»,
// «Smith-Jones», «SMITH»), at least two bytes; 0 when none.
std::size_t CapitalWord(std::string_view t) {
  if (t.empty() || !IsUpper(t[0])) return 0;
  std::size_t i = 1;
  while (i < t.size() && (IsLetter(t[i]) || t[i] == '\'' || t[i] == '\x92' || t[i] == '-')) ++i;
  // The run must end in a letter, so «Smith-» yields 0 rather than 5, and a lone initial is too
  // short.
  return i >= 2 && IsLetter(t[i - 1]) ? i : 0;
}

bool IsParticle(std::string_view word) {
  static constexpr std::array<std::string_view, 20> kParticles = {
      "van", "von", "de",  "der", "den", "del", "della", "di", "da", "du",
      "dos", "das", "ten", "ter", "le",  "la",  "d'",    "al", "el", "zu"};
  return OneOf(word, kParticles);
}

bool IsMonth(std::string_view word) {
  static constexpr std::array<std::string_view, 12> kMonths = {
      "january", "february", "march",     "april",   "may",      "june",
      "july",    "august",   "september", "october", "november", "december"};
  while (!word.empty() && !IsLetter(word.back())) word.remove_suffix(1);
  // Trailing marks are gone by now, so «January,» matches; the list holds full names only, and
  // «Jan.» does not.
  return OneOf(word, kMonths);
}

// An initial: «J.», «A.B.», «JK,», «L,».
bool IsInitials(std::string_view w) {
  while (!w.empty() && (w.back() == ',' || w.back() == ';')) w.remove_suffix(1);
  // Six bytes are just enough for three dotted capitals, «A.B.C.».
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
  // Without dots a run of one to three capitals is enough, so «UK» passes as well as «JK».
  return caps > 0 && caps <= 3 && (dotted || w.size() == caps);
}

}  // namespace

// Text of blanks alone comes back empty, which callers must check before they ask for a first or
// last byte.
std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && IsControlOrBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsControlOrBlank(s.back())) s.remove_suffix(1);
  return s;
}

int IndentOf(std::string_view s) {
  int indent = 0;
  for (char c : s) {
    if (!IsControlOrBlank(c)) break;
    // A tab adds a flat 4 wherever it stands, with no tab stops: a blank and a tab make 5.
    indent += c == '\t' ? 4 : 1;
  }
  return indent;
}

bool EqualsFolded(std::string_view a, std::string_view b) {
  // The loop indexes both views by the size of `a`, so unequal lengths must leave here.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  }
  return true;
}

// Only the space byte parts words, here and in LastWord. On untrimmed text a leading blank, or a
// trailing one there, gives an empty word.
std::string_view FirstWord(std::string_view t) {
  const std::size_t end = t.find(' ');
  return end == std::string_view::npos ? t : t.substr(0, end);
}

std::string_view LastWord(std::string_view t) {
  const std::size_t blank = t.rfind(' ');
  return blank == std::string_view::npos ? t : t.substr(blank + 1);
}

bool IsHeading(std::string_view t) {
  // The words in Windows-1252, as the lines are read.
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
                                                                 "r\xE9"
                                                                 "f\xE9"
                                                                 "rences",
                                                                 "r\xE9"
                                                                 "f\xE9"
                                                                 "rences bibliographiques",
                                                                 "bibliograf\xED"
                                                                 "a",
                                                                 "bibliografia",
                                                                 "referencias",
                                                                 "referencias bibliogr\xE1"
                                                                 "ficas",
                                                                 "riferimenti bibliografici",
                                                                 "notes and references",
                                                                 "further reading",
                                                                 "selected bibliography"};
  // Skips a section number, so «7. References» is compared as «References».
  std::size_t i = 0;
  while (i < t.size() && (kDigits.Contains(t[i]) || t[i] == '.' || t[i] == ' ')) ++i;
  std::string_view rest = t.substr(i);
  while (!rest.empty() && (rest.back() == ':' || rest.back() == '.')) rest.remove_suffix(1);
  // The longest heading in the list has 27 bytes, so longer lines of text are turned away before
  // the copy is made.
  if (rest.empty() || rest.size() > 30) return false;
  std::string folded(rest);
  for (char& c : folded) {
    c = LowerAscii(c);
    const auto u = static_cast<unsigned char>(c);
    // In Windows-1252 the accented capitals 0xC0 to 0xDE lie 0x20 below their small letters: «É»
    // 0xC9 becomes 0xE9. 0xD7 is the multiplication sign and has no small form.
    if (u >= 0xC0 && u <= 0xDE && u != 0xD7) c = static_cast<char>(u + 0x20);
  }
  return OneOf(folded, kHeadings);
}

bool IsPageNumber(std::string_view t) {
  // The size test makes sure that something is left after the prefix is removed.
  if (t.size() > 5 && EqualsFolded(t.substr(0, 5), "page ")) t.remove_prefix(5);
  while (!t.empty() && (t.front() == '-' || t.front() == '\x96' || t.front() == ' ')) {
    t.remove_prefix(1);
  }
  while (!t.empty() && (t.back() == '-' || t.back() == '\x96' || t.back() == ' ')) {
    t.remove_suffix(1);
  }
  if (t.empty() || t.size() > 4) return false;
  for (char c : t) {
    if (!kDigits.Contains(c)) return false;
  }
  // Four digits from 1500 to 2099 are taken for a year, not a page: «1499» passes, «2003» does
  // not. Comparing as text is sound because both sides have four digits.
  return !(t.size() == 4 && (t[0] == '1' || t[0] == '2') && t >= "1500" && t <= "2099");
}

CitationNumber LeadingNumber(std::string_view t) {
  CitationNumber n;
  std::size_t i = 0;
  const bool bracket = !t.empty() && (t[0] == '[' || t[0] == '(');
  if (bracket) ++i;
  const std::size_t digits_at = i;
  long value = 0;
  // Reads at most four digits; if a fifth follows, the next test refuses the number altogether
  // instead of taking a part of it.
  while (i < t.size() && kDigits.Contains(t[i]) && i - digits_at < 4) {
    value = value * 10 + (t[i] - '0');
    ++i;
  }
  if (i == digits_at || (i < t.size() && kDigits.Contains(t[i]))) return n;
  // Applies inside brackets too, so «(2003)» is never a citation number.
  if (i - digits_at == 4 && value >= 1500 && value <= 2099) return n;  // a year
  if (bracket) {
    if (i >= t.size() || t[i] != (t[0] == '[' ? ']' : ')')) return n;
    n.style = t[0] == '[' ? NumberStyle::kBracket : NumberStyle::kParen;
    ++i;
  } else if (i < t.size() && t[i] == '.' && (i + 1 == t.size() || t[i + 1] == ' ')) {
    // The period needs a blank or the line's end after it, which keeps decimals such as «12.5»
    // out.
    n.style = NumberStyle::kPeriod;
    ++i;
  } else if (i < t.size() && t[i] == ')') {
    n.style = NumberStyle::kCloseParen;
    ++i;
  } else if (i + 1 < t.size() && t[i] == ' ' && IsUpper(t[i + 1])) {
    // A number without marks counts only before a capital: «12 Smith» does, «12 patients» does
    // not. The index stays on the blank, so the length is 2.
    n.style = NumberStyle::kBare;
  } else {
    return n;
  }
  // A style may already be set at this point, so a fresh value is returned to report no number, as
  // for «[12]Smith».
  if (i < t.size() && t[i] != ' ') return CitationNumber{};
  n.value = value;
  // The length covers the marks but not the blank after them: 4 for «[12] Smith».
  n.length = i;
  return n;
}

// Steps over whole words that are particles and returns the offset of the first that is not. A
// word counts only with a blank after it, so the last word is never skipped; text ending in a
// blank can yield its own size, and callers must check before indexing.
std::size_t AfterParticles(std::string_view t) {
  std::size_t i = 0;
  for (;;) {
    const std::size_t blank = t.find(' ', i);
    if (blank == std::string_view::npos || !IsParticle(t.substr(i, blank - i))) return i;
    i = blank + 1;
  }
}

// Returns 2 for a family name with initials or the like, 3 for a given name first, 1 for a
// capitalised start with no sign of a name, and 0 for no capitalised word. The tests run from the
// surest pattern to the loosest, so an early return shields the later ones.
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
  // «J.-P. Dupont» counts two initials and leaves the index at «D», 6. With no capitalised word
  // behind them, as in «U.S. government», the initials prove nothing and the scan starts over from
  // the first word.
  if (initials > 0 && initials <= 3 && CapitalWord(s.substr(i)) > 0) return 2;
  const std::size_t word = CapitalWord(s);
  if (word == 0) return from > 0 ? 1 : 0;
  // The family name: one capitalised word, or two with particles between
  // («Garcia Marquez», «Mendes da Costa»).
  std::size_t j = word;
  std::size_t words = 1;
  {
    std::size_t k = j;
    // Walks over particles with its own index; `j` moves only once a second capitalised word is
    // accepted, so a failed try leaves the family name at one word.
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
      // Three bytes at least, so the initials in «Smith JK» are not taken for a second name. A
      // small word after the pair marks a phrase, as in «Quantum Theory of solids», unless it is
      // «and» or «et», which join authors.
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
    // Two or three capitals with a mark after them are a country or state code: «UK:» is cut to
    // «UK» and is shorter than before. «J.» is too short for that, and «JK» with nothing after it
    // keeps its length, so both remain initials.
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
    // Counting stops at four capitals, one more than is accepted, so a longer run such as an
    // acronym fails the test below.
    while (k < rest.size() && IsUpper(rest[k]) && caps < 4) {
      ++k;
      ++caps;
    }
    if (caps > 0 && caps <= 3 &&
        (k == rest.size() || rest[k] == ',' || rest[k] == '.' || rest[k] == ':')) {
      return 2;
    }
    // A single capital and a blank is an initial, as in «Smith J (2003)», unless a capitalised
    // word follows: in «Eur J Ophthalmol» the «Op» shows a journal title.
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
    // The mark after the family name is required, because two capitalised words alone could just
    // as well open a title.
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
  // What is left is capitalised but has no sign of an author, such as «Journal of Physics».
  return 1;
}

bool IsPageRange(std::string_view w) {
  while (!w.empty() && (w.back() == '.' || w.back() == ',' || w.back() == ')' || w.back() == ';')) {
    w.remove_suffix(1);
  }
  std::size_t i = 0;
  while (i < w.size() && IsLetter(w[i])) ++i;  // «e123-e130», «S12-S20»
  const std::size_t first = i;
  while (i < w.size() && kDigits.Contains(w[i])) ++i;
  // Needs a digit before the dash, so hyphenated words do not pass.
  if (i == first || i >= w.size() || (w[i] != '-' && w[i] != '\x96')) return false;
  ++i;
  while (i < w.size() && IsLetter(w[i])) ++i;
  const std::size_t second = i;
  while (i < w.size() && kDigits.Contains(w[i])) ++i;
  // The second number must end the word, which rules out «123-» and «12-13-14». The two are not
  // compared, so the short form «123-45» is a range too.
  return i > second && i == w.size();
}

bool IsYearWord(std::string_view w) {
  while (!w.empty() && (w.front() == '(' || w.front() == '[')) w.remove_prefix(1);
  while (!w.empty() && (w.back() == '.' || w.back() == ',' || w.back() == ')' || w.back() == ']' ||
                        w.back() == ';')) {
    w.remove_suffix(1);
  }
  // Takes off one small letter at most; a word of just one letter becomes empty and fails the size
  // test.
  if (!w.empty() && IsLower(w.back())) w.remove_suffix(1);  // «2003a»
  return w.size() == 4 && kDigits.Contains(w[0]) && kDigits.Contains(w[1]) &&
         kDigits.Contains(w[2]) && kDigits.Contains(w[3]) && w >= "1500" && w <= "2099";
}

bool IsLinkWord(std::string_view w) {
  // A bare DOI needs both the «10.» and a slash, so that a decimal like «10.25» is no link.
  return w.find("://") != std::string_view::npos || w.find("doi:") != std::string_view::npos ||
         w.find("doi.org/") != std::string_view::npos || w.substr(0, 4) == "www." ||
         (w.size() > 4 && w.substr(0, 3) == "10." && w.find('/') != std::string_view::npos);
}

bool IsDitto(std::string_view b) {
  std::size_t i = 0;
  std::size_t dashes = 0;
  while (i < b.size() && (b[i] == '\x97' || b[i] == '\x96' || b[i] == '-' || b[i] == '_')) {
    // An em dash weighs 3 and the shorter marks 1, so with the minimum of 2 a single em dash is
    // enough but a single hyphen or en dash is not.
    dashes += b[i] == '\x97' ? 3 : 1;
    ++i;
  }
  if (dashes < 2) return false;
  while (i < b.size() && b[i] == ' ') ++i;
  // The period or comma is what tells a repeated author from a dash that opens ordinary text.
  return i < b.size() && (b[i] == '.' || b[i] == ',');
}

// Returns the number of initials among the first ten words and whether a year stands among the
// first eight. Two blanks in a row make an empty word, which uses up one of the ten.
std::pair<int, bool> FirstWords(std::string_view b) {
  int initials = 0;
  bool year = false;
  std::size_t at = 0;
  for (int n = 0; n < 10 && at < b.size(); ++n) {
    const std::size_t blank = b.find(' ', at);
    const std::string_view w =
        b.substr(at, blank == std::string_view::npos ? std::string_view::npos : blank - at);
    if (IsInitials(w)) ++initials;
    // The index starts at 0, so 0 to 7 are the first eight words; initials are still counted in
    // the last two.
    if (n < 8 && IsYearWord(w)) year = true;
    if (blank == std::string_view::npos) break;
    at = blank + 1;
  }
  return {initials, year};
}

// Tells whether the hyphen at the end of `before` belongs to the word when `after` is joined on.
// The cases are tried in order and the first match supplies both the answer and its number.
std::pair<bool, int> KeepsHyphen(std::string_view before, std::string_view after) {
  static constexpr std::array<std::string_view, 24> kPrefixes = {
      "self",  "non",    "well",  "multi", "anti", "semi",  "cross", "high",
      "low",   "long",   "short", "real",  "one",  "two",   "three", "four",
      "first", "second", "third", "state", "time", "large", "small", "co"};
  std::string_view word = LastWord(before);
  // Drops the hyphen itself; `before` must end in one, since the last word may not be empty here.
  word.remove_suffix(1);
  while (!word.empty() && !IsLetter(word.front()) && !kDigits.Contains(word.front())) {
    word.remove_prefix(1);
  }
  const std::size_t inner = word.rfind('-');
  // Only the part after an inner hyphen is tested: «state-of-the-» gives the piece «the».
  const std::string_view piece = inner == std::string_view::npos ? word : word.substr(inner + 1);
  if (piece.empty() || after.empty()) return {true, 50};
  // Digits on either side keep the hyphen, as in a range «123-» «145».
  if (kDigits.Contains(piece.back()) || kDigits.Contains(after[0])) return {true, 90};
  if (IsUpper(after[0])) return {true, 90};
  if (!IsLetter(after[0])) return {true, 60};
  if (inner != std::string_view::npos) return {true, 60};  // «state-of-the-» «art»
  if (OneOf(piece, kPrefixes)) return {true, 55};
  // An ordinary split word loses its hyphen: «Det-» «ection» has a piece of three letters and
  // returns 85, while a single letter returns 65.
  return {false, piece.size() >= 2 ? 85 : 65};
}

bool GoesOnLink(char last, std::string_view piece) {
  // A link whose last byte is one of these is taken as finished, whatever the next piece starts
  // with.
  if (last == '.' || last == ',' || last == ';' || last == ')' || last == ']' || last == '>') {
    return false;
  }
  // The piece must not be empty. One that starts with a capital is refused, so «/full» goes on
  // with a link and «Smith» does not.
  const char c = piece.front();
  return IsLower(c) || kDigits.Contains(c) || c == '/' || c == '.' || c == '_' || c == '-' ||
         c == '~' || c == '%' || c == '?' || c == '=' || c == '&' || c == '#';
}

}  // namespace quillmark::wrap_internal
