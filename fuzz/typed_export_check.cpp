// The exports of a list typed in UTF-8: the same document as the export of
// its Windows-1252 reading, but for characters the code page lacks.

#include <array>
#include <memory>
#include <string>
#include <string_view>

#include "control/control_file.h"
#include "engine/export_document.h"
#include "engine/text_input.h"
#include "fuzz/checks.h"
#include "parsing/line_reader.h"
#include "parsing/windows1252.h"
#include "platform/output_file.h"
#include "tests/engine/string_output.h"

namespace quillmark::fuzz {

namespace {

// What a byte of the input stands for in the list: bytes from 0xE0 on are
// characters of a small set (letters Windows-1252 has and lacks, a
// ligature, spaces, zero-width characters, quotes the parser drops), every
// other byte itself.
constexpr std::array<char32_t, 32> kCharacters = {
    0x00E9, 0x00FC, 0x0141,  0x0142, 0x0393, 0x03B1, 0x0416, 0x0436, 0x1EC7, 0x1EBF, 0x015F,
    0x011F, 0xFB01, 0x00A0,  0x2009, 0x200B, 0x200D, 0xFEFF, 0x201C, 0x201D, 0x2019, 0x2116,
    0x2013, 0x4E2D, 0x1F600, 0x0301, 0x00D8, 0x017D, 0x0152, 0x20AC, 0x2022, 0x00E6};

std::string TypedList(std::string_view input) {
  std::string list;
  for (const char c : input) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0xE0) {
      list += byte < 0x80 ? c : '?';  // no stray UTF-8 byte
      continue;
    }
    char bytes[4];
    list.append(bytes, EncodeUtf8(kCharacters[byte - 0xE0], bytes));
  }
  return list;
}

// `document` without the values of its "id" members: the keys of a typed
// list fold the letters the code page lacks, which the list as read has not.
std::string WithoutKeys(std::string document) {
  constexpr std::string_view kId = "\r\n    \"id\": \"";
  for (std::size_t at = document.find(kId); at != std::string::npos;
       at = document.find(kId, at + 1)) {
    const std::size_t begin = at + kId.size();
    document.erase(begin, document.find('"', begin) - begin);
  }
  return document;
}

std::string Export(const std::string& list, TextForm form, std::size_t* lost) {
  TextInput input = ReadText(std::make_unique<StringByteSource>(list), form);
  StringOutput output;
  const ControlFile control;
  const std::size_t n =
      ExportDocument(*input.file, control, ExportFormat::kCslJson, {1, 0}, output,
                     form == TextForm::kTyped ? input.encoding : TextEncoding::kWindows1252);
  if (lost != nullptr) *lost = n;
  return output.written;
}

// Reads one UTF-8 character at `at`; 0 bytes for a malformed one.
std::size_t NextCharacter(std::string_view text, std::size_t at, char32_t& c) {
  const auto b = static_cast<unsigned char>(text[at]);
  const std::size_t length = b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 0;
  if (length == 0 || at + length > text.size()) return 0;
  c = length == 1 ? b : b & (0x7F >> length);
  for (std::size_t k = 1; k < length; ++k) {
    const auto next = static_cast<unsigned char>(text[at + k]);
    if ((next & 0xC0) != 0x80) return 0;
    c = c << 6 | (next & 0x3F);
  }
  return length;
}

bool HasWindows1252Form(char32_t c) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return true;
  for (int byte = 0x80; byte < 0xA0; ++byte) {
    if (Windows1252ToUnicode(static_cast<unsigned char>(byte)) == c) return true;
  }
  return false;
}

}  // namespace

std::string CheckTypedExports(std::string_view input) {
  const std::string list = TypedList(input);
  std::size_t lost = 0;
  const std::string typed = WithoutKeys(Export(list, TextForm::kTyped, &lost));
  const std::string read = WithoutKeys(Export(list, TextForm::kWindows1252, nullptr));
  // The typed document with every character the code page lacks as "?"
  // (a zero-width one as nothing) is the document of the list as read.
  std::string folded;
  std::size_t kept = 0;
  for (std::size_t at = 0; at < typed.size();) {
    char32_t c = 0;
    const std::size_t length = NextCharacter(typed, at, c);
    if (length == 0) return "the typed export is not UTF-8";
    if (HasWindows1252Form(c)) {
      folded.append(typed, at, length);
    } else if (!(c == 0xFEFF || (c >= 0x200B && c <= 0x200D) || c == 0x2060)) {
      folded += '?';
      ++kept;
      if (list.find(typed.substr(at, length)) == std::string::npos) {
        return "the typed export holds a character the list does not";
      }
    }
    at += length;
  }
  if (folded != read) return "the typed export differs from the list as read beyond its characters";
  const auto marks = [](std::string_view text) {
    std::size_t n = 0;
    for (const char c : text) n += c == '?';
    return n;
  };
  // Every "?" of the document as read is given its character, kept as a
  // typed "?", or counted.
  if (marks(typed) > marks(read) || lost > marks(read) - kept) {
    return "the count of characters lost is wrong";
  }
  return {};
}

}  // namespace quillmark::fuzz
