// Names in a line the model gave no names: a person written after the
// title, a body written first as if it were the title.
#include <algorithm>
#include <cstddef>
#include <string_view>
#include <vector>

#include "marking/marker_detail.h"
#include "marking/tagger.h"
#include "marking/word_lists.h"
#include "parsing/text.h"

namespace quillmark::marker_detail {

namespace {

bool HasLabel(const std::vector<Label>& labels, Label l) {
  return std::find(labels.begin(), labels.end(), l) != labels.end();
}

// Tokens [b, e) written as one person given name first and closed by a full
// stop: «Otto Demus.», «Blanche R. Brown.».
bool IsClosedPerson(std::string_view line, const std::vector<Token>& tokens, std::size_t b,
                    std::size_t e) {
  if (e < b + 2 || e > b + 4) return false;
  std::vector<std::string_view> words;
  for (std::size_t k = b; k < e; ++k) {
    const std::string_view t = TokenText(line, tokens[k]);
    if (k + 1 < e && (t.ends_with(',') || t.ends_with(':'))) return false;
    if (ClassOf(t) != 0 || HasDigit(t) || t.starts_with("Edition") || t.starts_with("Auflage")) {
      return false;
    }
    words.push_back(t);
  }
  // «Penguin Classics.», «Second Edition.»: every word an English word in
  // small letters is no person.
  const bool words_only = std::all_of(words.begin(), words.end(), [](std::string_view t) {
    return IsInitialToken(t) || (DictionaryFacts(t) & DictionaryCode::kEnglishSmall) != 0;
  });
  if (words_only) return false;
  std::string_view& last = words.back();
  if (!last.ends_with('.') || IsInitialToken(last)) return false;
  last.remove_suffix(1);
  return IsGivenFirst(words);
}

}  // namespace

// «The mosaics of Norman Sicily. Otto Demus. New York, …»: a line without
// names whose title (or the text of no field right after it) ends with a
// sentence of one person written given name first, before the place, the
// publisher or the date, begins its names there. (The model's own scores
// of those words did not tell the persons out of fold: they lean to the
// title as much where the words are a person.)
void TakeNamesAfterTitle(std::string_view line, const std::vector<Token>& tokens,
                         std::vector<Label>& labels) {
  const std::size_t n = tokens.size();
  if (HasLabel(labels, Label::kAuthor) || HasLabel(labels, Label::kEditor)) return;
  const auto text = [&](std::size_t k) { return TokenText(line, tokens[k]); };
  std::size_t tb = 0;
  while (tb < n && labels[tb] != Label::kTitle) ++tb;
  std::size_t te = tb;
  while (te < n && labels[te] == Label::kTitle) ++te;
  if (te == tb) return;
  // The person: the title's last sentence, or a run of no field after it.
  std::size_t b = te;
  std::size_t e = te;
  if (te < n && labels[te] == Label::kOther) {
    while (e < n && labels[e] == Label::kOther) ++e;
  } else {
    b = te - std::min<std::size_t>(te - tb, 4);
    while (b < te && !(b > tb && text(b - 1).ends_with('.'))) ++b;
  }
  if (b == tb || !text(b - 1).ends_with('.') || !IsClosedPerson(line, tokens, b, e)) return;
  if (e < n && labels[e] != Label::kLocation && labels[e] != Label::kPublisher &&
      labels[e] != Label::kDate) {
    return;
  }
  for (std::size_t j = b; j < e; ++j) labels[j] = Label::kAuthor;
}

// «Weed Science Society of America. 1994. Herbicide Handbook.», «Bureau
// d'audiences publiques (2014). Projet…»: a line without names that opens
// with a body's name the model gave the title, closed by a full stop or a
// bracket before the date it gave the date, with more text after the date,
// begins with the body as its names; the text of no field right after the
// date is then the title.
void TakeBodyBeforeDate(std::string_view line, const std::vector<Token>& tokens,
                        std::vector<Label>& labels) {
  const std::size_t n = tokens.size();
  if (HasLabel(labels, Label::kAuthor) || HasLabel(labels, Label::kEditor)) return;
  const auto text = [&](std::size_t k) { return TokenText(line, tokens[k]); };
  const std::size_t b = n > 0 && labels[0] == Label::kCitation ? 1 : 0;
  std::size_t e = b;
  while (e < n && e < b + 12 && labels[e] == Label::kTitle) {
    ++e;
    if (text(e - 1).ends_with('.') && !IsInitialToken(text(e - 1))) break;
  }
  if (e == b || e + 1 >= n || labels[e] != Label::kDate ||
      (!text(e - 1).ends_with('.') && !text(e).starts_with('('))) {
    return;
  }
  if (!IsBodyName(line.substr(tokens[b].begin, tokens[e - 1].end - tokens[b].begin))) return;
  std::size_t d = e;
  while (d < n && labels[d] == Label::kDate) ++d;
  if (d == n || (labels[d] != Label::kTitle && labels[d] != Label::kOther)) return;
  for (std::size_t j = b; j < e; ++j) labels[j] = Label::kAuthor;
  if (labels[d] == Label::kOther && !HasLabel(labels, Label::kTitle)) {
    for (std::size_t j = d; j < n && labels[j] == Label::kOther; ++j) {
      labels[j] = Label::kTitle;
      if (text(j).ends_with('.')) break;
    }
  }
}

}  // namespace quillmark::marker_detail
