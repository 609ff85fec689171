// The doubt signals of a marked line and the decision over them: a small
// ensemble of trees over integer signals (marking/doubt_model.h, fitted by
// tools/doubt_fit.py), so the decision is exact and the same everywhere.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "marking/doubt_model.h"
#include "marking/marker_detail.h"
#include "parsing/text.h"

namespace quillmark::marker_detail {

namespace {

// FNV-1a over the signals' names, each ended by a comma: which signals, in
// which order, the trees were fitted on.
consteval std::uint32_t SignalsHash() {
  std::uint32_t hash = 2166136261u;
  // The comma keeps the split between names part of the hash, so «ab», «c» and «a», «bc» hash
  // apart. The unsigned product wraps at 32 bits, as FNV-1a needs.
  for (const std::string_view name : kDoubtValueNames) {
    for (const char c : name) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    hash = (hash ^ static_cast<unsigned char>(',')) * 16777619u;
  }
  return hash;
}
// The trees address signals by index, so a name added, renamed or moved would silently make them
// test another value. The build stops until the trees are fitted again on the new list.
static_assert(kDoubtModelSignals == SignalsHash(),
              "the doubt trees were fitted on other signals: run tools/doubt_fit.py --fit");

// The index of a signal in DoubtSignals::values; a name not in
// kDoubtValueNames does not compile.
consteval std::size_t V(std::string_view name) {
  for (std::size_t i = 0; i < kDoubtValueCount; ++i) {
    if (kDoubtValueNames[i] == name) return i;
  }
  // Reached in a consteval function, a throw is no constant expression, and this is what turns a
  // misspelt name into a compile error at the call.
  throw "not a doubt signal";
}

bool Is(Label label, std::initializer_list<Label> labels) {
  return std::find(labels.begin(), labels.end(), label) != labels.end();
}

// Fields where digits are expected; runs of digits in tokens of other labels are counted as
// stray_numbers.
bool IsNumberField(Label label) {
  return Is(label, {Label::kDate, Label::kVolume, Label::kPages, Label::kDoi, Label::kUrl,
                    Label::kCitation});
}

// A word that joins others, so a field ending on it is left dangling («and», «of», «In»).
bool IsDanglingWord(std::string_view word) {
  // Compared whole and with case, so «In» and «In:» need entries of their own, while «The» or
  // «of,» does not match.
  static constexpr std::string_view kJoining[] = {
      "and", "&",  "of", "the",  "in", "In", "In:", "und", "et", "de",
      "for", "on", "to", "with", "a",  "an", "von", "y",   "e",  "by"};
  return std::find(std::begin(kJoining), std::end(kJoining), word) != std::end(kJoining);
}

// «(Eds.)», «ed.», «Hrsg.», «edited»: a word that says who edited.
bool IsEditorWord(std::string_view word) {
  // This limit also bounds the buffer below: at most one letter is stored per byte, so ten places
  // are enough.
  if (word.size() > 10) return false;
  const std::size_t first = word.find_first_not_of("([");
  if (first == std::string_view::npos) return false;
  // A cheap way out before the letters are copied: the words accepted at the end begin with e, h
  // or d, so a new word with another initial must be let through here too.
  const char initial = LowerAscii(word[first]);
  if (initial != 'e' && initial != 'h' && initial != 'd') return false;
  char letters[10];
  std::size_t n = 0;
  for (const char c : word) {
    // Brackets and periods drop out, so «(Eds.)» is compared as «eds».
    if (kLetters.Contains(c)) letters[n++] = LowerAscii(c);
  }
  const std::string_view w(letters, n);
  return w == "ed" || w == "eds" || w == "editor" || w == "editors" || w == "edited" ||
         w == "hrsg" || w == "hg" || w == "dir";
}

// «J.», «JM», «J.-P.»: a name token of initials alone.
bool IsInitials(std::string_view word) {
  int capitals = 0;
  for (const char c : word) {
    if (c >= 'A' && c <= 'Z') {
      ++capitals;
    } else if (c != '.' && c != '-' && c != ',') {
      return false;
    }
  }
  // At least one capital rules out tokens of bare punctuation such as «-». «J.-P.» counts two, and
  // a run of four capitals is taken for a word.
  return capitals > 0 && capitals <= 3;
}

bool IsYearRun(std::string_view line, std::size_t b, std::size_t e) {
  // The range is half open and must hold digits only, which the caller's scan ensures. In «(1998)»
  // it is 1 to 5, which gives 1998; longer runs such as «19981» are no year.
  if (e - b != 4) return false;
  const int year = (line[b] - '0') * 1000 + (line[b + 1] - '0') * 100 + (line[b + 2] - '0') * 10 +
                   (line[b + 3] - '0');
  return year >= 1500 && year <= 2099;
}

int Clip(std::int64_t v) {
  // The lead is summed in 64 bits while a signal is an int. A plain narrowing could wrap and
  // change sign, and so send the trees down the wrong branch; clamping keeps sign and order.
  return static_cast<int>(std::clamp<std::int64_t>(v, std::numeric_limits<int>::min() / 2,
                                                   std::numeric_limits<int>::max() / 2));
}

// What one pass over a field's text counts.
struct Shape {
  int words = 0;
  int digit_runs = 0;
  int stops = 0;        // full stops that a blank and a capital follow («Title. Subtitle»)
  int abbreviated = 0;  // words that end in a full stop
  bool two_digits = false;
};

Shape ShapeOf(std::string_view text) {
  Shape shape;
  bool digit = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const bool d = IsDigit(c);
    // A run is counted at its first digit. The state is updated before blanks are skipped, so «12
    // 34» makes two runs and not one.
    shape.digit_runs += d && !digit;
    shape.two_digits = shape.two_digits || (d && digit);
    digit = d;
    if (c == ' ') continue;
    shape.words += i == 0 || text[i - 1] == ' ';
    // Only a full stop at the end of a word counts, not one inside it. «Logik. Eine Einleitung.»
    // has three words, two abbreviated and one stop, since nothing follows the last period.
    if (c == '.' && (i + 1 == text.size() || text[i + 1] == ' ')) {
      ++shape.abbreviated;
      shape.stops += i + 2 < text.size() && text[i + 2] >= 'A' && text[i + 2] <= 'Z';
    }
  }
  return shape;
}

// The sum of the trees' leaves that the signals reach.
int Score(const std::array<int, kDoubtValueCount>& v) {
  int score = 0;
  for (const DoubtTree& tree : kDoubtTrees) {
    std::size_t node = 0;
    for (int depth = 0; depth < kDoubtTreeDepth; ++depth) {
      // Each tree is a full binary tree laid out in an array, with the children of a node at 2n+1
      // and 2n+2; a signal equal to the limit goes right.
      node = 2 * node + 1 + (v[tree.value[node]] >= tree.limit[node] ? 1 : 0);
    }
    // After the last step the node lies past the inner nodes, so taking off their count gives the
    // leaf. At depth two with three inner nodes, right then left goes 0, 2, 5 and ends at leaf 2.
    // This needs value to hold exactly 2^depth - 1 entries.
    score += tree.leaf[node - tree.value.size()];
  }
  return score;
}

}  // namespace

