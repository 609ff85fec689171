#ifndef QUILLMARK_MARKING_WORD_SHAPE_H_
#define QUILLMARK_MARKING_WORD_SHAPE_H_

#include <string>
#include <string_view>

namespace quillmark {

/// Writes `text` with ASCII and Windows-1252 capitals in lower case to `out`.
void LowerCase(std::string_view text, std::string& out);

/// `text` without the bytes at both ends that are neither letters nor digits.
std::string_view StripEdges(std::string_view text);

/// The token's shape with runs collapsed: capitals "A", small letters "a",
/// digits "9", every other byte itself («Smith,» gives «Aa,», «(2011).»
/// gives «(9).»). At most 12 bytes, written to `shape`.
void CollapsedShape(std::string_view text, std::string& shape);

/// Bit set of character facts of a token: a digit, only digits, a leading
/// capital, only capitals, a final period, comma, colon or semicolon,
/// brackets, a hyphen or dash, a slash, a quotation mark.
int CharFlags(std::string_view text);

/// True when the token holds a run of exactly four digits from 1455 to 2099.
bool HoldsYear(std::string_view text);

/// True for an initial: one or two letters followed by a period, possibly
/// repeated or joined by hyphens («J.», «J.-P.», «Th.»).
bool IsInitial(std::string_view text);

/// A small word list class of a lower-case word (English, German, French,
/// Spanish and Italian, in Windows-1252): 1 month, 2 «in», 3 editor word,
/// 4 page word, 5 volume word, 6 issue word, 7 «et»/«al», 8 publisher word,
/// 9 «and», 10 thesis, report or conference word, 11 «doi», 12 web word,
/// 13 name particle; 0 for any other word.
int WordClass(std::string_view lower_word);

}  // namespace quillmark

#endif  // QUILLMARK_MARKING_WORD_SHAPE_H_
