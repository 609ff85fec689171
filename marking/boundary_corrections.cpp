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

// Small words after which a name of a journal, book or publisher goes on
// («Fuzzy Sets and», «Revue Histoire de»); «in» is left out, as it mostly
// opens the next field.
bool IsJoiningWord(std::string_view token) {
  static constexpr std::string_view kWords[] = {
      "and", "&",   "of",     "the", "for", "on",  "to", "with", "und",   "der", "des",
      "die", "du",  "de",     "la",  "le",  "les", "di", "del",  "della", "et",  "y",
      "zur", "zum", "f\xfcr", "van", "von", "e",   "a",  "an",   "am",    "im"};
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

}  // namespace

// «Jounal of Spacecraft and | Rockets.», «Education | Week.», «Ecarts |
// d'identité, 97»: where a journal, book or publisher is followed with no
// punctuation between by a word the model gave to a volume, a date, text of
// no role or a second title, and that word has no digits and opens no
// field, the name goes on over it. A name ending in a joining word («and», «of», «de») goes on
// over the next word whatever its label, names and numbers aside.
void MendFieldBoundaries(std::string_view line, const std::vector<Token>& tokens,
                         std::vector<Label>& labels) {
  bool title_before = false;  // a title before the name: a second one is text of no role
  for (std::size_t i = 1; i < tokens.size(); ++i) {
    title_before = title_before || labels[i - 1] == Label::kTitle;
    const Label before = labels[i - 1];
    if (!IsNameOfWork(before) || labels[i] == before) continue;
    const std::string_view left = TokenText(line, tokens[i - 1]);
    const std::string_view token = TokenText(line, tokens[i]);
    if (!IsLetter(left.back()) && left != "&") continue;
    const Label l = labels[i];
    bool join = false;
    if (l == Label::kVolume || l == Label::kOther || l == Label::kDate ||
        (l == Label::kTitle && title_before)) {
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
