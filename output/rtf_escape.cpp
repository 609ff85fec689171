#include "output/rtf_escape.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "parsing/reference_record.h"
#include "parsing/text.h"

namespace quillmark {

namespace {

// The control words a reference may carry: emphasis, sub- and superscript,
// small capitals, dashes and quotes.
constexpr std::array<std::string_view, 18> kKeptWords{
    "i",      "i0",     "b",      "b0",         "ul",        "ul0",
    "ulnone", "sub",    "super",  "nosupersub", "scaps",     "scaps0",
    "endash", "emdash", "lquote", "rquote",     "ldblquote", "rdblquote"};

// The control symbols kept after a backslash, apart from \' and its two
// hexadecimal digits.
constexpr std::string_view kKeptSymbols = "~-_{}\\";

bool IsHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

}  // namespace

std::size_t KeptCommandLength(std::string_view text, std::size_t at) {
  const std::string_view rest = text.substr(at + 1);
  if (rest.empty()) return 0;
  if (kKeptSymbols.find(rest[0]) != std::string_view::npos) return 2;
  if (rest[0] == '\'') {
    return rest.size() >= 3 && IsHexDigit(rest[1]) && IsHexDigit(rest[2]) ? 4 : 0;
  }
  std::size_t word = 0;
  while (word < rest.size() && IsAsciiLetterOrDigit(rest[word])) ++word;
  const std::string_view name = rest.substr(0, word);
  return std::find(kKeptWords.begin(), kKeptWords.end(), name) != kKeptWords.end() ? word + 1 : 0;
}

void EscapeSourceBackslashes(std::string& text) {
  std::size_t backslash = text.find('\\');
  if (backslash == std::string::npos) return;
  std::string escaped;
  escaped.reserve(text.size() + 8);
  std::size_t copied = 0;  // bytes of `text` already in `escaped`
  while (backslash != std::string::npos) {
    // Everything up to the backslash is plain text.
    escaped.append(text, copied, backslash - copied);
    // A kept word or symbol is copied whole (so the second backslash of
    // "\\" is not read again); any other backslash is doubled.
    const std::size_t kept = KeptCommandLength(text, backslash);
    if (kept > 0) {
      escaped.append(text, backslash, kept);
      copied = backslash + kept;
    } else {
      escaped.append("\\\\");
      copied = backslash + 1;
    }
    backslash = text.find('\\', copied);
  }
  escaped.append(text, copied, std::string::npos);
  text.swap(escaped);
}

void EscapeSourceBackslashes(ReferenceRecord& record) {
  for (int slot = 0; slot < kSlotCount; ++slot) EscapeSourceBackslashes(record[slot]);
}

}  // namespace quillmark
