#ifndef QUILLMARK_MARKING_TEXT_WEIGHTS_H_
#define QUILLMARK_MARKING_TEXT_WEIGHTS_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "marking/feature_weights.h"
#include "marking/features.h"

namespace quillmark {

/// The summed weights of the features of token texts (TextFeatures), kept
/// per distinct text so that a text met again costs one look-up instead of
/// one per feature. The sums are exact, so what a line scores does not
/// depend on what the cache holds. Not shared between threads.
class TextWeights {
 public:
  static constexpr int kWidth = FeatureWeights::kWidth;

  /// A text's weights per label: its own features, those it gives the token
  /// after it and those it gives the token before it (one after the other,
  /// as rows of tokens are).
  struct Rows {
    std::int32_t own[kWidth];
    std::int32_t of_previous[kWidth];
    std::int32_t of_next[kWidth];
  };

  /// emit[t * kWidth + y] += the weight for label y of the own features of
  /// texts[t], of the of_previous ones of texts[t - 1] and the of_next ones
  /// of texts[t + 1] (`edge`'s at the line's ends), under `weights`. A cache
  /// holds the rows of one table of weights: `owner` names it, and another
  /// owner empties the cache first.
  void AddLine(const std::vector<std::string_view>& texts, const FeatureWeights& weights,
               std::uint64_t owner, const Rows& edge, std::int32_t* emit);

  /// The rows of `features` under `weights`.
  static void Sum(const TextFeatures& features, const FeatureWeights& weights, Rows& rows);

 private:
  // Texts of up to 24 bytes are kept, in a table of fixed size where a new
  // text replaces the one at its place unless that one was met again since
  // it was kept; their rows in 16 bits (a text whose sums do not fit is not
  // kept), so that an entry is two cache lines.
  static constexpr std::size_t kLongest = 24;
  static constexpr int kBits = 13;
  static constexpr std::size_t kPlaces = std::size_t{1} << kBits;
  struct alignas(64) Entry {
    std::uint64_t text[3] = {0, 0, 0};  // the bytes, zero after the end
    std::size_t length = 0;             // 0 = free
    std::int16_t rows[3][kWidth] = {};  // own, of_previous, of_next
  };

  // A text of up to kLongest bytes as three words, zero after its end.
  using Words = std::array<std::uint64_t, 3>;

  // The place of a text of `length` bytes.
  static std::size_t PlaceOf(const Words& words, std::size_t length);

  // AddLine as compiled for any processor or with AVX2, from one inlined body.
  void AddLineHere(const std::vector<std::string_view>& texts, const FeatureWeights& weights,
                   std::uint64_t owner, const Rows& edge, std::int32_t* emit);
  void AddLineForAny(const std::vector<std::string_view>& texts, const FeatureWeights& weights,
                     std::uint64_t owner, const Rows& edge, std::int32_t* emit);
  void AddLineWithAvx2(const std::vector<std::string_view>& texts, const FeatureWeights& weights,
                       std::uint64_t owner, const Rows& edge, std::int32_t* emit);

  std::vector<Entry> entries_;
  std::vector<std::uint64_t> used_;  // a bit per place: its text was met again since it was kept
  std::uint64_t owner_ = 0;
  std::vector<std::size_t> places_;  // of the line's texts
  std::vector<Words> words_;
  // The texts of a line not in the table: their tokens, features and rows,
  // whose weights are looked up together.
  std::vector<std::uint32_t> missed_;
  std::vector<std::uint64_t> missed_ids_;
  std::vector<std::uint32_t> missed_offsets_;
  std::vector<Rows> missed_rows_;
};

}  // namespace quillmark

#endif  // QUILLMARK_MARKING_TEXT_WEIGHTS_H_
