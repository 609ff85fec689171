#include "marking/marker.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <tuple>
#include <vector>

#include "marking/features.h"
#include "marking/labels.h"
#include "marking/names.h"
#include "marking/tagger.h"
#include "marking/tokens.h"
#include "marking/word_shape.h"
#include "parsing/line_parser.h"
#include "parsing/reference_record.h"
#include "parsing/text.h"

namespace quillmark {

namespace {

// The doubt decision's limits, fitted on training references marked by
// models that had not seen them (tools/doubt_fit.py --fit: the best mean
// F2 over the parts of the data, recall weighed four times precision).
// Below this margin (in model units) a token's label counts as doubtful.
constexpr int kDoubtfulMargin = 5500;
// Below this lead over the next kind the container's kind counts as doubtful.
constexpr std::int64_t kDoubtfulKind = 20000;
// Below this median margin the model is unsure of the whole line.
constexpr int kUnsureLine = 10000;
// A reference read as this many runs of one label or fewer is mostly cut wrong.
constexpr int kFewestSureFields = 3;

// A run of tokens with one label: the bytes [begin, end) of the line.
struct Span {
  Label label;
  std::size_t begin;
  std::size_t end;
  int margin;  // the smallest margin of its tokens
};

// A marker (or other text) to go in before byte `at` of the line.
struct Insertion {
  std::size_t at;
  std::string text;
};

// A stretch [begin, end) of the line written anew (a rewritten name list).
struct Replacement {
  std::size_t begin;
  std::size_t end;
  std::string text;
};

// How the marked line is built, and what the parser should then read.
struct Plan {
  std::vector<Insertion> insertions;
  std::vector<Replacement> replacements;         // in line order, not overlapping
  std::array<std::string, kSlotCount> expected;  // by slot
  std::array<bool, kSlotCount> doubtful{};
  bool year_unread = false;  // set by CheckPlan
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::vector<Span> Spans(const std::vector<Token>& tokens, const std::vector<Label>& labels,
                        const std::vector<int>& margins) {
  std::vector<Span> spans;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    if (!spans.empty() && spans.back().label == labels[i]) {
      spans.back().end = tokens[i].end;
      spans.back().margin = std::min(spans.back().margin, margins[i]);
      continue;
    }
    spans.push_back({labels[i], tokens[i].begin, tokens[i].end, margins[i]});
  }
  return spans;
}

// Runs of digits in [begin, end) of the line, as [begin, end) pairs.
std::vector<std::pair<std::size_t, std::size_t>> DigitRuns(std::string_view line, std::size_t begin,
                                                           std::size_t end) {
  std::vector<std::pair<std::size_t, std::size_t>> runs;
  std::size_t i = begin;
  while (i < end) {
    if (!IsDigit(line[i])) {
      ++i;
      continue;
    }
    const std::size_t b = i;
    while (i < end && IsDigit(line[i])) ++i;
    runs.emplace_back(b, i);
  }
  return runs;
}

// The first run of exactly four digits from 1455 to 2099 in [begin, end).
std::size_t YearAt(std::string_view line, std::size_t begin, std::size_t end) {
  for (const auto& [b, e] : DigitRuns(line, begin, end)) {
    if (e - b != 4) continue;
    const int v = (line[b] - '0') * 1000 + (line[b + 1] - '0') * 100 + (line[b + 2] - '0') * 10 +
                  (line[b + 3] - '0');
    if (v >= 1455 && v <= 2099) return b;
  }
  return std::string_view::npos;
}

// The first position of `what` (in capitals) in `line`, the letter case of
// `line` aside, or npos.
std::size_t FindUpper(std::string_view line, std::string_view what) {
  if (what.empty() || what.size() > line.size()) return std::string_view::npos;
  const char first = what.front();
  for (std::size_t i = 0; i + what.size() <= line.size(); ++i) {
    if ((line[i] & '\xDF') != first) continue;  // neither the capital nor the small letter
    std::size_t k = 1;
    while (k < what.size()) {
      char c = line[i + k];
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
      if (c != what[k]) break;
      ++k;
    }
    if (k == what.size()) return i;
  }
  return std::string_view::npos;
}

char LetterOfLabel(Label label, char kind) {
  switch (label) {
    case Label::kCitation:
      return 'K';
    case Label::kAuthor:
      return 'A';
    case Label::kDate:
      return 'Y';
    case Label::kTitle:
      return kind == 'B' ? 'B' : 'T';
    case Label::kJournal:
      return 'J';
    case Label::kContainer:
      return kind == 'D' ? 'D' : 'X';
    case Label::kEditor:
      return 'E';
    case Label::kVolume:
      return 'V';
    case Label::kPages:
      return 'S';
    case Label::kPublisher:
      return 'P';
    case Label::kLocation:
      return 'C';
    case Label::kDoi:
      return 'O';
    case Label::kUrl:
      return 'U';
    case Label::kOther:
      break;
  }
  return 'X';
}

std::string Marker(char letter) { return std::string{'*', letter}; }

bool IsCueEnd(char c) { return c == ' ' || c == ',' || c == '.' || c == ';' || c == ':'; }

bool IsOpeningQuote(char c) {
  const auto u = static_cast<unsigned char>(c);
  return c == '"' || c == '\'' || c == '`' || u == 0x93 || u == 0x91 || u == 0xAB || u == 0x84;
}

bool IsClosingQuote(char c) {
  const auto u = static_cast<unsigned char>(c);
  return c == '"' || c == '\'' || u == 0x94 || u == 0x92 || u == 0xBB || u == 0x93;
}

// A title in quotation marks («"Design for reliability," », «“Title.”»):
// the stretch [inner_begin, inner_end) of `text` inside the marks and the
// punctuation before the closing mark, or an empty stretch.
std::pair<std::size_t, std::size_t> QuotedTitle(std::string_view text) {
  std::size_t b = 0;
  while (b < text.size() && IsOpeningQuote(text[b])) ++b;
  while (b < text.size() && text[b] == ' ') ++b;
  if (b == 0 || b >= text.size()) return {0, 0};
  std::size_t e = text.size();
  while (e > b && IsCueEnd(text[e - 1])) --e;
  if (e == b || !IsClosingQuote(text[e - 1])) return {0, 0};
  while (e > b && IsClosingQuote(text[e - 1])) --e;
  while (e > b && IsCueEnd(text[e - 1])) --e;
  if (e <= b) return {0, 0};
  return {b, e};
}

// The words that open a name list of editors or translators and belong to
// no name: «In», «In:», «edited by», «hrsg. von».
std::size_t LeadingCue(std::string_view text) {
  static constexpr std::string_view kCues[] = {"In: ",
                                               "In : ",
                                               "in : ",
                                               "In ",
                                               "in: ",
                                               "in ",
                                               "IN: ",
                                               "IN ",
                                               "edited by ",
                                               "Edited by ",
                                               "ed. by ",
                                               "Ed. by ",
                                               "eds. by ",
                                               "Eds. by ",
                                               "Hrsg. v. ",
                                               "hrsg. v. ",
                                               "Hrsg. von ",
                                               "hrsg. von ",
                                               "Hg. v. ",
                                               "hg. v. ",
                                               "Hg. von ",
                                               "hg. von ",
                                               "\xE9"
                                               "d. par ",
                                               "sous la direction de ",
                                               "translated by ",
                                               "trans. by ",
                                               "Trans. by ",
                                               "herausgegeben von ",
                                               "Herausgegeben von ",
                                               "Hrsg.: ",
                                               "Hg.: ",
                                               "Hrsg. ",
                                               "hrsg. ",
                                               "Hg. ",
                                               "hg. "};
  std::size_t lead = 0;
  for (bool found = true; found;) {
    found = false;
    for (std::string_view cue : kCues) {
      if (text.substr(lead).starts_with(cue) && text.size() > lead + cue.size()) {
        lead += cue.size();
        found = true;
        break;
      }
    }
  }
  return lead;
}

// Where the editor word that closes a name list begins («(Eds.)», «, eds.»,
// «(Hg.):», «(editors)»), or the text's size when there is none.
std::size_t TrailingCue(std::string_view text) {
  static constexpr std::string_view kWords[] = {"ed",
                                                "eds",
                                                "editor",
                                                "editors",
                                                "edt",
                                                "edts",
                                                "hg",
                                                "hgg",
                                                "hrsg",
                                                "hrsgg",
                                                "dir",
                                                "dirs",
                                                "\xE9"
                                                "d",
                                                "\xE9"
                                                "ds",
                                                "coord",
                                                "coords",
                                                "comp",
                                                "comps",
                                                "trans",
                                                "tr"};
  std::size_t j = text.size();
  while (j > 0 && (IsCueEnd(text[j - 1]) || text[j - 1] == ')')) --j;
  std::size_t k = j;
  while (k > 0 && text[k - 1] != ' ' && text[k - 1] != '(' && text[k - 1] != ',') --k;
  if (k == j || k == 0) return text.size();
  std::string word;
  for (std::size_t i = k; i < j; ++i) {
    const auto u = static_cast<unsigned char>(text[i]);
    if (text[i] == '.') continue;
    word += (u >= 'A' && u <= 'Z') || (u >= 192 && u <= 222) ? static_cast<char>(u + 32) : text[i];
  }
  for (std::string_view w : kWords) {
    if (word != w) continue;
    if (text[k - 1] == '(') return k - 1;
    // «(sous la dir.)»: small words between the bracket and the cue.
    std::size_t b = k;
    while (b > 0 && (text[b - 1] == ' ' || (text[b - 1] >= 'a' && text[b - 1] <= 'z'))) --b;
    return b > 0 && text[b - 1] == '(' ? b - 1 : k;
  }
  return text.size();
}

// True when a name list ends with an editor word (not a translator's):
// its persons are editors.
bool EndsWithEditorCue(std::string_view text) {
  const std::size_t cue = TrailingCue(text);
  if (cue == text.size()) return false;
  std::string_view word = text.substr(cue);
  if (word.starts_with('(')) word.remove_prefix(1);
  return !word.starts_with("tr") && !word.starts_with("Tr");
}

// Plans the numbers of a volume span: the first is the volume, the next the
// issue, one after a colon the start page and one after it behind a dash the
// final page («45(3):12-19»).
void PlanVolume(std::string_view line, const Span& s, bool has_pages, Plan& plan) {
  const auto runs = DigitRuns(line, s.begin, s.end);
  const std::size_t r = 0;
  auto text = [&line](std::pair<std::size_t, std::size_t> run) {
    return line.substr(run.first, run.second - run.first);
  };
  plan.insertions.push_back({s.begin, Marker('V')});
  plan.expected[kVolume] = text(runs[r]);
  bool issue = false, start = false, final = false;
  for (std::size_t k = r + 1; k < runs.size(); ++k) {
    std::size_t at = runs[k].first;
    char before = line[at - 1];
    // «5:e1000», «12:S3»: an article number's letter belongs to it.
    if (kLetters.Contains(before) && at >= 2 && line[at - 2] == ':') {
      --at;
      before = ':';
    }
    const bool dash = before == '-' || static_cast<unsigned char>(before) == 150;
    char letter = 0;
    if (before == ':' && !has_pages && !start) {
      letter = 'S';
      start = true;
    } else if (dash && start && !final) {
      letter = 'F';
      final = true;
    } else if (!issue && !start) {
      letter = 'N';
      issue = true;
    }
    if (letter == 0) continue;
    plan.insertions.push_back({at, Marker(letter)});
    plan.expected[static_cast<std::size_t>(SlotOf(letter))] = text(runs[k]);
  }
}

bool IsLowerAscii(char c) { return c >= 'a' && c <= 'z'; }

// True when `text` begins with `prefix`, letter case aside.
bool StartsWithUpper(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    char c = text[i];
    if (IsLowerAscii(c)) c = static_cast<char>(c - 32);
    if (c != prefix[i]) return false;
  }
  return true;
}

// The position of «10.» followed by four digits and a slash (a DOI's
// prefix) in `text`, or npos.
std::size_t DoiPrefix(std::string_view text) {
  for (std::size_t i = text.find("10."); i != std::string_view::npos; i = text.find("10.", i + 1)) {
    std::size_t j = i + 3;
    while (j < text.size() && IsDigit(text[j])) ++j;
    if (j - i - 3 >= 4 && j < text.size() && text[j] == '/') return i;
  }
  return std::string_view::npos;
}

bool IsWebAddress(std::string_view token) {
  std::size_t b = 0;
  while (b < token.size() && (token[b] == '(' || token[b] == '<' || token[b] == '[')) ++b;
  const std::string_view t = token.substr(b);
  return StartsWithUpper(t, "HTTP://") || StartsWithUpper(t, "HTTPS://") ||
         StartsWithUpper(t, "WWW.") || StartsWithUpper(t, "URL:HTTP");
}

// «[12]», «[Smith2006]», «12.», «(12)», «12)» as the first token of a line of
// several: the citation number, whatever the model said (a year in
// brackets aside).
void LabelCitationNumber(std::string_view line, const std::vector<Token>& tokens,
                         std::vector<Label>& labels) {
  if (tokens.size() < 3 || labels[0] == Label::kCitation) return;
  const std::string_view t = TokenText(line, tokens[0]);
  bool number = false;
  if (t.size() >= 3 && t.front() == '[' && t.back() == ']') {
    // «[2006]», «[2006a]» is a year.
    const bool year = t.size() <= 7 &&
                      YearAt(line, tokens[0].begin + 1, tokens[0].begin + 5) == tokens[0].begin + 1;
    number = !year;
  } else {
    std::size_t b = t.starts_with('(') ? 1 : 0, e = t.size();
    if (e > b && (t[e - 1] == '.' || t[e - 1] == ')')) --e;
    number = e > b && e - b <= 3 && (e < t.size() || b == 0);
    for (std::size_t i = b; i < e; ++i) number = number && IsDigit(t[i]);
    if (b == 1) number = number && e < t.size() && t[e] == ')';
  }
  if (number) labels[0] = Label::kCitation;
}

// Links are whole tokens: a DOI («doi:10.…», «10.1000/…», an https
// doi.org address) or a web address gets its own label, whatever the model
// said, so that no marker lands inside it.
void LabelLinks(std::string_view line, const std::vector<Token>& tokens, std::vector<Label>& labels,
                std::vector<int>& margins) {
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const std::string_view t = TokenText(line, tokens[i]);
    Label label = labels[i];
    if (IsWebAddress(t)) {
      // An «http://» address is the parser's field U whatever follows; an
      // «https://doi.org/» address is the DOI.
      label = DoiPrefix(t) != std::string_view::npos &&
                      FindUpper(t, "HTTPS://") != std::string_view::npos &&
                      FindUpper(t, "DOI.ORG/") != std::string_view::npos
                  ? Label::kDoi
                  : Label::kUrl;
    } else if (DoiPrefix(t) != std::string_view::npos) {
      label = Label::kDoi;
    } else if ((StartsWithUpper(t, "DOI") && t.size() <= 4) && i + 1 < tokens.size() &&
               DoiPrefix(TokenText(line, tokens[i + 1])) == 0) {
      label = Label::kDoi;  // «doi: 10.1000/x»
    }
    if (label != labels[i]) {
      labels[i] = label;
      margins[i] = kDoubtfulMargin;
    }
  }
  // «DOI: https://doi.org/10.…»: the word before the address is the DOI's.
  for (std::size_t i = 0; i + 1 < tokens.size(); ++i) {
    const std::string_view t = TokenText(line, tokens[i]);
    if (StartsWithUpper(t, "DOI") && t.size() <= 4 && labels[i + 1] == Label::kDoi) {
      labels[i] = Label::kDoi;
    }
  }
}

