#ifndef QUILLMARK_PARSING_TEXT_H_
#define QUILLMARK_PARSING_TEXT_H_

// Byte-level text routines shared by the parser, the name routines and the
// RTF finishing. Texts are Windows-1252 bytes in std::string. Where a routine
// is described with 1-based positions, it goes through CharAt/Mid/Find below,
// which hold the only translation to 0-based indices.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace quillmark {

/// A 1-based position in a text; 0 means "none".
using Pos = std::ptrdiff_t;

/// Length of `s` as a Pos.
constexpr Pos Len(std::string_view s) noexcept { return static_cast<Pos>(s.size()); }

/// Byte at 1-based position `pos` of `s`, or '\0' when `pos` is outside 1..size.
constexpr char CharAt(std::string_view s, Pos pos) noexcept {
  return (pos >= 1 && pos <= Len(s)) ? s[static_cast<std::size_t>(pos - 1)] : '\0';
}

/// Up to `len` bytes of `s` starting at 1-based `pos`; clamps instead of
/// throwing (a `pos` past the end gives the empty text). Defined here, as it
/// is called for nearly every step of the parser and the output routines.
constexpr std::string_view Mid(std::string_view s, Pos pos, Pos len) noexcept {
  if (pos < 1) {
    len += pos - 1;
    pos = 1;
  }
  if (len <= 0 || pos > Len(s)) return {};
  const Pos available = Len(s) - pos + 1;
  return {s.data() + (pos - 1), static_cast<std::size_t>(len < available ? len : available)};
}

/// Everything of `s` from 1-based `pos` on.
constexpr std::string_view From(std::string_view s, Pos pos) noexcept {
  if (pos < 1) pos = 1;
  if (pos > Len(s)) return {};
  return s.substr(static_cast<std::size_t>(pos - 1));
}

/// 1-based position of the first occurrence of `search` in `text` at or after
/// 1-based `start`; 0 when it does not occur or either text is empty.
Pos Find(std::string_view text, std::string_view search, Pos start = 1) noexcept;

/// Find for the single byte `c`, scanning in line: for short texts such as
/// template segments and name formats, where the call of Find and its memchr
/// cost more than the scan.
constexpr Pos FindByte(std::string_view text, char c, Pos start = 1) noexcept {
  if (start < 1) start = 1;
  for (Pos i = start; i <= Len(text); ++i) {
    if (text[static_cast<std::size_t>(i - 1)] == c) return i;
  }
  return 0;
}

/// Replaces byte `pos` (1-based, must be inside the text) by `c`.
void SetCharAt(std::string& s, Pos pos, char c) noexcept;

/// Inserts `what` before 1-based `pos`; a `pos` past the end appends.
void InsertAt(std::string& s, Pos pos, std::string_view what);

/// Deletes up to `count` bytes starting at 1-based `pos` (clamped).
void DeleteAt(std::string& s, Pos pos, Pos count) noexcept;

/// A locale-free set of byte values.
class ByteSet {
 public:
  constexpr ByteSet() = default;
  constexpr ByteSet(std::string_view members, std::initializer_list<int> ranges_lo_hi = {}) {
    for (unsigned char c : members) bits_[c] = true;
    const int* r = ranges_lo_hi.begin();
    for (std::size_t i = 0; i + 1 < ranges_lo_hi.size(); i += 2) {
      for (int c = r[i]; c <= r[i + 1]; ++c) bits_[static_cast<std::size_t>(c)] = true;
    }
  }
  constexpr bool Contains(char c) const { return bits_[static_cast<unsigned char>(c)]; }
  constexpr ByteSet Union(const ByteSet& other) const {
    ByteSet u = *this;
    for (std::size_t i = 0; i < u.bits_.size(); ++i) u.bits_[i] = bits_[i] || other.bits_[i];
    return u;
  }

 private:
  std::array<bool, 256> bits_{};
};

/// "0" to "9".
inline constexpr ByteSet kDigits{"0123456789"};
/// ASCII letters and the Windows-1252 letters 191-214, 216-246 and 248-254.
inline constexpr ByteSet kLetters{"", {'A', 'Z', 'a', 'z', 191, 214, 216, 246, 248, 254}};
/// Digits and Letters.
inline constexpr ByteSet kAlphaNumerics = kDigits.Union(kLetters);
/// Characters trimmed from field edges: blank & ' * , - . : ; en dash, em dash, soft hyphen.
inline constexpr ByteSet kEdgeChars{" &'*,-.:;", {150, 151, 173, 173}};

/// `c` in upper case when it is an ASCII letter; any other byte as it is.
constexpr char UpperAscii(char c) noexcept {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

/// `c` in lower case when it is an ASCII letter; any other byte as it is.
constexpr char LowerAscii(char c) noexcept {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

/// True for the ASCII letters A to Z and a to z.
constexpr bool IsAsciiLetter(char c) noexcept {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

/// True for the ASCII letters and the digits 0 to 9.
constexpr bool IsAsciiLetterOrDigit(char c) noexcept {
  return IsAsciiLetter(c) || (c >= '0' && c <= '9');
}

/// True when `text` is not empty and holds the digits 0 to 9 only.
constexpr bool AllDigits(std::string_view text) noexcept {
  if (text.empty()) return false;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

/// True for a blank or a control byte: a code from 0 to 32.
constexpr bool IsControlOrBlank(char c) noexcept { return static_cast<unsigned char>(c) <= 32; }

/// Removes every leading and trailing byte with a code from 0 to 32.
void Trim(std::string& text);
/// Removes every trailing byte with a code from 0 to 32.
void TrimRight(std::string& text);

/// Replaces `search` by `replacement` until none is left, occurrences that a
/// replacement forms with its neighbours included, in time linear in the text.
/// A `replacement` that holds `search` is not searched again, so it ends; an
/// empty `search` changes nothing.
void ReplaceAll(std::string& text, std::string_view search, std::string_view replacement);

/// 1-based position of the first four-byte window of `text` that converts by
/// the number rule to a value from 1455 to 2099, or 0 (also for texts shorter
/// than four bytes).
Pos FindYear(std::string_view text);

/// Removes EdgeChars from both ends of `text`. With `keep_period`, a single
/// period directly after the remaining text stays. Everything between the
/// two trimmed ends is kept, however long.
void TrimEdges(std::string& text, bool keep_period);

/// Cuts a number field down to the stretch that ends with its last digit. A
/// text shorter than two bytes is left as it is; one without any digit
/// becomes empty. When the first digit is not the first byte, the one byte
/// directly before the first digit is kept as well (so «e1234» and «S12» stay
/// whole) and anything before that byte goes.
void KeepDigitSpan(std::string& text);

/// 1 when `marker` occurs in `line`, else 0 (also when either is empty).
int HasMarker(std::string_view marker, std::string_view line) noexcept;

}  // namespace quillmark

#endif  // QUILLMARK_PARSING_TEXT_H_
