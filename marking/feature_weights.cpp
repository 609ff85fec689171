#include "marking/feature_weights.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "marking/simd_targets.h"

namespace quillmark {

namespace {

constexpr int L = kLabelCount;
constexpr int kWidth = FeatureWeights::kWidth;
constexpr std::size_t kPresentBits = std::size_t{1} << 19;
constexpr std::size_t kWidePresentBits = std::size_t{1} << 15;

// Spreads the 32-bit keys (already hashes) over the table.
std::size_t SlotOf(std::uint32_t key, std::size_t mask) {
  return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ULL) >> 24) & mask;
}

std::size_t PresentWord(std::uint32_t key, std::size_t bits) { return (key >> 6) % (bits / 64); }

// The bits a key of one to four labels sets in its word of the bit set: two,
// so that fewer keys the model does not know pass.
std::uint64_t PresentBits(std::uint32_t key) {
  return (1ULL << (key & 63)) | (1ULL << ((key * 0x9E3779B1U) >> 26));
}

// The tables are open-addressed without wrapping round: a key goes to the
// first free place from its home on, its home one of the first mask + 1
// places, and the last place is always free.

// The mask of a table for `count` keys: a power of two of a little more
// places, less one.
std::size_t MaskFor(std::size_t count) {
  std::size_t size = 16;
  while (size < count + count / 3) size *= 2;
  return size - 1;
}

template <typename Row>
std::uint32_t KeyOf(const Row& row) {
  if constexpr (requires { row.key; }) {
    return row.key;
  } else {
    return row.Key();
  }
}

// The place of `key`: where it is, else the free place where it goes (the
// table grows by one place when that was its last).
template <typename T>
std::size_t Place(std::vector<T>& table, std::size_t mask, std::uint32_t key) {
  std::size_t s = SlotOf(key, mask);
  while (KeyOf(table[s]) != 0 && KeyOf(table[s]) != key) ++s;
  if (s + 1 == table.size()) table.emplace_back();
  return s;
}

// The place of `key` (not 0) from its home on, or null. Most keys are at
// their home or the place after it: those two are read without branching on
// them.
template <typename T>
const T* Find(const T* table, std::size_t home, std::uint32_t key) {
  const T* at = table + home;
  const std::uint32_t first = KeyOf(at[0]);
  const std::uint32_t second = KeyOf(at[1]);
  const unsigned in_first = first == key;
  const unsigned in_second = second == key;
  if ((in_first | in_second) != 0) return at + (in_second & ~in_first);
  if (first == 0 || second == 0) return nullptr;
  for (at += 2; KeyOf(*at) != 0; ++at) {
    if (KeyOf(*at) == key) return at;
  }
  return nullptr;
}

}  // namespace

std::uint32_t ReadModel32(std::string_view model, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(model[at + i]);
  return v;
}

std::int16_t ReadModel16(std::string_view model, std::size_t at) {
  const auto v = static_cast<std::uint16_t>(static_cast<unsigned char>(model[at]) |
                                            (static_cast<unsigned char>(model[at + 1]) << 8));
  return static_cast<std::int16_t>(v);
}

std::uint32_t FeatureWeights::WeightRow::Key() const {
  std::uint32_t key = 0;
  std::memcpy(&key, &weight[L], sizeof key);
  return key;
}

void FeatureWeights::WeightRow::SetKey(std::uint32_t key) {
  std::memcpy(&weight[L], &key, sizeof key);
}