bool IsTextLabel(Label label) {
  return label == Label::kTitle || label == Label::kJournal || label == Label::kContainer ||
         label == Label::kPublisher || label == Label::kLocation || label == Label::kOther;
}

bool StartsWithCapital(std::string_view t) {
  const auto u = t.empty() ? 0 : static_cast<unsigned char>(t.front());
  return (u >= 'A' && u <= 'Z') || (u >= 192 && u <= 222 && u != 215);
}

// Words that begin a name of two words or more («Las Vegas», «New York»).
bool IsNamePrefix(std::string_view w) {
  static constexpr std::string_view kWords[] = {
      "Las",   "Los",   "San",  "Santa",  "Sao",   "New",   "The",  "El",   "St.",
      "Saint", "Fort",  "Port", "Mount",  "North", "South", "East", "West", "Great",
      "Upper", "Lower", "Palo", "Buenos", "Rio",   "Hong",  "Tel",  "Den",  "Des"};
  for (std::string_view k : kWords) {
    if (w == k) return true;
  }
  return false;
}

// Words that end the name of a newspaper or a publisher («Times», «Press»).
bool IsNameSuffix(std::string_view w) {
  static constexpr std::string_view kWords[] = {"Times",      "Post",       "Herald", "Tribune",
                                                "Gazette",    "Press",      "Books",  "Verlag",
                                                "Publishers", "Publishing", "City"};
  std::size_t e = w.size();
  while (e > 0 && !kLetters.Contains(w[e - 1])) --e;
  for (std::string_view k : kWords) {
    if (w.substr(0, e) == k) return true;
  }
  return false;
}