// Fills the signals by name from the tokens, the record and the spans in turn, and scores them at
// the end. Labels and margins are read by token index, so both need an entry for each token, and
// there must be at least one margin for the median. Some results are also kept as named members
// beside the array.
DoubtSignals Signals(std::string_view line, const std::vector<Token>& tokens,
                     const std::vector<Label>& labels, const std::vector<int>& margins, Kind kind,
                     std::int64_t kind_lead, const std::vector<Span>& spans,
                     const ReferenceRecord& record, const Plan& plan, int unread,
                     const std::array<bool, kSlotCount>& faulty) {
  DoubtSignals s;
  // Many signals below are counted up in place, so the array has to start out as zeros.
  std::array<int, kDoubtValueCount>& v = s.values;
  s.tokens = static_cast<int>(tokens.size());
  thread_local std::vector<int> sorted;
  // A copy, because nth_element reorders its input and the margins are still read by token index
  // further down. The buffer keeps its capacity between calls on a thread.
  sorted = margins;
  // For an even count this is the upper of the two middle values: 1, 5, 7, 9 gives 7.
  const auto middle = sorted.begin() + static_cast<std::ptrdiff_t>(sorted.size() / 2);
  std::nth_element(sorted.begin(), middle, sorted.end());
  s.median_margin = *middle;
  int least = std::numeric_limits<int>::max(), second = least;
  for (const int m : margins) {
    if (m < least) {
      // The old least moves down before it is overwritten. Equal margins count separately, so 4,
      // 9, 4 gives 4 for both least and second.
      second = least;
      least = m;
    } else if (m < second) {
      second = m;
    }
  }
  s.least_margin = least;
  s.kind_lead = kind_lead;
  s.unread = unread;
  s.year_unread = plan.year_unread;
  s.fault = std::find(faulty.begin(), faulty.end(), true) != faulty.end();
  v[V("tokens")] = s.tokens;
  v[V("bytes")] = static_cast<int>(line.size());
  v[V("least_margin")] = s.least_margin;
  // With a single token the second margin would still be the largest int, so the least one stands
  // in for it.
  v[V("second_margin")] = margins.size() > 1 ? second : least;
  v[V("median_margin")] = s.median_margin;
  // Thousandths of the median: a least margin of 300 against a median of 12000 gives 25. The
  // product is taken in 64 bits, and the floor of 1 prevents a division by zero.
  v[V("least_share")] = Clip(std::int64_t{s.least_margin} * 1000 / std::max(s.median_margin, 1));
  for (const int m : margins) {
    // The three counts are nested: a margin of 1500 adds to each of them, one of 6000 to
    // below_10000 alone.
    v[V("below_2000")] += m < 2000;
    v[V("below_5000")] += m < 5000;
    v[V("below_10000")] += m < 10000;
  }
  v[V("kind")] = static_cast<int>(kind);
  v[V("kind_lead")] = Clip(kind_lead);
  v[V("kind_lead_share")] = Clip(kind_lead / std::max(s.tokens, 1));
  v[V("unread")] = unread;
  v[V("year_unread")] = plan.year_unread;
  for (int slot = 1; slot < kSlotCount; ++slot) {
    // The year is passed over here because year_unread already reports it.
    if (!plan.unread[static_cast<std::size_t>(slot)] || slot == kYear) continue;
    const char letter = LetterOf(slot);
    const std::size_t group =
        slot == kNames                                    ? V("unread_names")
        : slot == kTitle                                  ? V("unread_title")
        : letter == 'J' || letter == 'D' || letter == 'B' ? V("unread_container")
        : letter == 'V' || letter == 'N' || letter == 'S' || letter == 'F' || letter == 'R'
            ? V("unread_numbers")
        : slot == kEditors               ? V("unread_editors")
        : letter == 'P' || letter == 'C' ? V("unread_publisher")
                                         : V("unread_rest");
    // Each unread slot adds to exactly one group, the first that fits; slots that no branch names
    // end up in unread_rest.
    ++v[group];
  }
  v[V("fault")] = s.fault;

  // The least margin of each label's tokens, and the tokens by role.
  static_assert(V("margin_url") - V("margin_other") + 1 == kLabelCount);
  // The margin signals stand in the order of the Label values, so a label's number is its offset
  // from margin_other. The assertion checks only their count, so the order must be kept by hand. A
  // label that no token carries keeps kNoMargin.
  for (std::size_t i = V("margin_other"); i <= V("margin_url"); ++i) v[i] = kNoMargin;
  static constexpr ByteSet kQuotes{"\"", {0x84, 0x84, 0x93, 0x94, 0xAB, 0xAB, 0xBB, 0xBB}};
  int first_author = -1, first_title = -1, quotes = 0, years = 0, stray = 0;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const std::size_t at = V("margin_other") + static_cast<std::size_t>(labels[i]);
    v[at] = std::min(v[at], margins[i]);
    const std::string_view text = TokenText(line, tokens[i]);
    if (labels[i] == Label::kAuthor) {
      if (first_author < 0) first_author = static_cast<int>(i);
      ++v[V("name_words")];
      v[V("name_initials")] += IsInitials(text);
    }
    if (labels[i] == Label::kTitle && first_title < 0) first_title = static_cast<int>(i);
    // its quotation marks, runs of digits and years, in one pass
    int runs = 0;
    std::size_t run_begin = 0;
    bool digit = false;
    for (std::size_t k = 0; k < text.size(); ++k) {
      quotes += kQuotes.Contains(text[k]);
      const bool d = IsDigit(text[k]);
      if (d && !digit) {
        ++runs;
        run_begin = k;
      }
      // The first character after a run closes it, so k is its end. A range such as «1998-2001»
      // gives one year here and the other after the loop.
      if (!d && digit) years += IsYearRun(text, run_begin, k);
      digit = d;
    }
    // A run that reaches the end of the token has no character after it to close it, as in a bare
    // «1998».
    if (digit) years += IsYearRun(text, run_begin, text.size());
    if (!IsNumberField(labels[i])) stray += runs;
    v[V("in_cue")] += text == "In" || text == "In:";
    v[V("editor_words")] += IsEditorWord(text);
    s.other_tokens += labels[i] == Label::kOther;
  }
  // Both must be present: the index stays -1 for a missing field, which would otherwise compare as
  // coming first.
  v[V("title_before_names")] = first_title >= 0 && first_author >= 0 && first_title < first_author;
  v[V("quotes")] = quotes;
  v[V("year_numbers")] = years;
  v[V("stray_numbers")] = stray;

  // The record the parser reads.
  const std::string& title = record[kTitle].empty() ? record[kBook] : record[kTitle];
  const Shape title_shape = ShapeOf(title);
  s.title_words = title_shape.words;
  s.title_numbers = title_shape.two_digits;
  s.no_year = record[kYear].empty();
  s.no_names = record[kNames].empty();
  s.no_container = record[kJournal].empty() && record[kInBook].empty() && record[kBook].empty();
  // A journal comes before the book a chapter stands in, and that before the book itself. When
  // only kBook is filled, title and container are the same text, and the signals of both describe
  // it.
  const std::string& container = !record[kJournal].empty()  ? record[kJournal]
                                 : !record[kInBook].empty() ? record[kInBook]
                                                            : record[kBook];
  v[V("title_words")] = s.title_words;
  v[V("title_bytes")] = static_cast<int>(title.size());
  const Shape container_shape = ShapeOf(container);
  // This counts the runs of digits, while the member title_numbers asks for two digits in a row:
  // «Apollo 8» gives 1 here and false there.
  v[V("title_numbers")] = title_shape.digit_runs;
  v[V("container_words")] = container_shape.words;
  v[V("no_year")] = s.no_year;
  v[V("no_names")] = s.no_names;
  v[V("no_container")] = s.no_container;
  v[V("no_title")] = title.empty();
  v[V("digits_in_names")] = ShapeOf(record[kNames]).digit_runs;
  v[V("digits_in_container")] = container_shape.digit_runs;
  v[V("digits_in_publisher")] =
      ShapeOf(record[SlotOf('P')]).digit_runs + ShapeOf(record[SlotOf('C')]).digit_runs;
  // Reads year_numbers, so it has to come after the pass over the tokens.
  v[V("year_unused")] = v[V("year_numbers")] > 0 && s.no_year;
  v[V("container_in")] = container.starts_with("In ") || container.starts_with("In:");
  v[V("has_editors")] = !record[kEditors].empty();
  v[V("has_publisher")] = !record[SlotOf('P')].empty();
  v[V("has_place")] = !record[SlotOf('C')].empty();
  v[V("has_volume")] = !record[kVolume].empty();
  v[V("has_pages")] = !record[kStartPage].empty() || !record[kFinalPage].empty();
  v[V("has_doi")] = !record[kDoi].empty();
  v[V("has_url")] = !record[kUrl].empty();
  v[V("et_al")] = FindUpper(record[kNames], "ET AL") != std::string_view::npos;
  v[V("title_stops")] = title_shape.stops;
  v[V("container_stops")] = container_shape.stops;
  v[V("container_commas")] = static_cast<int>(std::count(container.begin(), container.end(), ','));
  // A percentage of words: «J. Biol. Chem.» gives 100, «Proc. of Physics» 33. An empty container
  // gives 0 instead of dividing by zero.
  v[V("abbreviated_container")] =
      container_shape.words == 0 ? 0 : container_shape.abbreviated * 100 / container_shape.words;
  v[V("name_share")] = v[V("name_words")] * 100 / std::max(s.tokens, 1);
  {
    // «———.», «--.»: the names of the entry before, not written again
    std::size_t at = 0;
    // Steps over the entry's own number, as in «[12] ———.», to reach the first character that
    // matters. A line with nothing else leaves c at 0, which is no ditto mark.
    while (at < line.size() && (line[at] == ' ' || IsDigit(line[at]) || line[at] == '[' ||
                                line[at] == ']' || line[at] == '.')) {
      ++at;
    }
    const unsigned char c = at < line.size() ? static_cast<unsigned char>(line[at]) : 0;
    v[V("ditto_names")] = c == '-' || c == '_' || c == 0x96 || c == 0x97;
  }

  // The structure: the runs of one label and what stands between them.
  s.fields = static_cast<int>(spans.size());
  std::array<int, kLabelCount> runs{};
  const Span* previous = nullptr;  // the last span of a field's role
  bool names_seen = false;
  for (const Span& span : spans) {
    // Counted before text of no role is skipped, as other_runs needs those spans too.
    ++runs[static_cast<std::size_t>(span.label)];
    if (span.label == Label::kOther) continue;
    if (span.label != Label::kCitation && !names_seen) {
      // Set by the first span that is neither text of no role nor a citation mark, whatever its
      // label, so names_not_first is decided once, by that span alone.
      names_seen = true;
      s.names_not_first = span.label != Label::kAuthor;
    }
    const std::string_view text = line.substr(span.begin, span.end - span.begin);
    if (Is(span.label, {Label::kAuthor, Label::kTitle, Label::kJournal, Label::kContainer,
                        Label::kEditor, Label::kPublisher})) {
      const std::size_t last_blank = text.find_last_of(' ');
      const std::string_view last =
          last_blank == std::string_view::npos ? text : text.substr(last_blank + 1);
      // A span adds at most one, even if both its ends are odd. Names and editors may begin in
      // lower case, as «von» does, so only their last word is tested.
      v[V("odd_edges")] +=
          IsDanglingWord(last) || (span.label != Label::kAuthor && span.label != Label::kEditor &&
                                   IsLowerAscii(text.front()));
    }
    if (previous != nullptr) {
      const Label before = previous->label;
      // Two fields are glued when a letter or digit ends one and another begins the next. Text of
      // no role may lie between them, as previous skips it; spans must not be empty for these
      // edges to exist.
      v[V("glued_fields")] += previous->label != Label::kCitation &&
                              kAlphaNumerics.Contains(line[previous->end - 1]) &&
                              kAlphaNumerics.Contains(line[span.begin]);
      v[V("date_after_names")] += before == Label::kAuthor && span.label == Label::kDate;
      v[V("volume_after_container")] +=
          Is(before, {Label::kJournal, Label::kContainer}) && span.label == Label::kVolume;
      v[V("pages_after_volume")] += before == Label::kVolume && span.label == Label::kPages;
    }
    // The last date wins, and only a later title, journal, container or publisher takes the mark
    // back. A date followed by a volume or pages still counts as last.
    if (span.label == Label::kDate) v[V("date_last")] = 1;
    if (Is(span.label, {Label::kTitle, Label::kJournal, Label::kContainer, Label::kPublisher}))
      v[V("date_last")] = 0;
    previous = &span;
  }
  for (std::size_t label = 1; label < runs.size(); ++label) {
    // Runs beyond the first of each label: a title in three pieces adds 2. Label 0 is left out of
    // the sum.
    v[V("fragments")] += std::max(runs[label] - 1, 0);
  }
  v[V("other_runs")] = runs[static_cast<std::size_t>(Label::kOther)];
  v[V("other_tokens")] = s.other_tokens;
  v[V("fields")] = s.fields;
  v[V("names_not_first")] = s.names_not_first;
  // Has to stay last, since the trees may test any signal and would read an unfinished value as a
  // real one.
  s.look_score = Score(v);
  return s;
}

// Whether a reference needs a look: the record is wrong, or the trees'
// score reaches the limit fitted for it.
bool NeedsALook(const DoubtSignals& s) { return s.fault || s.look_score >= kLookScore; }

}  // namespace quillmark::marker_detail
