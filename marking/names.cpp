#include "marking/names.h"

#include <algorithm>
#include <cstddef>
#include <span>
#include <utility>
#include <vector>

#include "marking/marker_detail.h"
#include "marking/word_shape.h"
#include "parsing/text.h"

namespace quillmark {

namespace {

using namespace marker_detail;

// The words of `text` between blanks, into `words`.
void Words(std::string_view text, std::vector<std::string_view>& words) {
  words.clear();
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && text[i] == ' ') ++i;
    const std::size_t b = i;
    while (i < text.size() && text[i] != ' ') ++i;
    if (i > b) words.push_back(text.substr(b, i - b));
  }
}

// One piece of the list between commas, semicolons and conjunctions.
struct Piece {
  std::string conjunction;  // «and», «&» (or several) before the piece, or empty
  std::vector<std::string_view> words;
  bool et_al = false;  // the piece is «et al.»
};

// A piece that ends a person: a whole name (given first, or a family name
// with its initials), or given names or initials after a lone family name.
bool EndsPerson(const std::vector<Piece>& pieces, WordList current) {
  if (current.empty()) return false;
  if (IsGivenFirst(current) || IsFamilyInitials(current)) return true;
  if (IsNameInitials(current.back())) return true;
  return current.size() <= 3 && !pieces.empty() && IsFamilyOnly(pieces.back().words) &&
         IsGivenPart(current);
}

// Cuts the list into pieces at commas, semicolons, conjunctions and «et al.».
std::vector<Piece> Pieces(std::string_view body, bool closing_period, bool& changed,
                          bool& bracketed_et_al) {
  std::vector<Piece> pieces;
  std::vector<std::string_view> words;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= body.size(); ++i) {
    if (i < body.size() && body[i] != ',' && body[i] != ';') continue;
    Words(body.substr(start, i - start), words);
    Piece piece;
    auto flush = [&pieces, &piece]() {
      if (!piece.words.empty()) {
        pieces.push_back(std::move(piece));
        piece = Piece{};
      }
    };
    for (std::size_t k = 0; k < words.size(); ++k) {
      const std::string_view w = words[k];
      const bool german = w == "u." && k + 1 < words.size() && words[k + 1].starts_with('a') &&
                          words[k + 1].size() <= 2;  // «u. a.», «und andere»
      // «[et al.]»: written «et al.», which the name form holds; its
      // brackets would read as names.
      const bool bracketed = w == "[et" && k + 1 < words.size() &&
                             (words[k + 1] == "al" || words[k + 1].starts_with("al.]"));
      if (bracketed) {
        bracketed_et_al = true;
        changed = true;
      }
      if ((IsEt(w) || german || bracketed) && k + 1 < words.size() &&
          (IsAl(words[k + 1]) || german || bracketed)) {
        if (!piece.words.empty()) changed = true;  // «Wilson S. et al» gets its comma
        const bool at_end = words[k + 1].data() + words[k + 1].size() == body.data() + body.size();
        const std::string_view second = words[k + 1];
        const bool closed = second == "al." || second == "a." ||
                            ((second == "al" || second == "a") && at_end && closing_period);
        if ((w != "et" && w != "u.") || !closed) {
          changed = true;
        }
        flush();
        Piece et_al;
        et_al.conjunction = piece.conjunction;
        et_al.et_al = true;
        et_al.words = {bracketed ? w.substr(1) : w, words[k + 1]};
        pieces.push_back(std::move(et_al));
        piece = Piece{};
        ++k;
        continue;
      }
      const bool foreign = IsForeignConjunction(w) && k + 1 < words.size() &&
                           IsCapital(words[k + 1].front()) &&
                           (piece.words.empty() ? !pieces.empty() && !pieces.back().et_al
                                                : EndsPerson(pieces, piece.words));
      if (IsConjunction(w) || foreign) {
        flush();
        if (!piece.conjunction.empty()) piece.conjunction += ' ';
        if (foreign || w == "und") {
          piece.conjunction += '&';
          changed = true;
        } else {
          piece.conjunction.append(w);
        }
        continue;
      }
      piece.words.push_back(w);
    }
    if (!piece.words.empty() || !piece.conjunction.empty()) pieces.push_back(std::move(piece));
    start = i + 1;
  }
  return pieces;
}

