#ifndef QUILLMARK_MARKING_WORD_LISTS_H_
#define QUILLMARK_MARKING_WORD_LISTS_H_

#include <cstdint>
#include <string_view>

namespace quillmark {

/// What the dictionary words built into the program say of one token, as bits.
struct DictionaryCode {
  static constexpr std::uint8_t kEnglishSmall = 0x01;    // an English word in small letters
  static constexpr std::uint8_t kEnglishCapital = 0x02;  // an English name (given, place, people)
  static constexpr std::uint8_t kSpanish = 0x04;         // a Spanish word
  static constexpr std::uint8_t kLetters = 0x08;         // the token holds a word of letters
};

/// The dictionary facts of a token: every word of two letters or more in it
/// (compared without case and accents; digits and punctuation break words)
/// must hold a fact for the token to have it («Self-efficacy:» is an English
/// word). 0 for a token without such a word, kLetters alone for an unknown
/// one. The lists are data/word-lists/words.qwl (see SOURCES.md there).
std::uint8_t DictionaryFacts(std::string_view token);

}  // namespace quillmark

#endif  // QUILLMARK_MARKING_WORD_LISTS_H_
