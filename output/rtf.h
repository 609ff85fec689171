#ifndef QUILLMARK_OUTPUT_RTF_H_
#define QUILLMARK_OUTPUT_RTF_H_

#include <string>
#include <string_view>

namespace quillmark {

/// The first line of every RTF document (124 bytes, ending with a blank).
inline constexpr std::string_view kRtfHeader =
    "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033{\\fonttbl{\\f0\\froman\\fprq2\\fcharset0 "
    "Times New Roman;}}\\viewkind4\\uc1\\pard\\f0\\fs24 ";

/// The last line of every RTF document.
inline constexpr std::string_view kRtfTrailer = "\\par}";

/// Turns a rendered line into one RTF paragraph: tidies doubled punctuation,
/// the period or comma behind a "?" or "!", the period behind a period and
/// the end of an emphasis, and the separator left before the
/// final period (two passes), converts
/// the hash escapes, trims control bytes and blanks at both ends and appends
/// "\par". Never fails; a line shorter than two bytes at a pass has no byte
/// before its last to delete and passes as it stands.
void FinishRtfLine(std::string& line);

/// Keeps a finished paragraph (a text ending in "\par") from cutting the
/// document short. Its text before "\par" is read from the left, counting
/// open groups: a backslash followed by "{", "}" or a backslash is a control
/// symbol and is passed over whole, any other backslash alone; "{" opens a
/// group and "}" closes the innermost open one. A backslash is put before
/// every "}" that closes no group, every "{" still open at the end, and a
/// backslash that is the text's last byte outside a control symbol, so each
/// shows as itself. A paragraph that balances and does not end in such a
/// backslash is left byte for byte as it is.
void BalanceRtfParagraph(std::string& paragraph);

}  // namespace quillmark

#endif  // QUILLMARK_OUTPUT_RTF_H_
