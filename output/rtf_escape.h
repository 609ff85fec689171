#ifndef QUILLMARK_OUTPUT_RTF_ESCAPE_H_
#define QUILLMARK_OUTPUT_RTF_ESCAPE_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace quillmark {

class ReferenceRecord;

/// Makes the backslashes of a text from the source file plain text in RTF,
/// except where they begin one of the few control words and symbols a user
/// types on purpose for formatting:
/// - the control words i, i0, b, b0, ul, ul0, ulnone, sub, super,
///   nosupersub, scaps, scaps0, endash, emdash, lquote, rquote, ldblquote and
///   rdblquote: the backslash, exactly the word's letters and digits, and
///   then no further letter or digit;
/// - the control symbols \' with two hexadecimal digits, \~, \-, \_, \{, \}
///   and \\ (both backslashes of it stay).
/// Every other backslash is doubled, so that RTF shows it and reads what
/// follows it as text («C:\temp» stays «C:\temp» in the document, a field
/// or an object cannot be started). A text without a backslash is left as
/// it is.
void EscapeSourceBackslashes(std::string& text);

/// The number of bytes, the backslash at `at` included, of the kept control
/// word or symbol (as listed above) that begins there, or 0 when it begins
/// none. REQUIRES: text[at] is a backslash.
std::size_t KeptCommandLength(std::string_view text, std::size_t at);

/// EscapeSourceBackslashes on every slot of `record`.
void EscapeSourceBackslashes(ReferenceRecord& record);

}  // namespace quillmark

#endif  // QUILLMARK_OUTPUT_RTF_ESCAPE_H_
