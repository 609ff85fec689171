/*
 * Turns text into UTF-8 for a page, byte by byte. Windows-1252 input runs through one loop that
 * copies printable ASCII and sends the other bytes through CodePointOf; a template flag decides
 * whether markup characters are escaped. Input already in UTF-8 has its own loop, which shares the
 * references and the control pictures.
 */
#include "output/html_text.h"

#include "parsing/windows1252.h"

namespace quillmark {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

char32_t CodePointOf(unsigned char byte) {
  if (byte == '\n') return byte;
  // A tab (0x09), for example, becomes U+2409.
  if (byte < 0x20) return 0x2400 + byte;
  if (byte == 0x7F) return 0x2421;
  return IsUnassignedWindows1252(byte) ? kReplacement : Windows1252ToUnicode(byte);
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
    AppendUtf8CodePoint(CodePointOf(byte), out);
  }
}

}  // namespace

void AppendUtf8(std::string_view text, std::string& out) { Append<false>(text, out); }

void AppendHtml(std::string_view text, std::string& out) { Append<true>(text, out); }

void AppendHtmlUtf8(std::string_view utf8, std::string& out) {
  for (const char c : utf8) {
    const auto byte = static_cast<unsigned char>(c);
    const std::string_view reference = ReferenceFor(c);
    // Bytes from 0x80 up must not reach CodePointOf here: they are parts of UTF-8 sequences and
    // are copied unchanged. The reserved characters are ASCII, so a reference never splits a
    // sequence.
    if ((byte < 0x20 && byte != '\n') || byte == 0x7F) {
      AppendUtf8CodePoint(CodePointOf(byte), out);
    } else if (reference.empty()) {
      out += c;
    } else {
      out += reference;
    }
  }
}

}  // namespace quillmark
