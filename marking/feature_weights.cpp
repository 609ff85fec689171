#include "marking/feature_weights.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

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

// A power of two of a little more places than `count` keys (at least 16).
std::size_t TableSize(std::size_t count) {
  std::size_t size = 16;
  while (size < count + count / 3) size *= 2;
  return size;
}

std::uint32_t KeyOf(std::uint32_t key) { return key; }
template <typename Row>
std::uint32_t KeyOf(const Row& row) {
  if constexpr (requires { row.key; }) {
    return row.key;
  } else {
    return row.Key();
  }
}

// The place of `key` in an open-addressed table: where it is, else the free
// place where it goes.
template <typename Table>
std::size_t Place(const Table& table, std::uint32_t key) {
  const std::size_t mask = table.size() - 1;
  std::size_t s = SlotOf(key, mask);
  while (KeyOf(table[s]) != 0 && KeyOf(table[s]) != key) s = (s + 1) & mask;
  return s;
}

// row += weights, lane by lane, over the L labels (the lanes past them, which
// hold a row's key, add 0): sixteen 16-bit numbers widened to 32 bits.
void AddRow(const std::int16_t* weights, std::int32_t* row) {
  using Shorts = std::int16_t __attribute__((vector_size(16)));
  using Ints = std::int32_t __attribute__((vector_size(32)));
  static_assert(L > 8 && L <= 16);
  Shorts low;
  Shorts high;
  std::memcpy(&low, weights, sizeof low);
  std::memcpy(&high, weights + 8, sizeof high);
  Shorts labels;
  for (int y = 0; y < 8; ++y) labels[y] = y + 8 < L ? -1 : 0;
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
  // The records are read twice: first for the keys and the labels each key
  // lists, then for the weights.
  std::vector<std::uint32_t> keys(TableSize(count), 0);
  std::vector<std::uint16_t> listed(keys.size(), 0);
  const std::size_t first = at;
  for (std::size_t f = 0; f < count; ++f) {
    if (model.size() < at + 5) return;
    const std::uint32_t key = ReadModel32(model, at);
    const std::size_t k = static_cast<unsigned char>(model[at + 4]);
    at += 5;
    if (model.size() < at + 3 * k) return;
    if (key == 0) {
      at += 3 * k;
      continue;
    }
    const std::size_t s = Place(keys, key);
    keys[s] = key;
    for (std::size_t j = 0; j < k; ++j, at += 3) {
      const auto y = static_cast<unsigned char>(model[at]);
      if (y < L) listed[s] = static_cast<std::uint16_t>(listed[s] | (1U << y));
    }
  }
  std::size_t known = 0;
  std::size_t wide = 0;
  for (std::size_t s = 0; s < keys.size(); ++s) {
    if (keys[s] == 0) continue;
    ++known;
    if (std::popcount(listed[s]) > 4) ++wide;
  }
  std::vector<Entry> entries(TableSize(known - wide));
  std::vector<WeightRow> rows(TableSize(wide));
  std::vector<std::uint64_t> present(kPresentBits / 64, 0);
  std::vector<std::uint64_t> wide_present(kWidePresentBits / 64, 0);
  for (std::size_t s = 0; s < keys.size(); ++s) {
    const std::uint32_t key = keys[s];
    if (key == 0) continue;
    if (std::popcount(listed[s]) > 4) {
      rows[Place(rows, key)].SetKey(key);
      wide_present[PresentWord(key, kWidePresentBits)] |= 1ULL << (key & 63);
    } else {
      entries[Place(entries, key)].key = key;
      present[PresentWord(key, kPresentBits)] |= 1ULL << (key & 63);
    }
  }
  at = first;
  for (std::size_t f = 0; f < count; ++f) {
    const std::uint32_t key = ReadModel32(model, at);
    const std::size_t k = static_cast<unsigned char>(model[at + 4]);
    at += 5;
    if (key == 0) {
      at += 3 * k;
      continue;
    }
    const bool is_wide = std::popcount(listed[Place(keys, key)]) > 4;
    WeightRow& row = rows[is_wide ? Place(rows, key) : 0];
    Entry& entry = entries[is_wide ? 0 : Place(entries, key)];
    for (std::size_t j = 0; j < k; ++j, at += 3) {
      const auto y = static_cast<unsigned char>(model[at]);
      if (y >= L) continue;
      if (is_wide) {
        row.weight[y] = ReadModel16(model, at + 1);
        continue;
      }
      std::size_t pair = 0;
      while (entry.label[pair] != y && entry.label[pair] != kWidth - 1) ++pair;
      entry.label[pair] = y;
      entry.weight[pair] = ReadModel16(model, at + 1);
    }
  }
  present_ = std::move(present);
  entries_ = std::move(entries);
  wide_present_ = std::move(wide_present);
  rows_ = std::move(rows);
  count_ = known;
}

