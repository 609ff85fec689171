#include "marking/word_shape.h"

#include <cstddef>
#include <utility>

#include "parsing/text.h"

namespace quillmark {

namespace {

bool IsUpper(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 192 && c <= 222 && c != 215);
}
bool IsLower(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 223 && c != 247); }
bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::string LowerCase(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    const auto u = static_cast<unsigned char>(c);
    if (IsUpper(u)) c = static_cast<char>(u + 32);
  }
  return out;
}

std::string_view StripEdges(std::string_view text) {
  std::size_t b = 0;
  std::size_t e = text.size();
  while (b < e && !kAlphaNumerics.Contains(text[b])) ++b;
  while (e > b && !kAlphaNumerics.Contains(text[e - 1])) --e;
  return text.substr(b, e - b);
}

std::string CollapsedShape(std::string_view text) {
  std::string shape;
  for (char c : text) {
    const auto u = static_cast<unsigned char>(c);
    const char s = IsUpper(u) ? 'A' : IsLower(u) ? 'a' : IsDigit(u) ? '9' : c;
    if (shape.empty() || shape.back() != s) shape.push_back(s);
    if (shape.size() == 12) break;
  }
  return shape;
}

int CharFlags(std::string_view text) {
  int flags = 0;
  bool all_digits = !text.empty();
  bool all_upper = false;
  bool any_letter = false;
  bool any_lower = false;
  for (char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (IsDigit(u))
      flags |= 1;
    else
      all_digits = false;
    if (IsUpper(u) || IsLower(u)) any_letter = true;
    if (IsLower(u)) any_lower = true;
    if (c == '(' || c == ')' || c == '[' || c == ']') flags |= 1 << 5;
    if (c == '-' || u == 150 || u == 151) flags |= 1 << 6;
    if (c == '/') flags |= 1 << 7;
    if (c == '"' || u == 0x93 || u == 0x94 || u == 0x91 || u == 0x92) flags |= 1 << 8;
  }
  all_upper = any_letter && !any_lower;
  if (all_digits) flags |= 1 << 1;
  if (!text.empty() && IsUpper(static_cast<unsigned char>(text.front()))) flags |= 1 << 2;
  if (all_upper) flags |= 1 << 3;
  if (!text.empty()) {
    const char last = text.back();
    if (last == '.') flags |= 1 << 9;
    if (last == ',') flags |= 1 << 10;
    if (last == ':' || last == ';') flags |= 1 << 11;
  }
  return flags;
}

bool HoldsYear(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    if (!IsDigit(static_cast<unsigned char>(text[i]))) {
      ++i;
      continue;
    }
    std::size_t j = i;
    int value = 0;
    while (j < text.size() && IsDigit(static_cast<unsigned char>(text[j]))) {
      if (j - i < 5) value = value * 10 + (text[j] - '0');
      ++j;
    }
    if (j - i == 4 && value >= 1455 && value <= 2099) return true;
    i = j;
  }
  return false;
}

bool IsInitial(std::string_view text) {
  std::size_t i = 0;
  bool any = false;
  while (i < text.size()) {
    std::size_t letters = 0;
    while (i < text.size() && (IsUpper(static_cast<unsigned char>(text[i])) ||
                               (letters > 0 && IsLower(static_cast<unsigned char>(text[i]))))) {
      ++i;
      ++letters;
    }
    if (letters == 0 || letters > 2 || i >= text.size() || text[i] != '.') return false;
    ++i;
    any = true;
    if (i < text.size() && text[i] == '-') ++i;
  }
  return any;
}

int WordClass(std::string_view w) {
  static constexpr std::pair<std::string_view, int> kWords[] = {
      {"jan", 1},
      {"january", 1},
      {"feb", 1},
      {"february", 1},
      {"mar", 1},
      {"march", 1},
      {"apr", 1},
      {"april", 1},
      {"may", 1},
      {"jun", 1},
      {"june", 1},
      {"jul", 1},
      {"july", 1},
      {"aug", 1},
      {"august", 1},
      {"sep", 1},
      {"sept", 1},
      {"september", 1},
      {"oct", 1},
      {"october", 1},
      {"nov", 1},
      {"november", 1},
      {"dec", 1},
      {"december", 1},
      {"spring", 1},
      {"summer", 1},
      {"autumn", 1},
      {"fall", 1},
      {"winter", 1},
      {"in", 2},
      {"dans", 2},
      {"ed", 3},
      {"eds", 3},
      {"editor", 3},
      {"editors", 3},
      {"edited", 3},
      {"hrsg", 3},
      {"hg", 3},
      {"dir", 3},
      {"p", 4},
      {"pp", 4},
      {"page", 4},
      {"pages", 4},
      {"s", 4},
      {"vol", 5},
      {"volume", 5},
      {"bd", 5},
      {"vols", 5},
      {"no", 6},
      {"nr", 6},
      {"issue", 6},
      {"n", 6},
      {"et", 7},
      {"al", 7},
      {"press", 8},
      {"university", 8},
      {"publishers", 8},
      {"publishing", 8},
      {"verlag", 8},
      {"inc", 8},
      {"ltd", 8},
      {"books", 8},
      {"publications", 8},
      {"company", 8},
      {"co", 8},
      {"and", 9},
      {"und", 9},
      {"thesis", 10},
      {"dissertation", 10},
      {"report", 10},
      {"phd", 10},
      {"doctoral", 10},
      {"proceedings", 10},
      {"conference", 10},
      {"symposium", 10},
      {"workshop", 10},
      {"doi", 11},
      {"http", 12},
      {"https", 12},
      {"www", 12},
      {"retrieved", 12},
      {"available", 12},
      {"accessed", 12},
      {"van", 13},
      {"von", 13},
      {"de", 13},
      {"der", 13},
  };
  for (const auto& [word, cls] : kWords) {
    if (word == w) return cls;
  }
  return 0;
}

}  // namespace quillmark
