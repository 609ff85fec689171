// The parts of MarkReference shared by its files: the spans the model's
// labels make, the marker plan, the doubt limits and the helpers that several
// parts use. Internal to marking/; marking/marker.h is the public header.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "marking/labels.h"
#include "marking/marker.h"
#include "marking/tagger.h"
#include "marking/tokens.h"
#include "parsing/reference_record.h"

namespace quillmark {
class ListLayout;
struct LineLayout;
}  // namespace quillmark

namespace quillmark::marker_detail {

// Which fields of a reference that needs a look are listed as doubtful
// (whether it needs one is the doubt trees' decision, doubt.cpp).
// Below this margin (in model units) a token's label counts as doubtful.
inline constexpr int kDoubtfulMargin = 5500;
// Below this lead over the next kind the container's kind counts as doubtful.
inline constexpr std::int64_t kDoubtfulKind = 20000;

// A run of tokens with one label: the bytes [begin, end) of the line.
struct Span {
  Label label;
  std::size_t begin;
  std::size_t end;
  int margin;  // the smallest margin of its tokens
};

// A marker (or other text) to go in before byte `at` of the line.
struct Insertion {
  std::size_t at;
  std::string text;
};

// A stretch [begin, end) of the line written anew (a rewritten name list).
struct Replacement {
  std::size_t begin;
  std::size_t end;
  std::string text;
};

// How the marked line is built, and what the parser should then read.
struct Plan {
  std::vector<Insertion> insertions;
  std::vector<Replacement> replacements;         // in line order, not overlapping
  std::array<std::string, kSlotCount> expected;  // by slot
  std::array<bool, kSlotCount> doubtful{};
  bool year_unread = false;               // set by CheckPlan
  std::array<bool, kSlotCount> unread{};  // by slot, set by CheckPlan
};

inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }
// Whether `t` is one of `words`, byte for byte.
inline bool IsOneOf(std::string_view t, std::span<const std::string_view> words) {
  return std::find(words.begin(), words.end(), t) != words.end();
}
inline bool IsLowerAscii(char c) { return c >= 'a' && c <= 'z'; }

// Shared helpers (label_corrections.cpp).
std::vector<std::pair<std::size_t, std::size_t>> DigitRuns(std::string_view line, std::size_t begin,
                                                           std::size_t end);
std::size_t YearAt(std::string_view line, std::size_t begin, std::size_t end);
std::size_t FindUpper(std::string_view line, std::string_view what);
std::size_t DoiPrefix(std::string_view text);
std::size_t AddressStart(std::string_view text);
// Token tests of the label corrections (boundary_corrections.cpp): a letter
// of Windows-1252, a digit in the token, its word class (WordClass) in lower
// case, an initial with its comma aside, a capital, a family name as a word
// («O'Toole,»).
bool IsLetter(char c);
bool HasDigit(std::string_view t);
int ClassOf(std::string_view token);
bool IsInitialToken(std::string_view t);
bool IsCapitalLetter(char c);
bool IsFamilyWord(std::string_view t);
// «MA», «D.C.», «USA,»: a state's or country's code (boundary_corrections.cpp).
bool IsPlaceCode(std::string_view t);
// Where a name list ends (name_boundaries.cpp), for MendFieldBoundaries.
void MendNameBoundaries(std::string_view line, const std::vector<Token>& tokens,
                        std::vector<Label>& labels);

// The label and span corrections (label_corrections.cpp).
std::vector<Span> Spans(std::string_view line, const std::vector<Token>& tokens,
                        const std::vector<Label>& labels, const std::vector<int>& margins);
void LabelCitationNumber(std::string_view line, const std::vector<Token>& tokens,
                         std::vector<Label>& labels);
void LabelLinks(std::string_view line, const std::vector<Token>& tokens, std::vector<Label>& labels,
                std::vector<int>& margins);
void JoinJournalAbbreviations(std::string_view line, const std::vector<Token>& tokens,
                              std::vector<Label>& labels);
void SmoothLabels(std::string_view line, const std::vector<Token>& tokens,
                  std::vector<Label>& labels, const std::vector<int>& margins);