void FeatureWeights::Read(std::string_view model, std::size_t at, std::size_t count) {
  // A first look at the records counts the features of more than four
  // labels, which sizes the two tables; then each record goes into its table.
  std::size_t wide = 0;
  const std::size_t first = at;
  for (std::size_t f = 0; f < count; ++f) {
    if (model.size() < at + 5) return;
    const std::size_t k = static_cast<unsigned char>(model[at + 4]);
    at += 5;
    if (model.size() < at + 3 * k) return;
    std::size_t labels = 0;
    for (std::size_t j = 0; j < k; ++j, at += 3) {
      labels += static_cast<unsigned char>(model[at]) < L ? 1 : 0;
    }
    wide += labels > 4 ? 1 : 0;
  }
  const std::size_t entries_mask = MaskFor(count - wide);
  const std::size_t rows_mask = MaskFor(wide);
  std::vector<Entry> entries(entries_mask + 2);
  std::vector<WeightRow> rows(rows_mask + 2);
  std::vector<std::uint64_t> present(kPresentBits / 64, 0);
  std::vector<std::uint64_t> wide_present(kWidePresentBits / 64, 0);
  std::size_t known = 0;
  at = first;
  for (std::size_t f = 0; f < count; ++f) {
    const std::uint32_t key = ReadModel32(model, at);
    const std::size_t k = static_cast<unsigned char>(model[at + 4]);
    at += 5;
    const std::size_t end = at + 3 * k;
    if (key == 0) {
      at = end;
      continue;
    }
    // The labels the key has: those of an earlier record, and this one's.
    const bool bit_set =
        ((wide_present[PresentWord(key, kWidePresentBits)] >> (key & 63)) & 1) != 0;
    const WeightRow* found = bit_set ? Find(rows.data(), SlotOf(key, rows_mask), key) : nullptr;
    Entry* entry = nullptr;
    std::uint32_t labels = 0;
    if (found == nullptr) {
      entry = &entries[Place(entries, entries_mask, key)];
      if (entry->key == 0) {
        ++known;  // a free entry has no labels yet
      } else {
        for (int j = 0; j < 4; ++j) {
          if (entry->label[j] < L) labels |= 1U << entry->label[j];
        }
      }
    }
    for (std::size_t j = at; j < end; j += 3) {
      const auto y = static_cast<unsigned char>(model[j]);
      if (y < L) labels |= 1U << y;
    }
    WeightRow* row =
        found == nullptr ? nullptr : &rows[static_cast<std::size_t>(found - rows.data())];
    // More than four labels: bits left after clearing the lowest four (in a
    // build for any x86-64 std::popcount is a call to a library routine).
    std::uint32_t rest = labels;
    for (int j = 0; j < 4 && rest != 0; ++j) rest &= rest - 1;
    if (row == nullptr && rest != 0) {
      // A feature of more labels: a row of its own, with any weights an
      // earlier record gave it (its entry stays behind, but rows are looked
      // up first).
      row = &rows[Place(rows, rows_mask, key)];
      row->SetKey(key);
      for (int j = 0; j < 4; ++j) {
        if (entry->label[j] < L) row->weight[entry->label[j]] = entry->weight[j];
      }
      wide_present[PresentWord(key, kWidePresentBits)] |= 1ULL << (key & 63);
    } else if (row == nullptr) {
      entry->key = key;
      present[PresentWord(key, kPresentBits)] |= PresentBits(key);
    }
    for (; at < end; at += 3) {
      const auto y = static_cast<unsigned char>(model[at]);
      if (y >= L) continue;
      if (row != nullptr) {
        row->weight[y] = ReadModel16(model, at + 1);
        continue;
      }
      std::size_t pair = 0;
      while (entry->label[pair] != y && entry->label[pair] != kWidth - 1) ++pair;
      entry->label[pair] = y;
      entry->weight[pair] = ReadModel16(model, at + 1);
    }
  }
  present_ = std::move(present);
  entries_ = std::move(entries);
  wide_present_ = std::move(wide_present);
  rows_ = std::move(rows);
  entries_mask_ = entries_mask;
  rows_mask_ = rows_mask;
  count_ = known;
}

// Hands sink.Row(token, row) or sink.Pairs(token, entry) each id the model
// knows of `tokens` tokens, token i's ids from ids[offsets[i]] to
// ids[offsets[i + 1] - 1]. Rows are read at once: their table stays in the
// processor's cache. The places of the entries, in a table too large for
// it, are fetched from memory in batches before they are read.
template <typename Sink>
QUILLMARK_INLINE void FeatureWeights::LookUp(const std::uint64_t* ids, const std::uint32_t* offsets,
                                             std::size_t tokens, Sink& sink) const {
  if (count_ == 0) return;
  constexpr std::size_t kBatch = 32;
  struct Probe {
    std::uint32_t slot;
    std::uint32_t key;
    std::uint32_t token;
  } batch[kBatch];
  std::size_t m = 0;
  const auto flush = [&] {
    for (std::size_t j = 0; j < m; ++j) {
      const Entry* entry = Find(entries_.data(), batch[j].slot, batch[j].key);
      if (entry != nullptr) sink.Pairs(batch[j].token, *entry);
    }
    m = 0;
  };
  for (std::uint32_t token = 0; token < tokens; ++token) {
    for (std::size_t k = offsets[token]; k < offsets[token + 1]; ++k) {
      const auto key = static_cast<std::uint32_t>(ids[k]);
      if (key == 0) continue;
      if ((wide_present_[PresentWord(key, kWidePresentBits)] >> (key & 63)) & 1) {
        const WeightRow* row = Find(rows_.data(), SlotOf(key, rows_mask_), key);
        if (row != nullptr) {
          sink.Row(token, *row);
          continue;
        }
      }
      const std::uint64_t bits = PresentBits(key);
      if ((present_[PresentWord(key, kPresentBits)] & bits) != bits) continue;
      batch[m] = {static_cast<std::uint32_t>(SlotOf(key, entries_mask_)), key, token};
      __builtin_prefetch(&entries_[batch[m].slot]);
      __builtin_prefetch(&entries_[batch[m].slot + 1]);
      if (++m == kBatch) flush();
    }
  }
  flush();
}