// Hands sink.Row(token, row) or sink.Pairs(token, entry) each of ids[0,
// count) the model knows; the ids of token i are offsets[i] to
// offsets[i + 1] - 1 (all of token 0 without offsets). Rows are read at
// once: their table stays in the processor's cache. The places of the
// entries, in a table too large for it, are fetched from memory in batches
// before they are read.
template <typename Sink>
void FeatureWeights::LookUp(const std::uint64_t* ids, std::size_t count,
                            const std::uint32_t* offsets, Sink& sink) const {
  if (count_ == 0) return;
  constexpr std::size_t kBatch = 32;
  struct Probe {
    std::uint32_t slot;
    std::uint32_t key;
    std::uint32_t token;
  } batch[kBatch];
  std::size_t m = 0;
  const std::size_t mask = entries_.size() - 1;
  const std::size_t wide_mask = rows_.size() - 1;
  const auto flush = [&] {
    for (std::size_t j = 0; j < m; ++j) {
      std::size_t s = batch[j].slot;
      while (entries_[s].key != batch[j].key && entries_[s].key != 0) s = (s + 1) & mask;
      if (entries_[s].key == batch[j].key) sink.Pairs(batch[j].token, entries_[s]);
    }
    m = 0;
  };
  std::uint32_t token = 0;
  for (std::size_t k = 0; k < count; ++k) {
    if (offsets != nullptr) {
      while (k >= offsets[token + 1]) ++token;
    }
    const auto key = static_cast<std::uint32_t>(ids[k]);
    if (key == 0) continue;
    if ((wide_present_[PresentWord(key, kWidePresentBits)] >> (key & 63)) & 1) {
      std::size_t s = SlotOf(key, wide_mask);
      while (rows_[s].Key() != key && rows_[s].Key() != 0) s = (s + 1) & wide_mask;
      if (rows_[s].Key() == key) {
        sink.Row(token, rows_[s]);
        continue;
      }
    }
    if (((present_[PresentWord(key, kPresentBits)] >> (key & 63)) & 1) == 0) continue;
    batch[m] = {static_cast<std::uint32_t>(SlotOf(key, mask)), key, token};
    __builtin_prefetch(&entries_[batch[m].slot]);
    if (++m == kBatch) flush();
  }
  flush();
}

void FeatureWeights::AddTokenWeights(const LineFeatures& features, std::int32_t* emit) const {
  struct Sink {
    std::int32_t* emit;
    void Row(std::size_t token, const WeightRow& w) { AddRow(w.weight, emit + token * kWidth); }
    void Pairs(std::size_t token, const Entry& entry) {
      std::int32_t* row = emit + token * kWidth;
      for (int j = 0; j < 4; ++j) row[entry.label[j]] += entry.weight[j];
    }
  } sink{emit};
  LookUp(features.ids.data(), features.ids.size(), features.offsets.data(), sink);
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
  LookUp(ids.data(), ids.size(), nullptr, sink);
}

}  // namespace quillmark
