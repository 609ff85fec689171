#ifndef QUILLMARK_OUTPUT_HTML_TEXT_H_
#define QUILLMARK_OUTPUT_HTML_TEXT_H_

#include <string>
#include <string_view>

namespace quillmark {

/// Appends `text` (Windows-1252 bytes) to `out` as UTF-8. The five bytes
/// that Windows-1252 leaves unassigned become U+FFFD; control bytes other
/// than the line feed become their visible control pictures (U+2400 + code,
/// U+2421 for 127), so that a page shows them and stays well-formed.
void AppendUtf8(std::string_view text, std::string& out);

/// AppendUtf8, with & < > " ' written as character references, so the text
/// is safe both as element content and inside a quoted attribute.
void AppendHtml(std::string_view text, std::string& out);

/// Appends text that already is UTF-8, with the same five references.
void AppendHtmlUtf8(std::string_view utf8, std::string& out);

}  // namespace quillmark

#endif  // QUILLMARK_OUTPUT_HTML_TEXT_H_