// «Goldman JM Majhail NS Klein JP»: Vancouver entries without commas, a
// family name (with particles) and its bare initials, two or more times.
// Returns where each person ends, or nothing.
std::vector<std::size_t> VancouverRun(WordList w) {
  std::vector<std::size_t> ends;
  std::size_t begin = 0;
  for (std::size_t i = 0; i < w.size(); ++i) {
    if (!IsBareInitials(w[i])) continue;
    if (!IsFamilyOnly(w.subspan(begin, i - begin))) return {};
    ends.push_back(i + 1);
    begin = i + 1;
  }
  if (begin != w.size() || ends.size() < 2) return {};
  return ends;
}

// «Hollander, E. Bartz, J. Chaplin, W.»: each piece between the commas holds
// the initials of one person and the family name of the next. The name
// normalization reads that as typed.
bool IsShiftedList(const std::vector<Piece>& pieces) {
  std::size_t n = pieces.size();
  while (n > 0 && pieces[n - 1].et_al) --n;
  if (n < 3 || pieces[0].words.size() != 1 || !IsFamilyName(pieces[0].words[0])) return false;
  const auto& last = pieces[n - 1].words;
  for (std::string_view w : last) {
    if (!IsNameInitials(w)) return false;
  }
  for (std::size_t p = 1; p + 1 < n; ++p) {
    const auto& w = pieces[p].words;
    if (w.size() < 2 || !IsFamilyName(w.back())) return false;
    for (std::size_t i = 0; i + 1 < w.size(); ++i) {
      if (!IsDottedInitials(w[i])) return false;
    }
  }
  return true;
}

// «Bogoljub CIRIC, Hong DAI»: family names in capitals, which a rewrite
// would take for initials; a word of five capitals or more shows them, not
// initials with a suffix written onto them («Melton LJIII»).
bool HasCapitalFamilyNames(std::string_view body) {
  return AnyWord(body, [](std::string_view w) {
    while (!w.empty() && !kAlphaNumerics.Contains(w.back())) w.remove_suffix(1);
    for (std::string_view suffix : {"III", "II", "IV"}) {
      if (w.ends_with(suffix) && IsBareInitials(w.substr(0, w.size() - suffix.size())) &&
          w.size() - suffix.size() <= 3) {
        return false;
      }
    }
    std::size_t capitals = 0;
    for (char c : w) {
      capitals = IsCapital(c) ? capitals + 1 : 0;
      if (capitals >= 5) return true;
    }
    return false;
  });
}

// A body's name among the pieces: a body word (IsBodyName), unless its piece
// is a family name and initials alone («Xu D, Bureau Y», «Altman DG, Group
// P.»: a person of a Vancouver list).
bool HoldsBody(const std::vector<Piece>& pieces) {
  for (const Piece& piece : pieces) {
    const auto& w = piece.words;
    if (w.size() == 2 && IsFamilyName(w[0]) && IsNameInitials(w[1])) continue;
    for (std::string_view word : w) {
      if (IsBodyName(word)) return true;
    }
  }
  return false;
}

// «SJ.» at the end of «Pocock SJ.»: bare Vancouver initials followed by the
// list's closing period, which reads like one dotted initial but is not.
bool IsBareInitialsWithStop(std::string_view w) {
  if (w.size() < 3 || w.back() != '.') return false;
  for (std::size_t i = 0; i + 1 < w.size(); ++i) {
    if (!IsCapital(w[i])) return false;
  }
  return true;
}

// «Oak, A., Elm, B. C., & Ash, C.», «Oak A. B., van Elm C.»: each piece
// between commas one family name, or family names and then dotted initials,
// after an «and» or «&» at most. Such a list is read as typed.
bool IsPlainFamilyFirst(std::string_view body) {
  std::size_t start = 0;
  for (std::size_t i = 0; i <= body.size(); ++i) {
    if (i < body.size() && body[i] != ',' && body[i] != ';') continue;
    std::string_view piece = body.substr(start, i - start);
    start = i + 1;
    while (piece.starts_with(' ')) piece.remove_prefix(1);
    while (piece.ends_with(' ')) piece.remove_suffix(1);
    if (piece.starts_with("& ")) piece.remove_prefix(2);
    if (piece.starts_with("and ")) piece.remove_prefix(4);
    if (piece.find(' ') == std::string_view::npos) {
      if (IsBareInitialsWithStop(piece)) return false;
      if (!IsFamilyName(piece) && !IsInitial(piece)) return false;
      continue;
    }
    // Family names first, then dotted initials only.
    bool initials = false;
    for (std::size_t b = 0; b < piece.size();) {
      std::size_t e = piece.find(' ', b);
      if (e == std::string_view::npos) e = piece.size();
      const std::string_view w = piece.substr(b, e - b);
      b = e + 1;
      if (w.empty()) continue;
      if (w == "&" || w == "and") {
        initials = false;
      } else if (IsBareInitialsWithStop(w)) {
        return false;
      } else if (IsInitial(w)) {
        initials = true;
      } else if (initials || (!IsFamilyName(w) && !IsParticle(w))) {
        return false;
      }
    }
    if (!initials) return false;  // «John Smith»: a person given name first
  }
  return true;
}

