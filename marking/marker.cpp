#include "marking/marker.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <tuple>
#include <vector>

#include "marking/features.h"
#include "marking/labels.h"
#include "marking/list_layout.h"
#include "marking/marker_detail.h"
#include "marking/names.h"
#include "marking/tagger.h"
#include "marking/tokens.h"
#include "marking/word_shape.h"
#include "parsing/line_parser.h"
#include "parsing/reference_record.h"
#include "parsing/text.h"

namespace quillmark {

using namespace marker_detail;

bool HoldsMarker(std::string_view line) {
  for (std::size_t i = 0; i + 1 < line.size(); ++i) {
    if (line[i] != '*') continue;
    // The parser sees the line without the bytes its filter drops.
    std::size_t next = i + 1;
    while (next < line.size() && !KeptByLineFilter(line[next])) ++next;
    if (next == line.size()) break;
    char c = line[next];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    if (SlotOf(c) != 0) return true;
  }
  return false;
}

namespace marker_detail {

Placed PlaceMarkers(std::string_view line, const std::vector<Token>& tokens,
                    std::vector<Label>& labels, std::vector<int>& margins, Kind kind,
                    LineLayout* shown, const std::vector<std::int32_t>* emissions, bool initials) {
  // Links and smoothed boundaries, unless they take the container's label
  // from every token of the line.
  thread_local std::vector<Label> tagged;
  tagged = labels;
  LabelLinks(line, tokens, labels, margins);
  LabelCitationNumber(line, tokens, labels);
  SmoothLabels(line, tokens, labels, margins);
  MendFieldBoundaries(line, tokens, labels);
  MendWorkNames(line, tokens, labels);
  MendNamesInTitle(line, tokens, labels);
  MendTitleEnd(line, tokens, labels);
  TakeEditorsAfterCue(line, tokens, labels);
  TakeYearBeforeJournal(line, tokens, labels);
  TakeEditionOut(line, tokens, labels);
  MendPlaceStart(line, tokens, labels);
  TakePublisherAfterPlace(line, tokens, labels);
  TakeSocietyAfterJournal(line, tokens, labels);
  TakeSeriesNumber(line, tokens, labels);
  TakeBodyBeforeDate(line, tokens, labels);
  TakeNamesAfterTitle(line, tokens, labels);
  if (emissions != nullptr) {
    TakeLeadingNames(line, tokens, *emissions, labels);
    SplitPlaceAndPublisher(line, tokens, *emissions, kind, labels);
    JoinRegionToPlace(line, tokens, *emissions, labels);
  }
  JoinJournalAbbreviations(line, tokens, labels);
  MendJournalStart(line, tokens, labels);
  const Label container = kind == Kind::kJournal  ? Label::kJournal
                          : kind == Kind::kInWork ? Label::kContainer
                                                  : Label::kTitle;
  if (std::find(tagged.begin(), tagged.end(), container) != tagged.end() &&
      std::find(labels.begin(), labels.end(), container) == labels.end()) {
    labels = tagged;
  }
  if (shown != nullptr) ShowLayout(line, tokens, labels, margins, *shown);
  std::vector<Span> spans = Spans(line, tokens, labels, margins);
  SplitYearFirstVolume(line, spans, kind);
  SplitGluedVolume(line, spans);
  TakePagesAfterColon(line, spans);
  SplitVolumeFromPages(line, spans);
  MendYears(line, spans, kind);

  // Markers from the labelled spans, read back by the parser. A year the
  // parser finds where the model saw none is mostly one the model missed,
  // and is left to the parser (doubtful); but when taking it spoils another
  // field (a year inside a title), or the reference has no date and the year
  // is when a page was read, a final «*Y» without digits keeps the parser
  // from looking for one.
  Plan plan = PlanMarkers(line, spans, kind, initials);
  std::string marked = Build(line, plan);
  ReferenceRecord record;
  ParseReference(marked, record);
  int wrong = CheckPlan(record, plan);
  const bool no_date = plan.expected[kYear].empty() && !record[kYear].empty() &&
                       YearIsNoDate(line, spans, record[kYear]);
  if ((wrong > 0 || no_date) && plan.expected[kYear].empty() && !record[kYear].empty()) {
    Plan blocked = PlanMarkers(line, spans, kind, initials);
    blocked.insertions.push_back({line.size(), Marker('Y')});
    std::string blocked_line = Build(line, blocked);
    ReferenceRecord blocked_record;
    ParseReference(blocked_line, blocked_record);
    const int blocked_wrong = CheckPlan(blocked_record, blocked);
    if (blocked_wrong < wrong || no_date) {
      wrong = blocked_wrong;
      plan = std::move(blocked);
      marked = std::move(blocked_line);
      record = std::move(blocked_record);
    }
  }
  return Placed{std::move(spans), std::move(plan), std::move(marked), std::move(record), wrong};
}

}  // namespace marker_detail

MarkResult MarkReference(std::string_view line, const MarkContext& context) {
  thread_local Tags tags;
  if (!TagLine(line, tags, true)) {
    MarkResult unchanged;
    unchanged.line = std::string(line);
    return unchanged;
  }
  return MarkTagged(line, tags, nullptr, context);
}

bool marker_detail::TagLine(std::string_view line, Tags& tags, bool emissions) {
  if (line.size() < 3 || line.size() > kLongestMarkedLine || line.starts_with("***") ||
      HoldsMarker(line)) {
    return false;
  }
  Tokenize(line, tags.tokens);
  if (tags.tokens.empty()) return false;
  thread_local LineFeatures features;  // kept per thread from line to line
  ComputePlaceFeatures(line, tags.tokens, features);
  tags.kind = Tagger::BuiltIn().Tag(features, tags.labels, tags.margins, &tags.kind_margin,
                                    emissions ? &tags.emissions : nullptr);
  return true;
}

MarkResult marker_detail::MarkTagged(std::string_view line, const Tags& tags, LineLayout* shown,
                                     const MarkContext& context) {
  // 1. The model's labels (in buffers kept per thread from line to line).
  MarkResult result;
  const std::vector<Token>& tokens = tags.tokens;
  const std::int64_t kind_margin = tags.kind_margin;
  thread_local std::vector<Label> labels;
  thread_local std::vector<int> margins;
  labels = tags.labels;
  margins = tags.margins;
  const Kind kind = MendKind(line, tokens, labels, tags.kind);
  // 2. The markers from the labels, read back by the parser.
  Placed placed =
      PlaceMarkers(line, tokens, labels, margins, kind, shown,
                   tags.emissions.empty() ? nullptr : &tags.emissions, context.initials);
  Plan& plan = placed.plan;
  std::string& marked = placed.line;
  ReferenceRecord& record = placed.record;
  const std::vector<Span>& spans = placed.spans;
  const int wrong = placed.wrong;
  if (kind_margin < kDoubtfulKind) {
    plan.doubtful[static_cast<std::size_t>(kind == Kind::kJournal  ? kJournal
                                           : kind == Kind::kInWork ? kInBook
                                                                   : kBook)] = true;
  }

  std::array<bool, kSlotCount> faulty{};
  CheckRecord(record, faulty);
  result.signals =
      Signals(line, tokens, labels, margins, kind, kind_margin, spans, record, plan, wrong, faulty);

  // 3. The doubtful fields, in field-letter order: those the record shows
  // wrong, and when the reference needs a look, those the model or the
  // read-back doubts.
  const bool look = NeedsALook(result.signals);
  auto present = [&](int slot) {
    return !plan.expected[static_cast<std::size_t>(slot)].empty() || !record[slot].empty();
  };
  // A doubtful title or container lists the other too: most faults of either
  // are the boundary between them.
  constexpr int kBoundary[] = {kTitle, kJournal, kInBook, kBook};
  if (std::any_of(std::begin(kBoundary), std::end(kBoundary), [&](int slot) {
        return plan.doubtful[static_cast<std::size_t>(slot)] && present(slot);
      })) {
    for (const int slot : kBoundary) plan.doubtful[static_cast<std::size_t>(slot)] = true;
  }
  const auto list = [&] {
    for (int slot = 1; slot < kSlotCount; ++slot) {
      const std::size_t k = static_cast<std::size_t>(slot);
      if ((faulty[k] || (look && plan.doubtful[k])) && present(slot))
        result.doubtful += LetterOf(slot);
    }
  };
  list();
  // Where none is doubtful: the title and the container, the fields most
  // often wrong, or else the names.
  if (look && result.doubtful.empty()) {
    for (const int slot : kBoundary) plan.doubtful[static_cast<std::size_t>(slot)] = true;
    list();
    if (result.doubtful.empty() && present(kNames)) result.doubtful += LetterOf(kNames);
  }
  result.line = std::move(marked);
  result.marked = true;
  return result;
}

}  // namespace quillmark
