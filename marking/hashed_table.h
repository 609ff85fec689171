// Word tables built into the program (the journal names, the dictionary
// words): how their words are folded and hashed, and the table of open
// addressing they are looked up in, read in place. Internal to marking/.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace quillmark::hashed_table {

// Windows-1252 bytes as the tables compare them: letters small and without
// accents, digits as they are, «&» itself, every other byte a blank.
constexpr std::array<char, 256> MakeFold() {
  std::array<char, 256> fold{};
  for (int c = 0; c < 256; ++c) fold[static_cast<std::size_t>(c)] = ' ';
  for (int c = '0'; c <= '9'; ++c) fold[static_cast<std::size_t>(c)] = static_cast<char>(c);
  for (int c = 'a'; c <= 'z'; ++c) {
    fold[static_cast<std::size_t>(c)] = static_cast<char>(c);
    fold[static_cast<std::size_t>(c - 32)] = static_cast<char>(c);
  }
  constexpr char kAccented[] =
      "aaaaaaaceeeeiiiidnooooo ouuuuyts"
      "aaaaaaaceeeeiiiidnooooo ouuuuyty";
  for (int i = 0; i < 64; ++i) fold[static_cast<std::size_t>(0xC0 + i)] = kAccented[i];
  fold[0x8A] = fold[0x9A] = 's';
  fold[0x8C] = fold[0x9C] = 'o';
  fold[0x8E] = fold[0x9E] = 'z';
  fold[0x9F] = 'y';
  fold['&'] = '&';
  return fold;
}
inline constexpr std::array<char, 256> kFold = MakeFold();

inline constexpr std::uint64_t kFnvOffset = 1469598103934665603ULL;
inline constexpr std::uint64_t kFnvPrime = 1099511628211ULL;

// A slot's low bits: four bits of facts and one for a taken slot.
inline constexpr std::uint32_t kFacts = 15;
inline constexpr std::uint32_t kLowBits = 31;

// The bytes of a table (written by tools/journal_names.py, whose notes give
// them): a four-byte tag, the slot count (a power of two) and the slots.
class Table {
 public:
  // With `filter_bits` (a power of two, at least 128), a filter of that many
  // bits in front of the table answers most look-ups of unknown texts
  // without reading it.
  Table(std::string_view bytes, std::string_view tag, std::size_t filter_bits = 0) {
    if (bytes.size() < 8 || bytes.substr(0, 4) != tag) return;
    const std::uint32_t size = Read32(bytes, 4);
    if (size == 0 || (size & (size - 1)) != 0 || bytes.size() != 8 + 4 * std::size_t{size}) return;
    slots_ = bytes.substr(8);
    mask_ = size - 1;
    for (std::uint32_t s = size; s > 1; s >>= 1) ++bits_;
    if (filter_bits >= 128) {
      filter_.assign(filter_bits / 64, 0);
      for (std::uint32_t i = 0; i < size; ++i) {
        const std::uint32_t slot = Read32(slots_, 4 * std::size_t{i});
        if (slot != 0) filter_[FilterWord(slot & ~kLowBits)] |= FilterBits(slot & ~kLowBits);
      }
    }
  }

  // The part of a hash the table tells texts apart by: texts of one key
  // have the same facts.
  static std::uint32_t KeyOf(std::uint64_t hash) {
    return static_cast<std::uint32_t>(hash ^ (hash >> 32)) & ~kLowBits;
  }

  // The facts of the text whose FNV-1a hash is `hash` (0: unknown).
  std::uint32_t Facts(std::uint64_t hash) const {
    if (mask_ == 0) return 0;
    const std::uint32_t key = KeyOf(hash);
    if (!MayHold(key)) return 0;
    for (std::uint32_t i = HomeOf(key);; i = (i + 1) & mask_) {
      const std::uint32_t slot = Read32(slots_, 4 * std::size_t{i});
      if (slot == 0) return 0;
      if ((slot & ~kLowBits) == key) return slot & kFacts;
    }
  }

  // Starts fetching the slot where Facts(hash) begins from memory.
  void Prefetch(std::uint64_t hash) const {
    if (mask_ != 0 && MayHold(KeyOf(hash)))
      __builtin_prefetch(slots_.data() + 4 * std::size_t{HomeOf(KeyOf(hash))});
  }

 private:
  // The table's numbers are little-endian, as every processor the program
  // is built for: a slot is read as it lies.
  static_assert(std::endian::native == std::endian::little);
  static std::uint32_t Read32(std::string_view b, std::size_t at) {
    std::uint32_t v;
    std::memcpy(&v, b.data() + at, sizeof v);
    return v;
  }

  std::uint32_t HomeOf(std::uint32_t key) const { return (key * 2654435769U) >> (32 - bits_); }

  // A key sets two bits of one word of the filter.
  std::size_t FilterWord(std::uint32_t key) const { return (key >> 5) & (filter_.size() - 1); }
  static std::uint64_t FilterBits(std::uint32_t key) {
    const std::uint32_t h = key * 0x85EBCA77U;
    return (std::uint64_t{1} << (h >> 26)) | (std::uint64_t{1} << ((h >> 20) & 63));
  }
  bool MayHold(std::uint32_t key) const {
    if (filter_.empty()) return true;
    const std::uint64_t bits = FilterBits(key);
    return (filter_[FilterWord(key)] & bits) == bits;
  }

  std::string_view slots_;
  std::uint32_t mask_ = 0;
  int bits_ = 0;
  std::vector<std::uint64_t> filter_;
};

// The facts of the keys a thread looked up last, in front of a table too
// large for the processor's first caches: a word met again is one read of
// 16 KB kept close instead of one from memory. A place holds a key whole,
// so the facts are the table's.
class Recent {
 public:
  std::uint32_t Facts(const Table& table, std::uint64_t hash) {
    std::uint32_t& place = PlaceOf(hash);
    const std::uint32_t key = Table::KeyOf(hash);
    if ((place & ~kFacts) == (key | kTaken)) return place & kFacts;
    const std::uint32_t facts = table.Facts(hash);
    place = key | kTaken | facts;
    return facts;
  }

  // Starts fetching the table's slot of `hash` unless it is kept here.
  void Prefetch(const Table& table, std::uint64_t hash) {
    if ((PlaceOf(hash) & ~kFacts) != (Table::KeyOf(hash) | kTaken)) table.Prefetch(hash);
  }

 private:
  static constexpr std::uint32_t kTaken = 16;  // a place that holds a key
  static constexpr int kBits = 12;
  std::uint32_t& PlaceOf(std::uint64_t hash) {
    return places_[static_cast<std::uint32_t>(hash * 0x9E3779B97F4A7C15ULL >> 32) >> (32 - kBits)];
  }
  std::array<std::uint32_t, std::size_t{1} << kBits> places_{};
};

}  // namespace quillmark::hashed_table
