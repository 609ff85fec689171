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
#include "marking/seams.h"

namespace quillmark::training {

constexpr int L = kLabelCount;
constexpr double kScale = 64.0;  // weight units per perceptron step in the model
// Transition tables: the base, then one per seam class.
constexpr int kTables = 1 + kSeamClasses;
constexpr std::size_t kTable = (L + 1) * L;

// Weights with lazy averaging: avg = w - u / steps.
struct Weights {
  std::unordered_map<std::uint32_t, std::array<double, L>> w, u;
  std::array<double, kTables * kTable> tw{}, tu{};
  std::array<double, kSeamClasses * kTable> sums{};  // per seam class, the three tables summed
  double steps = 1;

  const std::array<double, L>* Find(std::uint32_t key) const {
    auto it = w.find(key);
    return it == w.end() ? nullptr : &it->second;
  }
  void Add(std::uint32_t key, int y, double delta) {
    w[key][static_cast<std::size_t>(y)] += delta;
    u[key][static_cast<std::size_t>(y)] += steps * delta;
  }
  // The two tables a transition across a seam of class `seam` sums.
  static std::array<std::size_t, 2> Cells(int from, int to, int seam) {
    const auto cell = static_cast<std::size_t>((from + 1) * L + to);
    return {cell, (1 + static_cast<std::size_t>(seam)) * kTable + cell};
  }
  double Transition(int from, int to, int seam) const {
    return sums[static_cast<std::size_t>(seam) * kTable +
                static_cast<std::size_t>((from + 1) * L + to)];
  }
  // Sets `sums` from the tables.
  void Resum() {
    for (std::size_t seam = 0; seam < kSeamClasses; ++seam) {
      for (std::size_t cell = 0; cell < kTable; ++cell)
        sums[seam * kTable + cell] = tw[cell] + tw[(1 + seam) * kTable + cell];
    }
  }
  void AddTransition(int from, int to, int seam, double delta) {
    for (const std::size_t c : Cells(from, to, seam)) {
      tw[c] += delta;
      tu[c] += steps * delta;
    }
    // Every class sums the base; the seam's class its own table too.
    for (std::size_t other = 0; other < kSeamClasses; ++other)
      sums[other * kTable + Cells(from, to, 0)[0]] += delta;
    sums[static_cast<std::size_t>(seam) * kTable + Cells(from, to, 0)[0]] += delta;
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
