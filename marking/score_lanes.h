#ifndef QUILLMARK_MARKING_SCORE_LANES_H_
#define QUILLMARK_MARKING_SCORE_LANES_H_

// The tagger's rows of 16 label scores as SIMD vectors (for tagger.cpp only).

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>

#include "marking/simd_targets.h"

namespace quillmark::score_lanes {

// The score of a label a kind does not allow. Far below every real score
// (which stay within a few million, see Tagger::Pass), and far enough above
// the smallest 32-bit number that adding a transition cannot wrap.
constexpr std::int32_t kNone = std::numeric_limits<std::int32_t>::min() / 2;

// Sixteen 32-bit lanes, a row of label scores: the compiler's vector
// extension turns each operation on a part into one SIMD instruction. The
// AVX2 decoding takes two parts of eight lanes (Lanes8), the others four of
// four (Lanes4: without AVX2 the parts of eight are taken slower).
using Quad = std::int32_t __attribute__((vector_size(16)));
using Octet = std::int32_t __attribute__((vector_size(32)));
struct Lanes4 {
  Quad q[4];
};
struct Lanes8 {
  Octet low;
  Octet high;
};

// The parts are copied one by one, which keeps them in registers.
template <typename Lanes>
QUILLMARK_INLINE Lanes Load(const std::int32_t* row) {
  Lanes r;
  if constexpr (std::is_same_v<Lanes, Lanes4>) {
    std::memcpy(&r, row, sizeof r);
  } else {
    std::memcpy(&r.low, row, sizeof r.low);
    std::memcpy(&r.high, row + 8, sizeof r.high);
  }
  return r;
}

template <typename Lanes>
QUILLMARK_INLINE void Store(const Lanes& r, std::int32_t* row) {
  if constexpr (std::is_same_v<Lanes, Lanes4>) {
    std::memcpy(row, &r, sizeof r);
  } else {
    std::memcpy(row, &r.low, sizeof r.low);
    std::memcpy(row + 8, &r.high, sizeof r.high);
  }
}

QUILLMARK_INLINE Quad Max(Quad a, Quad b) { return a > b ? a : b; }

QUILLMARK_INLINE Lanes4 operator+(const Lanes4& a, const Lanes4& b) {
  Lanes4 r;
  for (int i = 0; i < 4; ++i) r.q[i] = a.q[i] + b.q[i];
  return r;
}

QUILLMARK_INLINE Lanes8 operator+(const Lanes8& a, const Lanes8& b) {
  return Lanes8{a.low + b.low, a.high + b.high};
}

QUILLMARK_INLINE Lanes4 operator+(const Lanes4& a, std::int32_t b) {
  Lanes4 r;
  for (int i = 0; i < 4; ++i) r.q[i] = a.q[i] + b;
  return r;
}

QUILLMARK_INLINE Lanes8 operator+(const Lanes8& a, std::int32_t b) {
  return Lanes8{a.low + b, a.high + b};
}

template <typename Lanes>
QUILLMARK_INLINE Lanes Filled(std::int32_t value) {
  if constexpr (std::is_same_v<Lanes, Lanes4>) {
    Lanes4 r;
    for (Quad& q : r.q) q = Quad{} + value;
    return r;
  } else {
    return Lanes8{Octet{} + value, Octet{} + value};
  }
}

// a where `mask` holds -1, kNone where it holds 0.
QUILLMARK_INLINE Lanes4 Select(const Lanes4& mask, const Lanes4& a) {
  Lanes4 r;
  for (int i = 0; i < 4; ++i) r.q[i] = (a.q[i] & mask.q[i]) | (kNone & ~mask.q[i]);
  return r;
}

QUILLMARK_INLINE Lanes8 Select(const Lanes8& mask, const Lanes8& a) {
  return Lanes8{(a.low & mask.low) | (kNone & ~mask.low),
                (a.high & mask.high) | (kNone & ~mask.high)};
}

// `mask` with lane `lane` cleared.
QUILLMARK_INLINE Lanes4 Without(const Lanes4& mask, int lane) {
  Lanes4 r;
  for (int i = 0; i < 4; ++i) r.q[i] = mask.q[i] & (Quad{0, 1, 2, 3} + 4 * i != lane);
  return r;
}

QUILLMARK_INLINE Lanes8 Without(const Lanes8& mask, int lane) {
  constexpr Octet kIndex = {0, 1, 2, 3, 4, 5, 6, 7};
  return Lanes8{mask.low & (kIndex != lane), mask.high & (kIndex + 8 != lane)};
}

// The first and the last four lanes of o.
QUILLMARK_INLINE void Split(const Octet& o, Quad& first, Quad& last) {
  std::memcpy(&first, &o, sizeof first);
  std::memcpy(&last, reinterpret_cast<const char*>(&o) + sizeof first, sizeof last);
}

// The largest of four lanes, and the bits of all four, in vector steps.
QUILLMARK_INLINE std::int32_t Largest(Quad m) {
  m = Max(m, __builtin_shufflevector(m, m, 2, 3, 0, 1));
  m = Max(m, __builtin_shufflevector(m, m, 1, 0, 3, 2));
  return m[0];
}

QUILLMARK_INLINE unsigned AllBits(Quad m) {
  m |= __builtin_shufflevector(m, m, 2, 3, 0, 1);
  m |= __builtin_shufflevector(m, m, 1, 0, 3, 2);
  return static_cast<unsigned>(m[0]);
}

QUILLMARK_INLINE std::int32_t MaxOf(const Lanes4& r) {
  return Largest(Max(Max(r.q[0], r.q[1]), Max(r.q[2], r.q[3])));
}

QUILLMARK_INLINE std::int32_t MaxOf(const Lanes8& r) {
  const Octet o = r.low > r.high ? r.low : r.high;
  Quad a;
  Quad b;
  Split(o, a, b);
  return Largest(Max(a, b));
}

// Bit y set for each lane y that holds at least `floor`.
QUILLMARK_INLINE unsigned AtLeast(const Lanes4& r, std::int32_t floor) {
  Quad bits{};
  for (int i = 0; i < 4; ++i) {
    const Quad lane_bits = Quad{1, 2, 4, 8} << (4 * i);
    bits |= (r.q[i] >= floor) & lane_bits;
  }
  return AllBits(bits);
}

QUILLMARK_INLINE unsigned AtLeast(const Lanes8& r, std::int32_t floor) {
  constexpr Octet kLow = {1 << 0, 1 << 1, 1 << 2, 1 << 3, 1 << 4, 1 << 5, 1 << 6, 1 << 7};
  const Octet o = ((r.low >= floor) & kLow) | ((r.high >= floor) & (kLow << 8));
  Quad a;
  Quad b;
  Split(o, a, b);
  return AllBits(a | b);
}

// best = max(best, from + row), lane by lane, over a row of 16 scores.
QUILLMARK_INLINE void RaiseTo(std::int32_t from, const std::int32_t* row, Lanes4& best) {
  const Lanes4 candidate = Load<Lanes4>(row) + from;
  for (int i = 0; i < 4; ++i) best.q[i] = Max(candidate.q[i], best.q[i]);
}

QUILLMARK_INLINE void RaiseTo(std::int32_t from, const std::int32_t* row, Lanes8& best) {
  const Lanes8 candidate = Load<Lanes8>(row) + from;
  best.low = candidate.low > best.low ? candidate.low : best.low;
  best.high = candidate.high > best.high ? candidate.high : best.high;
}

// RaiseTo that keeps in `arg` the label each best score comes from: `label`
// where from + row beats best (on an equal score the earlier label stays).
QUILLMARK_INLINE void RaiseTo(std::int32_t from, const std::int32_t* row, int label, Lanes4& best,
                              Lanes4& arg) {
  const Lanes4 candidate = Load<Lanes4>(row) + from;
  for (int i = 0; i < 4; ++i) {
    const Quad higher = candidate.q[i] > best.q[i];
    best.q[i] = higher ? candidate.q[i] : best.q[i];
    arg.q[i] = higher ? Quad{} + label : arg.q[i];
  }
}

QUILLMARK_INLINE void RaiseTo(std::int32_t from, const std::int32_t* row, int label, Lanes8& best,
                              Lanes8& arg) {
  const Lanes8 candidate = Load<Lanes8>(row) + from;
  const Octet higher_low = candidate.low > best.low;
  const Octet higher_high = candidate.high > best.high;
  best.low = higher_low ? candidate.low : best.low;
  best.high = higher_high ? candidate.high : best.high;
  arg.low = higher_low ? Octet{} + label : arg.low;
  arg.high = higher_high ? Octet{} + label : arg.high;
}

}  // namespace quillmark::score_lanes

#endif  // QUILLMARK_MARKING_SCORE_LANES_H_
