#include "output/html_text.h"

#include <array>
#include <cstdint>

namespace quillmark {

namespace {

// Code points of the bytes 128 to 159; 0 marks the five unassigned ones.
constexpr std::array<std::uint16_t, 32> kHighControls{
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

constexpr char32_t kReplacement = 0xFFFD;

char32_t CodePointOf(unsigned char byte) {
  if (byte == '\n') return byte;
  if (byte < 0x20) return 0x2400 + byte;
  if (byte == 0x7F) return 0x2421;
  if (byte < 0x80 || byte >= 0xA0) return byte;
  const std::uint16_t mapped = kHighControls[byte - 0x80];
  return mapped == 0 ? kReplacement : mapped;
}

void AppendCodePoint(char32_t c, std::string& out) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// The reference for one of the five characters that markup reserves, or
// an empty view for any other byte.
std::string_view ReferenceFor(char c) {
  switch (c) {
    case '&':
      return "&amp;";
    case '<':
      return "&lt;";
    case '>':
      return "&gt;";
    case '"':
      return "&quot;";
    case '\'':
      return "&#39;";
    default:
      return {};
  }
}

template <bool kEscape>
void Append(std::string_view text, std::string& out) {
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7F) {
      const std::string_view reference = kEscape ? ReferenceFor(c) : std::string_view{};
      if (reference.empty()) {
        out += c;
      } else {
        out += reference;
      }
      continue;
    }
    AppendCodePoint(CodePointOf(byte), out);
  }
}

}  // namespace

void AppendUtf8(std::string_view text, std::string& out) { Append<false>(text, out); }

void AppendHtml(std::string_view text, std::string& out) { Append<true>(text, out); }

void AppendHtmlUtf8(std::string_view utf8, std::string& out) {
  for (const char c : utf8) {
    const auto byte = static_cast<unsigned char>(c);
    const std::string_view reference = ReferenceFor(c);
    if ((byte < 0x20 && byte != '\n') || byte == 0x7F) {
      AppendCodePoint(CodePointOf(byte), out);
    } else if (reference.empty()) {
      out += c;
    } else {
      out += reference;
    }
  }
}

}  // namespace quillmark
