#include "marking/tagger.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <limits>
#include <utility>

#include "marking/model_data.h"

namespace quillmark {

namespace {

constexpr int L = kLabelCount;
constexpr std::size_t kPresentBits = std::size_t{1} << 19;

std::uint32_t Read32(std::string_view b, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[at + i]);
  return v;
}

std::int16_t Read16(std::string_view b, std::size_t at) {
  const auto v = static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) |
                                            (static_cast<unsigned char>(b[at + 1]) << 8));
  return static_cast<std::int16_t>(v);
}

// Spreads the 32-bit keys (already hashes) over the table.
std::size_t SlotOf(std::uint32_t key, std::size_t mask) {
  return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ULL) >> 24) & mask;
}

}  // namespace

Tagger::Tagger(std::string_view model) {
  transitions_.assign((L + 1) * L, 0);
  incoming_.assign(L * L, 0);
  if (model.size() < 12 || model.substr(0, 4) != "QMM2" || Read32(model, 4) != L) return;
  const std::size_t features = Read32(model, 8);
  std::size_t at = 12;
  if (model.size() < at + 2 * (L + 1) * L) return;
  for (std::size_t i = 0; i < transitions_.size(); ++i, at += 2) {
    transitions_[i] = Read16(model, at);
  }
  for (int y = 0; y < L; ++y) {
    for (int p = 0; p < L; ++p) incoming_[y * L + p] = transitions_[(p + 1) * L + y];
  }
  std::size_t slots = 16;
  while (slots < features * 2) slots *= 2;
  std::vector<std::uint32_t> keys(slots, 0);
  std::vector<std::int16_t> weights(slots * L, 0);
  const std::size_t mask = slots - 1;
  std::size_t count = 0;
  for (std::size_t f = 0; f < features; ++f) {
    if (model.size() < at + 5) return;
    const std::uint32_t key = Read32(model, at);
    const std::size_t k = static_cast<unsigned char>(model[at + 4]);
    at += 5;
    if (model.size() < at + 3 * k) return;
    std::size_t s = SlotOf(key, mask);
    while (keys[s] != 0 && keys[s] != key) s = (s + 1) & mask;
    if (keys[s] == 0 && key != 0) ++count;
    keys[s] = key;
    for (std::size_t j = 0; j < k; ++j, at += 3) {
      const auto y = static_cast<unsigned char>(model[at]);
      if (y < L && key != 0) weights[s * L + y] = Read16(model, at + 1);
    }
  }
  // A bit set in front of the table answers most look-ups of features the
  // model does not know from a small array.
  std::vector<std::uint64_t> present(kPresentBits / 64, 0);
  for (std::uint32_t key : keys) {
    if (key != 0) present[(key >> 6) % (kPresentBits / 64)] |= 1ULL << (key & 63);
  }
  present_ = std::move(present);
  keys_ = std::move(keys);
  weights_ = std::move(weights);
  mask_ = mask;
  count_ = count;
}

const Tagger& Tagger::BuiltIn() {
  static const Tagger tagger(BuiltInModel());
  return tagger;
}

const std::int16_t* Tagger::Find(std::uint64_t id) const {
  const auto key = static_cast<std::uint32_t>(id);
  if (keys_.empty() || key == 0) return nullptr;
  if ((present_[(key >> 6) % (kPresentBits / 64)] & (1ULL << (key & 63))) == 0) return nullptr;
  std::size_t s = SlotOf(key, mask_);
  while (keys_[s] != 0) {
    if (keys_[s] == key) return &weights_[s * L];
    s = (s + 1) & mask_;
  }
  return nullptr;
}

Kind Tagger::Tag(const LineFeatures& features, std::vector<Label>& labels,
                 std::vector<int>& margins, std::int64_t* kind_margin) const {
  const std::size_t n = features.offsets.empty() ? 0 : features.offsets.size() - 1;
  labels.assign(n, Label::kOther);
  margins.assign(n, 0);
  if (n == 0) return Kind::kWork;

  // 1. Emission scores of every token and label, and the kinds' scores.
  std::vector<std::int32_t> emit(n * L, 0);
  for (std::size_t t = 0; t < n; ++t) {
    std::int32_t sum[L] = {};
    for (std::uint32_t k = features.offsets[t]; k < features.offsets[t + 1]; ++k) {
      const std::int16_t* w = Find(features.ids[k]);
      if (w == nullptr) continue;
      for (int y = 0; y < L; ++y) sum[y] += w[y];
    }
    for (int y = 0; y < L; ++y) emit[t * L + y] = sum[y];
  }
  std::array<std::int64_t, kKindCount> kind_score{};
  for (std::uint64_t id : features.line_ids) {
    const std::int16_t* w = Find(id);
    if (w == nullptr) continue;
    for (int k = 0; k < kKindCount; ++k) kind_score[static_cast<std::size_t>(k)] += w[k];
  }
  // 2. The best kind with its best sequence (ties go to the earlier kind),
  // then its margins.
  Kind best = Kind::kJournal;
  std::int64_t best_score = std::numeric_limits<std::int64_t>::min();
  std::int64_t runner_up = std::numeric_limits<std::int64_t>::min();
  for (int k = 0; k < kKindCount; ++k) {
    const Kind kind = static_cast<Kind>(k);
    const std::int64_t s =
        Decode(emit, n, kind, labels, nullptr) + kind_score[static_cast<std::size_t>(k)];
    if (s > best_score) {
      runner_up = best_score;
      best_score = s;
      best = kind;
    } else if (s > runner_up) {
      runner_up = s;
    }
  }
  if (kind_margin != nullptr) *kind_margin = best_score - runner_up;
  Decode(emit, n, best, labels, &margins);
  return best;
}

