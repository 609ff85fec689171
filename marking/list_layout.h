#ifndef QUILLMARK_MARKING_LIST_LAYOUT_H_
#define QUILLMARK_MARKING_LIST_LAYOUT_H_

#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "marking/features.h"
#include "marking/labels.h"
#include "marking/marker.h"
#include "marking/tokens.h"

namespace quillmark {

/// What one marked line shows of its list's layout: its kind, the label of
/// each token and the seam between each token and the next (the punctuation
/// that ends the one and begins the other, see SeamOf).
struct LineLayout {
  Kind kind = Kind::kWork;
  std::vector<Label> labels;         // one per token
  std::vector<int> margins;          // how sure the model is of each label
  std::vector<std::uint32_t> seams;  // seams[t]: between token t and t + 1
};

/// The seam between two neighbouring tokens: the last two punctuation bytes
/// of `left` and the first of `right` (0 where there is none), so «1997).»
/// before «Self-efficacy» and «Smith,» before «J.» are seams of their own.
std::uint32_t SeamOf(std::string_view left, std::string_view right);

/// Fills `layout` from the labelled tokens of `line`.
void ShowLayout(std::string_view line, const std::vector<Token>& tokens,
                const std::vector<Label>& labels, const std::vector<int>& margins, Kind kind,
                LineLayout& layout);

/// The layout that the references of a stretch of a list share where the
/// model is sure of their labels: after which seams one field gives way to
/// the next, and which seams a field runs on over. A list is written in one
/// style, so where its references end a field at one seam, a doubtful one
/// most likely does too. Evidence counts only where several seams agree.
class ListLayout {
 public:
  /// Adds the seams of `line` between two labels the model is sure of.
  void Learn(const LineLayout& line);

  /// Makes the scores of what was learnt; call before SeamScore.
  void Finish();

  /// What the layout says of labels `a` and `b` on the two sides of `seam`:
  /// positive where the sure references do the same, negative where they
  /// never do, 0 where they show too little.
  int SeamScore(Label a, Label b, std::uint32_t seam) const;

  /// True when the layout speaks for `line`: the field boundaries the model
  /// is sure of agree with it (none goes against it, two or more are the
  /// layout's own: the line is of the list's style), and a seam of the line
  /// goes against it (something to settle).
  bool Settles(const LineLayout& line) const;

  /// The best labels of the line of `features` for `kind` with the layout's
  /// seam scores added to the model's transitions; false (labels kept) when
  /// that sequence lacks the kind's container label or the layout knows
  /// nothing.
  bool Decode(const LineFeatures& features, const std::vector<std::uint32_t>& seams, Kind kind,
              std::vector<Label>& labels) const;

  bool empty() const { return lines_ == 0; }

 private:
  using Scores = std::vector<std::int32_t>;  // kLabelCount x kLabelCount, [a][b]

  const Scores& ScoresOf(std::uint32_t seam) const;

  // Counts by (key, count), the key packing two labels and a seam.
  std::vector<std::uint64_t> keys_;
  std::vector<std::pair<std::uint64_t, int>> counts_;
  std::vector<std::pair<std::uint32_t, Scores>> by_seam_;  // the seams learnt, in order
  Scores unseen_;                                          // any other seam
  int lines_ = 0;
};

/// Marks the lines of one stretch of a list (neighbouring reference lines
/// as read): each from its own text, then each doubtful one that the layout
/// Settles again with the layout as evidence, taken where it changes the
/// marked line without making it read back worse. Replaces `results`, one
/// per line; a pure function of the lines.
void MarkList(const std::vector<std::string_view>& lines, std::vector<MarkResult>& results);

}  // namespace quillmark

#endif  // QUILLMARK_MARKING_LIST_LAYOUT_H_