// Given names that show themselves as such: an initial among them, or
// two words or more («Thomas S.», «John Paul»).
bool ShowsGiven(WordList w) {
  if (w.size() >= 2) return true;
  for (std::string_view word : w) {
    if (IsNameInitials(word)) return true;
  }
  return false;
}

// «Otter, Samuel, and Sanborn, Geoffrey», «Kuhn, Thomas»: the pieces pair
// as family name, then given names, a conjunction only before a family
// name; with two persons or more a conjunction or an initial among the
// given names must show the pairing.
bool PairsFamilyGiven(const std::vector<Piece>& pieces) {
  std::size_t n = pieces.size();
  while (n > 0 && pieces[n - 1].et_al) --n;
  if (n < 2 || n % 2 != 0) return false;
  bool shown = n == 2;
  for (std::size_t p = 0; p < n; p += 2) {
    if (pieces[p].et_al || !IsFamilyOnly(pieces[p].words)) return false;
    if (!pieces[p + 1].conjunction.empty() || !IsGivenPart(pieces[p + 1].words)) return false;
    if ((p > 0 && !pieces[p].conjunction.empty()) || ShowsGiven(pieces[p + 1].words)) shown = true;
  }
  return shown;
}

// Where the list lets a person written given name first hold initials
// without periods (BareInitials): nowhere beyond a leading capital in a
// Vancouver list («Lander ES, Linton LM», whose «Lander ES Linton» would read
// as one person); after a given name elsewhere («Rhonda N Smith»), two or
// three of them only in a list of several pieces («Adam DI Kramer, Jamie E
// Guillory», not «Smith AB Jones»); at the front too where another person
// of the list begins with an initial or has initials alone after a comma
// («Zorn, TE, J Roper & CK Weaver»).
BareInitials BareForm(const std::vector<Piece>& pieces) {
  bool initial_led = false;
  std::size_t count = 0;
  for (std::size_t p = 0; p < pieces.size(); ++p) {
    WordList w = pieces[p].words;
    if (pieces[p].et_al || w.empty()) continue;
    ++count;
    const bool given_part = p > 0 && pieces[p].conjunction.empty() &&
                            IsFamilyOnly(pieces[p - 1].words) && IsGivenPart(w);
    const std::size_t k = w.size() - InitialsFromEnd(w);
    if (!given_part &&
        (!VancouverRun(w).empty() || (IsFamilyInitials(w) && IsBareInitials(w[k])))) {
      return BareInitials::kLeading;
    }
    const bool initials_only = std::all_of(w.begin(), w.end(), IsNameInitials);
    const bool led = w.size() >= 2 && IsGivenFirst(w) &&
                     (IsDottedInitials(w.front()) || IsBareInitials(w.front()));
    if ((given_part && initials_only) || led) initial_led = true;
  }
  return initial_led  ? BareInitials::kFront
         : count >= 2 ? BareInitials::kInside
                      : BareInitials::kInsideOne;
}

}  // namespace

