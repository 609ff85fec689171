#include "output/rtf.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "parsing/text.h"

namespace quillmark {

namespace {

struct Replacement {
  std::string_view from;
  std::string_view to;
};

// Doubled punctuation and blanks before punctuation, in the order applied.
// A colon or semicolon that a template puts behind a field is dropped where
// the field that it leads to is empty and other punctuation follows
// («Sydney:, pp. 62», «Boston:. Available at», «Press;. doi»).
inline constexpr std::array<Replacement, 12> kCleanUpPairs{{
    {".. ", ". "},
    {"..,", ".,"},
    {"..;", ".;"},
    {"..:", ".:"},
    {". .", "."},
    {",,", ","},
    {" .", "."},
    {" ,", ","},
    {":,", ","},
    {":.", "."},
    {":;", ";"},
    {";.", "."},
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

// The two-byte texts of which every clean-up pair holds one: ".. ", "..,",
// "..;" and "..:" hold "..", ". ." holds " .". A pair whose text is absent
// from a line leaves the line unchanged.
enum PairText : unsigned {
  kTwoPeriods = 1,
  kTwoCommas = 2,
  kBlankPeriod = 4,
  kBlankComma = 8,
  kColonPunctuation = 16,  // ":" then ",", "." or ";"; ";" then "."
};

struct CleanUpPair {
  Replacement replacement;
  unsigned needs;  // the PairText the search text holds
};

inline constexpr std::array<CleanUpPair, kCleanUpPairs.size()> kGuardedCleanUpPairs{{
    {kCleanUpPairs[0], kTwoPeriods},
    {kCleanUpPairs[1], kTwoPeriods},
    {kCleanUpPairs[2], kTwoPeriods},
    {kCleanUpPairs[3], kTwoPeriods},
    {kCleanUpPairs[4], kBlankPeriod},
    {kCleanUpPairs[5], kTwoCommas},
    {kCleanUpPairs[6], kBlankPeriod},
    {kCleanUpPairs[7], kBlankComma},
    {kCleanUpPairs[8], kColonPunctuation},
    {kCleanUpPairs[9], kColonPunctuation},
    {kCleanUpPairs[10], kColonPunctuation},
    {kCleanUpPairs[11], kColonPunctuation},
}};

// Which PairTexts `line` holds. Byte flags and no early exit, so that the
// loop compiles to vector code.
unsigned PairTextsIn(std::string_view line) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(line.data());
  unsigned char periods = 0;
  unsigned char commas = 0;
  unsigned char blank_period = 0;
  unsigned char blank_comma = 0;
  unsigned char colon_punctuation = 0;
  for (std::size_t i = 1; i < line.size(); ++i) {
    const unsigned char before = bytes[i - 1];
    const unsigned char c = bytes[i];
    const unsigned char blank = before == ' ';
    periods |= (before == '.') & (c == '.');
    commas |= (before == ',') & (c == ',');
    blank_period |= blank & (c == '.');
    blank_comma |= blank & (c == ',');
    colon_punctuation |=
        ((before == ':') & ((c == ',') | (c == '.') | (c == ';'))) | ((before == ';') & (c == '.'));
  }
  return (periods != 0 ? kTwoPeriods : 0U) | (commas != 0 ? kTwoCommas : 0U) |
         (blank_period != 0 ? kBlankPeriod : 0U) | (blank_comma != 0 ? kBlankComma : 0U) |
         (colon_punctuation != 0 ? kColonPunctuation : 0U);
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

// Drops the period or comma that a template puts behind a text ending in
// "?" or "!" («causation?.», «Speak?,”»), also where the end of an emphasis
// ("\\i0", "\\b0") stands between them: the question mark ends the field.
// Behind a control word the mark becomes the blank that ends the word, so
// the blank after the mark still shows.
void DropStopAfterQuestionMark(std::string& line) {
  std::size_t at = line.find_first_of("?!");
  while (at != std::string::npos) {
    std::size_t next = at + 1;
    while (line.compare(next, 3, "\\i0") == 0 || line.compare(next, 3, "\\b0") == 0) next += 3;
    if (next < line.size() && (line[next] == '.' || line[next] == ',')) {
      if (next == at + 1) {
        line.erase(next, 1);
      } else {
        line[next] = ' ';
      }
    }
    at = line.find_first_of("?!", at + 1);
  }
}

// Drops the period that a template puts behind a field ending in one when
// the end of its emphasis stands between them («\i Fuzzy Syst.\i0 .»); it
// becomes the blank that ends the control word.
void DropPeriodAfterEmphasizedPeriod(std::string& line) {
  std::size_t at = line.find(".\\");
  while (at != std::string::npos) {
    std::size_t next = at + 1;
    while (line.compare(next, 3, "\\i0") == 0 || line.compare(next, 3, "\\b0") == 0) next += 3;
    if (next > at + 1 && next < line.size() && line[next] == '.') line[next] = ' ';
    at = line.find(".\\", at + 1);
  }
}

// The RTF of escape letter `c` ("#" then `c`) for the escapes after "#N" in
// kHashEscapes, or an empty text when `c` is none of them ("x" included).
std::string_view EscapeAfterHash(char c) {
  for (std::size_t k = 2; k < kHashEscapes.size(); ++k) {
    if (kHashEscapes[k].from[1] == c) return kHashEscapes[k].to;
  }
  return {};
}

// The twelve hash escapes in one pass from left to right, with the result of
// applying them one after another with ReplaceAll.
//
// Why the passes reduce to one: "#x" becomes "*", which forms no "#x" with
// its neighbours, so the first pass turns exactly the "#x" of the line into
// "*". "#N" becomes "#", which forms "#N" again only with a following "N",
// so the second pass drops the run of "N" behind every remaining "#" ("#NN"
// becomes "#", "#NNx" becomes "#x": the "x" pass has already run). Each later
// pass turns "#c" into an RTF text that holds no "#" and neither ends in "#"
// nor begins with a letter of an escape, so it neither forms nor destroys an
// escape of its own or of a later pass; and two "#c" never overlap. Hence
// every "#" that the first pass leaves and that, behind its run of "N", is
// followed by "-", "A", "O", "U", "a", "o", "u", "<", ">" or "=" becomes that
// escape's RTF together with the "N" run and the letter, and every other
// remaining "#" stays a "#" without its "N" run. The loop below does that for
// each "#" of the line in turn.
void ConvertHashEscapes(std::string& line) {
  thread_local std::string converted;
  converted.clear();
  const std::size_t size = line.size();
  std::size_t i = 0;
  while (i < size) {
    const std::size_t hash = line.find('#', i);
    if (hash == std::string::npos) {
      converted.append(line, i, std::string::npos);
      break;
    }
    converted.append(line, i, hash - i);
    if (hash + 1 < size && line[hash + 1] == 'x') {
      converted.push_back('*');
      i = hash + 2;
      continue;
    }
    std::size_t next = hash + 1;
    while (next < size && line[next] == 'N') ++next;
    const std::string_view rtf = next < size ? EscapeAfterHash(line[next]) : std::string_view();
    if (rtf.empty()) {
      converted.push_back('#');
      i = next;
    } else {
      converted.append(rtf);
      i = next + 1;
    }
  }
  line.swap(converted);
}

// The bytes that a backslash turns into a control symbol of their own.
bool IsRtfSpecial(char c) { return c == '{' || c == '}' || c == '\\'; }

}  // namespace

void FinishRtfLine(std::string& line) {
  for (int pass = 0; pass < kCleanUpPasses; ++pass) {
    CleanUp(line);
    DropStopAfterQuestionMark(line);
    DropPeriodAfterEmphasizedPeriod(line);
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
    ConvertHashEscapes(line);
  }
  Trim(line);
  line.append("\\par");
}

void BalanceRtfParagraph(std::string& paragraph) {
  constexpr std::string_view kParagraphMark = "\\par";
  const std::size_t body_size = paragraph.ends_with(kParagraphMark)
                                    ? paragraph.size() - kParagraphMark.size()
                                    : paragraph.size();
  const std::string_view body(paragraph.data(), body_size);

  // Without braces only a lone backslash at the end can need a mark. The
  // backslashes at the end form one run that begins behind a byte of no
  // control symbol, and read from the left they pair off: the last one is
  // alone when the run is odd.
  if (body.find('{') == std::string_view::npos && body.find('}') == std::string_view::npos) {
    std::size_t run = 0;
    while (run < body.size() && body[body.size() - 1 - run] == '\\') ++run;
    if (run % 2 == 1) paragraph.insert(body.size() - 1, 1, '\\');
    return;
  }

  // 1. Read the text from the left, counting open groups: a backslash and
  // "{", "}" or a backslash is a control symbol, passed over whole; any other
  // backslash is passed over alone. Most paragraphs balance, so this first
  // reading only tells whether anything is to be marked.
  std::size_t open = 0;
  bool marks = false;
  for (std::size_t i = 0; i < body.size(); ++i) {
    const char c = body[i];
    if (c == '\\') {
      if (i + 1 == body.size()) {
        marks = true;  // would swallow the paragraph mark
      } else if (IsRtfSpecial(body[i + 1])) {
        ++i;
      }
    } else if (c == '{') {
      ++open;
    } else if (c == '}') {
      if (open == 0) {
        marks = true;
      } else {
        --open;
      }
    }
  }
  if (!marks && open == 0) return;

  // 2. Read it again, noting the unmatched "}", the final lone backslash and
  // the "{" still open at the end.
  std::vector<std::size_t> opened;  // positions of the open "{" so far
  std::vector<std::size_t> marked;  // positions that get a backslash
  for (std::size_t i = 0; i < body.size(); ++i) {
    const char c = body[i];
    if (c == '\\') {
      if (i + 1 == body.size()) {
        marked.push_back(i);
      } else if (IsRtfSpecial(body[i + 1])) {
        ++i;
      }
    } else if (c == '{') {
      opened.push_back(i);
    } else if (c == '}') {
      if (opened.empty()) {
        marked.push_back(i);
      } else {
        opened.pop_back();
      }
    }
  }
  marked.insert(marked.end(), opened.begin(), opened.end());
  std::sort(marked.begin(), marked.end());

  // 3. The backslashes go in, in text order; the paragraph mark follows again.
  std::string balanced;
  balanced.reserve(paragraph.size() + marked.size());
  std::size_t copied = 0;
  for (const std::size_t at : marked) {
    balanced.append(paragraph, copied, at - copied);
    balanced += '\\';
    copied = at;
  }
  balanced.append(paragraph, copied, std::string::npos);
  paragraph.swap(balanced);
}

}  // namespace quillmark
