#ifndef QUILLMARK_OUTPUT_NAME_FORMAT_H_
#define QUILLMARK_OUTPUT_NAME_FORMAT_H_

#include <string>
#include <string_view>

namespace quillmark {

/// Rewrites a normalized name list («Alder J.K., Birch P.») by a
/// NameListFormat line: three order flags (positions 1-3), one unread
/// character, then six separator texts each ended by "!" (initials,
/// surname, pair, first, inner, last). An empty list stays empty and the
/// format is then not read. Never fails and always ends, whatever the format
/// holds:
/// - asterisks in the initials separator are literal text;
/// - a separator text without its closing "!" runs to the end of the format,
///   separator texts beyond the end are empty, and a missing order flag puts
///   the surname first;
/// - an entry without a blank between its first and last byte (also an empty
///   or one-byte entry) is copied as it stands;
/// - every entry is kept whole, however long the list or its initials;
/// - an entry «et al.» (blanks and control bytes around it aside) is written
///   as it stands, and as the last of two or more entries it follows the
///   inner separator instead of the pair or last one.
void FormatNames(std::string& names, std::string_view format);

/// True when the name-list entry `entry` names a body («World Health
/// Organization», «Bureau of Labor Statistics»): it holds a capitalised word
/// such as «Organization», «Institute» or «Society». Such an entry is one
/// whole name, not a surname with a given name.
bool NamesABody(std::string_view entry);

}  // namespace quillmark

#endif  // QUILLMARK_OUTPUT_NAME_FORMAT_H_
