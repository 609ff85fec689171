/*
 * Checks the tagger against a brute-force search on small random inputs. RandomModel draws weights
 * and keeps them twice: as bytes for the Tagger to load, and as plain tables for Search to read.
 * The test then draws random line features, gives the same ones to both sides and compares
 * margins, kind and labels. The two copies of a model must agree, so a change to the byte format
 * or to the scoring has to be made in the writer and in Search together.
 */
#include "marking/tagger.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace quillmark {
namespace {

constexpr int L = kLabelCount;
// One base table plus one for each seam class, so class s is found at index 1 + s.
constexpr int kTables = 1 + kSeamClasses;

// A model written in the tagger's format, with the weights kept for the
// exhaustive search below.
struct Model {
  // The base, then the seam classes': [from + 1][to], row 0 the line start.
  std::array<std::array<std::array<int, L>, L + 1>, kTables> transition{};
  // Labels that no record lists for a key stay at zero, and a key absent here scores zero for
  // every label.
  std::map<std::uint32_t, std::array<int, L>> weights;
  std::string bytes;
};

// Writes the lowest byte first whatever the host's byte order.
void Put32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}
// Negative weights go out in two's complement, low byte first: -2 becomes FE FF.
void Put16(std::string& out, int v) {
  const auto u = static_cast<std::uint16_t>(static_cast<std::int16_t>(v));
  out += static_cast<char>(u & 0xFF);
  out += static_cast<char>(u >> 8);
}

// Features of 1 to 14 labels (small ones as pairs, large ones as rows),
// some keys listed twice (the later record overrides the labels it lists)
// and label bytes past the labels (ignored).
Model RandomModel(std::mt19937& random, int features) {
  Model model;
  // Draws from -3000 to 3000, which fits the 16 bits Put16 writes.
  auto weight = [&] { return static_cast<int>(random() % 6001) - 3000; };
  for (auto& table : model.transition) {
    for (auto& row : table) {
      for (int& w : row) w = weight();
    }
  }
  struct Record {
    std::uint32_t key;
    std::vector<std::pair<int, int>> pairs;
  };
  std::vector<Record> records;
  for (int f = 0; f < features; ++f) {
    // Setting the lowest bit makes every key odd, which leaves the even ids free to serve as
    // unknown ones in the test.
    const auto fresh = static_cast<std::uint32_t>(random() | 1u);
    // Every seventh record repeats an earlier key. The first such is f = 6, when there are already
    // records to pick from.
    Record record{f % 7 == 6 ? records[random() % records.size()].key : fresh, {}};
    const int labels = 1 + static_cast<int>(random() % (f % 3 == 0 ? 14 : 4));
    for (int j = 0; j < labels; ++j)
      record.pairs.push_back({static_cast<int>(random() % 16), weight()});
    // A new key starts with a row of zeros and a repeated one keeps its earlier weights, so only
    // the labels listed again change. The entry is made even if all the record's labels are past
    // L.
    std::array<int, L>& w = model.weights[record.key];
    for (const auto& [y, v] : record.pairs) {
      if (y < L) w[static_cast<std::size_t>(y)] = v;
    }
    records.push_back(record);
  }
  model.bytes = "QMM3";
  Put32(model.bytes, L);
  // Counts records, repeated keys included, not distinct keys.
  Put32(model.bytes, static_cast<std::uint32_t>(records.size()));
  Put32(model.bytes, kSeamClasses);
  for (const auto& table : model.transition) {
    for (const auto& row : table) {
      for (int w : row) Put16(model.bytes, w);
    }
  }
  for (const Record& record : records) {
    Put32(model.bytes, record.key);
    model.bytes += static_cast<char>(record.pairs.size());
    for (const auto& [y, v] : record.pairs) {
      model.bytes += static_cast<char>(y);
      Put16(model.bytes, v);
    }
  }
  return model;
}

