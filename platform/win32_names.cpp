/*
 * Turns program byte strings into the UTF-16 that wide Win32 calls take and back into UTF-8, words
 * system error codes, and recognizes paths that lead to a device instead of a file. Both
 * conversions ask the system for the length first and then fill a string of exactly that size; a
 * failed conversion gives an empty string. No state is kept between calls.
 */
#include "platform/win32_names.h"

#include <array>

#include "parsing/text.h"
#include "platform/win32_api.h"

namespace quillmark::win32 {

namespace {

std::wstring ToWide(UINT code_page, DWORD flags, std::string_view text) {
  // The system call reports a size of 0 as an error, so empty text is answered here.
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  const int length = MultiByteToWideChar(code_page, flags, text.data(), size, nullptr, 0);
  if (length <= 0) return {};
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(code_page, flags, text.data(), size, wide.data(), length);
  return wide;
}

}  // namespace

std::wstring Widen(std::string_view name) {
  std::wstring wide = ToWide(CP_UTF8, MB_ERR_INVALID_CHARS, name);
  // For a non-empty name an empty result can only mean ill-formed UTF-8: a lone byte E9 fails the
  // strict reading and is read again in the ANSI code page.
  if (wide.empty() && !name.empty()) wide = ToWide(CP_ACP, 0, name);
  return wide;
}

std::string Narrow(std::wstring_view text) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  const int length =
      WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
  if (length <= 0) return {};
  std::string narrow(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), size, narrow.data(), length, nullptr, nullptr);
  return narrow;
}

std::string SystemReason(unsigned long error) {
  wchar_t text[512];
  // No arguments are passed, so inserts such as %1 must stay as they stand.
  DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                error, 0, text, 512, nullptr);
  while (length > 0 && (text[length - 1] == L'\r' || text[length - 1] == L'\n' ||
                        text[length - 1] == L' ' || text[length - 1] == L'.')) {
    --length;
  }
  if (length == 0) return "system error " + std::to_string(error);
  return Narrow(std::wstring_view(text, length));
}

bool NamesNoFile(std::string_view path) {
  // Calls that take a zero-terminated name would stop at the NUL and open a different, shorter
  // name.
  if (path.find('\0') != std::string_view::npos) return true;
  // The last part, up to its first period or colon, without trailing blanks.
  std::size_t begin = path.find_last_of("\\/");
  begin = begin == std::string_view::npos ? 0 : begin + 1;
  // Without this step "C:NUL" would be cut at its colon and tested as "C".
  if (begin == 0 && path.size() >= 2 && path[1] == ':') begin = 2;
  std::string_view stem = path.substr(begin);
  // "nul.tar.gz" gives "nul", and "NUL .txt" gives "NUL " before the blanks go.
  stem = stem.substr(0, stem.find_first_of(".:"));
  while (!stem.empty() && stem.back() == ' ') stem.remove_suffix(1);
  std::string upper;
  for (char c : stem) upper += UpperAscii(c);

  static constexpr std::array<std::string_view, 6> kDevices = {"CON", "PRN",    "AUX",
                                                               "NUL", "CONIN$", "CONOUT$"};
  for (std::string_view device : kDevices) {
    if (upper == device) return true;
  }
  const std::string_view head = std::string_view(upper).substr(0, 3);
  // Plain "COM" stays an ordinary name, and so does "COM10", whose rest "10" is not a single
  // digit.
  if (upper.size() > 3 && (head == "COM" || head == "LPT")) {
    const std::string_view number = std::string_view(upper).substr(3);
    if (number.size() == 1 && number[0] >= '0' && number[0] <= '9') return true;
    // The superscript digits one, two and three, in UTF-8 and in Windows-1252.
    for (std::string_view superscript :
         {"\xC2\xB9", "\xC2\xB2", "\xC2\xB3", "\xB9", "\xB2", "\xB3"}) {
      if (number == superscript) return true;
    }
  }
  return false;
}

}  // namespace quillmark::win32
