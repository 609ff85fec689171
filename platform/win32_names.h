#ifndef QUILLMARK_PLATFORM_WIN32_NAMES_H_
#define QUILLMARK_PLATFORM_WIN32_NAMES_H_

#include <string>
#include <string_view>

// File names and system texts between the program's byte strings and the
// wide-character Win32 calls. Private to the Windows platform layer.

namespace quillmark::win32 {

/// `name` for the wide-character calls: read as UTF-8, or in the ANSI code
/// page when it is not well-formed UTF-8 (a name typed on a console that
/// reads in that code page).
std::wstring Widen(std::string_view name);

/// `text` as UTF-8.
std::string Narrow(std::wstring_view text);

/// The system's own wording for an error code, without the final period.
std::string SystemReason(unsigned long error);

/// True when `path` can name no file: it holds a NUL byte, or its last part
/// is a device name (NUL, CON, AUX, PRN, COM0..9, LPT0..9, CONIN$, CONOUT$,
/// with any extension and trailing blanks).
bool NamesNoFile(std::string_view path);

}  // namespace quillmark::win32

#endif  // QUILLMARK_PLATFORM_WIN32_NAMES_H_
