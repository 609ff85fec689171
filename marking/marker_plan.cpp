// Cue words and the marker plan: where each field's marker goes in the line
// and what the parser should then read, and the marked line built from it.
#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "marking/marker_detail.h"
#include "marking/names.h"
#include "parsing/line_parser.h"
#include "parsing/text.h"

namespace quillmark::marker_detail {

namespace {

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
                                               "edited and translated by ",
                                               "Edited and translated by ",
                                               "and ed. ",
                                               "and eds. ",
                                               "and trans. ",
                                               "& ed. ",
                                               "a cura di ",
                                               "A cura di ",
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
                                               "hg. ",
                                               "Ed. ",
                                               "ed. ",
                                               "Eds. ",
                                               "eds. ",
                                               "\xE9"
                                               "d. ",
                                               "\xE9"
                                               "ds. ",
                                               "Trans. ",
                                               "trans. "};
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

// True when a name list ends with an editor word (not a translator's):
// its persons are editors.
bool EndsWithEditorCue(std::string_view text) {
  const std::size_t cue = TrailingCue(text);
  if (cue == text.size()) return false;
  std::string_view word = text.substr(cue);
  if (word.starts_with('(')) word.remove_prefix(1);
  return !word.starts_with("tr") && !word.starts_with("Tr");
}

// Plans a name list (`letter` A or E): the cue words before and after it
// go to a field of no role, the names between are rewritten (RewriteNames),
// full given names as initials when `initials`.
void PlanNames(std::string_view line, const Span& s, char letter, bool initials, Plan& plan) {
  const std::string_view text = line.substr(s.begin, s.end - s.begin);
  const std::size_t lead = LeadingCue(text);
  std::size_t trail = TrailingCue(text);
  if (trail <= lead) trail = text.size();
  if (lead > 0) plan.insertions.push_back({s.begin, Marker('X')});
  plan.insertions.push_back({s.begin + lead, Marker(letter)});
  if (trail < text.size()) plan.insertions.push_back({s.begin + trail, Marker('X')});
  const std::string_view names = text.substr(lead, trail - lead);
  std::string rewritten = RewriteNames(names, initials);
  if (rewritten != names) {
    plan.replacements.push_back({s.begin + lead, s.begin + trail, rewritten});
  }
  plan.expected[static_cast<std::size_t>(SlotOf(letter))] = std::move(rewritten);
}

}  // namespace

std::string Marker(char letter) { return std::string{'*', letter}; }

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
  // «(a cura di)», «a c. di»: the Italian editors' cue after the names.
  if (word == "di") {
    for (std::string_view cue : {std::string_view("a cura "), std::string_view("a c. ")}) {
      if (k < cue.size() || text.substr(k - cue.size(), cue.size()) != cue) continue;
      const std::size_t b = k - cue.size();
      return b > 0 && text[b - 1] == '(' ? b - 1 : b;
    }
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

// Plans the markers of the labelled spans.
Plan PlanMarkers(std::string_view line, const std::vector<Span>& spans, Kind reference_kind,
                 bool initials) {
  Plan plan;
  const char kind = reference_kind == Kind::kJournal  ? 'J'
                    : reference_kind == Kind::kInWork ? 'D'
                                                      : 'B';
  // Letters of the spans; a field that comes twice keeps its first span.
  std::vector<char> letters;
  std::array<bool, 128> used{};
  for (const Span& s : spans) {
    char letter = FieldLetterOf(s.label, kind);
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

  char facts_bracket = 0;  // a bracket a place or publisher left open
  for (std::size_t i = 0; i < spans.size(); ++i) {
    const Span& s = spans[i];
    const char letter = letters[i];
    const int slot = SlotOf(letter);
    const char unread = container_at < s.begin ? container : 0;  // a marker no field reads
    if (letter != 'C' && letter != 'P') facts_bracket = 0;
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
        // normalization from dropping the last name. Not behind a ditto
        // dash («———»), whose name list the bracket alone would be.
        const std::size_t year = YearAt(line, s.begin, s.end);
        bool after_names = false;
        if (i > 0 && letters[i - 1] == 'A') {
          for (std::size_t k = spans[i - 1].begin; k < spans[i - 1].end; ++k) {
            after_names = after_names || kLetters.Contains(line[k]);
          }
        }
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
        // The numbers before the start page go to a field of no role, not to
        // the field before.
        const std::size_t first = FirstPage(line, runs);
        if (first > 0) plan.insertions.push_back({s.begin, Marker('X')});
        plan.insertions.push_back({first == 0 ? s.begin : runs[first].first, Marker('S')});
        plan.expected[kStartPage] =
            line.substr(runs[first].first, runs[first].second - runs[first].first);
        if (runs.size() > first + 1) {
          const auto& final = runs[first + 1];
          plan.insertions.push_back({final.first, Marker('F')});
          plan.expected[kFinalPage] = line.substr(final.first, final.second - final.first);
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
          // The parser makes «http://» its own marker; a cue before it
          // («Retrieved from») goes to a field of no role, not to the field
          // before (a bracket alone stays there).
          bool cue = false;
          for (std::size_t k = s.begin; k < http; ++k) cue = cue || kLetters.Contains(line[k]);
          if (cue) plan.insertions.push_back({s.begin, Marker('X')});
          plan.expected[kUrl] = text.substr(http - s.begin);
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
        PlanNames(line, s, letter, initials, plan);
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
      case 'C':
      case 'P':
        PlanBracketedFacts(line, s, letter, unread, facts_bracket, plan);
        break;
      default:
        plan.insertions.push_back({s.begin, Marker(letter)});
        if (letter != 'X' && letter != 'K') plan.expected[static_cast<std::size_t>(slot)] = text;
        break;
    }
    if (letter == 'O' || letter == 'U') CloseLinkBracket(line, s, unread, plan);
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

}  // namespace quillmark::marker_detail
