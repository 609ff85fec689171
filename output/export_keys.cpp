#include "output/export_keys.h"

#include <cstddef>
#include <string_view>

namespace quillmark {

namespace {

// A key's 64-bit FNV-1a fingerprint, never 0 (0 marks a free slot).
std::uint64_t Fingerprint(std::string_view key) {
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  for (const char c : key) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001b3ULL;
  }
  return hash == 0 ? 1 : hash;
}

// The fingerprint's bits mixed, for a slot number.
std::size_t Spread(std::uint64_t fingerprint) {
  fingerprint ^= fingerprint >> 33;
  fingerprint *= 0xff51afd7ed558ccdULL;
  fingerprint ^= fingerprint >> 33;
  return static_cast<std::size_t>(fingerprint);
}

}  // namespace

std::string ExportKeys::Take(const std::string& base) {
  const std::uint64_t base_print = Fingerprint(base);
  if (Insert(base_print)) return base;
  // Suffix number n = 0, 1, ... stands for "a" .. "z", "aa", "ab", ...; each
  // base goes on from where it stopped, so many equal bases stay cheap.
  for (std::size_t& n = next_suffix_[base_print];; ++n) {
    std::string key = base;
    const std::size_t at = key.size();
    for (std::size_t k = n + 1; k > 0; k = (k - 1) / 26) {
      key.insert(key.begin() + static_cast<std::ptrdiff_t>(at),
                 static_cast<char>('a' + (k - 1) % 26));
    }
    if (Insert(Fingerprint(key))) {
      ++n;
      return key;
    }
  }
}

bool ExportKeys::Insert(std::uint64_t fingerprint) {
  if (2 * (used_ + 1) > slots_.size()) Grow();
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = Spread(fingerprint) & mask;; i = (i + 1) & mask) {
    if (slots_[i] == fingerprint) return false;
    if (slots_[i] == 0) {
      slots_[i] = fingerprint;
      ++used_;
      return true;
    }
  }
}

void ExportKeys::Grow() {
  std::vector<std::uint64_t> old(slots_.size() * 2);
  old.swap(slots_);
  const std::size_t mask = slots_.size() - 1;
  for (const std::uint64_t fingerprint : old) {
    if (fingerprint == 0) continue;
    std::size_t i = Spread(fingerprint) & mask;
    while (slots_[i] != 0) i = (i + 1) & mask;
    slots_[i] = fingerprint;
  }
}

}  // namespace quillmark
