#ifndef QUILLMARK_PARSING_WINDOWS1252_H_
#define QUILLMARK_PARSING_WINDOWS1252_H_

// The program's texts are Windows-1252 bytes; this is the one table between
// them and Unicode, for the readers of UTF-8 and UTF-16 and the UTF-8 writers.

#include <array>
#include <cstddef>
#include <string>

namespace quillmark {

/// The code points of the bytes 0x80 to 0x9F. The five bytes the code page
/// leaves unassigned stand for the C1 control of the same number, as Windows
/// maps them.
inline constexpr std::array<char32_t, 32> kWindows1252High{
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

/// The code point of the byte `byte`.
constexpr char32_t Windows1252ToUnicode(unsigned char byte) noexcept {
  return byte >= 0x80 && byte < 0xA0 ? kWindows1252High[byte - 0x80] : byte;
}

/// True for the five bytes the code page leaves unassigned.
constexpr bool IsUnassignedWindows1252(unsigned char byte) noexcept {
  return byte >= 0x80 && byte < 0xA0 && kWindows1252High[byte - 0x80] == byte;
}

/// The byte of the code point `c`, or -1 when the code page has none.
constexpr int UnicodeToWindows1252(char32_t c) noexcept {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<int>(c);
  for (std::size_t i = 0; i < kWindows1252High.size(); ++i) {
    if (kWindows1252High[i] == c) return static_cast<int>(0x80 + i);
  }
  return -1;
}

/// Writes the UTF-8 bytes of the code point `c` (below 0x110000) to `out`,
/// which has room for four; returns how many there are.
constexpr std::size_t EncodeUtf8(char32_t c, char* out) noexcept {
  if (c < 0x80) {
    out[0] = static_cast<char>(c);
    return 1;
  }
  if (c < 0x800) {
    out[0] = static_cast<char>(0xC0 | (c >> 6));
    out[1] = static_cast<char>(0x80 | (c & 0x3F));
    return 2;
  }
  if (c < 0x10000) {
    out[0] = static_cast<char>(0xE0 | (c >> 12));
    out[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (c & 0x3F));
    return 3;
  }
  out[0] = static_cast<char>(0xF0 | (c >> 18));
  out[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
  out[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
  out[3] = static_cast<char>(0x80 | (c & 0x3F));
  return 4;
}

/// Appends the UTF-8 bytes of the code point `c` (below 0x110000).
inline void AppendUtf8CodePoint(char32_t c, std::string& out) {
  char bytes[4] = {};
  out.append(bytes, EncodeUtf8(c, bytes));
}

}  // namespace quillmark

#endif  // QUILLMARK_PARSING_WINDOWS1252_H_