// «Phys.», «Rev.», «Nucl.», «Lett.»: an abbreviated word of a journal's name
// (a capital, one to four small letters, a period).
bool IsJournalAbbreviation(std::string_view w) {
  if (w.size() < 3 || w.size() > 6 || w.back() != '.' || w.front() < 'A' || w.front() > 'Z') {
    return false;
  }
  for (std::size_t i = 1; i + 1 < w.size(); ++i) {
    if (w[i] < 'a' || w[i] > 'z') return false;
  }
  return true;
}

// Physics lists without titles («A. Smith and B. Jones, Phys. Rev. 47, 777»):
// the abbreviated words right before the journal belong to it, not to the
// names or a title; a family name that the journal took from the end of the
// names («& T. Stanev Phys. Rev.») goes back to the names.
void JoinJournalAbbreviations(std::string_view line, const std::vector<Token>& tokens,
                              std::vector<Label>& labels) {
  std::size_t first = 0;
  while (first < tokens.size() && labels[first] != Label::kJournal) ++first;
  if (first == tokens.size()) return;
  std::size_t i = first;
  // Only onto a journal that itself begins abbreviated («Rev.», not
  // «Operations Research» after a title's last word «Input.»).
  while (i > 0 && (labels[i - 1] == Label::kTitle || labels[i - 1] == Label::kAuthor) &&
         IsJournalAbbreviation(TokenText(line, tokens[i])) &&
         IsJournalAbbreviation(TokenText(line, tokens[i - 1]))) {
    labels[--i] = Label::kJournal;
  }
  // «& T. Stanev Phys. Rev.»: the last person after «&» or «and».
  const auto joins = [&line, &tokens](std::size_t k) {
    const std::string_view t = TokenText(line, tokens[k]);
    return t == "&" || t == "and";
  };
  if (i > 1 && labels[i - 1] == Label::kAuthor && i + 1 < tokens.size() &&
      labels[i + 1] == Label::kJournal && IsInitial(TokenText(line, tokens[i - 1])) &&
      joins(i - 2)) {
    const std::string_view name = TokenText(line, tokens[i]);
    bool family = name.size() >= 2 && name.front() >= 'A' && name.front() <= 'Z';
    for (std::size_t k = 1; k < name.size(); ++k)
      family = family && name[k] >= 'a' && name[k] <= 'z';
    if (family && IsJournalAbbreviation(TokenText(line, tokens[i + 1]))) labels[i] = Label::kAuthor;
  }
}