// Boundaries without punctuation, and a place and a publisher in one run
// (boundary_corrections.cpp).
void MendFieldBoundaries(std::string_view line, const std::vector<Token>& tokens,
                         std::vector<Label>& labels);
// Where a journal's name begins, by the built-in journal names; a society's
// short name after a journal and its comma («J. Struct. Eng., ASCE») is the
// publisher (journal_boundaries.cpp).
void MendJournalStart(std::string_view line, const std::vector<Token>& tokens,
                      std::vector<Label>& labels);
void TakeSocietyAfterJournal(std::string_view line, const std::vector<Token>& tokens,
                             std::vector<Label>& labels);
// The number of a journal's series after «Ser.», «Serie» (journal_boundaries.cpp).
void TakeSeriesNumber(std::string_view line, const std::vector<Token>& tokens,
                      std::vector<Label>& labels);
// An edition («2nd edn», «Third Edition.», «9. Auflage») at an edge of a
// title, larger work, publisher or place is other text (boundary_corrections.cpp).
void TakeEditionOut(std::string_view line, const std::vector<Token>& tokens,
                    std::vector<Label>& labels);
// A place run that opens with the end of the field before it («Melville.
// Cambridge:») begins after it (boundary_corrections.cpp).
void MendPlaceStart(std::string_view line, const std::vector<Token>& tokens,
                    std::vector<Label>& labels);
// A state, province or country after a town that the model gave the
// publisher's label goes on the place (place_corrections.cpp).
void JoinRegionToPlace(std::string_view line, const std::vector<Token>& tokens,
                       const std::vector<std::int32_t>& emissions, std::vector<Label>& labels);
// How much a town before a region may lean to the publisher's label against
// the place's, in model units, and still be taken for the town.
inline constexpr std::int64_t kRegionTownLean = 0;
// Of two publisher runs, the one after a place and its colon («Cambridge: CUP.»)
// is the publisher, an earlier one other text (boundary_corrections.cpp).
void TakePublisherAfterPlace(std::string_view line, const std::vector<Token>& tokens,
                             std::vector<Label>& labels);
// The end of a journal's or larger work's name (work_corrections.cpp).
void MendWorkNames(std::string_view line, const std::vector<Token>& tokens,
                   std::vector<Label>& labels);
// Name words inside a title, after the line's first names, are the title's
// (work_corrections.cpp).
void MendNamesInTitle(std::string_view line, const std::vector<Token>& tokens,
                      std::vector<Label>& labels);
// A title that ends in a joining word goes on to the end of its phrase
// (work_corrections.cpp).
void MendTitleEnd(std::string_view line, const std::vector<Token>& tokens,
                  std::vector<Label>& labels);
// The kind of reference the labels show where the model's kind does not
// fit them (an edited book taken for a part of it), its labels made to fit.
Kind MendKind(std::string_view line, const std::vector<Token>& tokens, std::vector<Label>& labels,
              Kind kind);
// A year left in a title right before the journal (work_corrections.cpp).
void TakeYearBeforeJournal(std::string_view line, const std::vector<Token>& tokens,
                           std::vector<Label>& labels);
// Editors whose names the model gave another label than their cue
// (work_corrections.cpp).
void TakeEditorsAfterCue(std::string_view line, const std::vector<Token>& tokens,
                         std::vector<Label>& labels);
// How much more a token of one side of a place-and-publisher run must lean
// to the publisher's label than a token of the other, in model units.
inline constexpr std::int64_t kPlaceOrPublisherLead = 5000;
// How much more, in model units, the words before a colon that open a line
// without names must score for names than for their own label, a word.
inline constexpr std::int64_t kLeadingNamesLean = 1000;
void TakeLeadingNames(std::string_view line, const std::vector<Token>& tokens,
                      const std::vector<std::int32_t>& emissions, std::vector<Label>& labels);
void SplitPlaceAndPublisher(std::string_view line, const std::vector<Token>& tokens,
                            const std::vector<std::int32_t>& emissions, Kind kind,
                            std::vector<Label>& labels);
