#ifndef QUILLMARK_MARKING_JOURNAL_NAMES_H_
#define QUILLMARK_MARKING_JOURNAL_NAMES_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "marking/tokens.h"

namespace quillmark {

/// What the known journal names say of one token, as bits.
struct JournalNameCode {
  static constexpr std::uint8_t kPlace = 0x07;         // 0 none, 1 alone, 2 first, 3 inside, 4 last
  static constexpr std::uint8_t kFullTitle = 0x08;     // the run is a full title
  static constexpr std::uint8_t kAbbreviation = 0x10;  // the run is an abbreviation
  static constexpr std::uint8_t kLength = 0x60;        // tokens in the run: 1, 2, 3, 4 or more
  static constexpr int kLengthShift = 5;
  // A token of one word that only abbreviations hold, where no longer name
  // before it covers it.
  static constexpr std::uint8_t kAbbreviatedWord = 0x80;
};

/// Finds the runs of tokens of `line` that spell a known journal name (a
/// full title or its abbreviation, compared without case, accents,
/// punctuation and the small words «of», «the», «and»...), the longest one
/// first from the left; a name begins at a token's start and may end inside
/// a token («Phys. Rev.D53»). Writes one code per token (JournalNameCode bits)
/// to `codes`. The names are built into the program
/// (data/journal-names/journal-names.txt, as the table journal-names.qjn).
void FindJournalNames(std::string_view line, const std::vector<Token>& tokens,
                      std::vector<std::uint8_t>& codes);

/// The words of `text` as the names are compared: Windows-1252 letters in
/// small letters without accents, digits, «&»; other bytes break words and
/// the small words are left out. Words are joined by one blank.
void JournalWords(std::string_view text, std::string& out);

}  // namespace quillmark

#endif  // QUILLMARK_MARKING_JOURNAL_NAMES_H_
