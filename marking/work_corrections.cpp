// Corrections to the model's labels around the name of a journal, book or
// larger work: where the name ends, the editors behind their cue, a year
// left in the title, and the kind of reference the labels show.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "marking/journal_names.h"
#include "marking/marker_detail.h"
#include "marking/word_shape.h"
#include "parsing/text.h"

namespace quillmark::marker_detail {

namespace {

bool IsWorkName(Label l) { return l == Label::kJournal || l == Label::kContainer; }

bool EndsWithPunctuation(std::string_view t) {
  return !t.empty() && std::string_view(",.:;").find(t.back()) != std::string_view::npos;
}

bool HasDigitOrBracket(std::string_view t) {
  for (const char c : t) {
    if (IsDigit(c) || c == '(' || c == ')' || c == '[' || c == ']') return true;
  }
  return false;
}

// «(IJCAI-91)», «(CPM'94).», «(ICLR)»: a bracketed short name of a meeting
// or journal, two capitals or more and no blank.
bool IsBracketedShortName(std::string_view t) {
  while (!t.empty() && (t.back() == ',' || t.back() == '.' || t.back() == ';' || t.back() == ':')) {
    t.remove_suffix(1);
  }
  if (t.size() < 4 || t.front() != '(' || t.back() != ')') return false;
  const std::string_view inner = t.substr(1, t.size() - 2);
  int capitals = 0;
  for (const char c : inner) {
    if (c >= 'A' && c <= 'Z') {
      ++capitals;
    } else if (!(IsDigit(c) || IsLowerAscii(c) || c == '-' || c == '\'' || c == '&' || c == '/')) {
      return false;
    }
  }
  return capitals >= 2;
}

// The words that open an editors' list and name none of them: «Ed.»,
// «edited by», «hg. v.», «éd.».
bool IsEditorCueWord(std::string_view t) {
  static constexpr std::string_view kWords[] = {"Ed.",
                                                "ed.",
                                                "Eds.",
                                                "eds.",
                                                "Edited",
                                                "edited",
                                                "by",
                                                "\xC9"
                                                "d.",
                                                "\xE9"
                                                "d.",
                                                "\xE9"
                                                "ds",
                                                "\xE9"
                                                "ds.",
                                                "Hrsg.",
                                                "hrsg.",
                                                "Hg.",
                                                "hg.",
                                                "v.",
                                                "von",
                                                "Trans.",
                                                "trans.",
                                                "Translated",
                                                "translated",
                                                "and"};
  for (std::string_view w : kWords) {
    if (t == w) return true;
  }
  return false;
}

// A word of a person's name in a list of editors: a capitalised name, an
// initial, a particle or a joining word, with its comma or period.
bool IsEditorNameWord(std::string_view t) {
  if (t.ends_with(',') || t.ends_with('.')) t.remove_suffix(1);
  if (t.empty()) return false;
  if (t == "and" || t == "&" || t == "et" || t == "und" || IsParticle(t) || t == "Le" ||
      t == "La" || t == "De" || t == "Di" || t == "Van" || t == "Von") {
    return true;
  }
  if (IsInitial(std::string(t) + '.') || IsInitial(t)) return true;
  return IsFamilyName(t);
}

}  // namespace

// «Ed. | Peter Washington.», «Edited by | John Leonard.», «ed. | Régine Le
// Jan, Lille»: editors whose cue the model gave their label and whose names
// it gave another take the names, up to the first family name with a period
// behind it or a comma not followed by a joining word or an initial.
void TakeEditorsAfterCue(std::string_view line, const std::vector<Token>& tokens,
                         std::vector<Label>& labels) {
  const std::size_t n = tokens.size();
  const auto text = [&](std::size_t k) { return TokenText(line, tokens[k]); };
  // «Freedom. | Ed. William L. Andrews. | Urbana»: a line without editors
  // whose text of no field holds an editor's cue and a person behind it
  // gives the cue the editors' label (not after an edition, «2nd ed.»).
  if (std::find(labels.begin(), labels.end(), Label::kEditor) == labels.end()) {
    for (std::size_t k = 0; k + 2 < n; ++k) {
      const std::string_view cue = text(k);
      if (labels[k] != Label::kOther || !IsEditorCueWord(cue) || cue == "and" || cue == "by" ||
          cue == "v." || cue == "von" || cue.starts_with("Trans") || cue.starts_with("trans")) {
        continue;
      }
      const std::string_view before = k > 0 ? text(k - 1) : "";
      if (!before.empty() && (IsDigit(before.front()) || before.ends_with("th") ||
                              before == "Rev." || before == "rev.")) {
        continue;
      }
      std::size_t names = k + 1;
      if (text(names) == "by" && names + 1 < n) ++names;
      bool family = false;
      std::size_t end = names;
      while (end < n && end < names + 4 && labels[end] == Label::kOther &&
             IsEditorNameWord(text(end))) {
        std::string_view word = text(end);
        if (word.ends_with(',') || word.ends_with('.')) word.remove_suffix(1);
        family = family || (IsFamilyName(word) && !IsInitial(std::string(word) + '.'));
        ++end;
      }
      if (family && end >= names + 2) {
        for (std::size_t j = k; j < names; ++j) labels[j] = Label::kEditor;
      }
      break;
    }
  }
  for (std::size_t b = 0; b < n;) {
    std::size_t e = b;
    while (e < n && labels[e] == labels[b]) ++e;
    if (labels[b] != Label::kEditor || e == n) {
      b = e;
      continue;
    }
    // «Edited and | translated by Donald Nicholson-Smith.»: the cue goes on
    // over the second one.
    if (text(e - 1) == "and" && IsEditorCueWord(text(e)) && text(e) != "and") {
      while (e < n && IsEditorCueWord(text(e)) && text(e) != "and") labels[e++] = Label::kEditor;
      if (e == n) break;
    }
    // The run holds the cue alone, or the cue and names cut off before
    // their last word («ed. Peter | Laslett,»); not an edition's «8th ed.».
    const bool cue = IsEditorCueWord(text(b)) && text(b) != "and" && text(b) != "by";
    bool names_open = true;
    for (std::size_t k = b; k < e; ++k) {
      names_open = names_open && (IsEditorCueWord(text(k)) || IsEditorNameWord(text(k)));
    }
    const std::string_view last = text(e - 1);
    names_open =
        names_open && (IsEditorCueWord(last) || (!last.ends_with(',') && !last.ends_with('.')));
    const std::string_view before = b > 0 ? text(b - 1) : "";
    const bool edition =
        !before.empty() && (IsDigit(before.front()) || before == "Rev." || before == "rev." ||
                            before == "New" || before == "new");
    const Label l = labels[e];
    if (!cue || !names_open || edition || text(e - 1) == "and" || l == Label::kDate ||
        l == Label::kVolume || l == Label::kPages || l == Label::kDoi || l == Label::kUrl) {
      b = e;
      continue;
    }
    std::size_t end = e;
    bool family = false;
    while (end < n && end < e + 8 && labels[end] == l && IsEditorNameWord(text(end))) {
      const std::string_view t = text(end);
      std::string_view word = t;
      if (word.ends_with(',') || word.ends_with('.')) word.remove_suffix(1);
      const bool initial = IsInitial(std::string(word) + '.') || IsInitial(t);
      family = family || (!initial && IsFamilyName(word));
      ++end;
      if (t.ends_with('.') && !initial) break;
      if (t.ends_with(',')) {
        const std::string_view next = end < n ? text(end) : "";
        if (next != "and" && next != "&" && !IsInitial(next)) break;
      }
    }
    if (family || !IsEditorCueWord(last)) {
      for (std::size_t k = e; k < end; ++k) labels[k] = Label::kEditor;
    }
    b = end;
  }
}

// «Logic in Computer | Science, 1989», «Integrating Multiple | Learned
// Models, pp.»: a journal or larger work followed with no punctuation
// between by words the model gave to the publisher goes on over them, up to
// the first word with punctuation behind it (a place there mostly is one:
// «Workshop on Logic Programming Bled, Slovenia»); a bracketed short name
// right after it («(IJCAI-91)», «(AMJ).») is its too.
void MendWorkNames(std::string_view line, const std::vector<Token>& tokens,
                   std::vector<Label>& labels) {
  const std::size_t n = tokens.size();
  const auto text = [&](std::size_t k) { return TokenText(line, tokens[k]); };
  for (std::size_t i = 1; i < n; ++i) {
    const Label before = labels[i - 1];
    const Label l = labels[i];
    if (!IsWorkName(before) || l == before) continue;
    const std::string_view left = text(i - 1);
    if (left.empty() || !kLetters.Contains(left.back())) continue;
    if (l == Label::kPublisher) {
      std::size_t e = i;
      bool ok = true;
      while (e < n && labels[e] == l) {
        const std::string_view t = text(e);
        if (HasDigitOrBracket(t) || !kLetters.Contains(t.front())) ok = false;
        ++e;
        if (EndsWithPunctuation(t)) break;
      }
      if (!ok) continue;
      for (std::size_t k = i; k < e; ++k) labels[k] = before;
      i = e - 1;
    } else if (IsBracketedShortName(text(i)) && l != Label::kDate && l != Label::kDoi &&
               l != Label::kUrl) {
      labels[i] = before;
    }
  }
}

// «Sur un theoreme de | M. Hadamard, C. R. Acad.», «Generated from the |
// 2017 Pohang Earthquake',»: a title never ends in a joining word; it goes
// on over the words after it to the first one that ends a phrase (a comma,
// colon, semicolon or stop, not an initial's period), at most sixteen. Not
// after «in», which mostly opens a journal or book, nor over the first
// names, editors, numbers, an imprint or links.
void MendTitleEnd(std::string_view line, const std::vector<Token>& tokens,
                  std::vector<Label>& labels) {
  static constexpr std::string_view kJoining[] = {
      "of",  "the", "for", "on",  "to", "with", "and",     "a",     "an",    "from",
      "de",  "du",  "des", "la",  "le", "les",  "der",     "die",   "und",   "von",
      "zur", "zum", "di",  "del", "et", "sur",  "between", "among", "della", "f\xfcr"};
  const std::size_t n = tokens.size();
  for (std::size_t i = 0; i + 1 < n; ++i) {
    if (labels[i] != Label::kTitle || labels[i + 1] == Label::kTitle ||
        !IsOneOf(TokenText(line, tokens[i]), kJoining)) {
      continue;
    }
    // Names the model found after the first ones are the title's («de M.
    // Hadamard»).
    bool names = false;
    for (std::size_t k = 0; k < i && !names; ++k) names = labels[k] == Label::kAuthor;
    std::size_t e = i + 1;
    bool ended = false;
    while (e < n && e <= i + 16 && !ended) {
      const Label l = labels[e];
      if ((l == Label::kAuthor && !names) || l == Label::kEditor || l == Label::kDoi ||
          l == Label::kUrl || l == Label::kVolume || l == Label::kPages || l == Label::kPublisher ||
          l == Label::kLocation) {
        break;
      }
      const std::string_view t = TokenText(line, tokens[e]);
      const char last = t.back();
      ended = std::string_view(",;:?!").find(last) != std::string_view::npos ||
              (last == '.' && !IsInitialToken(t)) ||
              (t.size() >= 2 && last == '\'' && t[t.size() - 2] == ',');
      ++e;
    }
    if (!ended) continue;
    for (std::size_t k = i + 1; k < e; ++k) labels[k] = Label::kTitle;
    i = e - 1;
  }
}

// «based on DWT, | APDCBT, and SVD,'», «ribonucleases | HII, III, PH and D.
// Nucl Acids Res»: name words the model found inside a title, after the
// names that open the line, are the title's: with no punctuation before
// them, where the title goes on after them or they end in a stop before the
// journal; after punctuation, where the title goes on in small letters.
void MendNamesInTitle(std::string_view line, const std::vector<Token>& tokens,
                      std::vector<Label>& labels) {
  const std::size_t n = tokens.size();
  std::size_t first = 0;
  while (first < n && labels[first] != Label::kAuthor) ++first;
  if (first == n) return;
  std::size_t i = first;
  while (i < n && labels[i] == Label::kAuthor) ++i;
  for (; i < n; ++i) {
    if (labels[i] != Label::kAuthor || labels[i - 1] != Label::kTitle) continue;
    std::size_t e = i;
    while (e < n && e < i + 8 && labels[e] == Label::kAuthor) ++e;
    if (e == n) return;
    const std::string_view before = TokenText(line, tokens[i - 1]);
    const std::string_view last = TokenText(line, tokens[e - 1]);
    const bool bare = std::string_view(".,:;").find(before.back()) == std::string_view::npos;
    const bool goes_on =
        labels[e] == Label::kTitle && (bare || IsLowerAscii(TokenText(line, tokens[e]).front()));
    const bool into_journal = labels[e] == Label::kJournal && last.ends_with('.') && bare;
    if (!goes_on && !into_journal) continue;
    for (std::size_t k = i; k < e; ++k) labels[k] = Label::kTitle;
    i = e;
  }
}

// «Norton, Philip (ed.), Legislatures (Oxford: …)»: a part of a larger work
// with editors before the work and neither names nor a title of its own is
// the edited book itself: a whole work, whose title the larger work is.
// «Wang, L. Early crustal evolution. Precambrian Research.»: a whole work
// whose one publisher or place is a known journal's name, or whose title
// stands in quotation marks, and that has no editors, is a journal article
// in that journal.
Kind MendKind(std::string_view line, const std::vector<Token>& tokens, std::vector<Label>& labels,
              Kind kind) {
  const std::size_t n = tokens.size();
  if (kind == Kind::kInWork) {
    bool editors = false;
    for (const Label l : labels) {
      if (l == Label::kTitle || l == Label::kAuthor) return kind;
      if (l == Label::kContainer && !editors) return kind;
      editors = editors || l == Label::kEditor;
    }
    for (Label& l : labels) {
      if (l == Label::kContainer) l = Label::kTitle;
    }
    return Kind::kWork;
  }
  if (kind != Kind::kWork) return kind;
  // The one run of publisher or place, after the title.
  std::size_t b = n, e = n, title = n;
  for (std::size_t i = 0; i < n; ++i) {
    const Label l = labels[i];
    if (l == Label::kEditor || l == Label::kContainer || l == Label::kJournal) return kind;
    if (l == Label::kTitle && title == n) title = i;
    if (l != Label::kPublisher && l != Label::kLocation) continue;
    if (b != n && (i != e || labels[i] != labels[b])) return kind;
    if (b == n) b = i;
    e = i + 1;
  }
  if (b == n || title == n || title > b || labels[b - 1] != Label::kTitle) return kind;
  std::size_t title_end = b;
  const std::string_view first = TokenText(line, tokens[title]);
  std::string_view last = TokenText(line, tokens[title_end - 1]);
  while (!last.empty() && std::string_view(",.:;").find(last.back()) != std::string_view::npos) {
    last.remove_suffix(1);
  }
  const auto quote = [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return c == '"' || u == 0x93 || u == 0x94 || u == 0x91 || u == 0x92 || u == 0xAB || u == 0xBB ||
           u == 0x84 || c == '\'';
  };
  const bool quoted = !first.empty() && !last.empty() && quote(first.front()) && quote(last.back());
  thread_local std::vector<std::uint8_t> codes;
  FindJournalNames(line, tokens, codes);
  const auto place = [](std::uint8_t c) { return c & JournalNameCode::kPlace; };
  bool known = (place(codes[b]) == 1 && e == b + 1) || (place(codes[b]) == 2 && e > b + 1);
  for (std::size_t k = b + 1; k < e && known; ++k) {
    known = place(codes[k]) == (k + 1 == e ? 4 : 3);
  }
  // A quoted title's book has its publisher, a report its body or series
  // («Academic Press», «Center for Systemic Peace», «TR 81-18»), a web page
  // its site («Saffo.com», or a name before the page's address).
  bool name = e <= b + 5;
  thread_local std::string lower;
  for (std::size_t k = b; k < e && name; ++k) {
    const std::string_view t = TokenText(line, tokens[k]);
    const std::string_view word = StripEdges(t);
    LowerCase(word, lower);
    const int c = WordClass(lower);
    name = !word.empty() && c != 8 && c != 10 && !IsBodyName(word) &&
           t.find_first_of("()[]0123456789") == std::string_view::npos &&
           word.find('.') == std::string_view::npos;
  }
  // A web page's site is no journal.
  bool web = false;
  for (const Label l : labels) web = web || l == Label::kUrl;
  if (!known && !(quoted && name && !web)) return kind;
  for (std::size_t k = b; k < e; ++k) labels[k] = Label::kJournal;
  return Kind::kJournal;
}

// «Bagging predictors 1996 Machine Learning 24», «… Pattern Recognition 2003
// Int. J. of …»: in a line without a date, a year the model left in the
// title close before the journal is the date, and the words between it and
// the journal are the journal's (not words that end with a comma, the end of
// a quoted title: «from the 2017 Pohang Earthquake', Journal of…»).
void TakeYearBeforeJournal(std::string_view line, const std::vector<Token>& tokens,
                           std::vector<Label>& labels) {
  const std::size_t n = tokens.size();
  for (const Label l : labels) {
    if (l == Label::kDate) return;
  }
  for (std::size_t k = 1; k + 1 < n; ++k) {
    if (labels[k] != Label::kTitle || labels[k - 1] != Label::kTitle) continue;
    std::string_view t = TokenText(line, tokens[k]);
    while (!t.empty() && (t.back() == '.' || t.back() == ',' || t.back() == ';')) {
      t.remove_suffix(1);
    }
    if (t.size() != 4 || YearAt(t, 0, 4) != 0) continue;
    // Not a year the title names («en 1974», «from 1849 to 1859»).
    thread_local std::string lower;
    LowerCase(StripEdges(TokenText(line, tokens[k - 1])), lower);
    if (WordClass(lower) == 1 || lower == "en" || lower == "in" || lower == "from" ||
        lower == "to" || lower == "du" || lower == "of" || lower == "since" || lower == "de") {
      continue;
    }
    std::size_t j = k + 1;
    bool words = true;
    while (j < n && j <= k + 3 && labels[j] == Label::kTitle) {
      const std::string_view w = TokenText(line, tokens[j]);
      words = words && kLetters.Contains(w.front()) && DigitRuns(w, 0, w.size()).empty() &&
              !w.ends_with(',');
      ++j;
    }
    if (!words || j == n || j > k + 3 || labels[j] != Label::kJournal ||
        !kLetters.Contains(TokenText(line, tokens[j]).front())) {
      continue;
    }
    labels[k] = Label::kDate;
    for (std::size_t m = k + 1; m < j; ++m) labels[m] = Label::kJournal;
    return;
  }
}

}  // namespace quillmark::marker_detail