// Names in a line the model gave none: a person after the title, a body
// before the date (names_elsewhere.cpp).
void TakeNamesAfterTitle(std::string_view line, const std::vector<Token>& tokens,
                         std::vector<Label>& labels);
void TakeBodyBeforeDate(std::string_view line, const std::vector<Token>& tokens,
                        std::vector<Label>& labels);
void SplitYearFirstVolume(std::string_view line, std::vector<Span>& spans, Kind kind);
void SplitGluedVolume(std::string_view line, std::vector<Span>& spans);
// Pages glued to a colon after a volume, in text of no field
// («568(Pt 2):539-551») (number_plan.cpp).
void TakePagesAfterColon(std::string_view line, std::vector<Span>& spans);
// A volume at the front of a page span of three numbers in a line without
// one («23, 1587-1597») (number_plan.cpp).
void SplitVolumeFromPages(std::string_view line, std::vector<Span>& spans);
// A book's year that closes its line after the publisher or place, where
// the model gave it none or gave the date to a year of the title
// (year_corrections.cpp).
void MendYears(std::string_view line, std::vector<Span>& spans, Kind kind);

// The numbers of volume and page spans (number_plan.cpp): the markers of a
// volume span, and which digit run of a page span is the start page.
void PlanVolume(std::string_view line, const Span& s, bool has_pages, Plan& plan);
// The marker of a place or publisher span (`letter` C or P) that opens or
// closes a bracket group of them: the bracket goes behind a second marker of
// `unread`, a field marked before (0: none, markers as usual). `open` carries
// the bracket a span before left open.
void PlanBracketedFacts(std::string_view line, const Span& s, char letter, char unread, char& open,
                        Plan& plan);
// A DOI or address span (O or U) that ends with a bracket it does not open
// («(doi:10.1016/0022-5193(64)90038-4)», «(http://x.org)»): the bracket, and
// the one that opens the span before the link, go behind a second marker of
// `unread` (0: they stay).
void CloseLinkBracket(std::string_view line, const Span& s, char unread, Plan& plan);
std::size_t FirstPage(std::string_view line,
                      const std::vector<std::pair<std::size_t, std::size_t>>& runs);

// Cue words and the marker plan (marker_plan.cpp).
std::string Marker(char letter);
std::size_t TrailingCue(std::string_view text);
Plan PlanMarkers(std::string_view line, const std::vector<Span>& spans, Kind reference_kind,
                 bool initials = false);
std::string Build(std::string_view line, const Plan& plan);

// The marked line from the model's labels (marker.cpp): the corrections to
// labels and spans, the plan and the record the parser reads from the line.
struct Placed {
  std::vector<Span> spans;
  Plan plan;
  std::string line;
  ReferenceRecord record;
  int wrong = 0;  // fields not read back as planned (CheckPlan)
};
// What the line shows of the list's layout after the corrections goes to
// `shown` when given; the model's emissions (Tagger::Tag's), when given,
// split a place and a publisher that the model gave one label.
Placed PlaceMarkers(std::string_view line, const std::vector<Token>& tokens,
                    std::vector<Label>& labels, std::vector<int>& margins, Kind kind,
                    LineLayout* shown = nullptr,
                    const std::vector<std::int32_t>* emissions = nullptr, bool initials = false);

// The read-back check and the doubt decision (read_back.cpp).
bool YearIsNoDate(std::string_view line, const std::vector<Span>& spans, std::string_view year);
void CheckRecord(const ReferenceRecord& record, std::array<bool, kSlotCount>& faulty);
int CheckPlan(const ReferenceRecord& record, Plan& plan);

// The doubt signals and the decision over them (doubt.cpp).
DoubtSignals Signals(std::string_view line, const std::vector<Token>& tokens,
                     const std::vector<Label>& labels, const std::vector<int>& margins, Kind kind,
                     std::int64_t kind_lead, const std::vector<Span>& spans,
                     const ReferenceRecord& record, const Plan& plan, int unread,
                     const std::array<bool, kSlotCount>& faulty);
bool NeedsALook(const DoubtSignals& s);

