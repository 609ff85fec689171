#include "marking/names.h"

#include <array>
#include <cstddef>
#include <vector>

#include "marking/word_shape.h"
#include "parsing/text.h"

namespace quillmark {

namespace {

bool IsCapital(char c) {
  const auto u = static_cast<unsigned char>(c);
  return (u >= 'A' && u <= 'Z') || (u >= 192 && u <= 222 && u != 215);
}

// «J.», «J.-P.», «JK», «OA», «J»: initials in either notation.
bool IsInitials(std::string_view w) {
  if (IsInitial(w)) return true;
  if (w.empty() || w.size() > 3) return false;
  for (char c : w) {
    if (!IsCapital(c)) return false;
  }
  return true;
}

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

// Words of bodies that are no persons.
bool IsBodyWord(std::string_view w) {
  static constexpr std::array<std::string_view, 20> kBodies{
      "Organization", "Organisation", "Association", "Institute",  "Society",
      "Council",      "Agency",       "Department",  "Ministry",   "Committee",
      "Group",        "Office",       "Bureau",      "Commission", "Center",
      "Centre",       "University",   "Foundation",  "Board",      "Service"};
  for (std::string_view b : kBodies) {
    if (w.starts_with(b)) return true;
  }
  return false;
}

bool IsConjunction(std::string_view w) { return w == "and" || w == "&" || w == "und"; }

std::vector<std::string_view> Words(std::string_view text) {
  std::vector<std::string_view> words;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && text[i] == ' ') ++i;
    const std::size_t b = i;
    while (i < text.size() && text[i] != ' ') ++i;
    if (i > b) words.push_back(text.substr(b, i - b));
  }
  return words;
}

// One piece of the list between commas, semicolons and conjunctions.
struct Piece {
  std::string conjunction;  // «and», «&» (or several) before the piece, or empty
  std::vector<std::string_view> words;
};

// A family name: a capital, then small letters, hyphens or apostrophes
// («Smith», «O'Neil», «Pérez-Higueras»); no initials, no capitals only.
bool IsFamilyName(std::string_view w) {
  if (w.size() < 2 || !IsCapital(w.front())) return false;
  bool small = false;
  for (std::size_t i = 1; i < w.size(); ++i) {
    const auto u = static_cast<unsigned char>(w[i]);
    if ((u >= 'a' && u <= 'z') || u >= 223) {
      small = true;
    } else if (!IsCapital(w[i]) && w[i] != '-' && w[i] != '\'' && u != 0x92) {
      return false;
    }
  }
  return small;
}

// A given name or an initial before the family name.
bool IsGivenName(std::string_view w) { return IsInitial(w) || IsFamilyName(w); }

// A piece written given name first: two to five words, the last a family
// name, the words before it given names or initials (name particles aside),
// and no word of a body («Institute», «Society»).
bool IsGivenFirst(const std::vector<std::string_view>& w) {
  if (w.size() < 2 || w.size() > 5 || !IsFamilyName(w.back())) return false;
  for (std::size_t i = 0; i < w.size(); ++i) {
    if (IsBodyWord(w[i])) return false;
  }
  if (!IsGivenName(w.front())) return false;
  for (std::size_t i = 1; i + 1 < w.size(); ++i) {
    if (!IsParticle(w[i]) && !IsGivenName(w[i])) return false;
  }
  return true;
}

}  // namespace

std::string RewriteNames(std::string_view names) {
  // 1. The closing punctuation of the list stays at its end.
  std::size_t end = names.size();
  while (end > 0 && !kAlphaNumerics.Contains(names[end - 1])) --end;
  const std::string_view body = names.substr(0, end);
  const std::string_view tail = names.substr(end);

  // 2. Pieces between commas and semicolons, with their conjunctions.
  std::vector<Piece> pieces;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= body.size(); ++i) {
    if (i < body.size() && body[i] != ',' && body[i] != ';') continue;
    Piece piece;
    for (std::string_view w : Words(body.substr(start, i - start))) {
      if (IsConjunction(w)) {
        if (!piece.words.empty()) {
          pieces.push_back(piece);
          piece = Piece{};
        }
        if (!piece.conjunction.empty()) piece.conjunction += ' ';
        piece.conjunction.append(w);
        continue;
      }
      piece.words.push_back(w);
    }
    if (!piece.words.empty() || !piece.conjunction.empty()) pieces.push_back(piece);
    start = i + 1;
  }

  // 3. Entries: a lone family name takes the next piece as its given names;
  // a given-name-first piece is turned round.
  std::string out;
  bool turned = false;
  bool pending_family = false;
  for (const Piece& piece : pieces) {
    std::string entry;
    if (!piece.conjunction.empty()) entry.append(piece.conjunction).append(" ");
    const auto& w = piece.words;
    if (!pending_family && IsGivenFirst(w)) {
      std::size_t family = w.size() - 1;
      while (family > 1 && IsParticle(w[family - 1])) --family;
      for (std::size_t i = family; i < w.size(); ++i) {
        if (i > family) entry += ' ';
        entry.append(w[i]);
      }
      entry += ',';
      for (std::size_t i = 0; i < family; ++i) entry.append(" ").append(w[i]);
      turned = true;
      pending_family = false;
    } else {
      for (std::size_t i = 0; i < w.size(); ++i) {
        if (i > 0) entry += ' ';
        entry.append(w[i]);
      }
      const bool lone_name = w.size() == 1 && !IsInitials(w[0]) && !IsParticle(w[0]);
      pending_family = lone_name && !pending_family;
    }
    if (entry.empty()) continue;
    if (!out.empty()) out += ", ";
    out += entry;
  }
  if (!turned) return std::string(names);
  out.append(tail);
  return out;
}

}  // namespace quillmark
