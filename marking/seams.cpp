/*
 * Reduces the punctuation between neighbouring tokens to a small class number, by which the tagger
 * picks its transition scores. SeamOf packs up to three bytes into one integer, SeamClassOf takes
 * the left token's two back out for LeftClass, and FindSeamClasses does both along a line. The
 * right token's byte stays in the seam but does not affect the class.
 */
#include "marking/seams.h"

namespace quillmark {

namespace {

bool IsPunctuation(unsigned char c) {
  if (c >= '0' && c <= '9') return false;
  if ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') return false;
  return c < 0xC0 || c == 0xD7 || c == 0xF7;  // Windows-1252 letters from 0xC0 on
}

// Quotation marks of the languages in Windows-1252: " ' “ ” „ ‘ ’ « » ‹ ›.
bool IsQuote(unsigned char c) {
  return c == '"' || c == '\'' || c == 0x93 || c == 0x94 || c == 0x84 || c == 0x91 || c == 0x92 ||
         c == 0xAB || c == 0xBB || c == 0x8B || c == 0x9B;
}

// Hyphen, en dash, em dash.
bool IsDash(unsigned char c) { return c == '-' || c == 0x96 || c == 0x97; }

int LeftClass(unsigned char last, unsigned char before) {
  const bool bracket = before == ')' || before == ']';
  if (last == 0) return 0;
  // Tested before the switch, so a comma after a quotation mark gives 10, not 1.
  if (IsQuote(last) || IsQuote(before)) return 10;
  switch (last) {
    case ',':
      return bracket ? 8 : before == '.' ? 2 : 1;
    case '.':
      return bracket ? 7 : 3;
    case ':':
    case ';':
      return bracket ? 9 : last == ':' ? 4 : 5;
    case ')':
    case ']':
      return 6;
    case '&':
      return 11;
    default:
      return IsDash(last) ? 12 : 13;
  }
}

}  // namespace

std::uint32_t SeamOf(std::string_view left, std::string_view right) {
  std::uint32_t seam = 0;
  const std::size_t n = left.size();
  if (n >= 1 && IsPunctuation(static_cast<unsigned char>(left[n - 1]))) {
    seam = static_cast<unsigned char>(left[n - 1]);
    // Looked at only when the last byte is punctuation too: a token ending in a letter or digit
    // leaves both bytes 0.
    if (n >= 2 && IsPunctuation(static_cast<unsigned char>(left[n - 2])))
      seam |= std::uint32_t{static_cast<unsigned char>(left[n - 2])} << 8;
  }
  seam <<= 8;
  if (!right.empty() && IsPunctuation(static_cast<unsigned char>(right[0])))
    seam |= static_cast<unsigned char>(right[0]);
  return seam;
}

std::uint8_t SeamClassOf(std::uint32_t seam) {
  // «1997).» before a letter is 0x292E00: the casts keep 0x2E «.» and 0x29 «)», which gives class
  // 7.
  return static_cast<std::uint8_t>(
      LeftClass(static_cast<unsigned char>(seam >> 8), static_cast<unsigned char>(seam >> 16)));
}

void FindSeamClasses(std::string_view line, const std::vector<Token>& tokens,
                     std::vector<std::uint8_t>& classes) {
  classes.assign(tokens.size(), 0);
  for (std::size_t t = 1; t < tokens.size(); ++t) {
    classes[t] = SeamClassOf(SeamOf(TokenText(line, tokens[t - 1]), TokenText(line, tokens[t])));
  }
}

}  // namespace quillmark
