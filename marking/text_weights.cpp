#include "marking/text_weights.h"

#include <algorithm>
#include <cstring>

namespace quillmark {

void TextWeights::Sum(const TextFeatures& features, const FeatureWeights& weights, Rows& rows) {
  std::fill(std::begin(rows.own), std::end(rows.own), 0);
  std::fill(std::begin(rows.of_previous), std::end(rows.of_previous), 0);
  std::fill(std::begin(rows.of_next), std::end(rows.of_next), 0);
  weights.AddWeights(features.own.data(), features.own_count, rows.own);
  weights.AddWeights(features.of_previous.data(), features.of_previous_count, rows.of_previous);
  weights.AddWeights(features.of_next.data(), features.of_next_count, rows.of_next);
}

const TextWeights::Rows& TextWeights::Of(std::string_view text, const FeatureWeights& weights,
                                         std::uint64_t owner) {
  TextFeatures features;
  if (text.size() > kLongest) {
    ComputeTextFeatures(text, features);
    Sum(features, weights, scratch_);
    return scratch_;
  }
  if (owner != owner_ || entries_.empty()) {
    entries_.assign(kPlaces, Entry{});
    owner_ = owner;
  }
  std::uint64_t words[3] = {0, 0, 0};
  std::memcpy(words, text.data(), text.size());
  const std::uint64_t h = (words[0] * 0x9E3779B97F4A7C15ULL) ^ (words[1] * 0xC2B2AE3D27D4EB4FULL) ^
                          (words[2] * 0x165667B19E3779F9ULL) ^ text.size();
  Entry& entry = entries_[static_cast<std::size_t>((h ^ (h >> 29)) * 0xBF58476D1CE4E5B9ULL >> 52) &
                          (kPlaces - 1)];
  if (entry.length == text.size() && entry.text[0] == words[0] && entry.text[1] == words[1] &&
      entry.text[2] == words[2]) {
    return entry.rows;
  }
  ComputeTextFeatures(text, features);
  Sum(features, weights, entry.rows);
  std::memcpy(entry.text, words, sizeof words);
  entry.length = text.size();
  return entry.rows;
}

}  // namespace quillmark