// No field boundary inside a bracket or a name: the tokens of a bracketed
// group of words («(Master's thesis)») get one label, and of two capitalised
// words with nothing between them («Las Vegas», «New York Times») the less
// sure one takes the other's label.
void SmoothLabels(std::string_view line, const std::vector<Token>& tokens,
                  std::vector<Label>& labels, const std::vector<int>& margins) {
  // «( 1996)»: an opening bracket standing alone belongs to what follows;
  // «(Hrsg. ):»: a closing one, with its punctuation, to what precedes.
  for (std::size_t i = tokens.size(); i-- > 1;) {
    const std::string_view t = TokenText(line, tokens[i - 1]);
    if (t.find_first_not_of("([") == std::string_view::npos) labels[i - 1] = labels[i];
  }
  // «u. a.», «et al.» and a bracketed editor word («(Hg.):») after a name
  // close the name list; the editor word then makes its persons the editors.
  const auto is_name = [](Label l) { return l == Label::kAuthor || l == Label::kEditor; };
  for (std::size_t i = 1; i < tokens.size(); ++i) {
    if (!is_name(labels[i - 1])) continue;
    const std::string_view t = TokenText(line, tokens[i]);
    const std::string_view next = i + 1 < tokens.size() ? TokenText(line, tokens[i + 1]) : "";
    if ((t == "u." && next.starts_with("a.")) || (t == "et" && next.starts_with("al."))) {
      labels[i] = labels[i + 1] = labels[i - 1];
    } else if (t.front() == '(' && TrailingCue(t) == 0) {
      labels[i] = labels[i - 1];
    }
  }
  for (std::size_t i = 1; i < tokens.size(); ++i) {
    const std::string_view t = TokenText(line, tokens[i]);
    if ((t.front() == ')' || t.front() == ']') &&
        t.find_first_not_of(")].,:;") == std::string_view::npos) {
      labels[i] = labels[i - 1];
    }
  }
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    if (TokenText(line, tokens[i]).front() != '(') continue;
    int depth = 0;
    std::size_t j = i;
    for (; j < tokens.size() && j < i + 8; ++j) {
      for (char c : TokenText(line, tokens[j])) depth += c == '(' ? 1 : c == ')' ? -1 : 0;
      if (depth <= 0) break;
    }
    if (j == i || j >= tokens.size() || depth != 0) {
      continue;
    }
    bool text = true, mixed = false;
    std::size_t best = i;
    for (std::size_t k = i; k <= j; ++k) {
      // «(Delhi: Ajanta Publications)» holds two fields.
      const std::string_view t = TokenText(line, tokens[k]);
      text = text && IsTextLabel(labels[k]) && t.find_first_of(",:;") == std::string_view::npos;
      mixed = mixed || labels[k] != labels[i];
      if (margins[k] > margins[best]) best = k;
    }
    if (text && mixed) {
      for (std::size_t k = i; k <= j; ++k) labels[k] = labels[best];
    }
    i = j;
  }
  for (std::size_t i = 1; i < tokens.size(); ++i) {
    const std::string_view left = TokenText(line, tokens[i - 1]);
    const std::string_view right = TokenText(line, tokens[i]);
    if (labels[i - 1] == labels[i] || !StartsWithCapital(left) || !StartsWithCapital(right) ||
        !kLetters.Contains(left.back())) {
      continue;
    }
    if (!IsNamePrefix(left) && !IsNameSuffix(right)) continue;
    const auto place = [](Label l) {
      return l == Label::kJournal || l == Label::kPublisher || l == Label::kLocation ||
             l == Label::kOther;
    };
    if (!place(labels[i - 1]) || !place(labels[i])) continue;
    if (margins[i] < margins[i - 1]) {
      labels[i] = labels[i - 1];
    } else {
      labels[i - 1] = labels[i];
    }
  }
}

// True when the reference says it has no date («n.d.», «o. J.», «s.d.»), or
// the year the parser would find stands in a note of when a page was read
// («Retrieved March 3, 2020, from», «Accessed», «abgerufen am»).
bool YearIsNoDate(std::string_view line, const std::vector<Span>& spans, std::string_view year) {
  static constexpr std::string_view kNoDate[] = {"N.D.", "N. D.", "O.J.",      "O. J.",
                                                 "S.D.", "S. D.", "SANS DATE", "SIN FECHA"};
  for (std::string_view cue : kNoDate) {
    const std::size_t at = FindUpper(line, cue);
    if (at != std::string_view::npos && (at == 0 || !kLetters.Contains(line[at - 1]))) return true;
  }
  static constexpr std::string_view kRead[] = {"RETRIEVED", "ACCESSED", "ABGERUFEN", "ZUGRIFF",
                                               "CONSULT",   "VIEWED",   "CITED",     "LAST VISITED",
                                               "ZULETZT",   "VISITED"};
  for (const Span& s : spans) {
    if (s.label != Label::kOther && s.label != Label::kUrl) continue;
    const std::string_view text = line.substr(s.begin, s.end - s.begin);
    if (year.empty() || text.find(year) == std::string_view::npos) continue;
    for (std::string_view cue : kRead) {
      if (FindUpper(text, cue) != std::string_view::npos) return true;
    }
  }
  return false;
}

// Where the web address in a URL field's text begins: the scheme before its
// «://», or a word that begins with «www.»; npos when there is none.
std::size_t AddressStart(std::string_view text) {
  std::size_t at = text.find("://");
  if (at == std::string_view::npos) {
    at = FindUpper(text, "WWW.");
    if (at == std::string_view::npos || (at > 0 && text[at - 1] != ' ')) {
      return std::string_view::npos;
    }
    return at;
  }
  const auto scheme = [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' ||
           c == '.' || c == '-';
  };
  while (at > 0 && scheme(text[at - 1])) --at;
  return at;
}

// «2011;144(5):646-674.», «2001 Feb 15;409(6822):860-921.»: a year, then
// after a semicolon the volume, its issue and pages. The date goes to
// [year, volume) and the volume with its numbers to [volume, end).
struct YearFirstVolume {
  std::size_t year = std::string_view::npos;
  std::size_t volume = 0;
  std::size_t end = 0;
};

YearFirstVolume FindYearFirstVolume(std::string_view line) {
  YearFirstVolume found;
  for (std::size_t semi = line.find(';'); semi != std::string_view::npos;
       semi = line.find(';', semi + 1)) {
    std::size_t v = semi + 1;
    while (v < line.size() && line[v] == ' ') ++v;
    if (v >= line.size() || !IsDigit(line[v])) continue;
    // Back from the semicolon: an optional day and month, then the year.
    std::size_t b = semi;
    while (b > 0 && line[b - 1] == ' ') --b;
    std::size_t year = std::string_view::npos;
    if (b < 4) continue;
    for (std::size_t look = b - 4; semi - look <= 16; --look) {
      const std::size_t y = YearAt(line, look, look + 4);
      if (y == look && (look == 0 || !IsDigit(line[look - 1])) &&
          (look + 4 == line.size() || !IsDigit(line[look + 4]))) {
        year = look;
        break;
      }
      if (look == 0) break;
    }
    if (year == std::string_view::npos) continue;
    // Between the year and the semicolon only a month and a day.
    bool plain = true;
    for (std::size_t k = year + 4; k < semi; ++k) {
      const char c = line[k];
      if (!(c == ' ' || c == '.' || c == '-' || IsDigit(c) || kLetters.Contains(c))) plain = false;
    }
    if (!plain) continue;
    std::size_t end = v;
    while (end < line.size() && line[end] != ' ') ++end;
    found.year = year;
    found.volume = v;
    found.end = end;
    return found;
  }
  return found;
}

