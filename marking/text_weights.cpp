/*
 * Adds to each token's row of label scores the weights of its own text's features and of those its
 * text gives its neighbours. Summed rows are kept in a table addressed by a hash of the text, so a
 * text met again costs three row additions instead of feature and weight lookups. AddLine picks a
 * build of AddLineHere for the processor. That routine makes one pass over the line for the texts
 * found in the table, then sums the others in one batch and stores those that fit. The table and
 * the working vectors are members that change on every call, so one object must not serve two
 * threads at once.
 */
#include "marking/text_weights.h"

#include <algorithm>
#include <cstring>

#include "marking/simd_targets.h"

namespace quillmark {

namespace {

constexpr int kWidth = TextWeights::kWidth;

// row += add over the lanes of a row.
void AddLanes(const std::int32_t* add, std::int32_t* row) {
  for (int y = 0; y < kWidth; ++y) row[y] += add[y];
}

// Appends the ids of `features` as three tokens: own, of_previous, of_next.
void Append(const TextFeatures& features, std::vector<std::uint64_t>& ids,
            std::vector<std::uint32_t>& offsets) {
  // Each push closes one token's range, so counts of 2, 1 and 3 after a lone 0 give offsets 0, 2,
  // 3, 6. A part without features still needs its push, or later rows would shift.
  ids.insert(ids.end(), features.own.begin(), features.own.begin() + features.own_count);
  offsets.push_back(static_cast<std::uint32_t>(ids.size()));
  ids.insert(ids.end(), features.of_previous.begin(),
             features.of_previous.begin() + features.of_previous_count);
  offsets.push_back(static_cast<std::uint32_t>(ids.size()));
  ids.insert(ids.end(), features.of_next.begin(),
             features.of_next.begin() + features.of_next_count);
  offsets.push_back(static_cast<std::uint32_t>(ids.size()));
}

}  // namespace

void TextWeights::Sum(const TextFeatures& features, const FeatureWeights& weights, Rows& rows) {
  std::vector<std::uint64_t> ids;
  std::vector<std::uint32_t> offsets{0};
  Append(features, ids, offsets);
  std::memset(&rows, 0, sizeof rows);
  // Three rows are written from rows.own onwards, which relies on Rows holding own, of_previous
  // and of_next back to back in that order.
  weights.AddTokenWeights(ids.data(), offsets.data(), 3, rows.own);
}

void TextWeights::AddLine(const std::vector<std::string_view>& texts, const FeatureWeights& weights,
                          std::uint64_t owner, const Rows& edge, std::int32_t* emit) {
#ifdef QUILLMARK_AVX2
  // The processor is asked once, on the first call.
  static const bool avx2 = __builtin_cpu_supports("avx2");
  if (avx2) return AddLineWithAvx2(texts, weights, owner, edge, emit);
#endif
  AddLineForAny(texts, weights, owner, edge, emit);
}

void TextWeights::AddLineForAny(const std::vector<std::string_view>& texts,
                                const FeatureWeights& weights, std::uint64_t owner,
                                const Rows& edge, std::int32_t* emit) {
  AddLineHere(texts, weights, owner, edge, emit);
}

#ifdef QUILLMARK_AVX2
__attribute__((target("avx2"))) void TextWeights::AddLineWithAvx2(
    const std::vector<std::string_view>& texts, const FeatureWeights& weights, std::uint64_t owner,
    const Rows& edge, std::int32_t* emit) {
  // The body is inlined here so that its loops are compiled with AVX2 instructions.
  AddLineHere(texts, weights, owner, edge, emit);
}
#endif

QUILLMARK_INLINE void TextWeights::AddLineHere(const std::vector<std::string_view>& texts,
                                               const FeatureWeights& weights, std::uint64_t owner,
                                               const Rows& edge, std::int32_t* emit) {
  // Kept sums hold only for the weights they came from, so another owner empties the table.
  if (owner != owner_ || entries_.empty()) {
    entries_.assign(kPlaces, Entry{});
    used_.assign(kPlaces / 64, 0);
    owner_ = owner;
  }
  const std::size_t n = texts.size();
  // The last row, at n - 1, exists only when there is a token. With one token both edge rows go to
  // that token.
  if (n == 0) return;
  const auto add = [emit, n](const Rows& rows, std::size_t t) {
    AddLanes(rows.own, emit + t * kWidth);
    // The token before sees this text as its next one, hence of_next goes to t - 1 and of_previous
    // to t + 1.
    if (t > 0) AddLanes(rows.of_next, emit + (t - 1) * kWidth);
    if (t + 1 < n) AddLanes(rows.of_previous, emit + (t + 1) * kWidth);
  };
  AddLanes(edge.of_previous, emit);
  AddLanes(edge.of_next, emit + (n - 1) * kWidth);
  missed_.clear();
  missed_ids_.clear();
  missed_offsets_.assign(1, 0);
  // The table is too large for the processor's first caches: the places of
  // the line's texts are fetched from memory before they are read.
  places_.resize(n);
  words_.resize(n);
  for (std::size_t t = 0; t < n; ++t) {
    // A longer text leaves its place and words stale, so the later steps test the length before
    // using either.
    if (texts[t].size() > kLongest) continue;
    Words& words = words_[t];
    // The vector keeps words of earlier lines, and the copy covers only the text's own bytes.
    words = {0, 0, 0};
    std::memcpy(words.data(), texts[t].data(), texts[t].size());
    places_[t] = PlaceOf(words, texts[t].size());
    const char* entry = reinterpret_cast<const char*>(&entries_[places_[t]]);
    for (std::size_t at = 0; at < sizeof(Entry); at += 64) __builtin_prefetch(entry + at);
  }
  TextFeatures features;
  for (std::size_t t = 0; t < n; ++t) {
    const std::string_view text = texts[t];
    if (text.size() <= kLongest) {
      // Both texts are zero after their ends: of one length, they are
      // equal when their words are.
      const Entry& entry = entries_[places_[t]];
      const Words& words = words_[t];
      if (entry.length == text.size() && ((entry.text[0] ^ words[0]) | (entry.text[1] ^ words[1]) |
                                          (entry.text[2] ^ words[2])) == 0) {
        used_[places_[t] / 64] |= std::uint64_t{1} << (places_[t] % 64);
        AddWeightRow(entry.rows[0], emit + t * kWidth);
        if (t > 0) AddWeightRow(entry.rows[2], emit + (t - 1) * kWidth);
        if (t + 1 < n) AddWeightRow(entry.rows[1], emit + (t + 1) * kWidth);
        continue;
      }
    }
    ComputeTextFeatures(text, features);
    Append(features, missed_ids_, missed_offsets_);
    missed_.push_back(static_cast<std::uint32_t>(t));
  }
  if (missed_.empty()) return;
  missed_rows_.assign(missed_.size(), Rows{});
  // Missed text m owns rows 3m to 3m + 2, so the second one starts at row 3.
  weights.AddTokenWeights(missed_ids_.data(), missed_offsets_.data(), 3 * missed_.size(),
                          missed_rows_[0].own);
  for (std::size_t m = 0; m < missed_.size(); ++m) {
    const std::size_t t = missed_[m];
    add(missed_rows_[m], t);
    const std::string_view text = texts[t];
    const std::int32_t* sums = missed_rows_[m].own;
    // Entries hold 16-bit weights: a sum of 40000 would come back as -25536, so such a text is
    // summed afresh each time.
    if (text.size() > kLongest || std::any_of(sums, sums + 3 * kWidth, [](std::int32_t v) {
          return v != static_cast<std::int16_t>(v);
        })) {
      continue;
    }
    // A text met again since it was kept stays once against a new one, so
    // that texts met once do not push out the frequent ones.
    Entry& entry = entries_[places_[t]];
    std::uint64_t& used = used_[places_[t] / 64];
    const std::uint64_t bit = std::uint64_t{1} << (places_[t] % 64);
    const bool keep = entry.length != 0 && (used & bit) != 0;
    // Clearing the mark makes the protection last for one challenge: unless the kept text is met
    // in between, the next new text at this place replaces it.
    used &= ~bit;
    if (keep) continue;
    std::memset(entry.text, 0, sizeof entry.text);
    std::memcpy(entry.text, text.data(), text.size());
    entry.length = text.size();
    for (int k = 0; k < 3 * kWidth; ++k)
      entry.rows[k / kWidth][k % kWidth] = static_cast<std::int16_t>(sums[k]);
  }
}

std::size_t TextWeights::PlaceOf(const Words& words, std::size_t length) {
  constexpr int kShift = 64 - kBits;
  const std::uint64_t h = (words[0] * 0x9E3779B97F4A7C15ULL) ^ (words[1] * 0xC2B2AE3D27D4EB4FULL) ^
                          (words[2] * 0x165667B19E3779F9ULL) ^ length;
  // The shift leaves the top kBits bits, so the place is below 2 to the power kBits. Different
  // texts can share a place, which is why a lookup compares length and words.
  return static_cast<std::size_t>(((h ^ (h >> 29)) * 0xBF58476D1CE4E5B9ULL) >> kShift);
}

}  // namespace quillmark
