#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "marking/marker_detail.h"
#include "marking/word_shape.h"

// The words of name lists: what makes a word an initial, a family name, a
// given name or a body's word, and how a given name is written.
namespace quillmark::marker_detail {

namespace {

// Set while RewriteNames writes initials: a «?» (a letter the text could not
// hold, «?ukasz» for «Łukasz») then counts as a capital.
thread_local bool question_capital = false;

}  // namespace

bool IsCapital(char c) {
  const auto u = static_cast<unsigned char>(c);
  return (u >= 'A' && u <= 'Z') || (u >= 192 && u <= 222 && u != 215) ||
         (question_capital && c == '?');
}

namespace {

bool IsSmall(char c) {
  const auto u = static_cast<unsigned char>(c);
  return (u >= 'a' && u <= 'z') || (u >= 223 && u != 247);
}

}  // namespace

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

bool IsNameInitials(std::string_view w) { return IsDottedInitials(w) || IsBareInitials(w); }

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

namespace {

// Words of bodies that are no persons (English, German, French, Spanish,
// Italian). A stem ending in «~» matches any word it begins («Institut~»:
// «Institute», «Institution»); the others match the whole word, a plural
// «s» and closing punctuation aside («Board», not «Boardman»).
constexpr std::array<std::string_view, 42> kBodies{
    "Organi~",      "Associa~",     "Institut~",      "Society",    "Soci\xe9t\xe9", "Sociedad",
    "Societ\xe0",   "Gesellschaft", "Council",        "Conseil",    "Consejo",       "Agency",
    "Agence",       "Department",   "D\xe9partement", "Minist~",    "Committee",     "Comit\xe9",
    "Group",        "Groupe",       "Office",         "Bureau",     "Commission",    "Kommission",
    "Center",       "Centre",       "Zentrum",        "Universit~", "Foundation",    "Fondation",
    "Fundaci~",     "Stiftung",     "Board",          "Service",    "Verband",       "Verein",
    "Gewerkschaft", "Bundesamt",    "Akademie",       "Academy",    "Corporation",   "Consortium"};

// kBodies by first byte, and where the words of each first byte begin in
// it (those of byte c from kBodiesFrom[c] to kBodiesFrom[c + 1]).
constexpr std::array<std::string_view, kBodies.size()> kBodiesByFirst = [] {
  std::array<std::string_view, kBodies.size()> sorted = kBodies;
  std::sort(sorted.begin(), sorted.end(), [](std::string_view a, std::string_view b) {
    return static_cast<unsigned char>(a.front()) < static_cast<unsigned char>(b.front());
  });
  return sorted;
}();
constexpr std::array<std::uint8_t, 257> kBodiesFrom = [] {
  std::array<std::uint8_t, 257> from{};
  std::size_t at = 0;
  for (std::size_t c = 0; c < 256; ++c) {
    from[c] = static_cast<std::uint8_t>(at);
    while (at < kBodiesByFirst.size() &&
           static_cast<unsigned char>(kBodiesByFirst[at].front()) == c) {
      ++at;
    }
  }
  from[256] = static_cast<std::uint8_t>(at);
  return from;
}();

bool IsBodyWord(std::string_view w) {
  std::size_t e = w.size();
  while (e > 0 && !IsSmall(w[e - 1]) && !IsCapital(w[e - 1])) --e;
  const std::string_view word = w.substr(0, e);
  if (word.size() < 5) return false;
  const auto first = static_cast<unsigned char>(word.front());
  for (std::size_t k = kBodiesFrom[first]; k < kBodiesFrom[first + 1U]; ++k) {
    const std::string_view b = kBodiesByFirst[k];
    if (b.back() == '~' ? word.starts_with(b.substr(0, b.size() - 1))
                        : word == b || (word.size() == b.size() + 1 && word.starts_with(b) &&
                                        word.back() == 's')) {
      return true;
    }
  }
  return false;
}

}  // namespace

// A body's name: a body word, or a German compound cut before «und»
// («Verband der Beschäftigungs- und Arbeitstherapeuten»).
bool IsBodyName(std::string_view body) {
  return AnyWord(body, [](std::string_view w) {
    return IsBodyWord(w) || (w.size() >= 3 && w.back() == '-' && IsSmall(w[w.size() - 2]));
  });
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
// («Smith», «O'Neil», «Pérez-Higueras»); no initials, no capitals only. A
// letter of UTF-8 read as Windows-1252 («SchÃ¤ffer»: «Ã» and a byte of
// 0x80 to 0xBF) counts as a letter.
bool IsFamilyName(std::string_view w) {
  if (w.size() < 2 || !IsCapital(w.front())) return false;
  bool small = false;
  for (std::size_t i = 1; i < w.size(); ++i) {
    const auto u = static_cast<unsigned char>(w[i]);
    const auto before = static_cast<unsigned char>(w[i - 1]);
    if (IsSmall(w[i]) || (u >= 0x80 && u <= 0xbf && before >= 0xc2 && before <= 0xc5)) {
      small = true;
    } else if (!IsCapital(w[i]) && w[i] != '-' && w[i] != '\'' && u != 0x92) {
      return false;
    }
  }
  return small;
}

namespace {

// A given name or an initial before the family name.
bool IsGivenName(std::string_view w) { return IsDottedInitials(w) || IsFamilyName(w); }

bool HasBodyWord(WordList w) {
  for (std::string_view word : w) {
    if (IsBodyWord(word)) return true;
  }
  return false;
}

}  // namespace

// A piece written given name first: two to five words, the last a family
// name, the words before it given names or initials (name particles aside),
// and no word of a body («Institute», «Society»). A capital alone without
// its period is an initial only where the piece begins with one («W
// Eckhart», «J K Smith»), or where `bare` allows more (BareInitials).
bool IsGivenFirst(WordList w, BareInitials bare) {
  if (w.size() < 2 || w.size() > 5 || !IsFamilyName(w.back()) || HasBodyWord(w)) return false;
  const auto undotted = [](std::string_view word, std::size_t most) {
    return word.size() <= most && IsBareInitials(word);
  };
  const bool bare_front = undotted(w.front(), bare == BareInitials::kFront ? 3 : 1);
  const std::size_t inside = bare == BareInitials::kLeading     ? 0
                             : bare == BareInitials::kInsideOne ? 1
                                                                : 3;
  const auto given = [bare_front, inside, &undotted](std::string_view word) {
    return IsGivenName(word) || (bare_front && undotted(word, 1)) || undotted(word, inside);
  };
  if (!bare_front && !IsGivenName(w.front())) return false;
  for (std::size_t i = 1; i + 1 < w.size(); ++i) {
    if (!IsParticle(w[i]) && !given(w[i])) return false;
  }
  return true;
}

// «Van», «De», «Von»: a particle written with a capital, at the front of a
// family name («Van der Werf»).
bool IsCapitalParticle(std::string_view w) {
  if (w.size() < 2 || w.size() > 3 || w.front() < 'A' || w.front() > 'Z') return false;
  std::string small(w);
  small.front() = static_cast<char>(small.front() - 'A' + 'a');
  return IsParticle(small);
}

// A family name alone: one to three family-name words, particles before
// them («Smith», «van der Berg», «García Márquez»); after a particle with a
// capital the small ones may follow («Van der Werf»).
bool IsFamilyOnly(WordList w) {
  if (w.empty() || w.size() > 4 || HasBodyWord(w)) return false;
  bool family = false;
  for (std::size_t i = 0; i < w.size(); ++i) {
    if (IsFamilyName(w[i]) &&
        !(i + 1 < w.size() && IsCapitalParticle(w[i]) && IsParticle(w[i + 1]))) {
      family = true;
    } else if (family || !(IsParticle(w[i]) || IsCapitalParticle(w[i]))) {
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

namespace {

// «Jr», «Sr.», «III»: a word after the initials that belongs to the person.
bool IsNameSuffix(std::string_view w) {
  while (!w.empty() && (w.back() == '.' || w.back() == ',')) w.remove_suffix(1);
  return w == "Jr" || w == "Sr" || w == "II" || w == "III" || w == "IV";
}

}  // namespace

// How many words of `w` the initials of a family-first entry take their
// place before: 1, or 2 when a suffix («Jr») follows them.
std::size_t InitialsFromEnd(WordList w) { return w.size() >= 3 && IsNameSuffix(w.back()) ? 2 : 1; }

// A family name followed by its initials: «Lander ES», «de la Macorra JC»,
// «Smith J.K.», «Korit A.A», «Venditti FJ Jr».
bool IsFamilyInitials(WordList w) {
  if (w.size() < 2) return false;
  const std::size_t k = w.size() - InitialsFromEnd(w);
  if (!IsNameInitials(w[k])) return false;
  // «Bureau Y», «Group P»: a body's word alone before initials is a family name.
  return IsFamilyOnly(w.first(k)) || (k == 1 && IsFamilyName(w[0]));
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

namespace {

// A given name as typed; initials given their periods («JK» gives «J.K.»).
std::string GivenName(std::string_view w) {
  if (IsNameInitials(w)) return DottedInitials(w);
  return std::string(w);
}

}  // namespace

std::string Joined(WordList w, std::size_t begin, std::size_t end) {
  std::string out;
  for (std::size_t i = begin; i < end; ++i) {
    if (i > begin) out += ' ';
    out.append(w[i]);
  }
  return out;
}

namespace {

// A given name written as its initial: «Thomas» gives «T.», «Jean-Paul»
// «J.-P.»; initials, suffixes («Jr») and other words stay as GivenName has
// them.
std::string Initialled(std::string_view w) {
  if (IsNameInitials(w) || IsNameSuffix(w) || !IsFamilyName(w)) return GivenName(w);
  std::string out;
  for (std::size_t b = 0; b <= w.size();) {
    std::size_t e = w.find('-', b);
    if (e == std::string_view::npos) e = w.size();
    if (e == b || !IsCapital(w[b])) return GivenName(w);
    if (b > 0) out += '-';
    out += w[b];
    out += '.';
    b = e + 1;
  }
  return out;
}

}  // namespace

// The given names, separated by blanks («Thomas S.», «J. K.»), as initials
// when `initials`.
std::string GivenNames(WordList w, std::size_t begin, std::size_t end, bool initials) {
  std::string out;
  for (std::size_t i = begin; i < end; ++i) {
    if (i > begin) out += ' ';
    out += initials ? Initialled(w[i]) : GivenName(w[i]);
  }
  return out;
}

QuestionCapital::QuestionCapital(bool on) { question_capital = on; }
QuestionCapital::~QuestionCapital() { question_capital = false; }

}  // namespace quillmark::marker_detail
