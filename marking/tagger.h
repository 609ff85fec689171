#ifndef QUILLMARK_MARKING_TAGGER_H_
#define QUILLMARK_MARKING_TAGGER_H_

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "marking/feature_weights.h"
#include "marking/features.h"
#include "marking/labels.h"
#include "marking/seams.h"
#include "marking/text_weights.h"

namespace quillmark {

/// A linear-chain labeller: each label of a token scores the sum of the
/// weights of the token's features for that label, each pair of neighbouring
/// labels a transition weight, and each kind of reference the sum of the
/// weights of the line's features for that kind (in the weights of labels 0
/// to 2). The best-scoring kind with its best label sequence among the labels
/// the kind allows wins.
/// Integer weights, so every machine finds the same labels. Immutable after
/// construction and safe to share between threads.
///
/// The transitions depend on the seam between the two tokens (the
/// punctuation that ends the left one, marking/seams.h): the weight of a
/// pair of labels at a seam is the sum of a base weight and the weight of
/// the seam's class.
///
/// The model's bytes (all numbers little-endian): "QMM3", the label count L,
/// the feature count F and the count C of seam classes as 32-bit numbers,
/// 1 + C tables of (L + 1) x L 16-bit transition weights (the base, then
/// each class's; row 0 from the line start, row p + 1 from label p), then F
/// records: the low 32 bits of the feature id, a count k, and k pairs of a
/// label byte and a 16-bit weight (the labels not listed weigh 0).
class Tagger {
 public:
  /// Reads a model. A model whose bytes do not fit the format (wrong magic,
  /// wrong label count, short) gives a tagger without weights (size 0),
  /// which still labels every token.
  explicit Tagger(std::string_view model);

  /// The model built into the program.
  static const Tagger& BuiltIn();

  /// Labels every token of `features` and returns the reference's kind
  /// (with `features.texts`, the tokens' text features are added here).
  /// `margins[i]` is how much the best sequence outscores the best one that
  /// gives token i another label: a small margin is a doubtful label.
  /// `kind_margin`, when given, receives how much the chosen kind outscores
  /// the next best one; `emissions`, when given, the emission score of every
  /// token and label (token t's in the row at t * kEmissionRow).
  Kind Tag(const LineFeatures& features, std::vector<Label>& labels, std::vector<int>& margins,
           std::int64_t* kind_margin = nullptr,
           std::vector<std::int32_t>* emissions = nullptr) const;

  /// Number of features the model knows.
  std::size_t size() const { return weights_.size(); }

  /// Lanes per token in the rows of Tag's emissions (the labels, then padding).
  static constexpr int kEmissionRow = FeatureWeights::kWidth;

  /// The weight of label `to` following label `from` (-1: the line start)
  /// across a seam of class `seam` (SeamClassOf's).
  std::int32_t Transition(int from, int to, int seam = 0) const {
    return outgoing_[(seam * (L + 1) + from + 1) * kWidth + to];
  }

 private:
  // Scores are kept in rows of kWidth lanes (the labels, then padding), so
  // the loops over labels have a fixed length the compiler can unroll.
  static constexpr int kWidth = kEmissionRow;
  static constexpr int L = kLabelCount;

  // Per seam class and kind: the labels it allows (-1 in their lanes, and as bits), and for
  // each label the largest and the smallest transition weight out of it and
  // into it among those labels (0 for a label it does not allow, whose
  // scores are far below), which let the passes skip labels that cannot win.
  struct Bounds {
    std::int32_t allowed[kWidth];
    unsigned allowed_bits;
    std::int32_t out_max[kWidth];
    std::int32_t out_min[kWidth];
    std::int32_t in_max[kWidth];
    std::int32_t in_min[kWidth];
  };
  struct Pass;

  // The best kind, its labels and margins from the emissions: Choose, as
  // compiled for any processor, with SSE4.1 or with AVX2. The decoding's
  // parts take the rows of scores as `Lanes` (vectors of the width that
  // suits the processor; tagger.cpp).
  template <typename Lanes>
  Kind Choose(const std::vector<std::int32_t>& emit, std::size_t n,
              const std::array<std::int64_t, kWidth>& kind_score,
              std::array<Pass, kKindCount>& passes, std::vector<Label>& labels,
              std::vector<int>& margins, std::int64_t* kind_margin) const;
  Kind ChooseForAny(const std::vector<std::int32_t>& emit, std::size_t n,
                    const std::array<std::int64_t, kWidth>& kind_score,
                    std::array<Pass, kKindCount>& passes, std::vector<Label>& labels,
                    std::vector<int>& margins, std::int64_t* kind_margin) const;
  Kind ChooseWithSse41(const std::vector<std::int32_t>& emit, std::size_t n,
                       const std::array<std::int64_t, kWidth>& kind_score,
                       std::array<Pass, kKindCount>& passes, std::vector<Label>& labels,
                       std::vector<int>& margins, std::int64_t* kind_margin) const;
  Kind ChooseWithAvx2(const std::vector<std::int32_t>& emit, std::size_t n,
                      const std::array<std::int64_t, kWidth>& kind_score,
                      std::array<Pass, kKindCount>& passes, std::vector<Label>& labels,
                      std::vector<int>& margins, std::int64_t* kind_margin) const;
  template <typename Lanes>
  void Forward(const std::vector<std::int32_t>& emit, std::size_t n,
               std::array<Pass, kKindCount>& passes) const;
  template <typename Lanes>
  void Trace(std::size_t n, std::array<Pass, kKindCount>& passes,
             std::array<bool, kKindCount>& holds_required,
             std::array<std::int64_t, kKindCount>& total) const;
  template <typename Lanes>
  void Backward(const std::vector<std::int32_t>& emit, std::size_t n, Kind kind, Pass& pass) const;
  template <typename Lanes>
  std::int64_t DecodeWithRequired(const std::vector<std::int32_t>& emit, std::size_t n, Kind kind,
                                  Pass& pass) const;
  template <typename Lanes>
  int Next(const std::vector<std::int32_t>& emit, const Pass& pass, std::size_t t, int label,
           Kind kind) const;

  const Bounds& BoundsAt(int seam, Kind kind) const {
    return bounds_[static_cast<std::size_t>(seam * kKindCount + static_cast<int>(kind))];
  }
  const std::int32_t* Outgoing(int seam, int from) const {
    return &outgoing_[static_cast<std::size_t>((seam * (L + 1) + from + 1) * kWidth)];
  }
  const std::int32_t* Incoming(int seam, int to) const {
    return &incoming_[static_cast<std::size_t>((seam * L + to) * kWidth)];
  }

  // Per seam class: (L + 1) x kWidth [from + 1][to], row 0 the line start.
  std::vector<std::int32_t> outgoing_;
  // Per seam class: L x kWidth [to][from], for the backward pass.
  std::vector<std::int32_t> incoming_;
  std::vector<Bounds> bounds_;  // [seam * kKindCount + kind]
  FeatureWeights weights_;
  TextWeights::Rows edge_;  // the weights the line's ends give its first and last token
  // The weights of the feature of each code of place features (features.h),
  // read at once instead of looked up.
  std::vector<std::array<std::int16_t, kWidth>> code_rows_;
  std::uint64_t serial_;  // names this tagger's weights to the per-thread TextWeights
};

}  // namespace quillmark

#endif  // QUILLMARK_MARKING_TAGGER_H_
