#ifndef QUILLMARK_PARSING_LINE_PARSER_H_
#define QUILLMARK_PARSING_LINE_PARSER_H_

#include <string>
#include <string_view>

#include "parsing/reference_record.h"

namespace quillmark {

/// Splits one source line (bytes, without its line end) into `record`, which
/// is cleared first. Never fails: a line without exactly one kind of
/// container marker ("*J", "*D", "*B") leaves only slot 0 filled, with the
/// filtered line followed by "*". Reuses the capacity of the record's texts,
/// so a record kept from line to line is refilled without new allocations for
/// the working line.
void ParseReference(std::string_view line, ReferenceRecord& record);

/// True for a byte that the parser's line filter keeps, or turns into a blank
/// (a tab, a no-break space), whatever its neighbours. The others are dropped
/// before any marker is looked for, except ‘ and ’ between two letters.
bool KeptByLineFilter(char c) noexcept;

/// Moves the text after the first `marker` in `working` up to the next
/// asterisk, or to the end of `working` (trailing control bytes and blanks
/// removed), into `field`, and deletes marker and text from `working`. Leaves
/// both alone when the marker does not occur.
void TakeMarkedText(std::string& working, std::string_view marker, std::string& field);

/// Moves the first number after the first `marker` in `working`, with the
/// letters and digits attached to it, into `field`; the marker stays. When no
/// digit follows the marker anywhere, `field` becomes empty and the marker
/// leaves `working` with its own text, up to the next asterisk (which stays).
/// REQUIRES: the last byte of `working` is not a digit.
void TakeMarkedNumber(std::string& working, std::string_view marker, std::string& field);

/// When `field` is empty, moves the last number among the last 12 bytes of
/// `working` (with one letter directly before it) into `field`. When the
/// |prefix|+2 bytes before it hold `prefix`, deletes from the start of the
/// word that holds it, with the blanks before that word, up to the number;
/// bytes of those |prefix|+2 that belong to an earlier word stay.
void TakeTrailingNumber(std::string& working, std::string_view prefix, std::string& field);

}  // namespace quillmark

#endif  // QUILLMARK_PARSING_LINE_PARSER_H_
