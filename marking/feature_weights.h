#ifndef QUILLMARK_MARKING_FEATURE_WEIGHTS_H_
#define QUILLMARK_MARKING_FEATURE_WEIGHTS_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "marking/features.h"
#include "marking/labels.h"
#include "marking/simd_targets.h"

namespace quillmark {

/// row[y] += weights[y] for the labels y (the lanes past them add 0): a row
/// of sixteen 16-bit weights widened to 32 bits, in vector steps.
QUILLMARK_INLINE void AddWeightRow(const std::int16_t* weights, std::int32_t* row) {
  using Shorts = std::int16_t __attribute__((vector_size(16)));
  using Ints = std::int32_t __attribute__((vector_size(32)));
  static_assert(kLabelCount > 8 && kLabelCount <= 16);
  Shorts low;
  Shorts high;
  std::memcpy(&low, weights, sizeof low);
  std::memcpy(&high, weights + 8, sizeof high);
  Shorts labels;
  for (int y = 0; y < 8; ++y) labels[y] = y + 8 < kLabelCount ? -1 : 0;
  high &= labels;
  Ints sum_low;
  Ints sum_high;
  std::memcpy(&sum_low, row, sizeof sum_low);
  std::memcpy(&sum_high, row + 8, sizeof sum_high);
  sum_low += __builtin_convertvector(low, Ints);
  sum_high += __builtin_convertvector(high, Ints);
  std::memcpy(row, &sum_low, sizeof sum_low);
  std::memcpy(row + 8, &sum_high, sizeof sum_high);
}

/// The little-endian numbers of a model's bytes at `at`.
std::uint32_t ReadModel32(std::string_view model, std::size_t at);
std::int16_t ReadModel16(std::string_view model, std::size_t at);

/// The label weights of a model's features, found by the low 32 bits of a
/// feature id (the key). Immutable after Read and safe to share between
/// threads.
///
/// Two open-addressed tables hold them. A feature of one to four labels
/// (most features) is an entry of 16 bytes with its pairs of label and
/// weight. A feature of more labels (few features, but most of a line's
/// look-ups: the position, shape and neighbour features) is a row of all
/// its weights in a small table that stays in the processor's cache.
class FeatureWeights {
 public:
  /// Lanes of a row of label scores: the labels, then padding.
  static constexpr int kWidth = 16;

  /// Reads `count` feature records from `model` at `at` (the format is in
  /// tagger.h; a later record of a key overrides the labels it lists). When
  /// the records run past the end, the table stays empty.
  void Read(std::string_view model, std::size_t at, std::size_t count);

  /// Number of features (distinct keys) the table knows.
  std::size_t size() const { return count_; }

  /// emit[t * kWidth + y] += the weight for label y of every feature of
  /// token t that the table knows (the lanes past the labels get nothing).
  void AddTokenWeights(const LineFeatures& features, std::int32_t* emit) const;

  /// The same for `tokens` tokens whose ids are ids[offsets[t]] to
  /// ids[offsets[t + 1] - 1].
  void AddTokenWeights(const std::uint64_t* ids, const std::uint32_t* offsets, std::size_t tokens,
                       std::int32_t* emit) const;

  /// sums[y] += the weight for label y of every id of `ids` the table knows.
  void AddWeights(const std::vector<std::uint64_t>& ids,
                  std::array<std::int64_t, kWidth>& sums) const;

 private:
  struct Entry {
    std::uint32_t key = 0;  // 0 = free
    // Unused pairs add 0 to the last padding lane.
    std::uint8_t label[4] = {kWidth - 1, kWidth - 1, kWidth - 1, kWidth - 1};
    std::int16_t weight[4] = {0, 0, 0, 0};
  };
  struct alignas(32) WeightRow {
    std::int16_t weight[kWidth];  // the labels' weights, then the key (0 = free)
    std::uint32_t Key() const;
    void SetKey(std::uint32_t key);
  };

  // AddTokenWeights as compiled for any processor, with SSE4.1 or with
  // AVX2, all from the one inlined body.
  void AddTokenWeightsHere(const std::uint64_t* ids, const std::uint32_t* offsets,
                           std::size_t tokens, std::int32_t* emit) const;
  void AddTokenWeightsForAny(const std::uint64_t* ids, const std::uint32_t* offsets,
                             std::size_t tokens, std::int32_t* emit) const;
  void AddTokenWeightsWithSse41(const std::uint64_t* ids, const std::uint32_t* offsets,
                                std::size_t tokens, std::int32_t* emit) const;
  void AddTokenWeightsWithAvx2(const std::uint64_t* ids, const std::uint32_t* offsets,
                               std::size_t tokens, std::int32_t* emit) const;

  template <typename Sink>
  void LookUp(const std::uint64_t* ids, const std::uint32_t* offsets, std::size_t tokens,
              Sink& sink) const;

  std::vector<std::uint64_t> present_;       // two bits per key hash: may be an entry
  std::vector<Entry> entries_;               // the features of one to four labels
  std::vector<std::uint64_t> wide_present_;  // one bit per key hash: may be a row
  std::vector<WeightRow> rows_;              // the features of more labels
  std::size_t entries_mask_ = 0;             // homes of keys: SlotOf(key, mask)
  std::size_t rows_mask_ = 0;
  std::size_t count_ = 0;
};

}  // namespace quillmark

#endif  // QUILLMARK_MARKING_FEATURE_WEIGHTS_H_