// Replaces the spans over a year-first volume by a date span and a volume
// span (the model labels such a token as one field), unless that would leave
// the reference without its container.
void SplitYearFirstVolume(std::string_view line, std::vector<Span>& spans, Kind kind) {
  const YearFirstVolume found = FindYearFirstVolume(line);
  if (found.year == std::string_view::npos) return;
  // A whole work takes its title, other text or publisher for the container
  // when it has no title; the split keeps one of them.
  const auto container = [kind](Label l) {
    return kind == Kind::kJournal ? l == Label::kJournal
           : kind == Kind::kInWork
               ? l == Label::kContainer
               : l == Label::kTitle || l == Label::kOther || l == Label::kPublisher;
  };
  bool kept = false;
  for (const Span& s : spans) {
    kept = kept || (container(s.label) && (s.end <= found.year || s.begin >= found.end));
  }
  if (!kept) return;
  std::vector<Span> out;
  int margin = kDoubtfulMargin * 4;
  for (const Span& s : spans) {
    if (s.end <= found.year || s.begin >= found.end) {
      out.push_back(s);
      continue;
    }
    if (s.label == Label::kTitle || s.label == Label::kJournal || s.label == Label::kAuthor) {
      return;  // a semicolon inside a title or a name list: no date of this kind
    }
    margin = std::min(margin, s.margin);
    if (s.begin < found.year) out.push_back({s.label, s.begin, found.year, s.margin});
    if (s.end > found.end) out.push_back({s.label, found.end, s.end, s.margin});
  }
  const auto at = std::find_if(out.begin(), out.end(),
                               [&found](const Span& s) { return s.begin >= found.end; });
  const std::size_t index = static_cast<std::size_t>(at - out.begin());
  out.insert(out.begin() + static_cast<std::ptrdiff_t>(index),
             {Span{Label::kDate, found.year, found.volume, margin},
              Span{Label::kVolume, found.volume, found.end, margin}});
  spans = std::move(out);
}

// «Phys. Rev.D53», «Phys. Lett.85»: a volume written onto the journal's
// last abbreviated word becomes a volume span of its own, when the line has
// none.
void SplitGluedVolume(std::string_view line, std::vector<Span>& spans) {
  for (const Span& s : spans) {
    if (s.label == Label::kVolume) return;
  }
  for (std::size_t i = 0; i < spans.size(); ++i) {
    const Span s = spans[i];
    if (s.label != Label::kJournal) continue;
    std::size_t b = s.end;
    while (b > s.begin && IsDigit(line[b - 1])) --b;
    if (b == s.end || b == s.begin) return;
    if (line[b - 1] >= 'A' && line[b - 1] <= 'Z' && b - 1 > s.begin) --b;
    if (line[b - 1] != '.' || b - 1 == s.begin || !kLetters.Contains(line[b - 2])) return;
    spans[i].end = b;
    spans.insert(spans.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                 Span{Label::kVolume, b, s.end, s.margin});
    return;
  }
}

// Plans a name list (`letter` A or E): the cue words before and after it
// go to a field of no role, the names between are rewritten (RewriteNames).
void PlanNames(std::string_view line, const Span& s, char letter, Plan& plan) {
  const std::string_view text = line.substr(s.begin, s.end - s.begin);
  const std::size_t lead = LeadingCue(text);
  std::size_t trail = TrailingCue(text);
  if (trail <= lead) trail = text.size();
  if (lead > 0) plan.insertions.push_back({s.begin, Marker('X')});
  plan.insertions.push_back({s.begin + lead, Marker(letter)});
  if (trail < text.size()) plan.insertions.push_back({s.begin + trail, Marker('X')});
  const std::string_view names = text.substr(lead, trail - lead);
  std::string rewritten = RewriteNames(names);
  if (rewritten != names) {
    plan.replacements.push_back({s.begin + lead, s.begin + trail, rewritten});
  }
  plan.expected[static_cast<std::size_t>(SlotOf(letter))] = std::move(rewritten);
}

