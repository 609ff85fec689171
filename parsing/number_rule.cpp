/*
 * Strips leading blanks, picks the base from the prefix and hands the remaining digits to one of
 * two converters. Each converter assigns the output only after its last check, so a failed
 * conversion leaves the caller's value untouched.
 */
#include "parsing/number_rule.h"

#include <cstddef>

namespace quillmark {

namespace {

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool ConvertHex(std::string_view digits, std::int32_t& value) {
  if (digits.empty()) return false;
  std::uint32_t bits = 0;
  int significant = 0;
  for (char c : digits) {
    const int d = HexDigitValue(c);
    if (d < 0) return false;
    if (significant > 0 || d != 0) ++significant;
    // Leading zeros are not counted, so "$000000001" passes, while a ninth significant digit would
    // shift the top bits out of the 32.
    if (significant > 8) return false;
    bits = (bits << 4) | static_cast<std::uint32_t>(d);
  }
  // "$FFFFFFFF" becomes -1.
  value = static_cast<std::int32_t>(bits);
  return true;
}

bool ConvertDecimal(std::string_view text, std::int32_t& value) {
  bool negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return false;
  constexpr std::int64_t kLimit = std::int64_t{1} << 31;  // |INT32_MIN|
  std::int64_t magnitude = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    magnitude = magnitude * 10 + (c - '0');
    // Testing after every digit keeps the 64-bit magnitude from overflowing, however long the
    // text. 2147483648 passes here because it is valid after "-".
    if (magnitude > kLimit) return false;
  }
  if (!negative && magnitude == kLimit) return false;
  value = static_cast<std::int32_t>(negative ? -magnitude : magnitude);
  return true;
}

}  // namespace

bool ConvertNumber(std::string_view text, std::int32_t& value) noexcept {
  std::size_t blanks = 0;
  while (blanks < text.size() && text[blanks] == ' ') ++blanks;
  text.remove_prefix(blanks);
  if (text.empty()) return false;
  if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    return ConvertHex(text.substr(2), value);
  }
  if (text[0] == '$' || text[0] == 'x' || text[0] == 'X') return ConvertHex(text.substr(1), value);
  return ConvertDecimal(text, value);
}

}  // namespace quillmark