// What the tagger should return for a line, as found by Search.
struct Expected {
  Kind kind = Kind::kWork;
  std::int64_t kind_margin = 0;
  std::vector<Label> labels;
  std::vector<int> margins;
  bool unique = true;  // one best kind and one best sequence
};

// Every label sequence of every kind, scored from the model's weights.
Expected Search(const Model& model, const LineFeatures& features) {
  const std::size_t n = features.offsets.size() - 1;
  // Looks up only the low 32 bits of an id; the high half has no effect on the score.
  auto weight_of = [&](std::uint64_t id, int y) {
    const auto it = model.weights.find(static_cast<std::uint32_t>(id));
    return it == model.weights.end() ? 0 : it->second[static_cast<std::size_t>(y)];
  };
  std::vector<std::array<std::int64_t, L>> emit(n);
  for (std::size_t t = 0; t < n; ++t) {
    // An id that occurs twice on a token adds its weights twice.
    for (std::uint32_t k = features.offsets[t]; k < features.offsets[t + 1]; ++k) {
      for (int y = 0; y < L; ++y)
        emit[t][static_cast<std::size_t>(y)] += weight_of(features.ids[k], y);
    }
  }
  constexpr std::int64_t kLowest = std::numeric_limits<std::int64_t>::min();
  Expected expected;
  std::array<std::int64_t, kKindCount> total;
  std::array<std::vector<int>, kKindCount> best_sequence;
  // Counts the further sequences that equal a kind's best total; a strictly better one sets it
  // back to 0.
  std::array<int, kKindCount> ties{};
  std::array<std::vector<std::array<std::int64_t, L>>, kKindCount>
      through;  // best with label y at t
  for (int k = 0; k < kKindCount; ++k) {
    const Kind kind = static_cast<Kind>(k);
    // A kind's winning sequence must hold this label at least once.
    const int required = static_cast<int>(kind == Kind::kJournal  ? Label::kJournal
                                          : kind == Kind::kInWork ? Label::kContainer
                                                                  : Label::kTitle);
    std::int64_t line = 0;
    // Line features share the weight rows of token features, with the kind's number used as the
    // column.
    for (std::uint64_t id : features.line_ids) line += weight_of(id, k);
    total[k] = kLowest;
    through[k].assign(n, {});
    for (auto& row : through[k]) row.fill(kLowest);
    std::vector<int> sequence(n, 0);
    // Counts through all L^n sequences like an odometer whose first position turns fastest: {L-1,
    // 0} is followed by {0, 1}. It ends once every position has wrapped to 0.
    for (;;) {
      bool allowed = true;
      bool holds = false;
      std::int64_t score = 0;
      for (std::size_t t = 0; t < n; ++t) {
        allowed = allowed && Allows(kind, static_cast<Label>(sequence[t]));
        holds = holds || sequence[t] == required;
        const int from = t == 0 ? 0 : sequence[t - 1] + 1;
        const int seam = features.seams.empty() ? 0 : features.seams[t];
        score += emit[t][static_cast<std::size_t>(sequence[t])] +
                 model.transition[0][from][sequence[t]] +
                 model.transition[1 + seam][from][sequence[t]];
      }
      if (allowed) {
        // Sequences without the required label count here too, so a margin can be negative. The
        // line score is left out because it is the same on both sides of a margin.
        for (std::size_t t = 0; t < n; ++t) {
          std::int64_t& best = through[k][t][static_cast<std::size_t>(sequence[t])];
          best = std::max(best, score);
        }
        if (holds && score + line >= total[k]) {
          ties[k] = score + line == total[k] ? ties[k] + 1 : 0;
          total[k] = score + line;
          best_sequence[k] = sequence;
        }
      }
      std::size_t t = 0;
      while (t < n && ++sequence[t] == L) sequence[t++] = 0;
      if (t == n) break;
    }
  }
  int best = 0;
  for (int k = 1; k < kKindCount; ++k) {
    // On equal totals the lower kind stays; the margin is then 0 and the result is not unique.
    if (total[k] > total[best]) best = k;
  }
  std::int64_t runner_up = kLowest;
  for (int k = 0; k < kKindCount; ++k) {
    if (k != best) runner_up = std::max(runner_up, total[k]);
  }
  expected.kind = static_cast<Kind>(best);
  expected.kind_margin = total[best] - runner_up;
  expected.unique = ties[best] == 0 && expected.kind_margin > 0;
  for (std::size_t t = 0; t < n; ++t) {
    const int chosen = best_sequence[best][t];
    expected.labels.push_back(static_cast<Label>(chosen));
    // A quarter of the minimum keeps the subtraction below from overflowing. If no other label is
    // allowed, the margin is clamped to 1 << 30.
    std::int64_t other = std::numeric_limits<std::int64_t>::min() / 4;
    for (int y = 0; y < L; ++y) {
      if (y != chosen && Allows(expected.kind, static_cast<Label>(y))) {
        other = std::max(other, through[best][t][static_cast<std::size_t>(y)]);
      }
    }
    expected.margins.push_back(static_cast<int>(std::clamp<std::int64_t>(
        through[best][t][static_cast<std::size_t>(chosen)] - other, -(1 << 30), 1 << 30)));
  }
  return expected;
}

