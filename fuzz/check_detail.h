#ifndef QUILLMARK_FUZZ_CHECK_DETAIL_H_
#define QUILLMARK_FUZZ_CHECK_DETAIL_H_

// What the property checks of fuzz/ share: showing a text in a failure
// description, splitting and trimming an input, and reading finished fields
// and RTF paragraphs.

#include <string>
#include <string_view>
#include <vector>

namespace quillmark::fuzz {

// Shows a text in a failure description with unprintable bytes escaped, cut
// to a readable length.
std::string Show(std::string_view text);

// Splits `text` at every `separator`, keeping empty parts.
std::vector<std::string_view> Split(std::string_view text, char separator);

// A control byte or a blank (every byte up to 32).
bool IsControlOrBlank(char c);

// The text without control bytes and blanks at its ends.
std::string_view Trimmed(std::string_view text);

// The ends of a finished field: no edge character (the blank included) at
// either end, except one period kept right after the text.
bool EdgesTrimmed(std::string_view text, bool keep_period);

// True when a paragraph's text before "\par" closes no group it did not
// open, leaves none open and does not end in a lone backslash.
bool Balanced(std::string_view paragraph);

}  // namespace quillmark::fuzz

#endif  // QUILLMARK_FUZZ_CHECK_DETAIL_H_
