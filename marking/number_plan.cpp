// The numbers of volume and page spans: which digits are the volume, the
// issue, the start and the final page, and the markers before them.
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "marking/marker_detail.h"
#include "marking/word_shape.h"
#include "parsing/line_parser.h"
#include "parsing/text.h"

namespace quillmark::marker_detail {

namespace {

// True when `text` holds a page word as a word of its own («p.», «pp»,
// «S.», «pages»), not a letter glued to a number («C08005»).
bool HasPageWord(std::string_view text) {
  std::string lower;
  for (std::size_t b = 0; b < text.size();) {
    while (b < text.size() && !kLetters.Contains(text[b])) ++b;
    std::size_t e = b;
    while (e < text.size() && kLetters.Contains(text[e])) ++e;
    if (e > b && (b == 0 || !IsDigit(text[b - 1])) && (e == text.size() || !IsDigit(text[e]))) {
      LowerCase(text.substr(b, e - b), lower);
      if (WordClass(lower) == 4) return true;
    }
    b = e;
  }
  return false;
}

}  // namespace

// «2005;568(Pt 2):539-551», «131 (Suppl 1):S40-S42», «29 Suppl:166S-171S»:
// after a volume, text of no field that ends in a colon and a page run
// glued to it holds the pages, when the line has none of its own.
void TakePagesAfterColon(std::string_view line, std::vector<Span>& spans) {
  for (const Span& s : spans) {
    if (s.label == Label::kPages) return;
  }
  for (std::size_t i = 1; i < spans.size(); ++i) {
    const Span s = spans[i];
    if (s.label != Label::kOther || spans[i - 1].label != Label::kVolume) continue;
    const std::size_t colon = line.rfind(':', s.end - 1);
    if (colon == std::string_view::npos || colon < s.begin) continue;
    // The run after the colon: a letter, digits and a letter at either end
    // of each page («S40», «166S», «e24»), a dash between two; at most a
    // stop after it.
    std::size_t k = colon + 1;
    int pages = 0, digits = 0;
    while (k < s.end && pages < 2) {
      if (kLetters.Contains(line[k]) && !IsDigit(line[k])) ++k;
      const std::size_t d = k;
      while (k < s.end && IsDigit(line[k])) ++k;
      if (k == d) break;
      digits += static_cast<int>(k - d);
      if (k < s.end && kLetters.Contains(line[k]) && !IsDigit(line[k])) ++k;
      ++pages;
      if (k < s.end && (line[k] == '-' || static_cast<unsigned char>(line[k]) == 150)) {
        ++k;
      } else {
        break;
      }
    }
    while (k < s.end && (line[k] == '.' || line[k] == ';' || line[k] == ',')) ++k;
    if (pages == 0 || digits == 0 || k != s.end) continue;
    spans[i].end = colon + 1;
    spans.insert(spans.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                 Span{Label::kPages, colon + 1, s.end, s.margin});
    return;
  }
}

// «Leukemia (2009) 23, 1587-1597», «Computing in Musicology 9 152-58»: in a
// line without a volume, a page span of three numbers, the last two a range
// and the first apart from it by a blank, comma or stop, begins with the
// volume (not a year: «1995, 583-610» keeps its pages).
void SplitVolumeFromPages(std::string_view line, std::vector<Span>& spans) {
  for (const Span& s : spans) {
    if (s.label == Label::kVolume) return;
  }
  for (std::size_t i = 0; i < spans.size(); ++i) {
    const Span s = spans[i];
    if (s.label != Label::kPages) continue;
    const auto runs = DigitRuns(line, s.begin, s.end);
    if (runs.size() != 3 || runs[0].first != s.begin ||
        YearAt(line, runs[0].first, runs[0].second) == runs[0].first) {
      return;
    }
    bool apart = true, range = true;
    for (std::size_t c = runs[0].second; c < runs[1].first; ++c) {
      apart = apart && std::string_view(" ,.:").find(line[c]) != std::string_view::npos;
    }
    for (std::size_t c = runs[1].second; c < runs[2].first; ++c) {
      range =
          range && (line[c] == '-' || line[c] == ' ' || static_cast<unsigned char>(line[c]) == 150);
    }
    if (!apart || !range ||
        line.substr(runs[0].second, runs[1].first - runs[0].second).find(' ') ==
            std::string_view::npos) {
      return;
    }
    std::size_t cut = runs[1].first;
    while (cut > runs[0].second && line[cut - 1] == ' ') --cut;
    spans[i].begin = runs[1].first;
    spans.insert(spans.begin() + static_cast<std::ptrdiff_t>(i),
                 Span{Label::kVolume, s.begin, cut, s.margin});
    return;
  }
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
    const auto is_dash = [](char c) {
      return c == '-' || static_cast<unsigned char>(c) == 150 ||
             static_cast<unsigned char>(c) == 151;
    };
    const bool dash = is_dash(before) || (before == ' ' && at >= 2 && is_dash(line[at - 2]));
    // «83, 3370», «50 363-396», «1.256-259»: a number of three digits or
    // more, or one that opens a range, after no bracket and no issue word is
    // the start page.
    bool word = false;
    for (std::size_t c = runs[k - 1].second; c < at; ++c) word = word || kLetters.Contains(line[c]);
    const std::size_t after = runs[k].second;
    const bool range = k + 1 < runs.size() && after < runs[k + 1].first &&
                       runs[k + 1].first - after <= 2 && is_dash(line[after]);
    const bool page = !word && before != '(' && (runs[k].second - runs[k].first >= 3 || range);
    char letter = 0;
    if ((before == ':' || page) && !has_pages && !start) {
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

// Which digit run of a page span is the start page: the first, but for a
// year or an issue before the range («1995, 583–610», «17, p. 7-35»): then
// the run after a page word, or the one after the year.
std::size_t FirstPage(std::string_view line,
                      const std::vector<std::pair<std::size_t, std::size_t>>& runs) {
  if (runs.size() < 3) return 0;
  for (std::size_t k = 1; k + 1 < runs.size(); ++k) {
    if (HasPageWord(line.substr(runs[k - 1].second, runs[k].first - runs[k - 1].second))) {
      return k;
    }
  }
  // A year that opens a range is a page of four digits («1833-1841, 2018»).
  bool range = false;
  for (std::size_t c = runs[0].second; c < runs[1].first; ++c) {
    range = range || line[c] == '-' || static_cast<unsigned char>(line[c]) == 150;
  }
  const bool year = runs[0].second - runs[0].first == 4 && !range &&
                    YearAt(line, runs[0].first, runs[0].second) == runs[0].first;
  return year ? 1 : 0;
}

}  // namespace quillmark::marker_detail