// Plans the markers of the labelled spans.
Plan PlanMarkers(std::string_view line, const std::vector<Span>& spans, Kind reference_kind) {
  Plan plan;
  const char kind = reference_kind == Kind::kJournal  ? 'J'
                    : reference_kind == Kind::kInWork ? 'D'
                                                      : 'B';
  // Letters of the spans; a field that comes twice keeps its first span.
  std::vector<char> letters;
  std::array<bool, 128> used{};
  for (const Span& s : spans) {
    char letter = LetterOfLabel(s.label, kind);
    // Names closed by «(Eds.)» or «eds.» are the editors'.
    if (letter == 'A' && !used['E'] && EndsWithEditorCue(line.substr(s.begin, s.end - s.begin))) {
      bool editors_later = false;
      for (const Span& t : spans) editors_later = editors_later || t.label == Label::kEditor;
      if (!editors_later) letter = 'E';
    }
    if (used[static_cast<std::size_t>(letter)] && letter != 'X') letter = 'X';
    if (letter == 'Y' && YearAt(line, s.begin, s.end) == std::string_view::npos) letter = 'X';
    if ((letter == 'V' || letter == 'S') && DigitRuns(line, s.begin, s.end).empty()) letter = 'X';
    used[static_cast<std::size_t>(letter)] = true;
    letters.push_back(letter);
  }
  // A whole work needs its title as the container; without one, the first
  // text after the names and the year stands in for it.
  if (!used['B'] && kind == 'B') {
    for (std::size_t i = 0; i < spans.size(); ++i) {
      if (letters[i] == 'X' || letters[i] == 'P' || letters[i] == 'T') {
        letters[i] = 'B';
        break;
      }
    }
  }
  const std::size_t http = FindUpper(line, "HTTP://");
  const std::size_t doi = FindUpper(line, "DOI:");
  // The parser puts «*T» right after a year that stands before the container;
  // without a title of ours that would take the year's bracket («)»), so an
  // empty title goes in behind the year.
  std::size_t year_span = spans.size();
  for (std::size_t i = 0; i < spans.size(); ++i) {
    if (letters[i] == 'Y') year_span = i;
    if (letters[i] == 'J' || letters[i] == 'D' || letters[i] == 'B') break;
  }
  const bool empty_title = !used['T'] && year_span + 1 < spans.size();
  // The container marker, and where it goes in.
  char container = 0;
  std::size_t container_at = 0;
  for (std::size_t i = 0; i < spans.size() && container == 0; ++i) {
    if (letters[i] == 'J' || letters[i] == 'D' || letters[i] == 'B') {
      container = letters[i];
      container_at = spans[i].begin;
    }
  }

  for (std::size_t i = 0; i < spans.size(); ++i) {
    const Span& s = spans[i];
    const char letter = letters[i];
    const int slot = SlotOf(letter);
    const std::string_view text = line.substr(s.begin, s.end - s.begin);
    const bool holds_http = http >= s.begin && http < s.end;
    const bool holds_doi = doi >= s.begin && doi < s.end;
    if (s.margin < kDoubtfulMargin) plan.doubtful[static_cast<std::size_t>(slot)] = true;
    switch (letter) {
      case 'Y': {
        // Before the date, or directly before the year's digits when other
        // digits come first (the day, which then goes to a field of no
        // role). A bracket right before the year of a date that follows the
        // names stays with the names: a word there keeps the name
        // normalization from dropping the last name.
        const std::size_t year = YearAt(line, s.begin, s.end);
        const bool after_names = i > 0 && letters[i - 1] == 'A';
        bool only_brackets = true;
        for (std::size_t k = s.begin; k < year; ++k) {
          if (line[k] != '(' && line[k] != '[') only_brackets = false;
        }
        if (!DigitRuns(line, s.begin, year).empty()) {
          plan.insertions.push_back({s.begin, Marker('X')});
          plan.insertions.push_back({year, Marker('Y')});
        } else {
          plan.insertions.push_back({only_brackets && after_names ? year : s.begin, Marker('Y')});
        }
        plan.expected[kYear] = line.substr(year, 4);
        if (empty_title && i == year_span) {
          // Behind the opening quotation mark of a quoted book title.
          const Span& next = spans[i + 1];
          const auto [inner, inner_end] =
              QuotedTitle(line.substr(next.begin, next.end - next.begin));
          const bool quoted = inner_end > inner && letters[i + 1] == 'B';
          plan.insertions.push_back({next.begin + (quoted ? inner : 0), Marker('T')});
        }
        break;
      }
      case 'V':
        PlanVolume(line, s, used['S'], plan);
        break;
      case 'S': {
        const auto runs = DigitRuns(line, s.begin, s.end);
        plan.insertions.push_back({s.begin, Marker('S')});
        plan.expected[kStartPage] = line.substr(runs[0].first, runs[0].second - runs[0].first);
        if (runs.size() > 1) {
          plan.insertions.push_back({runs[1].first, Marker('F')});
          plan.expected[kFinalPage] = line.substr(runs[1].first, runs[1].second - runs[1].first);
        }
        break;
      }
      case 'O': {
        // The parser turns the first «doi:» and «http://» into markers itself;
        // a marker of ours in front of them would be emptied.
        const std::size_t prefix = DoiPrefix(text);
        const bool doi_org = FindUpper(text, "DOI.ORG/") != std::string_view::npos;
        if (holds_doi && doi_org && prefix != std::string_view::npos && s.begin + prefix > doi &&
            container != 0 && container_at <= s.begin) {
          // «DOI: https://doi.org/10.…»: a second container marker between
          // «DOI» and its colon keeps the parser from taking the address as
          // the DOI, and takes the address itself.
          plan.insertions.push_back({doi + 3, Marker(container)});
          plan.insertions.push_back({s.begin + prefix, Marker('O')});
          plan.expected[kDoi] = text.substr(prefix);
          break;
        }
        if (holds_doi) {
        } else if (!holds_http && prefix != std::string_view::npos && prefix > 0) {
          // «https://doi.org/10.…»: the DOI is what follows the address. The
          // address goes behind a second container marker, whose text no
          // field takes (only a container marker's first occurrence counts).
          if (container != 0 && container_at <= s.begin) {
            plan.insertions.push_back({s.begin, Marker(container)});
          }
          plan.insertions.push_back({s.begin + prefix, Marker('O')});
          plan.expected[kDoi] = text.substr(prefix);
          break;
        } else if (holds_http) {
          const std::size_t ten = line.find("10.", http);
          if (ten != std::string_view::npos && ten < s.end) {
            plan.insertions.push_back({ten, Marker('O')});
          }
        } else {
          plan.insertions.push_back({s.begin, Marker('O')});
        }
        plan.expected[kDoi] = text;
        break;
      }
      case 'U': {
        if (holds_http) {
          plan.expected[kUrl] = text;
          break;
        }
        // A cue before the address («Available at:», «Retrieved from») goes to
        // a field of no role, so that U begins with the address's scheme.
        const std::size_t address = AddressStart(text);
        if (address > 0 && address != std::string_view::npos) {
          plan.insertions.push_back({s.begin, Marker('X')});
          plan.insertions.push_back({s.begin + address, Marker('U')});
          plan.expected[kUrl] = text.substr(address);
        } else {
          plan.insertions.push_back({s.begin, Marker('U')});
          plan.expected[kUrl] = text;
        }
        break;
      }
      case 'A':
      case 'E':
        PlanNames(line, s, letter, plan);
        break;
      case 'D': {
        // «In» before the book of a chapter with editors belongs to them.
        bool editors = used['E'];
        const std::size_t lead =
            editors && (text.starts_with("In ") || text.starts_with("In: ")) ? LeadingCue(text) : 0;
        if (lead > 0) plan.insertions.push_back({s.begin, Marker('X')});
        plan.insertions.push_back({s.begin + lead, Marker('D')});
        plan.expected[kInBook] = text.substr(lead);
        break;
      }
      case 'T':
      case 'B': {
        // A title in quotation marks goes in without them and without the
        // punctuation before the closing one: the marks before it stay with
        // the number before, or go behind a second marker of the text field
        // before; a second marker of the title itself takes the closing ones.
        const auto [inner, inner_end] = QuotedTitle(text);
        const char before = i > 0 ? letters[i - 1] : 0;
        const bool number_before =
            before == 'Y' || before == 'V' || before == 'S' || before == 'F' || before == 'N';
        const bool text_before = before == 'A' || before == 'E' || before == 'K' || before == 'X' ||
                                 before == 'P' || before == 'C';
        if (inner_end > inner && (number_before || text_before)) {
          if (text_before) plan.insertions.push_back({s.begin, Marker(before)});
          plan.insertions.push_back({s.begin + inner, Marker(letter)});
          plan.insertions.push_back({s.begin + inner_end, Marker(letter)});
          plan.expected[static_cast<std::size_t>(slot)] = text.substr(inner, inner_end - inner);
          break;
        }
        plan.insertions.push_back({s.begin, Marker(letter)});
        plan.expected[static_cast<std::size_t>(slot)] = text;
        break;
      }
      default:
        plan.insertions.push_back({s.begin, Marker(letter)});
        if (letter != 'X' && letter != 'K') plan.expected[static_cast<std::size_t>(slot)] = text;
        break;
    }
  }
  std::stable_sort(plan.insertions.begin(), plan.insertions.end(),
                   [](const Insertion& a, const Insertion& b) { return a.at < b.at; });
  return plan;
}

