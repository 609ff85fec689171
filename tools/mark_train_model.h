#ifndef QUILLMARK_TOOLS_MARK_TRAIN_MODEL_H_
#define QUILLMARK_TOOLS_MARK_TRAIN_MODEL_H_

// The trainer's weights and what it writes of them: the model's bytes (the
// format of marking/tagger.h) and the readable summary beside them.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "marking/labels.h"

namespace quillmark::training {

constexpr int L = kLabelCount;
constexpr double kScale = 64.0;  // weight units per perceptron step in the model

// Weights with lazy averaging: avg = w - u / steps.
struct Weights {
  std::unordered_map<std::uint32_t, std::array<double, L>> w, u;
  std::array<double, (L + 1) * L> tw{}, tu{};
  double steps = 1;

  const std::array<double, L>* Find(std::uint32_t key) const {
    auto it = w.find(key);
    return it == w.end() ? nullptr : &it->second;
  }
  void Add(std::uint32_t key, int y, double delta) {
    w[key][static_cast<std::size_t>(y)] += delta;
    u[key][static_cast<std::size_t>(y)] += steps * delta;
  }
  void AddTransition(int from, int to, double delta) {
    tw[static_cast<std::size_t>((from + 1) * L + to)] += delta;
    tu[static_cast<std::size_t>((from + 1) * L + to)] += steps * delta;
  }
};

/// The model's bytes; weights below `prune` in size are left out.
std::string Serialize(const Weights& a, int prune);

/// 64-bit FNV-1a of `bytes`, as the summary names files and the model.
std::uint64_t Fnv1a(std::string_view bytes);

/// What a retraining changed, in a form a diff can show: the data, the
/// settings, the size, the weights per label and the transitions.
std::string Summary(const Weights& a, const std::string& blob, int prune,
                    const std::string& settings, const std::string& data, const std::string& log);

}  // namespace quillmark::training

#endif  // QUILLMARK_TOOLS_MARK_TRAIN_MODEL_H_
