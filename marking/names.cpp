#include "marking/names.h"

#include <array>
#include <cstddef>
#include <span>
#include <utility>
#include <vector>

#include "marking/word_shape.h"
#include "parsing/text.h"

namespace quillmark {

namespace {

using WordList = std::span<const std::string_view>;

bool IsCapital(char c) {
  const auto u = static_cast<unsigned char>(c);
  return (u >= 'A' && u <= 'Z') || (u >= 192 && u <= 222 && u != 215);
}

bool IsSmall(char c) {
  const auto u = static_cast<unsigned char>(c);
  return (u >= 'a' && u <= 'z') || (u >= 223 && u != 247);
}

// «JK», «OA», «B», «GIJM»: initials written together without periods
// (Vancouver).
bool IsBareInitials(std::string_view w) {
  if (w.empty() || w.size() > 4) return false;
  for (char c : w) {
    if (!IsCapital(c)) return false;
  }
  return true;
}

// «J.», «J.-P.», «J.K.», «A.A» (a last period missing): dotted initials.
bool IsDottedInitials(std::string_view w) {
  if (IsInitial(w)) return true;
  if (w.size() < 3 || w.find('.') == std::string_view::npos) return false;
  return IsInitial(std::string(w) + '.');
}

bool IsInitials(std::string_view w) { return IsDottedInitials(w) || IsBareInitials(w); }

// Lower-case words that belong to the family name that follows them.
bool IsParticle(std::string_view w) {
  static constexpr std::array<std::string_view, 16> kParticles{
      "van", "von", "de",  "der", "den", "la",  "le",  "du",
      "di",  "da",  "del", "dos", "ter", "ten", "des", "zu"};
  for (std::string_view p : kParticles) {
    if (p == w) return true;
  }
  return false;
}

// Words of bodies that are no persons (English, German, French, Spanish,
// Italian). A stem ending in «~» matches any word it begins («Institut~»:
// «Institute», «Institution»); the others match the whole word, a plural
// «s» and closing punctuation aside («Board», not «Boardman»).
bool IsBodyWord(std::string_view w) {
  static constexpr std::array<std::string_view, 42> kBodies{
      "Organi~",     "Associa~",     "Institut~",    "Society",    "Soci\xe9t\xe9",
      "Sociedad",    "Societ\xe0",   "Gesellschaft", "Council",    "Conseil",
      "Consejo",     "Agency",       "Agence",       "Department", "D\xe9partement",
      "Minist~",     "Committee",    "Comit\xe9",    "Group",      "Groupe",
      "Office",      "Bureau",       "Commission",   "Kommission", "Center",
      "Centre",      "Zentrum",      "Universit~",   "Foundation", "Fondation",
      "Fundaci~",    "Stiftung",     "Board",        "Service",    "Verband",
      "Verein",      "Gewerkschaft", "Bundesamt",    "Akademie",   "Academy",
      "Corporation", "Consortium"};
  std::size_t e = w.size();
  while (e > 0 && !IsSmall(w[e - 1]) && !IsCapital(w[e - 1])) --e;
  const std::string_view word = w.substr(0, e);
  if (word.size() < 5) return false;
  for (std::string_view b : kBodies) {
    if (b.front() != word.front()) continue;
    if (b.back() == '~' ? word.starts_with(b.substr(0, b.size() - 1))
                        : word == b || (word.size() == b.size() + 1 && word.starts_with(b) &&
                                        word.back() == 's')) {
      return true;
    }
  }
  return false;
}

// A body's name: a body word, or a German compound cut before «und»
// («Verband der Beschäftigungs- und Arbeitstherapeuten»).
bool IsBodyName(std::string_view body) {
  for (std::size_t b = 0; b < body.size();) {
    std::size_t e = body.find(' ', b);
    if (e == std::string_view::npos) e = body.size();
    const std::string_view w = body.substr(b, e - b);
    b = e + 1;
    if (IsBodyWord(w) || (w.size() >= 3 && w.back() == '-' && IsSmall(w[w.size() - 2]))) {
      return true;
    }
  }
  return false;
}

// «and» and «&» join two entries wherever they stand.
bool IsConjunction(std::string_view w) { return w == "and" || w == "&" || w == "und"; }

// The joining words of other languages: they join two entries only where a
// whole person stands before them («García, G. y Pérez, J.»), not inside a
// double family name («Ortega y Gasset»).
bool IsForeignConjunction(std::string_view w) {
  return w == "et" || w == "y" || w == "e" || w == "i" || w == "og";
}

bool IsEt(std::string_view w) { return w == "et" || w == "et." || w == "Et"; }
bool IsAl(std::string_view w) { return w == "al" || w == "al." || w == "al.," || w == "al.;"; }

// A family name: a capital, then small letters, hyphens or apostrophes
// («Smith», «O'Neil», «Pérez-Higueras»); no initials, no capitals only.
bool IsFamilyName(std::string_view w) {
  if (w.size() < 2 || !IsCapital(w.front())) return false;
  bool small = false;
  for (std::size_t i = 1; i < w.size(); ++i) {
    if (IsSmall(w[i])) {
      small = true;
    } else if (!IsCapital(w[i]) && w[i] != '-' && w[i] != '\'' &&
               static_cast<unsigned char>(w[i]) != 0x92) {
      return false;
    }
  }
  return small;
}

// A given name or an initial before the family name.
bool IsGivenName(std::string_view w) { return IsDottedInitials(w) || IsFamilyName(w); }

bool HasBodyWord(WordList w) {
  for (std::string_view word : w) {
    if (IsBodyWord(word)) return true;
  }
  return false;
}

// A piece written given name first: two to five words, the last a family
// name, the words before it given names or initials (name particles aside),
// and no word of a body («Institute», «Society»). A capital alone without
// its period is an initial only where the piece begins with one («W
// Eckhart», «J K Smith»).
bool IsGivenFirst(WordList w) {
  if (w.size() < 2 || w.size() > 5 || !IsFamilyName(w.back()) || HasBodyWord(w)) return false;
  const bool bare = w.front().size() == 1 && IsCapital(w.front().front());
  const auto given = [bare](std::string_view word) {
    return IsGivenName(word) || (bare && word.size() == 1 && IsCapital(word.front()));
  };
  if (!given(w.front())) return false;
  for (std::size_t i = 1; i + 1 < w.size(); ++i) {
    if (!IsParticle(w[i]) && !given(w[i])) return false;
  }
  return true;
}

// A family name alone: one to three family-name words, particles before
// them («Smith», «van der Berg», «García Márquez»).
bool IsFamilyOnly(WordList w) {
  if (w.empty() || w.size() > 4 || HasBodyWord(w)) return false;
  bool family = false;
  for (std::string_view word : w) {
    if (IsFamilyName(word)) {
      family = true;
    } else if (family || !IsParticle(word)) {
      return false;
    }
  }
  return family;
}

// Given names after a family name and its comma: one to three given names
// or initials («Thomas S.», «J. K.», «John Paul», «JK»).
bool IsGivenPart(WordList w) {
  if (w.empty() || w.size() > 3 || HasBodyWord(w)) return false;
  for (std::string_view word : w) {
    if (!IsGivenName(word) && !IsBareInitials(word)) return false;
  }
  return true;
}

// «Jr», «Sr.», «III»: a word after the initials that belongs to the person.
bool IsNameSuffix(std::string_view w) {
  while (!w.empty() && (w.back() == '.' || w.back() == ',')) w.remove_suffix(1);
  return w == "Jr" || w == "Sr" || w == "II" || w == "III" || w == "IV";
}

// How many words of `w` the initials of a family-first entry take their
// place before: 1, or 2 when a suffix («Jr») follows them.
std::size_t InitialsFromEnd(WordList w) { return w.size() >= 3 && IsNameSuffix(w.back()) ? 2 : 1; }

// A family name followed by its initials: «Lander ES», «de la Macorra JC»,
// «Smith J.K.», «Korit A.A», «Venditti FJ Jr».
bool IsFamilyInitials(WordList w) {
  if (w.size() < 2) return false;
  const std::size_t k = w.size() - InitialsFromEnd(w);
  if (!IsInitials(w[k])) return false;
  return IsFamilyOnly(w.first(k));
}

// Initials with their periods: «ES» gives «E.S.», «A.A» gives «A.A.»; three
// or four capitals stay one word, with one period after it («FJR.»).
std::string DottedInitials(std::string_view w) {
  if (IsInitial(w)) return std::string(w);
  if (IsBareInitials(w) && w.size() >= 3) return std::string(w) + '.';
  if (IsBareInitials(w)) {
    std::string out;
    for (char c : w) {
      out += c;
      out += '.';
    }
    return out;
  }
  return std::string(w) + '.';
}

// A given name as typed; initials given their periods («JK» gives «J.K.»).
std::string GivenName(std::string_view w) {
  if (IsInitials(w)) return DottedInitials(w);
  return std::string(w);
}

std::string Joined(WordList w, std::size_t begin, std::size_t end) {
  std::string out;
  for (std::size_t i = begin; i < end; ++i) {
    if (i > begin) out += ' ';
    out.append(w[i]);
  }
  return out;
}

// The given names, separated by blanks («Thomas S.», «J. K.»).
std::string GivenNames(WordList w, std::size_t begin, std::size_t end) {
  std::string out;
  for (std::size_t i = begin; i < end; ++i) {
    if (i > begin) out += ' ';
    out += GivenName(w[i]);
  }
  return out;
}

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
  if (IsInitials(current.back())) return true;
  return current.size() <= 3 && !pieces.empty() && IsFamilyOnly(pieces.back().words) &&
         IsGivenPart(current);
}

// Cuts the list into pieces at commas, semicolons, conjunctions and «et al.».
std::vector<Piece> Pieces(std::string_view body, bool closing_period, bool& changed) {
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
      if ((IsEt(w) || german) && k + 1 < words.size() && (IsAl(words[k + 1]) || german)) {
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
        et_al.words = {w, words[k + 1]};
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
    if (!IsInitials(w)) return false;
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
// would take for initials; a word of five capitals or more shows them.
bool HasCapitalFamilyNames(std::string_view body) {
  for (std::size_t b = 0; b < body.size();) {
    std::size_t e = body.find(' ', b);
    if (e == std::string_view::npos) e = body.size();
    const std::string_view w = body.substr(b, e - b);
    b = e + 1;
    std::size_t capitals = 0;
    for (char c : w) {
      capitals = IsCapital(c) ? capitals + 1 : 0;
      if (capitals >= 5) return true;
    }
  }
  return false;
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

}  // namespace

std::string RewriteNames(std::string_view names) {
  // 1. The closing punctuation of the list stays at its end.
  std::size_t end = names.size();
  while (end > 0 && !kAlphaNumerics.Contains(names[end - 1])) --end;
  const std::string_view body = names.substr(0, end);
  std::string_view tail = names.substr(end);

  // 2. Pieces between commas, semicolons, conjunctions and «et al.».
  if (IsPlainFamilyFirst(
          names.substr(0, end < names.size() && names[end] == '.' ? end + 1 : end))) {
    return std::string(names);
  }
  bool changed = false;
  const bool closing_period = tail.starts_with('.');
  const std::vector<Piece> pieces = Pieces(body, closing_period, changed);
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
  if (IsShiftedList(pieces) || HasCapitalFamilyNames(body) || IsBodyName(body)) {
    return std::string(names);
  }

  // 3. Entries. A family name alone takes the next piece as its given names
  // when that piece holds nothing else; a given-name-first piece is turned
  // round; initials get their periods.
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
    } else if (IsFamilyOnly(w) && next_given && (w.size() == 1 || !IsGivenFirst(next->words))) {
      // «García Márquez, G.», «Kuhn, Thomas S.», «Smith, John Paul»; but
      // «John Smith, Jane Doe» is two persons given name first.
      const std::string given = GivenNames(next->words, 0, next->words.size());
      if (differs(next->words, given)) changed = true;
      entry.append(Joined(w, 0, w.size())).append(", ").append(given);
      ++p;
    } else if (IsGivenFirst(w)) {
      std::size_t family = w.size() - 1;
      while (family > 1 && IsParticle(w[family - 1])) --family;
      entry.append(Joined(w, family, w.size())).append(", ").append(GivenNames(w, 0, family));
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
      std::string initials = DottedInitials(w[k]);
      if (k + 1 < w.size()) initials.append(" ").append(w.back());
      if (differs(WordList(w).subspan(k), initials)) changed = true;
      entry.append(Joined(w, 0, k)).append(" ").append(initials);
    } else {
      entry.append(Joined(w, 0, w.size()));
    }
    if (entry.empty()) continue;
    if (!out.empty()) out += ", ";
    out += entry;
  }
  if (!changed) return std::string(names);
  // A final period of the last entry serves the list's closing one too.
  if (!out.empty() && out.back() == '.' && tail.starts_with('.')) tail.remove_prefix(1);
  out.append(tail);
  return out;
}

}  // namespace quillmark
