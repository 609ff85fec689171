#include "marking/list_layout.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <limits>
#include <string>
#include <utility>

#include "marking/marker_detail.h"
#include "marking/tagger.h"

namespace quillmark {

namespace {

constexpr int L = kLabelCount;

// A label the model is this sure of (in model units) is sure: the layout is
// counted from seams between two sure labels.
constexpr int kSureMargin = 10000;
// Model units per bit of the layout's log-odds, and the most it adds or
// takes away at a seam: under a doubtful label's margin, so that it settles
// close calls, not what the model is sure of.
constexpr std::int64_t kUnitsPerBit = 2000;
constexpr std::int64_t kMostPerSeam = 8000;
// A label the model is sure of by half as much again as the layout adds at
// a seam stays what it is, and a label whose emission falls three times that
// below the token's best is not tried: the layout settles close calls only,
// and its decoding stays cheap.
constexpr int kFixedMargin = 3 * kMostPerSeam / 2;
constexpr std::int32_t kReach = 3 * kMostPerSeam;
// The prior weight of the stretch's own seams in a pair's seams.
constexpr std::int64_t kPrior = 2;
// The neighbours on each side whose layout speaks for a line, and how many
// of them must have been marked.
constexpr std::size_t kNeighbours = 6;
constexpr int kFewestLines = 4;

// Numbers are read by their own rules (volumes, issues, pages, years),
// which the seams around them tell little about.
bool IsNumber(int label) {
  const auto l = static_cast<Label>(label);
  return l == Label::kVolume || l == Label::kPages || l == Label::kDate;
}

// log2(1 + i / 256) in 1/1024, for i from 0 to 255: the fractional bits
// found by squaring, in integers (the same on every machine).
constexpr std::array<std::int32_t, 256> MakeFractions() {
  std::array<std::int32_t, 256> fractions{};
  for (std::uint64_t i = 0; i < 256; ++i) {
    std::uint64_t m = (256 + i) << 22;  // [1, 2) in 1/2^30
    std::int32_t result = 0;
    for (int bit = 9; bit >= 0; --bit) {
      m = (m * m) >> 30;
      if (m >= (std::uint64_t{2} << 30)) {
        m >>= 1;
        result += std::int32_t{1} << bit;
      }
    }
    fractions[i] = result;
  }
  return fractions;
}
constexpr std::array<std::int32_t, 256> kFractions = MakeFractions();

// log2(x) in 1/1024, for x >= 1, to eight bits of its mantissa.
std::int64_t Log2(std::uint64_t x) {
  const int top = std::bit_width(x) - 1;
  const std::uint64_t mantissa = top >= 8 ? x >> (top - 8) : x << (8 - top);  // 256 to 511
  return std::int64_t{top} * 1024 + kFractions[static_cast<std::size_t>(mantissa - 256)];
}

// The label a reference of `kind` takes its container from.
Label ContainerLabel(Kind kind) {
  return kind == Kind::kJournal  ? Label::kJournal
         : kind == Kind::kInWork ? Label::kContainer
                                 : Label::kTitle;
}

}  // namespace

void LineLayout::FindSureSeams() {
  sure.clear();
  for (std::size_t t = 0; t < seams.size() && t + 1 < labels.size(); ++t) {
    if (std::min(margins[t], margins[t + 1]) < kSureMargin) continue;
    sure.push_back({seams[t], static_cast<std::uint8_t>(static_cast<int>(labels[t]) * L +
                                                        static_cast<int>(labels[t + 1]))});
  }
}

void ShowLayout(std::string_view line, const std::vector<Token>& tokens,
                const std::vector<Label>& labels, const std::vector<int>& margins,
                LineLayout& layout) {
  layout.labels = labels;
  layout.margins = margins;
  layout.seams.clear();
  for (std::size_t t = 0; t + 1 < tokens.size(); ++t) {
    layout.seams.push_back(SeamOf(TokenText(line, tokens[t]), TokenText(line, tokens[t + 1])));
  }
  layout.FindSureSeams();
}

void ListLayout::Count(const LineLayout& line, int sign) {
  lines_ += sign;
  for (const auto& [seam, pair] : line.sure) {
    auto at = std::lower_bound(order_.begin(), order_.end(), seam,
                               [](const std::pair<std::uint32_t, std::size_t>& e, std::uint32_t s) {
                                 return e.first < s;
                               });
    if (at == order_.end() || at->first != seam) {
      at = order_.insert(at, {seam, counts_.size()});
      counts_.emplace_back();
    }
    SeamCounts& counts = counts_[at->second];
    counts.pairs[pair] += sign;
    counts.total += sign;
    pairs_[pair] += sign;
    total_ += sign;
  }
}

const ListLayout::SeamCounts* ListLayout::Find(std::uint32_t seam) const {
  const auto at = std::lower_bound(
      order_.begin(), order_.end(), seam,
      [](const std::pair<std::uint32_t, std::size_t>& e, std::uint32_t s) { return e.first < s; });
  if (at == order_.end() || at->first != seam || counts_[at->second].total <= 0) return nullptr;
  return &counts_[at->second];
}

int ListLayout::SeamScore(Label a, Label b, std::uint32_t seam) const {
  const int x = static_cast<int>(a), y = static_cast<int>(b);
  const SeamCounts* counts = Find(seam);
  const std::size_t pair = static_cast<std::size_t>(x * L + y);
  if (counts == nullptr || pairs_[pair] == 0 || IsNumber(x) || IsNumber(y)) return 0;
  return Score(*counts, pair);
}

std::int32_t ListLayout::Score(const SeamCounts& counts, std::size_t pair) const {
  // P(seam | a, b), with the stretch's share of the seam as its prior,
  // against that share.
  const auto with = static_cast<std::uint64_t>(counts.pairs[pair]);
  const auto here = static_cast<std::uint64_t>(counts.total);
  const auto all = static_cast<std::uint64_t>(total_);
  const auto pairs = static_cast<std::uint64_t>(pairs_[pair]);
  const std::int64_t odds = Log2(with * all + kPrior * here) - Log2((pairs + kPrior) * here);
  return static_cast<std::int32_t>(
      std::clamp(odds * kUnitsPerBit / 1024, -kMostPerSeam, kMostPerSeam));
}

bool ListLayout::Decode(const std::vector<std::int32_t>& emissions, const std::vector<int>& margins,
                        const std::vector<std::uint32_t>& seams, Kind kind,
                        std::vector<Label>& labels) const {
  constexpr int W = Tagger::kEmissionRow;
  const std::size_t n = emissions.size() / W;
  if (n == 0 || seams.size() + 1 != n || margins.size() != n || labels.size() != n) return false;
  const Tagger& tagger = Tagger::BuiltIn();

  // 1. The labels each token may take: its own where the model is sure of
  // it beyond what the layout can outweigh, else any the kind allows.
  thread_local std::vector<std::array<std::uint8_t, L>> choices;
  thread_local std::vector<std::uint8_t> counts;
  choices.resize(n);
  counts.assign(n, 0);
  bool open = false;
  for (std::size_t t = 0; t < n; ++t) {
    if (margins[t] >= kFixedMargin) {
      choices[t][0] = static_cast<std::uint8_t>(labels[t]);
      counts[t] = 1;
      continue;
    }
    open = true;
    const std::int32_t* emit = &emissions[t * W];
    std::int32_t top = emit[static_cast<std::size_t>(labels[t])];
    for (int y = 0; y < L; ++y) {
      if (Allows(kind, static_cast<Label>(y))) top = std::max(top, emit[y]);
    }
    for (int y = 0; y < L; ++y) {
      if (Allows(kind, static_cast<Label>(y)) &&
          (emit[y] >= top - kReach || y == static_cast<int>(labels[t])))
        choices[t][counts[t]++] = static_cast<std::uint8_t>(y);
    }
  }
  if (!open) return false;

  // 2. Viterbi over the model's emissions and transitions with the seam
  // scores, each seam's worked out once (ties go to the lower label, as in
  // the tagger).
  thread_local std::vector<std::size_t> known;  // the pairs the layout has counted
  known.clear();
  for (std::size_t pair = 0; pair < kPairs; ++pair) {
    if (pairs_[pair] != 0 && !IsNumber(static_cast<int>(pair / L)) &&
        !IsNumber(static_cast<int>(pair % L)))
      known.push_back(pair);
  }
  thread_local std::vector<std::pair<std::uint32_t, std::array<std::int32_t, kPairs>>> by_seam;
  by_seam.clear();
  const auto weights_at = [&](std::uint32_t seam) -> const std::array<std::int32_t, kPairs>& {
    for (const auto& entry : by_seam) {
      if (entry.first == seam) return entry.second;
    }
    // The model's transition across the seam and the layout's seam score,
    // pair by pair.
    by_seam.emplace_back();
    by_seam.back().first = seam;
    std::array<std::int32_t, kPairs>& weights = by_seam.back().second;
    const int seam_class = SeamClassOf(seam);
    for (int a = 0; a < L; ++a) {
      for (int b = 0; b < L; ++b)
        weights[static_cast<std::size_t>(a * L + b)] = tagger.Transition(a, b, seam_class);
    }
    if (const SeamCounts* counted = Find(seam)) {
      for (const std::size_t pair : known) weights[pair] += Score(*counted, pair);
    }
    return weights;
  };
  constexpr std::int64_t kNone = std::numeric_limits<std::int64_t>::min() / 4;
  thread_local std::vector<std::uint8_t> back;
  back.assign(n * L, 0);
  std::array<std::int64_t, L> score;
  score.fill(kNone);
  for (std::uint8_t k = 0; k < counts[0]; ++k) {
    const int y = choices[0][k];
    score[static_cast<std::size_t>(y)] =
        tagger.Transition(-1, y) + emissions[static_cast<std::size_t>(y)];
  }
  for (std::size_t t = 1; t < n; ++t) {
    const std::array<std::int32_t, kPairs>& weights = weights_at(seams[t - 1]);
    std::array<std::int64_t, L> next;
    next.fill(kNone);
    for (std::uint8_t kb = 0; kb < counts[t]; ++kb) {
      const int b = choices[t][kb];
      std::int64_t best = kNone;
      int arg = 0;
      for (std::uint8_t ka = 0; ka < counts[t - 1]; ++ka) {
        const int a = choices[t - 1][ka];
        const std::int64_t s =
            score[static_cast<std::size_t>(a)] + weights[static_cast<std::size_t>(a * L + b)];
        if (s > best) {
          best = s;
          arg = a;
        }
      }
      next[static_cast<std::size_t>(b)] = best + emissions[t * W + static_cast<std::size_t>(b)];
      back[t * L + static_cast<std::size_t>(b)] = static_cast<std::uint8_t>(arg);
    }
    score = next;
  }
  int y = 0;
  for (int q = 1; q < L; ++q) {
    if (score[static_cast<std::size_t>(q)] > score[static_cast<std::size_t>(y)]) y = q;
  }
  thread_local std::vector<Label> found;
  found.resize(n);
  bool holds_container = false;
  for (std::size_t t = n; t-- > 0;) {
    found[t] = static_cast<Label>(y);
    holds_container = holds_container || found[t] == ContainerLabel(kind);
    if (t > 0) y = back[t * L + static_cast<std::size_t>(y)];
  }
  if (!holds_container) return false;
  labels = found;
  return true;
}

void MarkList(const std::vector<std::string_view>& lines, std::vector<MarkResult>& results,
              const MarkContext& context) {
  // 1. Each line from its own text, with its tags kept.
  const std::size_t n = lines.size();
  results.assign(n, MarkResult{});
  // Buffers kept per thread from stretch to stretch.
  thread_local std::vector<marker_detail::Tags> tags;
  thread_local std::vector<LineLayout> shown;
  thread_local std::vector<bool> marked;
  if (tags.size() < n) tags.resize(n);
  if (shown.size() < n) shown.resize(n);
  marked.assign(n, false);
  for (std::size_t i = 0; i < n; ++i) {
    marked[i] = marker_detail::TagLine(lines[i], tags[i], true);
    if (marked[i]) {
      results[i] = marker_detail::MarkTagged(lines[i], tags[i], &shown[i], context);
    } else {
      results[i].line = std::string(lines[i]);
    }
  }
  // 2. Each doubtful line again under the layout of up to kNeighbours
  // marked lines on each side and its own sure seams; the lines left
  // unmarked take no place among the neighbours.
  thread_local std::vector<std::size_t> order;  // the marked lines
  order.clear();
  for (std::size_t i = 0; i < n; ++i) {
    if (marked[i]) order.push_back(i);
  }
  const std::size_t m = order.size();
  ListLayout layout;
  const auto count = [&](std::size_t k, int sign) {
    if (k < m) layout.Count(shown[order[k]], sign);
  };
  for (std::size_t k = 0; k < kNeighbours && k < m; ++k) count(k, 1);
  thread_local std::vector<Label> labels;
  for (std::size_t k = 0; k < m; ++k) {
    count(k + kNeighbours, 1);
    if (k > kNeighbours) count(k - kNeighbours - 1, -1);
    const std::size_t i = order[k];
    MarkResult& first = results[i];
    if (first.doubtful.empty()) continue;
    labels = tags[i].labels;
    if (layout.lines() >= kFewestLines &&
        layout.Decode(tags[i].emissions, tags[i].margins, shown[i].seams, tags[i].kind, labels) &&
        labels != tags[i].labels) {
      std::swap(tags[i].labels, labels);
      MarkResult second = marker_detail::MarkTagged(lines[i], tags[i], nullptr, context);
      std::swap(tags[i].labels, labels);
      if (second.line != first.line && (!second.signals.fault || first.signals.fault) &&
          second.signals.unread <= first.signals.unread) {
        first = std::move(second);
      }
    }
  }
}

}  // namespace quillmark
