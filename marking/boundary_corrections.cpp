// Corrections to the model's labels at field boundaries that no punctuation
// backs: a field does not end on a joining word or in the middle of a name
// without a comma, and a date's bracket closes inside the date.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "marking/marker_detail.h"
#include "marking/word_shape.h"
#include "parsing/text.h"

namespace quillmark::marker_detail {

namespace {

bool IsLetter(char c) {
  const auto u = static_cast<unsigned char>(c);
  return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= 192 && u != 215 && u != 247);
}

bool HasDigit(std::string_view t) {
  for (char c : t) {
    if (IsDigit(c)) return true;
  }
  return false;
}

// «XI», «IV»: a roman number, which stands for a volume.
bool IsRoman(std::string_view t) {
  t = StripEdges(t);
  if (t.empty()) return false;
  for (char c : t) {
    if (std::string_view("IVXLCDM").find(c) == std::string_view::npos) return false;
  }
  return true;
}

// The word class (WordClass) of a token without its edges, in lower case.
int ClassOf(std::string_view token) {
  thread_local std::string lower;
  LowerCase(StripEdges(token), lower);
  return WordClass(lower);
}

// Small words after which a title or a name of a journal, book or publisher goes on
// («Fuzzy Sets and», «Revue Histoire de»); «in» is left out, as it mostly
// opens the next field.
bool IsJoiningWord(std::string_view token) {
  static constexpr std::string_view kWords[] = {
      "and", "&",   "of",     "the", "for", "on",  "to", "with", "und",   "der", "des",
      "die", "du",  "de",     "la",  "le",  "les", "di", "del",  "della", "et",  "y",
      "zur", "zum", "f\xfcr", "van", "von", "e",   "a",  "an",   "am",    "im",  "vs."};
  for (std::string_view w : kWords) {
    if (token == w) return true;
  }
  return false;
}

bool IsNameOfWork(Label l) {
  return l == Label::kJournal || l == Label::kContainer || l == Label::kPublisher;
}

// A token that may go on a name of a journal or book: letters, no digits,
// and none of the words that open a field of their own (a volume or page
// word, a month, «In», an editor word, a roman number).
bool MayContinueName(std::string_view token) {
  if (token.empty() || !IsLetter(token.front()) || HasDigit(token) || IsRoman(token)) return false;
  // «suppl.», «ser.», «pt.»: an abbreviated small word is a cue.
  if (IsLowerAscii(token.front()) && token.back() == '.') return false;
  const int c = ClassOf(token);
  return c == 0 || c == 9 || c == 13;
}

// An initial, its comma aside («J.», «J.-P.,», «D.»).
bool IsInitialToken(std::string_view t) {
  if (t.ends_with(',') || t.ends_with(';')) t.remove_suffix(1);
  return IsInitial(t);
}

bool IsCapitalLetter(char c) {
  const auto u = static_cast<unsigned char>(c);
  return (u >= 'A' && u <= 'Z') || (u >= 192 && u <= 222 && u != 215);
}

// A family name as a word: a capital, then letters, apostrophes or hyphens,
// and at most a period or comma («Touretzky», «O'Toole,»).
bool IsFamilyWord(std::string_view t) {
  if (t.ends_with(',') || t.ends_with('.')) t.remove_suffix(1);
  if (t.size() < 2 || !IsCapitalLetter(t.front())) return false;
  bool small = false;
  for (char c : t.substr(1)) {
    if (!IsLetter(c) && c != '\'' && c != '-' && static_cast<unsigned char>(c) != 0x92)
      return false;
    small = small || !IsCapitalLetter(c);
  }
  return small;
}

bool IsPersonSuffix(std::string_view t) {
  return t == "Jr." || t == "Jr" || t == "Jr.," || t == "Sr." || t == "Sr";
}

// Where a name list is cut from its title at the wrong word: «Hollan, J. D.,
// Pad++: A zooming…» (a word ending in a colon after a whole person opens
// the title; after initials and a period only one that is no family name,
// «Wu LC. ZAS:», not «G. Feuser:»), «Rosenfeld, R., and D. S. | Touretzky Coarse-coded…» (initials
// after «and» or after a whole person take the family name behind them).
void MendNameBoundaries(std::string_view line, const std::vector<Token>& tokens,
                        std::vector<Label>& labels) {
  const std::size_t n = tokens.size();
  for (std::size_t b = 0; b < n;) {
    std::size_t e = b;
    while (e < n && labels[e] == labels[b]) ++e;
    if (labels[b] != Label::kAuthor || e == n) {
      b = e;
      continue;
    }
    const auto text = [&](std::size_t k) { return TokenText(line, tokens[k]); };
    if (labels[e] == Label::kTitle) {
      for (std::size_t k = b + 1; k < e; ++k) {
        const std::string_view t = text(k);
        if (t.size() >= 3 && t.back() == ':' && !IsInitialToken(t.substr(0, t.size() - 1)) &&
            (IsCapitalLetter(t.front()) || IsDigit(t.front())) && IsInitialToken(text(k - 1)) &&
            (text(k - 1).back() == ',' ||
             (text(k - 1).back() == '.' && !IsFamilyWord(t.substr(0, t.size() - 1))))) {
          for (std::size_t j = k; j < e; ++j) labels[j] = Label::kTitle;
          e = k;
          break;
        }
      }
    }
    std::size_t first = e;
    while (first > b && IsInitialToken(text(first - 1)) && !text(first - 1).ends_with(',')) --first;
    const bool opened = first > b && first < e &&
                        (text(first - 1) == "and" || text(first - 1) == "&" ||
                         (IsInitialToken(text(first - 1)) && text(first - 1).ends_with(',')));
    if (opened && e < n && (labels[e] == Label::kTitle || labels[e] == Label::kOther) &&
        IsFamilyWord(text(e)) && ClassOf(text(e)) == 0) {
      labels[e] = Label::kAuthor;
      if (e + 1 < n && IsPersonSuffix(text(e + 1))) labels[e + 1] = Label::kAuthor;
    }
    b = e;
  }
}

}  // namespace

