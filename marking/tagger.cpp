#include "marking/tagger.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstring>
#include <limits>
#include <utility>

#include "marking/score_lanes.h"
#include "marking/simd_targets.h"

namespace quillmark {

namespace {

constexpr int L = kLabelCount;

using score_lanes::AtLeast;
using score_lanes::Filled;
using score_lanes::kNone;
using score_lanes::Lanes4;
using score_lanes::Lanes8;
using score_lanes::Load;
using score_lanes::MaxOf;
using score_lanes::RaiseTo;
using score_lanes::Select;
using score_lanes::Store;
using score_lanes::Without;

QUILLMARK_INLINE std::array<bool, L> AllowedLabels(Kind kind) {
  std::array<bool, L> allowed{};
  for (int y = 0; y < L; ++y) {
    allowed[static_cast<std::size_t>(y)] = Allows(kind, static_cast<Label>(y));
  }
  return allowed;
}

// The label the kind's container comes from: a sequence without it is no
// reference of that kind.
QUILLMARK_INLINE int RequiredLabel(Kind kind) {
  return static_cast<int>(kind == Kind::kJournal  ? Label::kJournal
                          : kind == Kind::kInWork ? Label::kContainer
                                                  : Label::kTitle);
}

// The lowest of the lanes `candidates` whose score is highest, where every
// other lane holds kNone.
template <typename Lanes>
QUILLMARK_INLINE int ArgMax(const Lanes& scores, unsigned candidates) {
  return std::countr_zero(AtLeast(scores, MaxOf(scores)) & candidates);
}

using CodeRow = std::array<std::int16_t, FeatureWeights::kWidth>;

// emit[t * kWidth + y] += the weight for label y of each place code of token
// t (rows[code]), the token's codes summed in registers: sixteen 16-bit
// weights widened to 32 bits.
QUILLMARK_INLINE void AddCodeRows(const CodeRow* rows, const LineFeatures& features, std::size_t n,
                                  std::int32_t* emit) {
  using Shorts = std::int16_t __attribute__((vector_size(16)));
  using Ints = std::int32_t __attribute__((vector_size(32)));
  static_assert(sizeof(CodeRow) == 2 * sizeof(Shorts));
  const std::uint16_t* codes = features.codes.data();
  const std::uint32_t* offsets = features.code_offsets.data();
  for (std::size_t t = 0; t < n; ++t) {
    Ints low{};
    Ints high{};
    for (std::size_t k = offsets[t]; k < offsets[t + 1]; ++k) {
      Shorts first;
      Shorts second;
      std::memcpy(&first, rows[codes[k]].data(), sizeof first);
      std::memcpy(&second, rows[codes[k]].data() + 8, sizeof second);
      low += __builtin_convertvector(first, Ints);
      high += __builtin_convertvector(second, Ints);
    }
    std::int32_t* row = emit + t * FeatureWeights::kWidth;
    Ints sum_low;
    Ints sum_high;
    std::memcpy(&sum_low, row, sizeof sum_low);
    std::memcpy(&sum_high, row + 8, sizeof sum_high);
    sum_low += low;
    sum_high += high;
    std::memcpy(row, &sum_low, sizeof sum_low);
    std::memcpy(row + 8, &sum_high, sizeof sum_high);
  }
}

void AddCodeRowsForAny(const CodeRow* rows, const LineFeatures& features, std::size_t n,
                       std::int32_t* emit) {
  AddCodeRows(rows, features, n, emit);
}

#ifdef QUILLMARK_AVX2
__attribute__((target("avx2"))) void AddCodeRowsWithAvx2(const CodeRow* rows,
                                                         const LineFeatures& features,
                                                         std::size_t n, std::int32_t* emit) {
  AddCodeRows(rows, features, n, emit);
}
#endif

}  // namespace

// The decoding of one kind. Scores are stored relative to the best label at
// their token (score = base[t] + row value), which keeps them within a few
// million (the spread of one token's emission and transition weights) on
// lines of any length; every comparison is between scores of one token, so
// the bases change no decision.
struct Tagger::Pass {
  std::vector<std::int32_t> fwd;       // n x kWidth: best sequence ending in the label at t
  std::vector<std::int64_t> fwd_base;  // n
  // n x kWidth: the label before the label at t (t > 0) on that sequence
  // (ties go to the lower label).
  std::vector<std::int32_t> back;
  std::vector<std::int32_t> bwd;       // n x kWidth: best rest of the line after the label at t
  std::vector<std::int64_t> bwd_base;  // n
  bool has_backward = false;
  std::vector<Label> labels;
  const std::uint8_t* seams = nullptr;  // n: the class of the seam before each token
};

Kind Tagger::Tag(const LineFeatures& features, std::vector<Label>& labels,
                 std::vector<int>& margins, std::int64_t* kind_margin,
                 std::vector<std::int32_t>* emissions) const {
  const std::size_t n = features.offsets.empty() ? 0 : features.offsets.size() - 1;
  labels.assign(n, Label::kOther);
  margins.assign(n, 0);
  if (n == 0) return Kind::kWork;

  // The buffers of the decoding, kept per thread from line to line.
  thread_local std::vector<std::int32_t> emit;
  thread_local std::array<Pass, kKindCount> passes;
  thread_local std::vector<std::uint8_t> no_seams;
  const std::uint8_t* seams = features.seams.data();
  if (features.seams.size() != n) {
    no_seams.assign(n, 0);
    seams = no_seams.data();
  }
  for (Pass& pass : passes) pass.seams = seams;

  // 1. Emission scores of every token and label (shared by the kinds), and
  // the kinds' scores.
  emit.assign(n * kWidth, 0);
  if (!features.texts.empty()) {
    thread_local TextWeights texts;
    texts.AddLine(features.texts, weights_, serial_, edge_, emit.data());
  }
  weights_.AddTokenWeights(features, emit.data());
  if (features.code_offsets.size() == n + 1) {
    const CodeRow* rows = code_rows_.data();
#ifdef QUILLMARK_AVX2
    static const bool avx2_codes = __builtin_cpu_supports("avx2");
    if (avx2_codes) {
      AddCodeRowsWithAvx2(rows, features, n, emit.data());
    } else {
      AddCodeRowsForAny(rows, features, n, emit.data());
    }
#else
    AddCodeRowsForAny(rows, features, n, emit.data());
#endif
  }
  if (emissions != nullptr) *emissions = emit;
  std::array<std::int64_t, kWidth> kind_score{};
  weights_.AddWeights(features.line_ids, kind_score);
#ifdef QUILLMARK_AVX2
  static const bool avx2 = __builtin_cpu_supports("avx2");
  if (avx2) return ChooseWithAvx2(emit, n, kind_score, passes, labels, margins, kind_margin);
#endif
#ifdef QUILLMARK_SSE41
  static const bool sse41 = __builtin_cpu_supports("sse4.1");
  if (sse41) return ChooseWithSse41(emit, n, kind_score, passes, labels, margins, kind_margin);
#endif
  return ChooseForAny(emit, n, kind_score, passes, labels, margins, kind_margin);
}

template <typename Lanes>
QUILLMARK_INLINE Kind Tagger::Choose(const std::vector<std::int32_t>& emit, std::size_t n,
                                     const std::array<std::int64_t, kWidth>& kind_score,
                                     std::array<Pass, kKindCount>& passes,
                                     std::vector<Label>& labels, std::vector<int>& margins,
                                     std::int64_t* kind_margin) const {
  // 2. The best kind with its best sequence (ties go to the earlier kind).
  // The kinds' forward passes and traces go token by token side by side:
  // each is a chain of dependent steps, and the processor overlaps them.
  Forward<Lanes>(emit, n, passes);
  std::array<bool, kKindCount> holds_required{};
  std::array<std::int64_t, kKindCount> total{};
  Trace<Lanes>(n, passes, holds_required, total);
  int best = 0;
  std::int64_t best_score = std::numeric_limits<std::int64_t>::min();
  std::int64_t runner_up = std::numeric_limits<std::int64_t>::min();
  for (int k = 0; k < kKindCount; ++k) {
    const auto kk = static_cast<std::size_t>(k);
    const std::int64_t s = (holds_required[kk] ? total[kk]
                                               : DecodeWithRequired<Lanes>(
                                                     emit, n, static_cast<Kind>(k), passes[kk])) +
                           kind_score[kk];
    if (s > best_score) {
      runner_up = best_score;
      best_score = s;
      best = k;
    } else if (s > runner_up) {
      runner_up = s;
    }
  }
  if (kind_margin != nullptr) *kind_margin = best_score - runner_up;

  // 3. Margins of the chosen kind: the best sequence against the best one
  // through another label.
  const Kind kind = static_cast<Kind>(best);
  Pass& pass = passes[static_cast<std::size_t>(best)];
  if (!pass.has_backward) Backward<Lanes>(emit, n, kind, pass);
  const Bounds& bounds = BoundsAt(0, kind);
  const Lanes allowed = Load<Lanes>(bounds.allowed);
  for (std::size_t t = 0; t < n; ++t) {
    const std::int32_t* f = &pass.fwd[t * kWidth];
    const std::int32_t* b = &pass.bwd[t * kWidth];
    const int chosen = static_cast<int>(pass.labels[t]);
    const std::int64_t top = std::int64_t{f[chosen]} + b[chosen];
    // The sums of the allowed labels stay far within 32 bits; a lane of
    // kNone on both sides makes the smallest 32-bit number, and is masked.
    std::int64_t other = std::numeric_limits<std::int64_t>::min() / 4;
    if ((bounds.allowed_bits & ~(1U << chosen)) != 0) {
      other = MaxOf(Select(Without(allowed, chosen), Load<Lanes>(f) + Load<Lanes>(b)));
    }
    margins[t] = static_cast<int>(std::clamp<std::int64_t>(top - other, -(1 << 30), 1 << 30));
    labels[t] = pass.labels[t];
  }
  return kind;
}

Kind Tagger::ChooseForAny(const std::vector<std::int32_t>& emit, std::size_t n,
                          const std::array<std::int64_t, kWidth>& kind_score,
                          std::array<Pass, kKindCount>& passes, std::vector<Label>& labels,
                          std::vector<int>& margins, std::int64_t* kind_margin) const {
  return Choose<Lanes4>(emit, n, kind_score, passes, labels, margins, kind_margin);
}

#ifdef QUILLMARK_SSE41
__attribute__((target("sse4.1"))) Kind Tagger::ChooseWithSse41(
    const std::vector<std::int32_t>& emit, std::size_t n,
    const std::array<std::int64_t, kWidth>& kind_score, std::array<Pass, kKindCount>& passes,
    std::vector<Label>& labels, std::vector<int>& margins, std::int64_t* kind_margin) const {
  return Choose<Lanes4>(emit, n, kind_score, passes, labels, margins, kind_margin);
}
#endif

#ifdef QUILLMARK_AVX2
__attribute__((target("avx2"))) Kind Tagger::ChooseWithAvx2(
    const std::vector<std::int32_t>& emit, std::size_t n,
    const std::array<std::int64_t, kWidth>& kind_score, std::array<Pass, kKindCount>& passes,
    std::vector<Label>& labels, std::vector<int>& margins, std::int64_t* kind_margin) const {
  return Choose<Lanes8>(emit, n, kind_score, passes, labels, margins, kind_margin);
}
#endif

// Best score of a sequence ending in each label at each token, for every
// kind (each kind's steps as if alone).
template <typename Lanes>
QUILLMARK_INLINE void Tagger::Forward(const std::vector<std::int32_t>& emit, std::size_t n,
                                      std::array<Pass, kKindCount>& passes) const {
  std::array<Lanes, kKindCount> allowed;
  std::array<std::int64_t, kKindCount> base{};
  for (int k = 0; k < kKindCount; ++k) {
    Pass& pass = passes[static_cast<std::size_t>(k)];
    allowed[static_cast<std::size_t>(k)] = Load<Lanes>(BoundsAt(0, static_cast<Kind>(k)).allowed);
    pass.fwd.resize(n * kWidth);
    pass.fwd_base.resize(n);
    pass.back.resize(n * kWidth);
    pass.has_backward = false;
    pass.labels.resize(n);
  }
  for (std::size_t t = 0; t < n; ++t) {
    const int seam = passes[0].seams[t];
    const Lanes emitted = Load<Lanes>(&emit[t * kWidth]);
    for (int k = 0; k < kKindCount; ++k) {
      Pass& pass = passes[static_cast<std::size_t>(k)];
      // 1. The best way into every label: from the line start at the first
      // token, else from any label (one the kind does not allow holds kNone,
      // which never wins). Every label at t is reached at least as well as
      // from any label p by its weakest transition, so a label whose
      // strongest one falls below that cannot win (nor tie) anywhere and is
      // skipped. The labels are taken in order, so that a tie keeps the lower.
      Lanes best = Load<Lanes>(Outgoing(seam, -1));
      if (t > 0) {
        const Bounds& bounds = BoundsAt(seam, static_cast<Kind>(k));
        const std::int32_t* previous = &pass.fwd[(t - 1) * kWidth];
        const Lanes from_scores = Load<Lanes>(previous);
        const std::int32_t floor = MaxOf(from_scores + Load<Lanes>(bounds.out_min));
        unsigned from =
            AtLeast(from_scores + Load<Lanes>(bounds.out_max), floor) & bounds.allowed_bits;
        best = Filled<Lanes>(kNone);
        Lanes arg = Filled<Lanes>(0);
        for (; from != 0; from &= from - 1) {
          const int p = std::countr_zero(from);
          RaiseTo(previous[p], Outgoing(seam, p), p, best, arg);
        }
        Store(arg, &pass.back[t * kWidth]);
      }
      // 2. Add the token's own scores and store them relative to the best.
      const Lanes& kind_allowed = allowed[static_cast<std::size_t>(k)];
      const Lanes scores = Select(kind_allowed, best + emitted);
      const std::int32_t top = MaxOf(scores);
      Store(Select(kind_allowed, scores + -top), &pass.fwd[t * kWidth]);
      std::int64_t& kind_base = base[static_cast<std::size_t>(k)];
      kind_base += top;
      pass.fwd_base[t] = kind_base;
    }
  }
}

// Best score of the rest of the line after each label at each token.
template <typename Lanes>
QUILLMARK_INLINE void Tagger::Backward(const std::vector<std::int32_t>& emit, std::size_t n,
                                       Kind kind, Pass& pass) const {
  const Lanes allowed = Load<Lanes>(BoundsAt(0, kind).allowed);
  pass.bwd.resize(n * kWidth);
  pass.bwd_base.resize(n);
  std::fill_n(&pass.bwd[(n - 1) * kWidth], kWidth, 0);
  pass.bwd_base[n - 1] = 0;
  for (std::size_t t = n - 1; t-- > 0;) {
    // The best rest from each label at t + 1, and the labels that can be
    // the best next one for some label at t (as in Forward).
    const int seam = pass.seams[t + 1];
    const Bounds& bounds = BoundsAt(seam, kind);
    std::int32_t rest[kWidth];
    const Lanes rest_scores = Select(
        allowed, Load<Lanes>(&emit[(t + 1) * kWidth]) + Load<Lanes>(&pass.bwd[(t + 1) * kWidth]));
    Store(rest_scores, rest);
    const std::int32_t floor = MaxOf(rest_scores + Load<Lanes>(bounds.in_min));
    unsigned to = AtLeast(rest_scores + Load<Lanes>(bounds.in_max), floor) & bounds.allowed_bits;
    Lanes best = Filled<Lanes>(kNone);
    for (; to != 0; to &= to - 1) {
      const int q = std::countr_zero(to);
      RaiseTo(rest[q], Incoming(seam, q), best);
    }
    best = Select(allowed, best);
    const std::int32_t top = MaxOf(best);
    Store(Select(allowed, best + -top), &pass.bwd[t * kWidth]);
    pass.bwd_base[t] = pass.bwd_base[t + 1] + top;
  }
  pass.has_backward = true;
}

// The label after `label` at token t (t + 1 < n) on the best rest of the
// line (ties go to the lower label).
template <typename Lanes>
QUILLMARK_INLINE int Tagger::Next(const std::vector<std::int32_t>& emit, const Pass& pass,
                                  std::size_t t, int label, Kind kind) const {
  const Bounds& bounds = BoundsAt(0, kind);
  const Lanes scores = Load<Lanes>(Outgoing(pass.seams[t + 1], label)) +
                       Load<Lanes>(&emit[(t + 1) * kWidth]) +
                       Load<Lanes>(&pass.bwd[(t + 1) * kWidth]);
  return ArgMax(Select(Load<Lanes>(bounds.allowed), scores), bounds.allowed_bits);
}

// Every kind's best label sequence into its pass.labels (ties go to the
// lower label), traced back side by side from the forward passes: its
// score, and whether it holds the kind's required label.
template <typename Lanes>
QUILLMARK_INLINE void Tagger::Trace(std::size_t n, std::array<Pass, kKindCount>& passes,
                                    std::array<bool, kKindCount>& holds_required,
                                    std::array<std::int64_t, kKindCount>& total) const {
  std::array<int, kKindCount> y{};
  std::array<int, kKindCount> required{};
  for (int k = 0; k < kKindCount; ++k) {
    const auto kk = static_cast<std::size_t>(k);
    const std::array<bool, L> allowed = AllowedLabels(static_cast<Kind>(k));
    required[kk] = RequiredLabel(static_cast<Kind>(k));
    const std::int32_t* last = &passes[kk].fwd[(n - 1) * kWidth];
    int top = -1;
    for (int q = 0; q < L; ++q) {
      if (allowed[static_cast<std::size_t>(q)] && (top < 0 || last[q] > last[top])) top = q;
    }
    y[kk] = top;
    total[kk] = passes[kk].fwd_base[n - 1] + last[top];
    holds_required[kk] = false;
  }
  for (std::size_t t = n; t-- > 0;) {
    for (int k = 0; k < kKindCount; ++k) {
      const auto kk = static_cast<std::size_t>(k);
      passes[kk].labels[t] = static_cast<Label>(y[kk]);
      holds_required[kk] = holds_required[kk] || y[kk] == required[kk];
      if (t > 0) y[kk] = passes[kk].back[t * kWidth + static_cast<std::size_t>(y[kk])];
    }
  }
}

// A kind whose best sequence lacks its required label: the best sequence
// that holds it once, through the token where that label costs least, into
// pass.labels; returns its score.
template <typename Lanes>
QUILLMARK_INLINE std::int64_t Tagger::DecodeWithRequired(const std::vector<std::int32_t>& emit,
                                                         std::size_t n, Kind kind,
                                                         Pass& pass) const {
  const int required = RequiredLabel(kind);
  Backward<Lanes>(emit, n, kind, pass);
  const auto through = [&](std::size_t t) {
    return pass.fwd_base[t] + pass.fwd[t * kWidth + required] + pass.bwd_base[t] +
           pass.bwd[t * kWidth + required];
  };
  std::size_t at = 0;
  for (std::size_t t = 1; t < n; ++t) {
    if (through(t) > through(at)) at = t;
  }
  int label = required;
  for (std::size_t t = at + 1; t-- > 0;) {
    pass.labels[t] = static_cast<Label>(label);
    if (t > 0) label = pass.back[t * kWidth + static_cast<std::size_t>(label)];
  }
  label = required;
  for (std::size_t t = at; t + 1 < n; ++t) {
    label = Next<Lanes>(emit, pass, t, label, kind);
    pass.labels[t + 1] = static_cast<Label>(label);
  }
  return through(at);
}

}  // namespace quillmark
