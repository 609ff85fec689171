// Corrections to the model's date spans: the year of a book that closes the
// line after its publisher or place, a bracketed year after the pages.
#include <algorithm>
#include <cstddef>
#include <string_view>
#include <vector>

#include "marking/marker_detail.h"
#include "parsing/text.h"

namespace quillmark::marker_detail {

namespace {

// Where the word of the line that ends at `end` begins.
std::size_t WordBegin(std::string_view line, std::size_t end) {
  std::size_t b = end;
  while (b > 0 && line[b - 1] != ' ') --b;
  return b;
}

// «1990.», «(1997).», «[1886],», «2006)»: a word that is a year, a bracket
// before it and punctuation after it aside.
bool IsYearWord(std::string_view w) {
  while (!w.empty() && (w.front() == '(' || w.front() == '[')) w.remove_prefix(1);
  while (!w.empty() && std::string_view(".,;:)]").find(w.back()) != std::string_view::npos) {
    w.remove_suffix(1);
  }
  return w.size() == 4 && YearAt(w, 0, 4) == 0;
}

// The year word that ends span `s`, as a date span of its own; `s` keeps the
// words before it. False when the span does not end with a year word after
// a comma or colon (or is that word alone).
bool TakeClosingYear(std::string_view line, std::vector<Span>& spans, std::size_t i) {
  Span& s = spans[i];
  const std::size_t b = std::max(WordBegin(line, s.end), s.begin);
  if (!IsYearWord(line.substr(b, s.end - b))) return false;
  if (b == s.begin) {
    s.label = Label::kDate;
    return true;
  }
  std::size_t before = b;
  while (before > s.begin && line[before - 1] == ' ') --before;
  if (before == s.begin || (line[before - 1] != ',' && line[before - 1] != ':')) return false;
  const Span year{Label::kDate, b, s.end, s.margin};
  s.end = before;
  spans.insert(spans.begin() + static_cast<std::ptrdiff_t>(i) + 1, year);
  return true;
}

// The bracketed year word that ends span `s` («777 (2006).»), as a date
// span of its own; `s` keeps the words before it.
bool TakeBracketedYear(std::string_view line, std::vector<Span>& spans, std::size_t i) {
  Span& s = spans[i];
  const std::size_t b = WordBegin(line, s.end);
  if (b <= s.begin || (line[b] != '(' && line[b] != '[') ||
      !IsYearWord(line.substr(b, s.end - b))) {
    return false;
  }
  std::size_t before = b;
  while (before > s.begin && line[before - 1] == ' ') --before;
  const Span year{Label::kDate, b, s.end, s.margin};
  s.end = before;
  spans.insert(spans.begin() + static_cast<std::ptrdiff_t>(i) + 1, year);
  return true;
}

bool IsNames(Label l) {
  return l == Label::kAuthor || l == Label::kEditor || l == Label::kCitation;
}

}  // namespace

// «Paris, Seuil, 1990.», «Bari: Laterza, 1966.»: with no date of the
// model's, a year that closes the publisher or the place after a comma is
// the date. «L'Œuvre, [1886], Gallimard, 1983.», «Die Auseinandersetzung…
// (1919–1927). Berlin 2009.»: a book or chapter whose first date stands
// after its title, not after the names, and whose line ends with a year
// after its publisher or place, is dated by that year; the first date goes
// back to the title before it, or to no field when bracketed.
void MendYears(std::string_view line, std::vector<Span>& spans, Kind kind) {
  if (spans.empty()) return;
  std::size_t first = spans.size();
  for (std::size_t i = 0; i < spans.size(); ++i) {
    if (spans[i].label == Label::kDate) {
      first = i;
      break;
    }
  }
  // «…international conference on, 2011, pp. 287-294.», «(1983), pages
  // 39-42», «BCTH, 1911, p. 91-134»: with no date of the model's, a year
  // that opens text of no field with no other digits, or opens the pages
  // before their own numbers or the volume with a comma behind it, is the
  // date.
  if (first == spans.size()) {
    for (std::size_t i = 0; i < spans.size(); ++i) {
      const Span s = spans[i];
      if (s.label != Label::kOther && s.label != Label::kPages && s.label != Label::kVolume) {
        continue;
      }
      const std::string_view text = line.substr(s.begin, s.end - s.begin);
      std::size_t word = text.find(' ');
      if (word == std::string_view::npos) word = text.size();
      const std::string_view year = text.substr(0, word);
      const bool rest_digits = !DigitRuns(line, s.begin + word, s.end).empty();
      if (!IsYearWord(year) || (s.label == Label::kOther && rest_digits) ||
          (s.label == Label::kPages && (!rest_digits || !year.ends_with(','))) ||
          (s.label == Label::kVolume && !year.ends_with(','))) {
        continue;
      }
      spans[i].label = Label::kDate;
      if (word < text.size()) {
        spans[i].end = s.begin + word;
        spans.insert(spans.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                     Span{s.label, s.begin + word + 1, s.end, s.margin});
      }
      return;
    }
  }
  const std::size_t last = spans.size() - 1;
  const Label closing = spans[last].label;
  // «Phys. Rev. 47, 777 (2006).»: with no date of the model's, a bracketed
  // year that closes the pages is the date (no page number is bracketed).
  if (first == spans.size() && closing == Label::kPages) {
    TakeBracketedYear(line, spans, last);
    return;
  }
  const bool after_publisher =
      closing == Label::kPublisher || closing == Label::kLocation ||
      ((closing == Label::kOther || closing == Label::kDate) && last > 0 &&
       (spans[last - 1].label == Label::kPublisher || spans[last - 1].label == Label::kLocation));
  if (!after_publisher) return;
  if (first == spans.size()) {
    TakeClosingYear(line, spans, last);
    return;
  }
  // «…Pitting, 2010 Annual Conference of…»: a year before a chapter's book
  // is the book's.
  if (kind == Kind::kJournal || first == last || first == 0 || IsNames(spans[first - 1].label) ||
      spans[first + 1].label == Label::kContainer) {
    return;
  }
  // «Ways of Escape. 1980. New York: Penguin, 1982.»: a year alone between
  // full stops after the title is the work's own.
  const std::string_view date =
      line.substr(spans[first].begin, spans[first].end - spans[first].begin);
  if (date.size() == 5 && date.back() == '.' && IsYearWord(date)) return;
  const Label title = kind == Kind::kInWork ? Label::kContainer : Label::kTitle;
  const Label before = spans[first - 1].label;
  if (before != Label::kTitle && before != title) return;
  if (!TakeClosingYear(line, spans, last)) return;
  // A bracketed first date goes to no field; another into the title before
  // it, with the title's words after it.
  const char opening = line[spans[first].begin];
  if (opening == '(' || opening == '[') {
    spans[first].label = Label::kOther;
    return;
  }
  spans[first - 1].end = spans[first].end;
  spans.erase(spans.begin() + static_cast<std::ptrdiff_t>(first));
  if (first < spans.size() && spans[first].label == before) {
    spans[first - 1].end = spans[first].end;
    spans.erase(spans.begin() + static_cast<std::ptrdiff_t>(first));
  }
}

}  // namespace quillmark::marker_detail