// The tagger's look-ups and its pruned passes against trying every label
// sequence of every kind, on random models and lines of one to four tokens
// whose features are known ones, unknown ones and repeats, with the seams
// between them of random classes (none given: all of class 0).
TEST(TaggerTest, FindsTheBestKindAndSequenceOfAnExhaustiveSearch) {
  // The fixed seed gives the same trials on every run.
  std::mt19937 random(7);
  int compared = 0;
  for (int trial = 0; trial < 40; ++trial) {
    const Model model = RandomModel(random, 60);
    const Tagger tagger(model.bytes);
    // The size counts distinct keys: of 60 records 8 repeat a key, so at most 52 are left.
    ASSERT_EQ(tagger.size(), model.weights.size());
    std::vector<std::uint32_t> keys;
    for (const auto& [key, row] : model.weights) keys.push_back(key);
    auto some_id = [&]() -> std::uint64_t {
      const std::uint64_t high = std::uint64_t{random()} << 32;
      // Unknown ids are even: every key of the model is odd.
      return random() % 5 == 0 ? high | (random() & ~std::uint64_t{1})
                               : high | keys[random() % keys.size()];
    };
    LineFeatures features;
    features.offsets = {0};
    const std::size_t n = 1 + trial % 4;
    for (std::size_t t = 0; t < n; ++t) {
      // May be 0, which leaves a token without features and two equal offsets.
      const std::size_t count = random() % 90;
      for (std::size_t k = 0; k < count; ++k) features.ids.push_back(some_id());
      features.offsets.push_back(static_cast<std::uint32_t>(features.ids.size()));
    }
    for (int k = 0; k < 5; ++k) features.line_ids.push_back(some_id());
    // Every fifth trial leaves the seams empty; otherwise the first token's seam stays class 0.
    if (trial % 5 != 4) {
      features.seams.assign(n, 0);
      for (std::size_t t = 1; t < n; ++t)
        features.seams[t] = static_cast<std::uint8_t>(random() % kSeamClasses);
    }

    const Expected expected = Search(model, features);
    std::vector<Label> labels;
    std::vector<int> margins;
    std::int64_t kind_margin = 0;
    const Kind kind = tagger.Tag(features, labels, margins, &kind_margin);
    EXPECT_EQ(margins, expected.margins) << "trial " << trial;
    // With a tie several answers are equally right, so kind and labels are compared only where one
    // is best.
    if (!expected.unique) continue;
    ++compared;
    EXPECT_EQ(kind, expected.kind) << "trial " << trial;
    EXPECT_EQ(kind_margin, expected.kind_margin) << "trial " << trial;
    EXPECT_EQ(labels, expected.labels) << "trial " << trial;
  }
  // Keeps the test from passing with most trials skipped as ties.
  EXPECT_GE(compared, 30);
}

}  // namespace
}  // namespace quillmark
