#ifndef QUILLMARK_MARKING_MARKER_H_
#define QUILLMARK_MARKING_MARKER_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>

namespace quillmark {

/// Lines longer than this are not marked: the marker's work and memory grow
/// with the line, and no reference is that long.
constexpr std::size_t kLongestMarkedLine = 64 * 1024;

/// What the marker may know beyond the line itself: every line is marked
/// from its own text and the built-in model, as these choices ask.
struct MarkContext {
  /// Full given names in name lists written as initials (RewriteNames).
  bool initials = false;
};

// clang-format off
/// The numbers the doubt decision weighs, by name, in the order of
/// DoubtSignals::values. "margin_*" is the least margin of a label's tokens
/// (kNoMargin when the line has none); "unread_*" a field group the parser
/// does not read back as planned.
inline constexpr std::string_view kDoubtValueNames[] = {
    "tokens", "bytes", "least_margin", "second_margin", "median_margin", "least_share",
    "below_2000", "below_5000", "below_10000", "kind", "kind_lead", "kind_lead_share",
    "unread", "year_unread", "unread_names", "unread_title", "unread_container",
    "unread_numbers", "unread_editors", "unread_publisher", "unread_rest", "fault",
    "margin_other", "margin_citation", "margin_author", "margin_date", "margin_title",
    "margin_journal", "margin_container", "margin_editor", "margin_volume", "margin_pages",
    "margin_publisher", "margin_location", "margin_doi", "margin_url",
    "title_words", "title_bytes", "title_numbers", "container_words", "name_words",
    "name_initials", "no_year", "no_names", "no_container", "no_title", "other_tokens",
    "other_runs", "fields", "fragments", "names_not_first", "title_before_names",
    "date_after_names", "date_last", "volume_after_container", "pages_after_volume",
    "glued_fields", "odd_edges", "digits_in_names", "digits_in_container",
    "digits_in_publisher", "year_numbers", "stray_numbers", "year_unused", "quotes",
    "in_cue", "container_in", "editor_words", "has_editors", "has_publisher", "has_place",
    "has_volume", "has_pages", "has_doi", "has_url", "ditto_names", "et_al", "title_stops",
    "container_stops", "container_commas", "abbreviated_container", "name_share"};
// clang-format on
inline constexpr std::size_t kDoubtValueCount = std::size(kDoubtValueNames);
/// The value of a "margin_*" signal whose label no token has.
inline constexpr int kNoMargin = 1 << 30;

/// What the doubt decision weighs for one marked line: the margins, the
/// read-back, the record's faults and its structure (tools/mark_signals
/// prints them all for fitting the decision).
struct DoubtSignals {
  int tokens = 0;
  int least_margin = 0;          // the smallest margin of a token's label
  int median_margin = 0;         // the median margin of the line's tokens
  std::int64_t kind_lead = 0;    // how much the kind outscores the next one
  int unread = 0;                // fields not read back as planned, the year aside
  bool year_unread = false;      // the year not read back as planned
  bool fault = false;            // the record is wrong whatever the model says
  int title_words = 0;           // words of the title the parser reads (0: none)
  bool title_numbers = false;    // a number of two digits or more in the title
  bool no_year = false;          // the record has no year
  bool no_names = false;         // the record has no names
  bool no_container = false;     // the record has no journal, book or book title
  int other_tokens = 0;          // tokens of no field's role
  int fields = 0;                // runs of one label
  bool names_not_first = false;  // something other than a citation number before the names
  std::array<int, kDoubtValueCount> values{};  // every signal, by kDoubtValueNames
  int look_score = 0;  // the decision's score: the reference needs a look at or above its limit
};

/// The marked copy of one line.
struct MarkResult {
  /// The line with the field markers inserted (or the line unchanged).
  std::string line;
  /// The field letters whose markers are doubtful, in field-letter order:
  /// the model was unsure of a token of the field, or the program's own
  /// parser does not read the field back as marked.
  std::string doubtful;
  /// False when the line was left as it was (it holds a marker, is a marked
  /// paragraph, is shorter than three bytes or longer than
  /// kLongestMarkedLine).
  bool marked = false;
  /// What the doubtful letters were decided from.
  DoubtSignals signals;
};

/// True when `line` holds a field marker: an asterisk followed by a field
/// letter in either case, as the parser sees the line (bytes its filter
/// drops between the two do not count).
bool HoldsMarker(std::string_view line);

/// Proposes the markers for one reference line: labels its tokens with the
/// built-in model and inserts one marker before each field («*A» names, «*Y»
/// directly before the year's digits or its bracket, «*T», the container with
/// its kind «*J», «*D» or «*B», «*E», «*P», «*C», «*V», «*N», «*S», «*F»,
/// «*O», «*U», «*K» for a leading citation number and «*X» for other text),
/// so that ParseReference reads every field as labelled. Every byte of the
/// line is kept in order; only name lists are rewritten (see RewriteNames).
/// Cue words around a name list («In», «(Eds.)», «edited by») go to «*X»; a
/// year before the container with no title marked gets an empty «*T» behind
/// it; an https doi.org address goes behind a second container marker, whose
/// text no field takes, with «*O» before the DOI. A line that holds a marker,
/// begins with "***", is shorter than three bytes or longer than
/// kLongestMarkedLine is returned unchanged. A pure function of its
/// arguments: safe to call from several threads at once.
MarkResult MarkReference(std::string_view line, const MarkContext& context);

}  // namespace quillmark

#endif  // QUILLMARK_MARKING_MARKER_H_