QUILLMARK_INLINE void FeatureWeights::AddTokenWeightsHere(const std::uint64_t* ids,
                                                          const std::uint32_t* offsets,
                                                          std::size_t tokens,
                                                          std::int32_t* emit) const {
  struct Sink {
    std::int32_t* emit;
    void Row(std::size_t token, const WeightRow& w) {
      AddWeightRow(w.weight, emit + token * kWidth);
    }
    void Pairs(std::size_t token, const Entry& entry) {
      std::int32_t* row = emit + token * kWidth;
      for (int j = 0; j < 4; ++j) row[entry.label[j]] += entry.weight[j];
    }
  } sink{emit};
  LookUp(ids, offsets, tokens, sink);
}

void FeatureWeights::AddTokenWeightsForAny(const std::uint64_t* ids, const std::uint32_t* offsets,
                                           std::size_t tokens, std::int32_t* emit) const {
  AddTokenWeightsHere(ids, offsets, tokens, emit);
}

#ifdef QUILLMARK_SSE41
__attribute__((target("sse4.1"))) void FeatureWeights::AddTokenWeightsWithSse41(
    const std::uint64_t* ids, const std::uint32_t* offsets, std::size_t tokens,
    std::int32_t* emit) const {
  AddTokenWeightsHere(ids, offsets, tokens, emit);
}
#endif

#ifdef QUILLMARK_AVX2
__attribute__((target("avx2"))) void FeatureWeights::AddTokenWeightsWithAvx2(
    const std::uint64_t* ids, const std::uint32_t* offsets, std::size_t tokens,
    std::int32_t* emit) const {
  AddTokenWeightsHere(ids, offsets, tokens, emit);
}
#endif

void FeatureWeights::AddTokenWeights(const std::uint64_t* ids, const std::uint32_t* offsets,
                                     std::size_t tokens, std::int32_t* emit) const {
#ifdef QUILLMARK_AVX2
  static const bool avx2 = __builtin_cpu_supports("avx2");
  if (avx2) return AddTokenWeightsWithAvx2(ids, offsets, tokens, emit);
#endif
#ifdef QUILLMARK_SSE41
  static const bool sse41 = __builtin_cpu_supports("sse4.1");
  if (sse41) return AddTokenWeightsWithSse41(ids, offsets, tokens, emit);
#endif
  AddTokenWeightsForAny(ids, offsets, tokens, emit);
}

void FeatureWeights::AddTokenWeights(const LineFeatures& features, std::int32_t* emit) const {
  if (features.offsets.empty()) return;
  AddTokenWeights(features.ids.data(), features.offsets.data(), features.offsets.size() - 1, emit);
}

void FeatureWeights::AddWeights(const std::vector<std::uint64_t>& ids,
                                std::array<std::int64_t, kWidth>& sums) const {
  struct Sink {
    std::array<std::int64_t, kWidth>& sums;
    void Row(std::size_t, const WeightRow& w) {
      for (int y = 0; y < L; ++y) sums[static_cast<std::size_t>(y)] += w.weight[y];
    }
    void Pairs(std::size_t, const Entry& entry) {
      for (int j = 0; j < 4; ++j) sums[entry.label[j]] += entry.weight[j];
    }
  } sink{sums};
  const std::uint32_t all[2] = {0, static_cast<std::uint32_t>(ids.size())};
  LookUp(ids.data(), all, 1, sink);
}

}  // namespace quillmark