std::string RewriteNames(std::string_view names, bool initials) {
  const QuestionCapital question(initials);
  // 1. The closing punctuation of the list stays at its end.
  std::size_t end = names.size();
  while (end > 0 && !kAlphaNumerics.Contains(names[end - 1])) --end;
  const std::string_view body = names.substr(0, end);
  std::string_view tail = names.substr(end);

  // 2. Pieces between commas, semicolons, conjunctions and «et al.».
  // Initials are written in such a list too; nothing else in it changes.
  if (!initials && IsPlainFamilyFirst(
                       names.substr(0, end < names.size() && names[end] == '.' ? end + 1 : end))) {
    return std::string(names);
  }
  bool changed = false;
  const bool closing_period = tail.starts_with('.');
  bool bracketed_et_al = false;
  const std::vector<Piece> pieces = Pieces(body, closing_period, changed, bracketed_et_al);
  // Whether `written` differs from the words `typed` of the list: a period
  // given to the last word is the list's closing one.
  const auto differs = [body, closing_period](WordList typed, std::string_view written) {
    const std::string_view text(
        typed.front().data(),
        static_cast<std::size_t>(typed.back().data() + typed.back().size() - typed.front().data()));
    if (text == written) return false;
    const bool at_end = text.data() + text.size() == body.data() + body.size();
    return !(at_end && closing_period && written.size() == text.size() + 1 &&
             written.starts_with(text) && written.back() == '.');
  };
  if (IsShiftedList(pieces) || HasCapitalFamilyNames(body) || HoldsBody(pieces)) {
    return std::string(names);
  }

  // 3. Entries. A family name alone takes the next piece as its given names
  // when that piece holds nothing else; a given-name-first piece is turned
  // round; initials get their periods.
  const bool pairs = initials && PairsFamilyGiven(pieces);
  const BareInitials bare = BareForm(pieces);
  std::string out;
  for (std::size_t p = 0; p < pieces.size(); ++p) {
    const Piece& piece = pieces[p];
    const auto& w = piece.words;
    std::string entry;
    if (!piece.conjunction.empty()) entry.append(piece.conjunction).append(" ");
    const Piece* next = p + 1 < pieces.size() ? &pieces[p + 1] : nullptr;
    const bool next_given =
        next != nullptr && next->conjunction.empty() && !next->et_al && IsGivenPart(next->words);
    if (piece.et_al) {
      // As typed, with one period after each word: «et al.», «Et al.», «u. a.».
      const std::string_view first = w[0].ends_with('.') ? w[0].substr(0, w[0].size() - 1) : w[0];
      entry.append(first);
      if (first == "u") entry += '.';
      entry += ' ';
      entry.append(w[1].substr(0, w[1].find('.'))).append(".");
    } else if (IsFamilyOnly(w) && next_given &&
               (w.size() == 1 || !IsGivenFirst(next->words, bare))) {
      // «García Márquez, G.», «Kuhn, Thomas S.», «Smith, John Paul»; but
      // «John Smith, Jane Doe» is two persons given name first.
      // «Hobsbawm, Eric, and Terence Ranger»: a person given name first
      // after the conjunction shows the piece before it as given names.
      const Piece* after = p + 2 < pieces.size() ? &pieces[p + 2] : nullptr;
      const bool chicago = after != nullptr && !after->conjunction.empty() && !after->et_al &&
                           IsGivenFirst(after->words, bare);
      const std::string given =
          GivenNames(next->words, 0, next->words.size(),
                     initials && (pairs || chicago || ShowsGiven(next->words)));
      if (differs(next->words, given)) changed = true;
      entry.append(Joined(w, 0, w.size())).append(", ").append(given);
      ++p;
    } else if (IsGivenFirst(w, bare)) {
      std::size_t family = w.size() - 1;
      // Particles go with the family name, with a capital too after a given
      // name («T.R. Ten Have», «Anna La Rocca»).
      while (family > 1 && (IsParticle(w[family - 1]) || IsCapitalParticle(w[family - 1]))) {
        --family;
      }
      entry.append(Joined(w, family, w.size()))
          .append(", ")
          .append(GivenNames(w, 0, family, initials));
      changed = true;
    } else if (const std::vector<std::size_t> ends = VancouverRun(w); !ends.empty()) {
      std::size_t begin = 0;
      for (std::size_t end_of_person : ends) {
        if (begin > 0) entry += ", ";
        entry.append(Joined(w, begin, end_of_person - 1))
            .append(" ")
            .append(DottedInitials(w[end_of_person - 1]));
        begin = end_of_person;
      }
      changed = true;
    } else if (IsFamilyInitials(w)) {
      const std::size_t k = w.size() - InitialsFromEnd(w);
      std::string dotted = DottedInitials(w[k]);
      if (k + 1 < w.size()) dotted.append(" ").append(w.back());
      if (differs(WordList(w).subspan(k), dotted)) changed = true;
      entry.append(Joined(w, 0, k)).append(" ").append(dotted);
    } else {
      entry.append(Joined(w, 0, w.size()));
    }
    if (entry.empty()) continue;
    if (!out.empty()) out += ", ";
    out += entry;
  }
  if (!changed) return std::string(names);
  if (bracketed_et_al && pieces.back().et_al) {
    if (tail.starts_with(".]")) tail.remove_prefix(2);
    if (tail.starts_with(']')) tail.remove_prefix(1);
  }
  // A final period of the last entry serves the list's closing one too.
  if (!out.empty() && out.back() == '.' && tail.starts_with('.')) tail.remove_prefix(1);
  out.append(tail);
  return out;
}

}  // namespace quillmark