std::string Build(std::string_view line, const Plan& plan) {
  std::string out;
  out.reserve(line.size() + 3 * plan.insertions.size() + 8);
  const auto& insertions = plan.insertions;
  const auto& replacements = plan.replacements;
  std::size_t pos = 0, next = 0, replaced = 0;
  for (;;) {
    const std::size_t insertion =
        next < insertions.size() ? insertions[next].at : std::string_view::npos;
    const std::size_t replacement =
        replaced < replacements.size() ? replacements[replaced].begin : std::string_view::npos;
    const std::size_t at = std::min(insertion, replacement);
    if (at == std::string_view::npos) break;
    if (at > pos) out.append(line.substr(pos, at - pos));
    pos = std::max(pos, at);
    if (insertion <= replacement) {
      out += insertions[next++].text;
      continue;
    }
    // The stretch written anew; markers planned inside it go in behind it.
    const Replacement& r = replacements[replaced++];
    out += r.text;
    while (next < insertions.size() && insertions[next].at < r.end) out += insertions[next++].text;
    pos = std::max(pos, r.end);
  }
  if (pos < line.size()) out.append(line.substr(pos));
  return out;
}

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

// The letters and digits of `text` in lower case, one by one: what a field
// comparison looks at.
class EssenceReader {
 public:
  explicit EssenceReader(std::string_view text) : text_(text) {}
  // The next letter or digit, or 0 at the end.
  char Next() {
    while (at_ < text_.size() && !kAlphaNumerics.Contains(text_[at_])) ++at_;
    return at_ < text_.size() ? LowerAscii(text_[at_++]) : 0;
  }

 private:
  std::string_view text_;
  std::size_t at_ = 0;
};

bool HasEssence(std::string_view text) { return EssenceReader(text).Next() != 0; }

bool SameEssence(std::string_view a, std::string_view b) {
  EssenceReader x(a), y(b);
  for (;;) {
    const char c = x.Next();
    if (c != y.Next()) return false;
    if (c == 0) return true;
  }
}

// The letters and digits of `tail` are the last ones of `text`.
bool EssenceEndsWith(std::string_view text, std::string_view tail) {
  std::size_t i = text.size(), j = tail.size();
  for (;;) {
    while (j > 0 && !kAlphaNumerics.Contains(tail[j - 1])) --j;
    if (j == 0) return true;
    while (i > 0 && !kAlphaNumerics.Contains(text[i - 1])) --i;
    if (i == 0 || LowerAscii(text[i - 1]) != LowerAscii(tail[j - 1])) return false;
    --i;
    --j;
  }
}

// The run of letters that begins at or after `at` in `text`: [begin, end).
std::pair<std::size_t, std::size_t> NextLetterRun(std::string_view text, std::size_t at) {
  while (at < text.size() && !kLetters.Contains(text[at])) ++at;
  std::size_t end = at;
  while (end < text.size() && kLetters.Contains(text[end])) ++end;
  return {at, end};
}

bool SameLetters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  }
  return true;
}

// Every word of two or more letters of the planned name list is a word of
// the parsed one, the joining words («and», «und») aside, which the name
// normalization drops.
bool NamesKept(std::string_view planned, std::string_view parsed) {
  for (auto [b, e] = NextLetterRun(planned, 0); b < planned.size();
       std::tie(b, e) = NextLetterRun(planned, e)) {
    const std::string_view word = planned.substr(b, e - b);
    if (word.size() < 2 || SameLetters(word, "and") || SameLetters(word, "und")) continue;
    bool found = false;
    for (auto [pb, pe] = NextLetterRun(parsed, 0); pb < parsed.size() && !found;
         std::tie(pb, pe) = NextLetterRun(parsed, pe)) {
      found = SameLetters(word, parsed.substr(pb, pe - pb));
    }
    if (!found) return false;
  }
  return true;
}

bool IsCapitalAscii(char c) { return c >= 'A' && c <= 'Z'; }

// «Goldman JM Majhail NS»: undotted initials followed by another name, two
// persons run together in one entry of a normalized name list.
bool RunsTwoPersonsTogether(std::string_view names) {
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0 && names[i - 1] != ' ' && names[i - 1] != ',') continue;
    std::size_t j = i;
    while (j < names.size() && IsCapitalAscii(names[j])) ++j;
    if (j == i || j - i > 3 || j + 2 >= names.size()) continue;
    if (names[j] == ' ' && IsCapitalAscii(names[j + 1]) && IsLowerAscii(names[j + 2])) return true;
  }
  return false;
}

// Marks the fields of the parsed record that are wrong whatever the labels
// meant: a field of punctuation alone, a title beside a book's title, two
// persons in one name entry, a number field holding words, a title, journal,
// publisher or editor list that begins with a small letter.
void CheckRecord(const ReferenceRecord& record, std::array<bool, kSlotCount>& faulty) {
  for (int slot = 1; slot < kSlotCount; ++slot) {
    const std::string& v = record[slot];
    bool letters = false, alnum = false;
    int letter_count = 0;
    for (char c : v) {
      if (kAlphaNumerics.Contains(c)) alnum = true;
      if (kLetters.Contains(c)) {
        letters = true;
        ++letter_count;
      }
    }
    bool wrong = !v.empty() && !alnum;
    if (slot == kNames || slot == kEditors) wrong = wrong || RunsTwoPersonsTogether(v);
    const char letter = LetterOf(slot);
    if (letter == 'V' || letter == 'N' || letter == 'S' || letter == 'F' || letter == 'R' ||
        letter == 'L') {
      wrong = wrong || (letters && letter_count >= 2);
    }
    if ((letter == 'B' || letter == 'E' || letter == 'J' || letter == 'P') && !v.empty()) {
      wrong = wrong || IsLowerAscii(v.front());
    }
    if (wrong) faulty[static_cast<std::size_t>(slot)] = true;
  }
  if (!record[kTitle].empty() && !record[kBook].empty()) faulty[kTitle] = true;
}

// Marks the fields that the parser does not read back as planned; returns
// how many there are, the year aside.
int CheckPlan(const ReferenceRecord& record, Plan& plan) {
  int wrong = 0;
  for (int slot = 1; slot < kSlotCount; ++slot) {
    const std::string& want = plan.expected[static_cast<std::size_t>(slot)];
    const std::string& got = record[slot];
    bool right;
    if (slot == kNames || slot == kEditors) {
      right = NamesKept(want, got);
    } else if (want.empty()) {
      right = !HasEssence(got) || slot == SlotOf('K') || slot == SlotOf('X');
    } else {
      right = SameEssence(got, want) ||
              ((slot == kDoi || slot == kUrl) && HasEssence(got) && EssenceEndsWith(want, got));
    }
    if (!right) {
      plan.doubtful[static_cast<std::size_t>(slot)] = true;
      if (slot != kYear) ++wrong;
      if (slot == kYear) plan.year_unread = true;
    }
  }
  return wrong;
}

