/*
 * Gives the checks printable text for failure messages, and cuts or tests inputs as views that
 * stay valid only as long as the text they came from.
 */
#include "fuzz/check_detail.h"

#include "parsing/text.h"

namespace quillmark::fuzz {

std::string Show(std::string_view text) {
  std::string shown = "\"";
  for (std::size_t i = 0; i < text.size() && i < 200; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 32 && c < 127 && c != '"' && c != '\\') {
      shown += static_cast<char>(c);
    } else {
      static constexpr char kHex[] = "0123456789abcdef";
      shown += "\\x";
      // The high half comes first: byte 0xE9 gives 14 and 9, written as \xe9.
      shown += kHex[c >> 4];
      shown += kHex[c & 15];
    }
  }
  if (text.size() > 200) shown += "...";
  return shown + "\"";
}

std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find(separator, start);
    if (end == std::string_view::npos) {
      // What follows the last separator is a part even when empty, so an empty text gives one
      // empty part.
      parts.push_back(text.substr(start));
      return parts;
    }
    parts.push_back(text.substr(start, end - start));
    start = end + 1;
  }
}

// Without the cast, bytes from 0x80 up would be negative where char is signed and count as blanks.
bool IsControlOrBlank(char c) { return static_cast<unsigned char>(c) <= 32; }

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && IsControlOrBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsControlOrBlank(text.back())) text.remove_suffix(1);
  return text;
}

bool EdgesTrimmed(std::string_view text, bool keep_period) {
  if (text.empty()) return true;
  if (kEdgeChars.Contains(text.front())) return false;
  const char last = text.back();
  if (!kEdgeChars.Contains(last)) return true;
  // With `keep_period`, "Smith J." passes and "Smith J.." does not.
  return keep_period && last == '.' && text.size() >= 2 &&
         !kEdgeChars.Contains(text[text.size() - 2]);
}

}  // namespace quillmark::fuzz
