// Corrections to the model's labels where a name list ends: the title's
// first words it took, a body's name it cut, a family name it left to the
// title, editors it cut in two.
#include <algorithm>
#include <cstddef>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "marking/marker_detail.h"
#include "marking/tagger.h"
#include "parsing/text.h"

namespace quillmark::marker_detail {

namespace {

bool IsPersonSuffix(std::string_view t) {
  return t == "Jr." || t == "Jr" || t == "Jr.," || t == "Sr." || t == "Sr";
}

// The first run of name labels, [begin, end), when a work's field (a title,
// a container or a journal) follows it right after and it holds at least
// `least` tokens.
struct NameRun {
  std::size_t begin = 0;
  std::size_t end = 0;
};

std::optional<NameRun> NamesBeforeWork(const std::vector<Label>& labels, std::size_t least) {
  NameRun run;
  const std::size_t n = labels.size();
  while (run.begin < n && labels[run.begin] != Label::kAuthor) ++run.begin;
  run.end = run.begin;
  while (run.end < n && labels[run.end] == Label::kAuthor) ++run.end;
  if (run.end == n || run.end < run.begin + least) return std::nullopt;
  const Label next = labels[run.end];
  if (next != Label::kTitle && next != Label::kContainer && next != Label::kJournal) {
    return std::nullopt;
  }
  return run;
}

// A token without the commas, stops, colons and semicolons at its end.
std::string_view WithoutClosingMarks(std::string_view t) {
  while (!t.empty() && std::string_view(",.:;").find(t.back()) != std::string_view::npos) {
    t.remove_suffix(1);
  }
  return t;
}

// «Koeberl,C., Laser | Argon dating…», «Serge Stolf, Héros | et modèles»,
// «Banniard, Michel, Viva voce. | Communication…», «Behe, M.J., Box,
// Darwin's Black: | The…»: a name list that ends with up to three words
// after a whole person and its comma, words that are no person, gave the
// title's first words to the names. A whole person: initials before the
// comma («C.,»), a person written given name first («Emmanuelle Boulineau
// ,», «E. HUCHER,»), or a family name and its given name opening the list
// («Banniard, Michel,»). No person: a word in small letters (not a particle
// or «et»), a colon at the end, or a title that goes on in small letters;
// one capitalised word alone only after initials, a person given name
// first, or a family name in capitals («CAMERON, Euan, Waldenses.»).
void ReleaseTitleWords(std::string_view line, const std::vector<Token>& tokens,
                       std::vector<Label>& labels) {
  const auto text = [&](std::size_t k) { return TokenText(line, tokens[k]); };
  const std::optional<NameRun> run = NamesBeforeWork(labels, 3);
  if (!run) return;
  const std::size_t b = run->begin;
  const std::size_t e = run->end;
  const Label next = labels[e];
  const std::string_view after = text(e);
  if (after.empty() || !IsLetter(after.front()) || IsInitialToken(after) ||
      (after.size() >= 2 && after[1] == '.')) {
    return;
  }
  const auto capitals = [](std::string_view t) {
    if (t.ends_with(',')) t.remove_suffix(1);
    if (t.size() < 2) return false;
    for (char c : t) {
      if (!IsCapitalLetter(c) && c != '-') return false;
    }
    return true;
  };
  for (std::size_t p = e - 2; p + 4 >= e && p > b; --p) {
    const std::string_view comma = text(p);
    if (!comma.ends_with(',')) continue;
    // The words after the comma: no initials, digits or joining words.
    bool small = false;
    bool person_words = true;
    for (std::size_t k = p + 1; k < e; ++k) {
      const std::string_view t = text(k);
      const std::string_view word = WithoutClosingMarks(t);
      // «P.E.,et al.,»: initials or «et al.» inside a token are a person's.
      const std::size_t period = word.find('.');
      if (word.empty() || IsNameInitials(word) || HasDigit(t) || IsConjunction(t) ||
          IsForeignConjunction(t) || IsEt(word) || IsAl(t) || !IsLetter(t.front()) ||
          (period != std::string_view::npos && period + 1 < word.size())) {
        return;
      }
      if (IsLowerAscii(t.front()) || static_cast<unsigned char>(t.front()) >= 223) {
        if (IsParticle(t)) continue;
        small = true;
      }
      person_words = person_words && IsFamilyWord(t) && ClassOf(t) == 0;
    }
    // «Anne Hildeschmidt:» is a person before the title of the German lists.
    const bool colon = text(e - 1).ends_with(':') &&
                       !(p + 3 == e && IsFamilyWord(text(p + 1)) &&
                         IsFamilyWord(text(e - 1).substr(0, text(e - 1).size() - 1)));
    const bool goes_on = IsLowerAscii(after.front());
    const bool initials = comma.size() >= 3 && comma[comma.size() - 2] == '.' &&
                          IsCapitalLetter(comma[comma.size() - 3]);
    const auto opens = [&](std::size_t k) { return k == b || text(k - 1).ends_with(','); };
    // «Emmanuelle Boulineau ,»; «Serge Stolf,», «E. HUCHER,» (not «De
    // Felice,» nor «BAYLE, Isabelle. MAISH,»).
    const bool spaced = comma == "," && p >= b + 2 && IsFamilyWord(text(p - 1)) &&
                        (IsFamilyWord(text(p - 2)) || IsInitialToken(text(p - 2))) && opens(p - 2);
    const std::string_view given = text(p - 1);
    const bool given_first =
        spaced || (p >= b + 1 && (IsFamilyWord(comma) || capitals(comma)) && opens(p - 1) &&
                   !given.ends_with(',') &&
                   (IsInitialToken(given) ||
                    (IsFamilyWord(given) && !given.ends_with('.') &&
                     !IsParticle(std::string(1, static_cast<char>(given.front() | 0x20)) +
                                 std::string(given.substr(1))))));
    const bool pair = p == b + 1 && text(b).ends_with(',') && IsFamilyWord(comma);
    const bool one_word = p + 2 == e && person_words;
    const bool whole = initials || given_first || pair;
    if (!whole) continue;
    // «Han, M., and Yu, P., Normal Forms,»: no person follows the one after
    // the conjunction; «Beetz, Manfred, Frühmoderne Höflichkeit.»: nor does
    // a person written given name first follow one written family name
    // first without a conjunction.
    bool joined = false;
    for (std::size_t k = b; k < p; ++k) joined = joined || IsConjunction(text(k));
    bool one_piece = true;
    for (std::size_t k = p + 1; k + 1 < e; ++k) one_piece = one_piece && !text(k).ends_with(',');
    const bool closed = (joined && initials) || (pair && one_piece && p + 3 <= e && p + 4 >= e);
    if ((small || colon || goes_on || closed) ||
        (one_word && (initials || spaced || (pair && capitals(text(b)))))) {
      for (std::size_t k = p + 1; k < e; ++k) labels[k] = next;
    }
    return;
  }
}

// A word of a title that no name list holds: initials, a joining word,
// «et al.», an editor word, digits or a word in capitals.
bool IsNoNameWord(std::string_view t) {
  const std::string_view word = WithoutClosingMarks(t);
  if (word.empty() || IsNameInitials(word) || IsInitialToken(t) || IsConjunction(word) ||
      IsForeignConjunction(word) || IsEt(word) || IsAl(t) || HasDigit(t) || ClassOf(t) == 3) {
    return true;
  }
  std::size_t capitals = 0;
  for (char c : word) capitals += IsCapitalLetter(c) ? 1 : 0;
  return capitals >= 2 && capitals == word.size();
}

// «Apih, Elio. | Italia: Fascismo…», «Tavo, Felise. | Woman, Mother…», «J.
// Bing. | Novalis. Eine…», «Forster, E. M. | Howards End.»: a list of one
// person, written family name first or given name first and closed by a
// full stop, gave the title's first words to the names. After a full word
// the names end at its stop, unless the words after it are a person too
// («Carde, Soufiane. Hatif, Séverine.»); after an initial only where the
// names then run into the title with no punctuation between.
void ReleaseTitleAfterStop(std::string_view line, const std::vector<Token>& tokens,
                           std::vector<Label>& labels) {
  const auto text = [&](std::size_t k) { return TokenText(line, tokens[k]); };
  const std::optional<NameRun> run = NamesBeforeWork(labels, 3);
  if (!run) return;
  const std::size_t b = run->begin;
  const std::size_t e = run->end;
  const auto bare = [](std::string_view t) { return !t.ends_with(',') && !t.ends_with(':'); };
  const auto given = [&](std::string_view t) {
    std::string_view word = t;
    if (word.ends_with('.')) word.remove_suffix(1);
    return bare(t) && (IsInitialToken(t) || IsParticle(word) ||
                       (IsFamilyWord(t) && ClassOf(t) == 0 && !IsNoNameWord(t)));
  };
  // The token that closes the person with its stop.
  std::size_t stop = e;
  std::size_t k = b;
  while (k < e && k < b + 2 && IsParticle(text(k))) ++k;
  std::size_t family = k;
  while (family < e && family < k + 2 && IsFamilyWord(text(family)) &&
         !text(family).ends_with('.') && !text(family).ends_with(',')) {
    ++family;
  }
  if (family < e && text(family).ends_with(',') && IsFamilyWord(text(family)) &&
      ClassOf(text(family)) == 0) {
    // Family name first: its comma, then up to three given names or initials.
    for (std::size_t g = family + 1; g < e && g < family + 4 && given(text(g)); ++g) {
      if (text(g).ends_with('.') &&
          !(IsInitialToken(text(g)) && g + 1 < e && IsInitialToken(text(g + 1)))) {
        stop = g;
        break;
      }
    }
  } else {
    // Given name first: initials or given names, then the family name.
    for (std::size_t g = b; g < e && g < b + 4 && given(text(g)); ++g) {
      if (text(g).ends_with('.') && !IsInitialToken(text(g))) {
        if (g > b) stop = g;
        break;
      }
    }
  }
  if (stop + 1 >= e) return;
  for (std::size_t r = stop + 1; r < e; ++r) {
    if (IsNoNameWord(text(r)) || !IsLetter(text(r).front())) return;
  }
  if (IsInitialToken(text(stop))) {
    const std::string_view last = text(e - 1);
    if (!IsLetter(last.back()) || !IsLetter(text(e).front())) return;
  } else if (text(stop + 1).ends_with(',') && IsFamilyWord(text(stop + 1)) && stop + 2 < e &&
             given(text(stop + 2))) {
    return;
  }
  for (std::size_t r = stop + 1; r < e; ++r) labels[r] = labels[e];
}

// «Ministère de | l'Éducation nationale», «Department of | Land and Natural
// Resources, State of Hawaii (DLNR).», «Bureau | d'audiences publiques…»: a
// body's name the model cut after a joining word, or before a word in small
// letters, goes on over the field after it, to its first full stop.
void JoinBodyName(std::string_view line, const std::vector<Token>& tokens,
                  std::vector<Label>& labels) {
  const std::size_t n = tokens.size();
  const auto text = [&](std::size_t k) { return TokenText(line, tokens[k]); };
  const std::optional<NameRun> run = NamesBeforeWork(labels, 1);
  if (!run) return;
  const std::size_t b = run->begin;
  const std::size_t e = run->end;
  const Label next = labels[e];
  if (!IsBodyName(line.substr(tokens[b].begin, tokens[e - 1].end - tokens[b].begin))) return;
  const std::string_view last = text(e - 1);
  const std::string_view after = text(e);
  const bool elided = after.size() > 2 && (after[0] == 'd' || after[0] == 'l') &&
                      (after[1] == '\'' || static_cast<unsigned char>(after[1]) == 0x92);
  static constexpr std::string_view kJoining[] = {"of", "for", "and", "de",     "des", "du",
                                                  "da", "do",  "der", "f\xfcr", "-",   "\x96"};
  const bool joining =
      std::find(std::begin(kJoining), std::end(kJoining), last) != std::end(kJoining);
  if (!joining && !IsLowerAscii(after.front()) && !elided) {
    return;
  }
  for (std::size_t k = e; k < n && k < e + 12 && labels[k] == next; ++k) {
    const std::string_view t = text(k);
    if (t.front() == '(' && t.size() > 1 && IsDigit(t[1])) break;
    labels[k] = Label::kAuthor;
    if (t.ends_with('.')) break;
  }
}

}  // namespace

// Where a name list is cut from its title at the wrong word: «Hollan, J. D.,
// Pad++: A zooming…» (a word ending in a colon after a whole person opens
// the title; after initials and a period only one that is no family name,
// «Wu LC. ZAS:», not «G. Feuser:»), «Rosenfeld, R., and D. S. | Touretzky Coarse-coded…» (initials
// after «and» or after a whole person take the family name behind them,
// «Zelle, | Carsten:» a family name alone its given name before a colon);
// for editors the same initials rule, a family name before their first
// initials, and names cut in two before an editor word; first the title's
// words the names took and the bodies they cut (ReleaseTitleWords,
// JoinBodyName).
void MendNameBoundaries(std::string_view line, const std::vector<Token>& tokens,
                        std::vector<Label>& labels) {
  ReleaseTitleWords(line, tokens, labels);
  ReleaseTitleAfterStop(line, tokens, labels);
  JoinBodyName(line, tokens, labels);
  const std::size_t n = tokens.size();
  const auto text = [&](std::size_t k) { return TokenText(line, tokens[k]); };
  for (std::size_t b = 0; b < n;) {
    std::size_t e = b;
    while (e < n && labels[e] == labels[b]) ++e;
    const Label names = labels[b];
    if ((names != Label::kAuthor && names != Label::kEditor) || e == n) {
      b = e;
      continue;
    }
    // «Terano, | T., Chen, A.L.P. (eds)»: editors that begin with initials
    // take the family name before them.
    if (names == Label::kEditor && b > 0 && IsInitialToken(text(b)) &&
        labels[b - 1] != Label::kAuthor && text(b - 1).ends_with(',') &&
        IsFamilyWord(text(b - 1)) && ClassOf(text(b - 1)) == 0) {
      labels[b - 1] = Label::kEditor;
    }
    if (names == Label::kAuthor && labels[e] == Label::kTitle) {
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
    // «Zelle, | Carsten: Fall und …»: a family name alone and its comma take
    // the given name before the colon.
    if (names == Label::kAuthor && e == b + 1 && text(b).ends_with(',') && IsFamilyWord(text(b)) &&
        (labels[e] == Label::kTitle || labels[e] == Label::kOther) && e + 1 < n &&
        labels[e + 1] == labels[e] && text(e).size() >= 3 && text(e).ends_with(':') &&
        IsFamilyWord(text(e).substr(0, text(e).size() - 1))) {
      labels[e] = Label::kAuthor;
      b = e + 1;
      continue;
    }
    std::size_t first = e;
    while (first > b && IsInitialToken(text(first - 1)) && !text(first - 1).ends_with(',')) --first;
    // A list written given names first («K.I. Taylor, …, P.G.») ends with a
    // person's initials only where its family name was cut off.
    const bool given_first = IsInitialToken(text(b)) && !text(b).ends_with(',') && b + 1 < e &&
                             IsFamilyWord(text(b + 1));
    const bool opened = first > b && first < e &&
                        (text(first - 1) == "and" || text(first - 1) == "&" || given_first ||
                         (IsInitialToken(text(first - 1)) && text(first - 1).ends_with(',')));
    // An editor's family name may have gone to the book or its place too
    // («ed. by Rubino, C.A., and C.W. | Shelmerdine, Austin»).
    const Label l = e < n ? labels[e] : Label::kOther;
    const bool taken =
        l == Label::kTitle || l == Label::kOther ||
        (names == Label::kEditor &&
         (l == Label::kLocation || l == Label::kPublisher || l == Label::kContainer));
    // «A. Heinemann, T. | Straub: An Anonymous…»: the family name may close the
    // list with its colon after a capital's initial (not after «Vo.», which
    // reads as one: «H. T. Vo. Vistrails:»).
    const bool colon = text(e).ends_with(':') && text(e - 1).size() == 2;
    const std::string_view cut = colon ? text(e).substr(0, text(e).size() - 1) : text(e);
    if (opened && e < n && taken && IsFamilyWord(cut) && ClassOf(cut) == 0) {
      labels[e] = names;
      if (e + 1 < n && IsPersonSuffix(text(e + 1))) labels[e + 1] = names;
    }
    b = e;
  }
  // «Castelfranchi, C. and Tan, | Y. H. (eds).»: names the model cut in two
  // before an editor word are all the editors.
  for (std::size_t b = 0; b < n;) {
    std::size_t e = b;
    while (e < n && labels[e] == labels[b]) ++e;
    if (labels[b] != Label::kAuthor || e == n) {
      b = e;
      continue;
    }
    // «Adamson, Joni, | Mei Mei Evans, | and Stein, Rachel, eds.»: a person
    // the model gave another label between them, the editors' run opening
    // with a conjunction.
    std::size_t gap = e;
    while (gap < n && gap < e + 4 && labels[gap] == labels[e] && labels[gap] != Label::kEditor &&
           (IsFamilyWord(text(gap)) || IsInitialToken(text(gap)))) {
      ++gap;
    }
    if (gap > e && gap < n && labels[gap] == Label::kEditor && text(gap - 1).ends_with(',') &&
        IsConjunction(text(gap)) && (gap == n || labels[gap] != labels[e])) {
      for (std::size_t j = e; j < gap; ++j) labels[j] = Label::kAuthor;
      e = gap;
    }
    if (labels[e] != Label::kEditor) {
      b = e;
      continue;
    }
    std::size_t e2 = e;
    while (e2 < n && labels[e2] == Label::kEditor) ++e2;
    // The editor word closes the editors' run or stands right behind it.
    const auto closed = [&](std::size_t last) {
      const std::string_view run = line.substr(tokens[b].begin, tokens[last].end - tokens[b].begin);
      return TrailingCue(run) < run.size();
    };
    if (closed(e2 - 1) || (e2 < n && closed(e2))) {
      for (std::size_t j = b; j < e; ++j) labels[j] = Label::kEditor;
    }
    b = e2;
  }
}

}  // namespace quillmark::marker_detail
