#ifndef QUILLMARK_MARKING_WRAP_FACTS_H_
#define QUILLMARK_MARKING_WRAP_FACTS_H_

// The facts the wrapped-list joiner weighs to decide whether a line begins a
// reference, their fitted weights and the score. Internal to the joiner.

#include <array>
#include <cstddef>
#include <string_view>

namespace quillmark::wrap_internal {

/// The facts a decision "this line begins a reference" is weighed on. Each
/// is true or false; the decision is the sum of the weights of the true ones.
enum Fact : std::size_t {
  kBias,
  // How the line begins (one of these).
  kStartsLower,        // a small letter that begins no name particle
  kStartsParticle,     // «van der Berg»
  kStartsPunctuation,  // «,», «)», «&», a dash
  kStartsDigit,        // a number that is no citation number
  kStartsBracket,      // «(2003)», «(Eds.)»
  kStartsLinkWord,     // «In», «pp.», «doi», «and», «http»
  kStartsQuote,
  kStartsName,       // «Smith, J.», «Smith JK», «J. Smith»
  kStartsGivenName,  // «Florence Bistagne,»
  kStartsDitto,      // «———.»
  kStartsCapital,    // another capitalised word
  kStartsOther,
  kStartsNumber,      // a citation number «[12]», «12.», «(12)», «12)»
  kStartsBareNumber,  // «12 Smith»
  // The citation numbers.
  kNextNumber,        // the number after the last one that began a reference
  kNumberedNoNumber,  // a numbered list, the line without a number
  kNumberedOtherNumber,
  kLoneNumberBefore,  // the line before is a citation number alone
  // How the line before ends (one of these).
  kEndsWordHyphen,    // «Det-»
  kEndsNumberHyphen,  // «123-»
  kEndsComma,         // «,», «;», «:», «&», «(», «/», a dash
  kEndsOpenWord,      // «and», «of», «the», «und»
  kEndsLink,          // a DOI or URL
  kEndsLinkPeriod,    // a DOI or URL and a period
  kEndsPages,         // «123-145.»
  kEndsYearPeriod,    // «2003.»
  kEndsEtAl,          // «et al.»
  kEndsInitial,       // «J.», «Ed.»
  kEndsAbbreviation,  // «Phys.»
  kEndsPeriod,        // another word and a period
  kEndsYear,          // «2003», «(2003)»
  kEndsDigit,
  kEndsBracket,  // «)», «]»
  kEndsLowerWord,
  kEndsOther,
  // Lengths against the list's width W.
  kWouldFit80,  // the line's first word would have fitted within 0.8 W
  kWouldFit90,
  kWouldFit100,
  kBeforeBelow60,  // the line before ends before 0.6 W
  kBeforeBelow75,
  kBeforeBelow85,
  kBeforeBelow95,
  kBeforeLong,  // the line before reaches past 1.25 W: a reference on one line
  kLineLong,
  // Indents.
  kAtNextIndent,   // two indents in the list, this line at the second
  kAtStartIndent,  // at the first, the line before at the second
  kSameIndent,     // two indents in the list, both lines at one
  kDeeper,         // one indent in the list; this line deeper than the one before
  kShallower,
  // Blank lines.
  kBlankBefore,
  kNoBlankInBlankList,
  // The reference so far.
  kTwoLines,  // it has two lines or more
  kThreeLines,
  kFiveLines,
  kShortSoFar,     // it holds fewer than 80 bytes
  kLongSoFar,      // more than 250
  kVeryLongSoFar,  // more than 400
  kLineShort,      // this line ends before 0.6 W
  kManyInitials,   // three initials or more among its first ten words: a list of names
  kEarlyYear,      // a year among its first eight words
  kFactCount
};

/// Pairs of facts weighed together: how the line begins with how the line
/// before ends, and with how far its first word would have fitted.
constexpr std::size_t kStartKinds = kStartsBareNumber - kStartsLower + 1;
constexpr std::size_t kEndKinds = kEndsOther - kEndsWordHyphen + 1;
constexpr std::size_t kFitKinds = 4;
constexpr std::size_t kStartEndPairs = kFactCount;
constexpr std::size_t kStartFitPairs = kStartEndPairs + kStartKinds * kEndKinds;
constexpr std::size_t kWeightCount = kStartFitPairs + kStartKinds * kFitKinds;

using Facts = std::array<bool, kWeightCount>;

/// How the trimmed line `b` (not empty) begins: one of kStartsLower to
/// kStartsBareNumber.
Fact StartFact(std::string_view b);
/// How the trimmed line `a` (not empty) ends: one of kEndsWordHyphen to
/// kEndsOther.
Fact EndFact(std::string_view a);

/// The sum of the weights of the true facts: above 0, the line begins a reference.
int Score(const Facts& facts);

/// True when `a` ends in the middle of a reference: a hyphen, a comma, «and».
bool BreaksOff(std::string_view a);

/// True when the start of `b` and the end of `a` alone say that `b` goes on
/// with the reference of `a`.
bool PlainlyContinues(std::string_view a, std::string_view b);

}  // namespace quillmark::wrap_internal

#endif  // QUILLMARK_MARKING_WRAP_FACTS_H_
