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

/// Turns a rendered line into one RTF paragraph: tidies doubled punctuation
/// and the separator left before the final period (two passes), converts
/// the hash escapes, trims control bytes and blanks at both ends and appends
/// "\par". Never fails; a line shorter than two bytes at a pass has no byte
/// before its last to delete and passes as it stands.
void FinishRtfLine(std::string& line);

}  // namespace quillmark

#endif  // QUILLMARK_OUTPUT_RTF_H_