// «Jounal of Spacecraft and | Rockets.», «Education | Week.», «Ecarts |
// d'identité, 97»: where a journal, book or publisher is followed with no
// punctuation between by a word the model gave to a volume, a date, text of
// no role or a second title, and that word has no digits and opens no
// field, the name goes on over it. A name or title ending in a joining word
// («and», «of», «de», «vs.») goes on over the next word whatever its label,
// names, links and numbers aside.
void MendFieldBoundaries(std::string_view line, const std::vector<Token>& tokens,
                         std::vector<Label>& labels) {
  MendNameBoundaries(line, tokens, labels);
  bool title_before = false;  // a title before the name: a second one is text of no role
  for (std::size_t i = 1; i < tokens.size(); ++i) {
    title_before = title_before || labels[i - 1] == Label::kTitle;
    const Label before = labels[i - 1];
    if (!(IsNameOfWork(before) || before == Label::kTitle) || labels[i] == before) continue;
    const std::string_view left = TokenText(line, tokens[i - 1]);
    const std::string_view token = TokenText(line, tokens[i]);
    if (!IsLetter(left.back()) && left != "&" && left != "vs.") continue;
    const Label l = labels[i];
    bool join = false;
    if (IsNameOfWork(before) && (l == Label::kVolume || l == Label::kOther || l == Label::kDate ||
                                 (l == Label::kTitle && title_before))) {
      join = before != Label::kPublisher && MayContinueName(token);
    }
    if (!join && IsJoiningWord(left) && l != Label::kAuthor && l != Label::kEditor &&
        l != Label::kDoi && l != Label::kUrl) {
      join = MayContinueName(token) && IsLetter(token.front());
    }
    if (join) labels[i] = before;
  }
  // «(1996, August | 15). Title»: the bracket a date opens closes in it,
  // when only a day or a word stands before the closing bracket.
  for (std::size_t i = 0; i + 1 < tokens.size(); ++i) {
    if (labels[i] != Label::kDate || labels[i + 1] == Label::kDate) continue;
    int depth = 0;
    for (std::size_t k = i + 1; k-- > 0 && labels[k] == Label::kDate;) {
      for (char c : TokenText(line, tokens[k])) depth += c == '(' ? 1 : c == ')' ? -1 : 0;
    }
    if (depth != 1) continue;
    for (std::size_t k = i + 1; k < tokens.size() && k <= i + 2; ++k) {
      const std::string_view t = TokenText(line, tokens[k]);
      const std::string_view word = StripEdges(t);
      const bool text = labels[k] == Label::kTitle || labels[k] == Label::kOther;
      if (!text || t.find('(') != std::string_view::npos || word.size() > 12 ||
          word.find_first_of(":;-/") != std::string_view::npos ||
          (HasDigit(word) && word.size() > 2)) {
        break;
      }
      if (t.find(')') == std::string_view::npos) continue;
      for (std::size_t j = i + 1; j <= k; ++j) labels[j] = Label::kDate;
      break;
    }
  }
}

}  // namespace quillmark::marker_detail