// What the model makes of a line, kept to mark it again with other labels.
struct Tags {
  std::vector<Token> tokens;
  std::vector<Label> labels;  // the model's, before the corrections
  std::vector<int> margins;
  Kind kind = Kind::kWork;
  std::int64_t kind_margin = 0;
  std::vector<std::int32_t> emissions;  // Tagger::Tag's, when asked for
};

// Tags `line` (with the emissions when `emissions`); false for a line that
// is not to be marked (MarkReference returns it unchanged) (marker.cpp).
bool TagLine(std::string_view line, Tags& tags, bool emissions);

// The marking of `line` from its tags, and what the line shows of the
// list's layout put in `shown` when given (marker.cpp).
MarkResult MarkTagged(std::string_view line, const Tags& tags, LineLayout* shown,
                      const MarkContext& context = {});

// Whether `pred` holds for a word of `text`, the stretches between its
// blanks (empty ones included), tried from the left.
template <typename Pred>
bool AnyWord(std::string_view text, Pred pred) {
  for (std::size_t b = 0; b < text.size();) {
    std::size_t e = text.find(' ', b);
    if (e == std::string_view::npos) e = text.size();
    if (pred(text.substr(b, e - b))) return true;
    b = e + 1;
  }
  return false;
}

// The words of name lists (name_words.cpp), for RewriteNames.
using WordList = std::span<const std::string_view>;
// A capital letter of Windows-1252 (a «?» too while QuestionCapital is on).
bool IsCapital(char c);
// «JK», «B»: initials without periods; «J.», «J.-P.», «A.A»: with them;
// either.
bool IsBareInitials(std::string_view w);
bool IsDottedInitials(std::string_view w);
bool IsNameInitials(std::string_view w);
// A lower-case word of the family name that follows it («van», «de»).
bool IsParticle(std::string_view w);
// The same written with a capital («Van», «De», «Ten»).
bool IsCapitalParticle(std::string_view w);
// A body's name (a word such as «Institute», «Verband»).
bool IsBodyName(std::string_view body);
// «and», «&», «und»; «et», «y», «e», «i», «og»; the two words of «et al.».
bool IsConjunction(std::string_view w);
bool IsForeignConjunction(std::string_view w);
bool IsEt(std::string_view w);
bool IsAl(std::string_view w);
// A family name: a capital, then small letters, hyphens or apostrophes.
bool IsFamilyName(std::string_view w);
// Which initials without periods a person written given name first may
// hold: a capital alone at its front («J K Smith»); also one after a given
// name («Rhonda N Smith»); also two or three there («Adam DI Kramer»); also
// two or three at its front («CK Weaver»).
enum class BareInitials { kLeading, kInsideOne, kInside, kFront };
// A person given name first («Joseph A. Schumpeter», «J K Smith»).
bool IsGivenFirst(WordList w, BareInitials bare = BareInitials::kLeading);
// A family name alone, particles before it («van der Berg», «Van der
// Werf»).
bool IsFamilyOnly(WordList w);
// The given names after a family name and its comma («Thomas S.»).
bool IsGivenPart(WordList w);
// How many words from the end the initials of a family-first entry stand
// (2 when a suffix such as «Jr» follows them), and whether `w` is a family
// name followed by its initials («Lander ES»).
std::size_t InitialsFromEnd(WordList w);
bool IsFamilyInitials(WordList w);
// Initials with their periods («ES» gives «E.S.»).
std::string DottedInitials(std::string_view w);
// The words [begin, end) of `w` joined by blanks.
std::string Joined(WordList w, std::size_t begin, std::size_t end);
// The given names [begin, end) of `w`, initials dotted, and every full
// given name written as its initial when `initials` («Thomas» gives «T.»).
std::string GivenNames(WordList w, std::size_t begin, std::size_t end, bool initials);

// While one lives (on its thread), a «?» counts as a capital when `on`: a
// letter the text could not hold («?ukasz» read from «Łukasz»).
class QuestionCapital {
 public:
  explicit QuestionCapital(bool on);
  ~QuestionCapital();
  QuestionCapital(const QuestionCapital&) = delete;
  QuestionCapital& operator=(const QuestionCapital&) = delete;
};

}  // namespace quillmark::marker_detail