// What the doubt decision weighs, from the model's labels and margins and
// the record the parser reads from the marked line.
DoubtSignals Signals(const std::vector<Token>& tokens, const std::vector<Label>& labels,
                     const std::vector<int>& margins, std::int64_t kind_lead,
                     const std::vector<Span>& spans, const ReferenceRecord& record,
                     const Plan& plan, const std::array<bool, kSlotCount>& faulty) {
  DoubtSignals s;
  s.tokens = static_cast<int>(tokens.size());
  thread_local std::vector<int> sorted;
  sorted = margins;
  const auto middle = sorted.begin() + static_cast<std::ptrdiff_t>(sorted.size() / 2);
  std::nth_element(sorted.begin(), middle, sorted.end());
  s.median_margin = *middle;
  s.least_margin = *std::min_element(sorted.begin(), middle + 1);
  s.kind_lead = kind_lead;
  s.year_unread = plan.year_unread;
  s.fault = std::find(faulty.begin(), faulty.end(), true) != faulty.end();
  const std::string& title = record[kTitle].empty() ? record[kBook] : record[kTitle];
  bool in_word = false;
  int digits = 0;
  for (const char c : title) {
    const bool blank = c == ' ';
    if (!blank && !in_word) ++s.title_words;
    in_word = !blank;
    digits = IsDigit(c) ? digits + 1 : 0;
    if (digits == 2) s.title_numbers = true;
  }
  s.no_year = record[kYear].empty();
  s.no_names = record[kNames].empty();
  s.no_container = record[kJournal].empty() && record[kInBook].empty() && record[kBook].empty();
  s.other_tokens = static_cast<int>(std::count(labels.begin(), labels.end(), Label::kOther));
  s.fields = static_cast<int>(spans.size());
  for (const Span& span : spans) {
    if (span.label == Label::kCitation) continue;
    s.names_not_first = span.label != Label::kAuthor;
    break;
  }
  return s;
}

// Whether a reference needs a look: the record is wrong, or the model or
// the read-back doubts it.
bool NeedsALook(const DoubtSignals& s) {
  return s.fault || s.least_margin < kDoubtfulMargin || s.kind_lead < kDoubtfulKind ||
         s.unread > 0 || s.year_unread || s.median_margin < kUnsureLine ||
         s.fields <= kFewestSureFields;
}

}  // namespace

bool HoldsMarker(std::string_view line) {
  for (std::size_t i = 0; i + 1 < line.size(); ++i) {
    if (line[i] != '*') continue;
    // The parser sees the line without the bytes its filter drops.
    std::size_t next = i + 1;
    while (next < line.size() && !KeptByLineFilter(line[next])) ++next;
    if (next == line.size()) break;
    char c = line[next];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    if (SlotOf(c) != 0) return true;
  }
  return false;
}

MarkResult MarkReference(std::string_view line, const MarkContext& context) {
  (void)context;
  MarkResult result;
  result.line = std::string(line);
  if (line.size() < 3 || line.size() > kLongestMarkedLine || line.starts_with("***") ||
      HoldsMarker(line)) {
    return result;
  }

  // 1. Tokens, features and the model's labels (in buffers kept per thread
  // from line to line).
  thread_local std::vector<Token> tokens;
  Tokenize(line, tokens);
  if (tokens.empty()) return result;
  thread_local LineFeatures features;
  ComputeFeatures(line, tokens, features);
  thread_local std::vector<Label> labels;
  thread_local std::vector<int> margins;
  std::int64_t kind_margin = 0;
  const Kind kind = Tagger::BuiltIn().Tag(features, labels, margins, &kind_margin);
  // Links and smoothed boundaries, unless they take the container's label
  // from every token of the line.
  thread_local std::vector<Label> tagged;
  tagged = labels;
  LabelLinks(line, tokens, labels, margins);
  LabelCitationNumber(line, tokens, labels);
  SmoothLabels(line, tokens, labels, margins);
  JoinJournalAbbreviations(line, tokens, labels);
  const Label container = kind == Kind::kJournal  ? Label::kJournal
                          : kind == Kind::kInWork ? Label::kContainer
                                                  : Label::kTitle;
  if (std::find(tagged.begin(), tagged.end(), container) != tagged.end() &&
      std::find(labels.begin(), labels.end(), container) == labels.end()) {
    labels = tagged;
  }
  std::vector<Span> spans = Spans(tokens, labels, margins);
  SplitYearFirstVolume(line, spans, kind);
  SplitGluedVolume(line, spans);

  // 2. Markers from the labelled spans, read back by the parser. A year the
  // parser finds where the model saw none is mostly one the model missed,
  // and is left to the parser (doubtful); but when taking it spoils another
  // field (a year inside a title), or the reference has no date and the year
  // is when a page was read, a final «*Y» without digits keeps the parser
  // from looking for one.
  Plan plan = PlanMarkers(line, spans, kind);
  std::string marked = Build(line, plan);
  ReferenceRecord record;
  ParseReference(marked, record);
  int wrong = CheckPlan(record, plan);
  const bool no_date = plan.expected[kYear].empty() && !record[kYear].empty() &&
                       YearIsNoDate(line, spans, record[kYear]);
  if ((wrong > 0 || no_date) && plan.expected[kYear].empty() && !record[kYear].empty()) {
    Plan blocked = PlanMarkers(line, spans, kind);
    blocked.insertions.push_back({line.size(), Marker('Y')});
    std::string blocked_line = Build(line, blocked);
    ReferenceRecord blocked_record;
    ParseReference(blocked_line, blocked_record);
    const int blocked_wrong = CheckPlan(blocked_record, blocked);
    if (blocked_wrong < wrong || no_date) {
      wrong = blocked_wrong;
      plan = std::move(blocked);
      marked = std::move(blocked_line);
      record = std::move(blocked_record);
    }
  }
  if (kind_margin < kDoubtfulKind) {
    plan.doubtful[static_cast<std::size_t>(kind == Kind::kJournal  ? kJournal
                                           : kind == Kind::kInWork ? kInBook
                                                                   : kBook)] = true;
  }

  std::array<bool, kSlotCount> faulty{};
  CheckRecord(record, faulty);
  result.signals = Signals(tokens, labels, margins, kind_margin, spans, record, plan, faulty);
  result.signals.unread = wrong;

  // 3. The doubtful fields, in field-letter order: those the record shows
  // wrong, and when the reference needs a look, those the model or the
  // read-back doubts (the title or the names where none of them is).
  const bool look = NeedsALook(result.signals);
  auto present = [&](int slot) {
    return !plan.expected[static_cast<std::size_t>(slot)].empty() || !record[slot].empty();
  };
  for (int slot = 1; slot < kSlotCount; ++slot) {
    const std::size_t k = static_cast<std::size_t>(slot);
    if ((faulty[k] || (look && plan.doubtful[k])) && present(slot))
      result.doubtful += LetterOf(slot);
  }
  if (look && result.doubtful.empty()) {
    for (const int slot :
         {static_cast<int>(kTitle), static_cast<int>(kBook), static_cast<int>(kNames)}) {
      if (present(slot)) {
        result.doubtful += LetterOf(slot);
        break;
      }
    }
  }
  result.line = std::move(marked);
  result.marked = true;
  return result;
}

}  // namespace quillmark
