#include "marking/marker.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "marking/features.h"
#include "marking/labels.h"
#include "marking/names.h"
#include "marking/tagger.h"
#include "marking/tokens.h"
#include "parsing/line_parser.h"
#include "parsing/reference_record.h"
#include "parsing/text.h"

namespace quillmark {

namespace {

// Below this margin (in model units) a token's label counts as doubtful.
constexpr int kDoubtfulMargin = 1500;
// Below this lead over the next kind the container's kind counts as doubtful.
constexpr std::int64_t kDoubtfulKind = 6000;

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

// How the marked line is built, and what the parser should then read.
struct Plan {
  std::vector<Insertion> insertions;
  std::size_t names_begin = 0;  // the name list, replaced by `names`
  std::size_t names_end = 0;
  std::string names;
  std::array<std::string, kSlotCount> expected;  // by slot
  std::array<bool, kSlotCount> doubtful{};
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

std::size_t FindUpper(std::string_view line, std::string_view what) {
  std::string upper(line);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  }
  return upper.find(what);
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
    const char before = line[runs[k].first - 1];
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
    plan.insertions.push_back({runs[k].first, Marker(letter)});
    plan.expected[static_cast<std::size_t>(SlotOf(letter))] = text(runs[k]);
  }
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
        if (holds_doi) {
        } else if (holds_http) {
          const std::size_t prefix = line.find("10.", http);
          if (prefix != std::string_view::npos && prefix < s.end) {
            plan.insertions.push_back({prefix, Marker('O')});
          }
        } else {
          plan.insertions.push_back({s.begin, Marker('O')});
        }
        plan.expected[kDoi] = text;
        break;
      }
      case 'U':
        if (!holds_http) plan.insertions.push_back({s.begin, Marker('U')});
        plan.expected[kUrl] = text;
        break;
      case 'A': {
        plan.insertions.push_back({s.begin, Marker('A')});
        plan.names = RewriteNames(text);
        plan.names_begin = s.begin;
        plan.names_end = s.end;
        plan.expected[kNames] = plan.names;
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
  std::size_t next = 0;
  for (std::size_t i = 0; i <= line.size(); ++i) {
    while (next < plan.insertions.size() && plan.insertions[next].at == i) {
      out += plan.insertions[next++].text;
    }
    if (i == line.size()) break;
    if (i == plan.names_begin && plan.names_end > plan.names_begin) {
      out += plan.names;
      i = plan.names_end - 1;
      continue;
    }
    out += line[i];
  }
  return out;
}

// Letters and digits only, in lower case: what a field comparison looks at.
std::string Essence(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (kAlphaNumerics.Contains(c)) out += (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
  }
  return out;
}

// The runs of letters of a text, in lower case and sorted.
std::vector<std::string> LetterRuns(std::string_view text) {
  std::vector<std::string> runs;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && !kLetters.Contains(text[i])) ++i;
    const std::size_t b = i;
    while (i < text.size() && kLetters.Contains(text[i])) ++i;
    if (i > b) runs.push_back(Essence(text.substr(b, i - b)));
  }
  std::sort(runs.begin(), runs.end());
  return runs;
}

// Every word of two or more letters of the planned name list is a word of
// the parsed one.
bool NamesKept(std::string_view planned, std::string_view parsed) {
  const std::vector<std::string> got = LetterRuns(parsed);
  for (const std::string& word : LetterRuns(planned)) {
    if (word.size() >= 2 && !std::binary_search(got.begin(), got.end(), word)) return false;
  }
  return true;
}

// Marks the fields that the parser does not read back as planned; returns
// how many there are, the year aside.
int CheckPlan(const ReferenceRecord& record, Plan& plan) {
  int wrong = 0;
  for (int slot = 1; slot < kSlotCount; ++slot) {
    const std::string& want = plan.expected[static_cast<std::size_t>(slot)];
    const std::string& got = record[slot];
    bool right;
    if (slot == kNames) {
      right = NamesKept(want, got);
    } else if (want.empty()) {
      right = Essence(got).empty() || slot == SlotOf('K') || slot == SlotOf('X');
    } else {
      right = Essence(got) == Essence(want) ||
              ((slot == kDoi || slot == kUrl) && Essence(want).ends_with(Essence(got)) &&
               !Essence(got).empty());
    }
    if (!right) {
      plan.doubtful[static_cast<std::size_t>(slot)] = true;
      if (slot != kYear) ++wrong;
    }
  }
  return wrong;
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
  const std::vector<Span> spans = Spans(tokens, labels, margins);

  // 2. Markers from the labelled spans, read back by the parser. A year the
  // parser finds where the model saw none is mostly one the model missed,
  // and is left to the parser (doubtful); but when taking it spoils another
  // field (a year inside a title), a final «*Y» without digits keeps the
  // parser from looking for one.
  Plan plan = PlanMarkers(line, spans, kind);
  std::string marked = Build(line, plan);
  ReferenceRecord record;
  ParseReference(marked, record);
  const int wrong = CheckPlan(record, plan);
  if (wrong > 0 && plan.expected[kYear].empty() && !record[kYear].empty()) {
    Plan blocked = PlanMarkers(line, spans, kind);
    blocked.insertions.push_back({line.size(), Marker('Y')});
    std::string blocked_line = Build(line, blocked);
    ReferenceRecord blocked_record;
    ParseReference(blocked_line, blocked_record);
    if (CheckPlan(blocked_record, blocked) < wrong) {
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

  // 3. The doubtful fields, in field-letter order.
  for (int slot = 1; slot < kSlotCount; ++slot) {
    if (plan.doubtful[static_cast<std::size_t>(slot)] &&
        (!plan.expected[static_cast<std::size_t>(slot)].empty() || !record[slot].empty())) {
      result.doubtful += LetterOf(slot);
    }
  }
  result.line = std::move(marked);
  result.marked = true;
  return result;
}

}  // namespace quillmark
