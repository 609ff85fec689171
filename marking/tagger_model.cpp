// The tagger's tables read from a model: the transitions per seam class, the
// bounds of each kind's labels, and the feature weights with the rows of the
// place codes and of the line's edges.
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "marking/model_data.h"
#include "marking/score_lanes.h"
#include "marking/tagger.h"

namespace quillmark {

namespace {

constexpr int L = kLabelCount;
using score_lanes::kNone;

}  // namespace

Tagger::Tagger(std::string_view model) {
  constexpr int kTables = 1 + kSeamClasses;
  constexpr std::size_t kTable = (L + 1) * L;
  constexpr std::size_t kHeader = 16;
  outgoing_.assign(static_cast<std::size_t>(kSeamClasses * (L + 1) * kWidth), 0);
  incoming_.assign(static_cast<std::size_t>(kSeamClasses * L * kWidth), 0);
  bounds_.assign(static_cast<std::size_t>(kSeamClasses * kKindCount), Bounds{});
  // 1. The transitions, when the model is readable: per seam class the sum
  // of the base table and the class's. An unreadable model leaves
  // them zero and the weights empty, but the bounds are set either way.
  const bool readable = model.size() >= kHeader + 2 * kTables * kTable &&
                        model.substr(0, 4) == "QMM3" && ReadModel32(model, 4) == L &&
                        ReadModel32(model, 12) == kSeamClasses;
  std::size_t at = kHeader;
  if (readable) {
    const auto table = [&](int t, int from, int to) {
      return ReadModel16(model, kHeader + 2 * (static_cast<std::size_t>(t) * kTable +
                                               static_cast<std::size_t>(from * L + to)));
    };
    for (int seam = 0; seam < kSeamClasses; ++seam) {
      for (int from = 0; from <= L; ++from) {
        for (int to = 0; to < L; ++to) {
          outgoing_[static_cast<std::size_t>((seam * (L + 1) + from) * kWidth + to)] =
              table(0, from, to) + table(1 + seam, from, to);
        }
      }
    }
    at += 2 * kTables * kTable;
  }
  for (int seam = 0; seam < kSeamClasses; ++seam) {
    for (int to = 0; to < L; ++to) {
      for (int from = 0; from < L; ++from) {
        incoming_[static_cast<std::size_t>((seam * L + to) * kWidth + from)] =
            Outgoing(seam, from)[to];
      }
    }
  }
  // 2. Per seam class and kind: the labels the kind allows and their
  // strongest and weakest transitions among them.
  for (int seam = 0; seam < kSeamClasses; ++seam) {
    for (int k = 0; k < kKindCount; ++k) {
      const Kind kind = static_cast<Kind>(k);
      Bounds& bounds = bounds_[static_cast<std::size_t>(seam * kKindCount + k)];
      for (int p = 0; p < L; ++p) {
        if (!Allows(kind, static_cast<Label>(p))) continue;
        bounds.allowed[p] = -1;
        bounds.allowed_bits |= 1U << p;
        std::int32_t out_max = kNone, out_min = -kNone, in_max = kNone, in_min = -kNone;
        for (int q = 0; q < L; ++q) {
          if (!Allows(kind, static_cast<Label>(q))) continue;
          out_max = std::max(out_max, Outgoing(seam, p)[q]);
          out_min = std::min(out_min, Outgoing(seam, p)[q]);
          in_max = std::max(in_max, Incoming(seam, p)[q]);
          in_min = std::min(in_min, Incoming(seam, p)[q]);
        }
        bounds.out_max[p] = out_max;
        bounds.out_min[p] = out_min;
        bounds.in_max[p] = in_max;
        bounds.in_min[p] = in_min;
      }
    }
  }
  // 3. The feature weights.
  if (readable) weights_.Read(model, at, ReadModel32(model, 8));
  code_rows_.assign(kPlaceCodeCount, {});
  for (std::size_t code = 0; code < kPlaceCodeCount; ++code) {
    const std::uint64_t id = PlaceCodeId(static_cast<std::uint16_t>(code));
    const std::uint32_t offsets[2] = {0, 1};
    std::int32_t row[kWidth] = {};
    weights_.AddTokenWeights(&id, offsets, 1, row);
    // One feature's weights, each a 16-bit number of the model.
    for (int y = 0; y < kWidth; ++y) code_rows_[code][y] = static_cast<std::int16_t>(row[y]);
  }
  TextFeatures edge;
  ComputeEdgeFeatures(edge);
  TextWeights::Sum(edge, weights_, edge_);
  static std::atomic<std::uint64_t> taggers{0};
  serial_ = ++taggers;
}

const Tagger& Tagger::BuiltIn() {
  static const Tagger tagger(BuiltInModel());
  return tagger;
}

}  // namespace quillmark
