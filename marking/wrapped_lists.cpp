/*
 * Groups incoming lines into blocks, judges from each block whether its references are wrapped,
 * and turns wrapped references into single lines. Add sorts a line by its table role or markers
 * and stores it; a full block, or Finish, runs DecideBlock, which measures the layout and then
 * walks the lines in source order. In a wrapped block Decide scores each content line against the
 * one before and calls Open or Append, and Close builds the joined text into ready_, from which
 * Take draws. The open reference, the previous line and the last citation number outlive a block,
 * so a reference may cross a block boundary. Finish must come last, or the final block and the
 * open reference stay inside.
 */
#include "marking/wrapped_lists.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "marking/marker.h"
#include "marking/wrap_facts.h"
#include "marking/wrap_lines.h"
#include "parsing/table_block.h"
#include "parsing/text.h"

namespace quillmark {

// How a line reads (marking/wrap_lines.h) and how a decision is weighed
// (marking/wrap_facts.h).
using wrap_internal::BreaksOff;
using wrap_internal::CitationNumber;
using wrap_internal::EndFact;
using wrap_internal::Fact;
using wrap_internal::Facts;
using wrap_internal::FirstWord;
using wrap_internal::FirstWords;
using wrap_internal::GoesOnLink;
using wrap_internal::IndentOf;
using wrap_internal::IsHeading;
using wrap_internal::IsLetter;
using wrap_internal::IsLinkWord;
using wrap_internal::IsPageNumber;
using wrap_internal::KeepsHyphen;
using wrap_internal::LastWord;
using wrap_internal::LeadingNumber;
using wrap_internal::NameStart;
using wrap_internal::NumberStyle;
using wrap_internal::PlainlyContinues;
using wrap_internal::Score;
using wrap_internal::StartFact;
using wrap_internal::Trimmed;
using enum wrap_internal::Fact;
using wrap_internal::kEndKinds;
using wrap_internal::kFitKinds;
using wrap_internal::kStartEndPairs;
using wrap_internal::kStartFitPairs;
using wrap_internal::kWeightCount;

namespace {

// Whichever limit is reached first ends a block. Both are tested after a line is stored, so one
// long line can carry a block past the byte limit.
constexpr std::size_t kBlockLines = 2000;
constexpr std::size_t kBlockBytes = 512 * 1024;
// A block with fewer content lines than this keeps the layout of the block
// before it, when there is one.
constexpr std::size_t kFewLines = 40;

enum class LineClass { kBlank, kBarrier, kHeading, kPage, kContent };

}  // namespace

// A reference of one line has no joins and is therefore never uncertain. The hyphen's confidence
// counts only where a hyphen was dealt with.
bool ListLine::Uncertain() const {
  for (const LineJoin& join : joins) {
    if (join.confidence < kSureJoin) return true;
    if (join.hyphen != LineJoin::Hyphen::kNone && join.hyphen_confidence < kSureJoin) return true;
  }
  return false;
}

// Table state is followed only for kByText; a caller that passes a definite role leaves in_table_
// as it was. The line that closes a table still counts as a table line, because the role is set
// before in_table_ is cleared.
void WrappedListJoiner::Add(std::string_view line, Role role) {
  Line next{std::string(line), ++numbered_};
  if (role == Role::kByText) {
    if (in_table_) {
      role = Role::kTableLine;
      if (ClosesTableBlock(line)) in_table_ = false;
    } else if (OpensTableBlock(line)) {
      role = Role::kTableOpening;
      in_table_ = true;
    }
  }
  if (role == Role::kTableOpening) {
    next.kind = ListLine::Kind::kTableOpening;
  } else if (role == Role::kTableLine) {
    next.kind = ListLine::Kind::kTableLine;
  } else if (line.starts_with(kTableStart) || HoldsMarker(line)) {
    // Any kind other than kReference makes the line a barrier in DecideBlock, so no reference is
    // joined across it.
    next.kind = ListLine::Kind::kAsIs;
  }
  block_bytes_ += next.text.size();
  block_.push_back(std::move(next));
  if (block_.size() >= kBlockLines || block_bytes_ >= kBlockBytes) DecideBlock();
}

void WrappedListJoiner::Finish() {
  // DecideBlock leaves the last reference open in case the next block continues it; with no
  // further block, Close has to hand it on.
  DecideBlock();
  Close();
}

bool WrappedListJoiner::Take(ListLine& out) {
  if (ready_.empty()) return false;
  out = std::move(ready_.front());
  ready_.pop_front();
  return true;
}

std::vector<ListLine> WrappedListJoiner::JoinAll(const std::vector<std::string>& lines) {
  WrappedListJoiner joiner;
  std::vector<ListLine> out;
  ListLine line;
  for (const std::string& text : lines) {
    joiner.Add(text);
    while (joiner.Take(line)) out.push_back(std::move(line));
  }
  joiner.Finish();
  while (joiner.Take(line)) out.push_back(std::move(line));
  return out;
}

// Works in two passes: the first classes and measures the lines, the second hands them on under
// the layout found. classes holds one entry per line of block_, at the same index, and both passes
// rely on that.
void WrappedListJoiner::DecideBlock() {
  if (block_.empty()) return;
  // The layout: widths, indents, numbering and blank lines of the content lines.
  std::vector<LineClass> classes;
  classes.reserve(block_.size());
  std::vector<std::size_t> edges;
  std::array<std::size_t, 41> indents{};
  std::size_t content = 0;
  std::size_t continuing = 0;  // transitions that plainly continue a reference
  std::size_t starting = 0;    // lines that plainly begin one
  std::size_t blank_breaks = 0;
  std::size_t numbers = 0;
  std::size_t in_sequence = 0;
  long last_number = -1;
  // A view into block_, so block_ must not change during this pass.
  std::string_view before;  // the content line before, in this block
  bool blank_between = false;
  for (const Line& line : block_) {
    const std::string_view t = Trimmed(line.text);
    LineClass kind = LineClass::kContent;
    if (line.kind != ListLine::Kind::kReference) {
      kind = LineClass::kBarrier;
    } else if (t.empty()) {
      kind = LineClass::kBlank;
    } else if (IsHeading(t)) {
      kind = LineClass::kHeading;
    } else if (IsPageNumber(t) && (before.empty() || !BreaksOff(before))) {
      kind = LineClass::kPage;  // a number after «pp. 11-» ends the reference instead
    }
    classes.push_back(kind);
    if (kind == LineClass::kBlank) {
      blank_between = true;
      continue;
    }
    if (kind != LineClass::kContent) {
      // A heading, page number or barrier cuts the chain, so the next line is not counted as
      // continuing what stood above it. A blank line does not cut it.
      before = {};
      blank_between = false;
      continue;
    }
    ++content;
    edges.push_back(static_cast<std::size_t>(IndentOf(line.text)) + t.size());
    // Indents of 40 or more share the last of the 41 counters, which keeps the index in range.
    ++indents[static_cast<std::size_t>(std::min(IndentOf(line.text), 40))];
    const CitationNumber number = LeadingNumber(t);
    // A bare number may be ordinary text, so it does not count towards numbering, though it does
    // count as a likely start below.
    if (number.style != NumberStyle::kNone && number.style != NumberStyle::kBare) {
      ++numbers;
      // The first number seen counts as in sequence only if it is at most 1. For 12, 13, 14 the 12
      // does not count but the other two do.
      if (number.value == last_number + 1 || (last_number < 0 && number.value <= 1)) {
        ++in_sequence;
      }
      last_number = number.value;
    }
    if (number.style != NumberStyle::kNone || NameStart(t) == 2) ++starting;
    if (!before.empty()) {
      // A run of several blank lines between two content lines counts as one break.
      if (blank_between) ++blank_breaks;
      if (PlainlyContinues(before, t)) ++continuing;
    }
    before = t;
    blank_between = false;
  }

  Layout layout;
  if (content > 0) {
    std::vector<std::size_t> sorted = edges;
    std::sort(sorted.begin(), sorted.end());
    // The width: the edge that most lines reach within 15 %, among widths
    // a page of text has.
    std::size_t best = 0;
    std::size_t best_count = 0;
    for (std::size_t i = 0; i < sorted.size(); ++i) {
      const std::size_t e = sorted[i];
      if (e > 140) break;
      // For an edge of 100 this counts the lines whose edges lie from 85 to 100. The edges are
      // sorted and the test below is >=, so of two equally common widths the wider wins.
      const std::size_t low = e - e * 15 / 100;
      const auto from = std::lower_bound(sorted.begin(), sorted.end(), low);
      const auto to = std::upper_bound(sorted.begin(), sorted.end(), e);
      const auto count = static_cast<std::size_t>(to - from);
      if (count >= best_count) {
        best_count = count;
        best = e;
      }
    }
    layout.width = best;
    std::size_t longer = 0;
    // A line is overlong when it passes the width by a quarter plus five: for a width of 80, from
    // 106 on. A block where half the lines or more are overlong is not taken as wrapped.
    for (std::size_t e : sorted) longer += e > best + best / 4 + 5 ? 1 : 0;
    // At least 30 % of the content lines must end near the width, and at least 15 % must plainly
    // continue the line before: 30 and 15 of 100 lines.
    const bool bunched = best_count * 10 >= content * 3;
    const bool cues = continuing * 100 >= content * 15 && continuing > 0;
    const bool all_starts = starting * 10 >= content * 9 && continuing * 20 < content;
    layout.wrapped = best > 0 && bunched && cues && !all_starts && longer * 2 < content;
    if (fact_log_ != nullptr) {
      *fact_log_ += "B " + std::to_string(content) + ' ' + std::to_string(best) + ' ' +
                    std::to_string(best_count) + ' ' + std::to_string(continuing) + ' ' +
                    std::to_string(starting) + ' ' + std::to_string(longer) + '\n';
    }
    // Numbers must stand on 12 % of the lines, and 60 % of them must be in sequence. With 12, 13,
    // 14 two of three are, and 20 >= 18 passes.
    layout.numbered =
        in_sequence >= 2 && numbers * 100 >= content * 12 && in_sequence * 10 >= numbers * 6;
    layout.blank_separated = blank_breaks >= 2 && blank_breaks * 100 >= content * 12;
    // Two indents, each held by a share of the lines: the one that more of
    // the plainly starting lines have is the first lines'.
    std::size_t first = 0;
    for (std::size_t i = 1; i < indents.size(); ++i) {
      if (indents[i] > indents[first]) first = i;
    }
    // Seeded with an index other than first, so that the two indents stay distinct even when every
    // line has the same one.
    std::size_t second = first == 0 ? 1 : 0;
    for (std::size_t i = 0; i < indents.size(); ++i) {
      if (i != first && indents[i] > indents[second]) second = i;
    }
    if (first != second && indents[second] * 100 >= content * 15) {
      std::array<std::size_t, 2> starts{};
      for (std::size_t i = 0; i < block_.size(); ++i) {
        if (classes[i] != LineClass::kContent) continue;
        const std::string_view t = Trimmed(block_[i].text);
        const auto indent = static_cast<std::size_t>(std::min(IndentOf(block_[i].text), 40));
        const bool starts_here = LeadingNumber(t).style != NumberStyle::kNone || NameStart(t) == 2;
        if (starts_here && indent == first) ++starts[0];
        if (starts_here && indent == second) ++starts[1];
      }
      // Compares the shares of starting lines, multiplied crosswise to avoid division. Say indent
      // 4 has 60 lines with 3 starts and indent 0 has 30 lines with 27: 3 * 30 is less than 27 *
      // 60, so 0 becomes the start indent and 4 the next one.
      const bool first_starts = starts[0] * indents[second] >= starts[1] * indents[first];
      layout.start_indent = static_cast<int>(first_starts ? first : second);
      layout.next_indent = static_cast<int>(first_starts ? second : first);
    }
  }
  // A short block gives too few lines to measure. A list of 2005 content lines thus has its last 5
  // read with the layout of the first 2000.
  if (content < kFewLines && have_layout_) layout = last_layout_;
  // A short block's own layout is stored only while there is none yet, so a short tail cannot
  // replace a well measured one.
  if (content >= kFewLines || !have_layout_) {
    last_layout_ = layout;
    have_layout_ = content > 0;
  }

  for (std::size_t i = 0; i < block_.size(); ++i) {
    const Line& line = block_[i];
    switch (classes[i]) {
      case LineClass::kBarrier:
        // Close comes before Emit here and in the cases below, so that the open reference leaves
        // ahead of this line and source order holds.
        Close();
        previous_valid_ = false;
        Emit(line.kind, line);
        break;
      case LineClass::kBlank:
        if (layout.wrapped) {
          // The blank line itself is dropped; the flag lets Decide weigh it when the next content
          // line comes, even if that is in the next block.
          blank_since_ = true;
        } else {
          Close();
          Emit(ListLine::Kind::kAsIs, line);
        }
        break;
      case LineClass::kHeading:
      case LineClass::kPage:
        Close();
        previous_valid_ = false;
        Emit(layout.wrapped ? ListLine::Kind::kKept : ListLine::Kind::kAsIs, line);
        break;
      case LineClass::kContent:
        Decide(line, layout);
        break;
    }
  }
  block_.clear();
  block_bytes_ = 0;
}

// Decides whether a content line begins a reference or continues the open one. Without a usable
// line before it, it begins one, and no facts are weighed.
void WrappedListJoiner::Decide(const Line& line, const Layout& layout) {
  const std::string_view b = Trimmed(line.text);
  const CitationNumber number = LeadingNumber(b);
  if (!layout.wrapped) {
    Close();
    Emit(ListLine::Kind::kAsIs, line);
    previous_valid_ = false;
    return;
  }
  bool start = true;
  int confidence = 100;
  // After an overflow open_ is empty although the reference still runs on, so overflow_ has to be
  // tested as well.
  if (previous_valid_ && (!open_.empty() || overflow_)) {
    Facts facts{};
    const std::string_view a = Trimmed(previous_);
    const int a_indent = IndentOf(previous_);
    const int b_indent = IndentOf(line.text);
    const Fact start_fact = StartFact(b);
    const Fact end_fact = EndFact(a);
    facts[kBias] = true;
    facts[start_fact] = true;
    facts[end_fact] = true;
    const bool has_number =
        number.style != NumberStyle::kNone && number.style != NumberStyle::kBare;
    // Bare numbers count here: after reference 11, a line starting with a bare 12 is the next
    // number. A bare number out of turn in a numbered list sets neither this fact nor the two
    // below.
    facts[kNextNumber] = number.style != NumberStyle::kNone && number.value == last_number_ + 1;
    facts[kNumberedNoNumber] = layout.numbered && number.style == NumberStyle::kNone;
    facts[kNumberedOtherNumber] = layout.numbered && has_number && !facts[kNextNumber];
    // True when the line before is nothing but its citation number, as when «[12]» stands alone
    // above its text.
    facts[kLoneNumberBefore] = LeadingNumber(a).length == a.size();
    const auto width = static_cast<long>(layout.width);
    const auto a_edge = static_cast<long>(static_cast<std::size_t>(a_indent) + a.size());
    const auto b_edge = static_cast<long>(static_cast<std::size_t>(b_indent) + b.size());
    // Where the line before would have ended had it taken this line's first word too. If that is
    // within the width, lack of room did not force the break. With width 80, an edge of 60 and a
    // word of 7 bytes it is 68, which is over 80 % but within 90 %, so fit is 1.
    const auto fits = a_edge + 1 + static_cast<long>(FirstWord(b).size());
    facts[kWouldFit80] = fits * 10 <= width * 8;
    facts[kWouldFit90] = fits * 10 <= width * 9;
    facts[kWouldFit100] = fits <= width;
    const std::size_t fit = facts[kWouldFit80]    ? 0
                            : facts[kWouldFit90]  ? 1
                            : facts[kWouldFit100] ? 2
                                                  : 3;
    // The pair facts form tables, one row per kind of start and one column per kind of end or fit.
    // This needs the start facts to run on from kStartsLower and the end facts from
    // kEndsWordHyphen without gaps; reordering them shifts the weights.
    const std::size_t start_kind = start_fact - kStartsLower;
    facts[kStartEndPairs + start_kind * kEndKinds + (end_fact - kEndsWordHyphen)] = true;
    facts[kStartFitPairs + start_kind * kFitKinds + fit] = true;
    // These four are cumulative: an edge of 50 at width 100 sets them all.
    facts[kBeforeBelow60] = a_edge * 10 < width * 6;
    facts[kBeforeBelow75] = a_edge * 100 < width * 75;
    facts[kBeforeBelow85] = a_edge * 100 < width * 85;
    facts[kBeforeBelow95] = a_edge * 100 < width * 95;
    // The same limit as for overlong lines in DecideBlock, but for rounding: at width 80 an edge
    // above 105.
    facts[kBeforeLong] = a_edge * 4 > width * 5 + 20;
    facts[kLineLong] = b_edge * 4 > width * 5 + 20;
    // With two known indents the line is measured against them, and only a change of indent sets
    // the first two facts; otherwise just the direction of the change is noted.
    if (layout.start_indent >= 0) {
      facts[kAtNextIndent] = b_indent == layout.next_indent && a_indent != b_indent;
      facts[kAtStartIndent] = b_indent == layout.start_indent && a_indent != b_indent;
      facts[kSameIndent] = a_indent == b_indent;
    } else {
      facts[kDeeper] = b_indent > a_indent;
      facts[kShallower] = b_indent < a_indent;
    }
    facts[kBlankBefore] = blank_since_;
    facts[kNoBlankInBlankList] = layout.blank_separated && !blank_since_;
    // An overflowed reference no longer has its lines in open_, so 5 stands in and sets all three
    // line facts.
    const std::size_t lines = overflow_ ? 5 : open_.size();
    facts[kTwoLines] = lines >= 2;
    facts[kThreeLines] = lines >= 3;
    facts[kFiveLines] = lines >= 5;
    facts[kShortSoFar] = !overflow_ && open_bytes_ < 80;
    facts[kLongSoFar] = overflow_ || open_bytes_ > 250;
    facts[kVeryLongSoFar] = overflow_ || open_bytes_ > 400;
    facts[kLineShort] = b_edge * 10 < width * 6;
    const auto [initials, early_year] = FirstWords(b);
    facts[kManyInitials] = initials >= 3;
    facts[kEarlyYear] = early_year;
    const int score = Score(facts);
    // A score of zero joins the line, with confidence 50. A score of -150 gives 65, below
    // kSureJoin; -230 gives 73; from 500 either way it is 100. Only joins keep their confidence.
    start = score > 0;
    confidence = std::min(100, 50 + (score < 0 ? -score : score) / 10);
    if (fact_log_ != nullptr) {
      *fact_log_ += std::to_string(line.number);
      for (std::size_t i = 0; i < kWeightCount; ++i) {
        if (facts[i]) *fact_log_ += ' ' + std::to_string(i);
      }
      *fact_log_ += '\n';
    }
  }
  blank_since_ = false;
  if (start) {
    Close();
    Open(line);
    // Set only when a reference starts, so a number at the head of a continuing line does not
    // disturb the sequence.
    if (number.style != NumberStyle::kNone) last_number_ = number.value;
  } else {
    Append(line, confidence);
  }
  // A copy, because the block's lines are gone when the next block is decided.
  previous_ = line.text;
  previous_valid_ = true;
}

// Expects Close to have run, since clearing open_ would drop any lines still held. A first line
// that is too long by itself goes out at once, and the lines that continue it follow one by one.
void WrappedListJoiner::Open(const Line& line) {
  open_.clear();
  open_joins_.clear();
  overflow_ = false;
  if (line.text.size() > kMaxJoined) {
    overflow_ = true;
    Emit(ListLine::Kind::kReference, line);
    return;
  }
  open_.push_back(line);
  open_bytes_ = line.text.size();
}

void WrappedListJoiner::Append(const Line& line, int confidence) {
  if (overflow_) {
    Emit(ListLine::Kind::kReference, line);
    return;
  }
  // The 1 is for the joining blank. On passing the limit, the lines held so far go out singly, in
  // order, and overflow_ stays set until Close. From then on open_bytes_ does not describe the
  // reference, which is why the length facts test overflow_ too.
  if (open_bytes_ + 1 + line.text.size() > kMaxJoined) {
    for (const Line& piece : open_) Emit(ListLine::Kind::kReference, piece);
    open_.clear();
    open_joins_.clear();
    overflow_ = true;
    Emit(ListLine::Kind::kReference, line);
    return;
  }
  open_.push_back(line);
  open_bytes_ += 1 + line.text.size();
  LineJoin join;
  join.line = line.number;
  join.confidence = confidence;
  // open_joins_ is one shorter than open_: entry i - 1 belongs to line i, as Close expects.
  open_joins_.push_back(join);
}

// Builds the finished line from the held pieces and resets the state. With nothing held it only
// ends an overflow, so repeated calls do no harm.
void WrappedListJoiner::Close() {
  if (open_.empty()) {
    overflow_ = false;
    return;
  }
  ListLine out;
  out.kind = ListLine::Kind::kReference;
  out.first = open_.front().number;
  out.last = open_.back().number;
  // A reference of one line keeps its bytes, blanks at both ends included; only joined pieces are
  // trimmed.
  if (open_.size() == 1) {
    out.text = std::move(open_.front().text);
  } else {
    out.text = std::string(Trimmed(open_.front().text));
    for (std::size_t i = 1; i < open_.size(); ++i) {
      const std::string_view piece = Trimmed(open_[i].text);
      LineJoin join = open_joins_[i - 1];
      const std::size_t size = out.text.size();
      // Tested on the text joined so far, so a link glued together from earlier pieces is seen
      // whole when it breaks again.
      const bool link = IsLinkWord(LastWord(out.text));
      // Only a hyphen right after a letter or digit can break a word; one after a blank or another
      // hyphen falls through to the other cases. Kept or removed, it is followed by no blank:
      // «Smith-» and «Jones» give «Smith-Jones». In a link it is kept with confidence 90.
      if (size >= 2 && out.text[size - 1] == '-' &&
          (IsLetter(out.text[size - 2]) || kDigits.Contains(out.text[size - 2])) &&
          !piece.empty()) {
        const auto [keep, sure] = link ? std::pair{true, 90} : KeepsHyphen(out.text, piece);
        join.hyphen = keep ? LineJoin::Hyphen::kKept : LineJoin::Hyphen::kRemoved;
        join.hyphen_confidence = sure;
        if (!keep) out.text.pop_back();
      } else if (link && GoesOnLink(out.text.back(), piece)) {
        join.glued = true;  // a link broken where the line ended
      } else {
        out.text += ' ';
      }
      out.text += piece;
      out.joins.push_back(join);
    }
  }
  ready_.push_back(std::move(out));
  open_.clear();
  open_joins_.clear();
  open_bytes_ = 0;
  overflow_ = false;
}

// Puts a single line straight into ready_, past open_. A caller that may hold an open reference
// must close it or hand on its lines first, or the output leaves source order.
void WrappedListJoiner::Emit(ListLine::Kind kind, const Line& line) {
  ListLine out;
  out.kind = kind;
  out.text = line.text;
  out.first = line.number;
  out.last = line.number;
  ready_.push_back(std::move(out));
}

}  // namespace quillmark
