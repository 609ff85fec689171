#ifndef QUILLMARK_MARKING_LIST_LAYOUT_H_
#define QUILLMARK_MARKING_LIST_LAYOUT_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "marking/labels.h"
#include "marking/marker.h"
#include "marking/seams.h"
#include "marking/tokens.h"

namespace quillmark {

/// What one marked line shows of its list's layout: the label of each token
/// (as marked), how sure the model is of it, and the seam between each
/// token and the next (the punctuation that ends the one and begins the
/// other, see SeamOf).
struct LineLayout {
  std::vector<Label> labels;         // one per token
  std::vector<int> margins;          // one per token
  std::vector<std::uint32_t> seams;  // seams[t]: between token t and t + 1
  // The seams between two labels the model is sure of, with the pair of
  // labels (a * kLabelCount + b) on their two sides: see FindSureSeams.
  std::vector<std::pair<std::uint32_t, std::uint8_t>> sure;

  /// Fills `sure` from the other members.
  void FindSureSeams();
};

/// Fills `layout` from the labelled tokens of `line`.
void ShowLayout(std::string_view line, const std::vector<Token>& tokens,
                const std::vector<Label>& labels, const std::vector<int>& margins,
                LineLayout& layout);

/// The layout that the references of a stretch of a list show where the
/// model is sure of their labels: how often each pair of neighbouring
/// labels meets at each seam. A list is written in one style, so where its
/// references end a field at one seam, a doubtful one most likely does too.
class ListLayout {
 public:
  /// Adds (`sign` 1) or takes away (-1) the sure seams of `line`.
  void Count(const LineLayout& line, int sign);

  /// The lines counted in.
  int lines() const { return lines_; }

  /// What the layout says of labels `a` and `b` on the two sides of `seam`,
  /// in model units: how much likelier the seam is between these two labels
  /// than between any two in the stretch (a log-odds, positive where the
  /// counted lines do the same, negative where they seldom do, 0 where they
  /// show nothing of the pair or the seam).
  int SeamScore(Label a, Label b, std::uint32_t seam) const;

  /// The best labels for the tokens of a line of `kind` under the tagger's
  /// `emissions` (Tagger::Tag's) and transitions with SeamScore added at
  /// each of its `seams`, in place of the model's `labels`; a label whose
  /// margin is far above what the layout adds stays. False (labels kept)
  /// when no label may change or the sequence lacks the kind's container
  /// label.
  bool Decode(const std::vector<std::int32_t>& emissions, const std::vector<int>& margins,
              const std::vector<std::uint32_t>& seams, Kind kind, std::vector<Label>& labels) const;

 private:
  static constexpr int kPairs = kLabelCount * kLabelCount;
  struct SeamCounts {
    int total = 0;
    std::array<int, kPairs> pairs{};  // [a * kLabelCount + b]
  };
  const SeamCounts* Find(std::uint32_t seam) const;
  // SeamScore of a known pair (counted at least once) at a counted seam.
  std::int32_t Score(const SeamCounts& counts, std::size_t pair) const;

  std::vector<SeamCounts> counts_;                            // in the order first met
  std::vector<std::pair<std::uint32_t, std::size_t>> order_;  // (seam, its counts), by seam
  std::array<int, kPairs> pairs_{};
  int total_ = 0;
  int lines_ = 0;
};

/// Marks the lines of one stretch of a list (neighbouring reference lines
/// as read): each from its own text, then each doubtful one again with the
/// layout of its marked neighbours as evidence (ListLayout::Decode), taken
/// where it changes the marked line without making it read back worse.
/// Lines that are not marked (MarkReference leaves them) change nothing
/// for the others. Replaces `results`, one per line; a pure function of the
/// lines.
void MarkList(const std::vector<std::string_view>& lines, std::vector<MarkResult>& results,
              const MarkContext& context = {});

}  // namespace quillmark

#endif  // QUILLMARK_MARKING_LIST_LAYOUT_H_