std::int64_t Tagger::Decode(const std::vector<std::int32_t>& emit, std::size_t n, Kind kind,
                            std::vector<Label>& labels, std::vector<int>* margins) const {
  constexpr std::int64_t kNone = std::numeric_limits<std::int64_t>::min() / 4;
  std::array<bool, L> allowed{};
  for (int y = 0; y < L; ++y) {
    allowed[static_cast<std::size_t>(y)] = Allows(kind, static_cast<Label>(y));
  }
  // The label the kind's container comes from: a sequence without it is no
  // reference of that kind.
  const int required = static_cast<int>(kind == Kind::kJournal  ? Label::kJournal
                                        : kind == Kind::kInWork ? Label::kContainer
                                                                : Label::kTitle);

  // 1. Forward pass: best score of a sequence ending in label y at t, with
  // its predecessor for the trace back.
  std::vector<std::int64_t> fwd(n * L, kNone);
  std::vector<unsigned char> back(n * L, 0);
  for (int y = 0; y < L; ++y) {
    if (allowed[static_cast<std::size_t>(y)]) fwd[y] = transitions_[y] + emit[y];
  }
  for (std::size_t t = 1; t < n; ++t) {
    const std::int64_t* previous = &fwd[(t - 1) * L];
    for (int y = 0; y < L; ++y) {
      if (!allowed[static_cast<std::size_t>(y)]) continue;
      const std::int32_t* into = &incoming_[y * L];
      std::int64_t best = kNone;
      int arg = 0;
      for (int p = 0; p < L; ++p) {
        const std::int64_t s = previous[p] + into[p];
        if (s > best) {
          best = s;
          arg = p;
        }
      }
      fwd[t * L + y] = best + emit[t * L + y];
      back[t * L + y] = static_cast<unsigned char>(arg);
    }
  }
  // 2. Trace back the best sequence (ties go to the lower label).
  int y = -1;
  for (int q = 0; q < L; ++q) {
    if (allowed[static_cast<std::size_t>(q)] &&
        (y < 0 || fwd[(n - 1) * L + q] > fwd[(n - 1) * L + y])) {
      y = q;
    }
  }
  std::int64_t total = fwd[(n - 1) * L + y];
  bool holds_required = false;
  for (std::size_t t = n; t-- > 0;) {
    labels[t] = static_cast<Label>(y);
    holds_required = holds_required || y == required;
    y = back[t * L + y];
  }
  if (holds_required && margins == nullptr) return total;

  // 3. Backward pass: best score of the rest of the line after label p at
  // t, with the label that follows on that best rest.
  std::vector<std::int64_t> bwd(n * L, 0);
  std::vector<unsigned char> ahead(n * L, 0);
  for (std::size_t t = n - 1; t-- > 0;) {
    for (int p = 0; p < L; ++p) {
      std::int64_t best = kNone;
      int arg = 0;
      for (int q = 0; q < L; ++q) {
        if (!allowed[static_cast<std::size_t>(q)]) continue;
        const std::int64_t s =
            transitions_[(p + 1) * L + q] + emit[(t + 1) * L + q] + bwd[(t + 1) * L + q];
        if (s > best) {
          best = s;
          arg = q;
        }
      }
      bwd[t * L + p] = best;
      ahead[t * L + p] = static_cast<unsigned char>(arg);
    }
  }
  // 4. Without the required label, the best sequence that holds it once:
  // through the token where that label costs least.
  if (!holds_required) {
    std::size_t at = 0;
    for (std::size_t t = 1; t < n; ++t) {
      if (fwd[t * L + required] + bwd[t * L + required] >
          fwd[at * L + required] + bwd[at * L + required]) {
        at = t;
      }
    }
    total = fwd[at * L + required] + bwd[at * L + required];
    int label = required;
    for (std::size_t t = at + 1; t-- > 0;) {
      labels[t] = static_cast<Label>(label);
      label = back[t * L + label];
    }
    label = required;
    for (std::size_t t = at; t + 1 < n; ++t) {
      label = ahead[t * L + label];
      labels[t + 1] = static_cast<Label>(label);
    }
  }
  if (margins == nullptr) return total;

  // 5. Margins: the best sequence against the best one through another label.
  for (std::size_t t = 0; t < n; ++t) {
    const int chosen = static_cast<int>(labels[t]);
    const std::int64_t top = fwd[t * L + chosen] + bwd[t * L + chosen];
    std::int64_t other = kNone;
    for (int q = 0; q < L; ++q) {
      if (q != chosen && allowed[static_cast<std::size_t>(q)]) {
        other = std::max(other, fwd[t * L + q] + bwd[t * L + q]);
      }
    }
    (*margins)[t] = static_cast<int>(std::clamp<std::int64_t>(top - other, -(1 << 30), 1 << 30));
  }
  return total;
}

}  // namespace quillmark
