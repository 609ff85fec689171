#ifndef QUILLMARK_PARSING_NUMBER_RULE_H_
#define QUILLMARK_PARSING_NUMBER_RULE_H_

#include <cstdint>
#include <string_view>

namespace quillmark {

/// Converts `text` to a signed 32-bit integer by the number rule: after
/// leading blanks (code 32 only), either an optional "+" or "-" and decimal
/// digits within the signed 32-bit range, or one of the prefixes "$", "x",
/// "X", "0x", "0X" and hexadecimal digits (at most eight significant ones,
/// their 32 bits taken as a signed value); nothing may follow the digits.
/// Returns true and sets `value` on success; returns false (leaving `value`
/// alone) for anything else, the empty text and blanks only included.
bool ConvertNumber(std::string_view text, std::int32_t& value) noexcept;

}  // namespace quillmark

#endif  // QUILLMARK_PARSING_NUMBER_RULE_H_
