#include "marking/list_layout.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <limits>

#include "marking/marker_detail.h"
#include "marking/tagger.h"

namespace quillmark {

namespace {

constexpr int L = kLabelCount;

// A label the model is this sure of (in model units) is sure: the layout is
// learnt from seams between two sure labels.
constexpr int kSureMargin = 10000;
// How many sure seams must show a field boundary before the layout speaks of
// it, and how much (in model units) it then adds or takes away at a seam:
// about a doubtful label's margin, so it settles close calls only.
constexpr int kEvidence = 3;
constexpr std::int32_t kSeamWeight = 8000;
// A line shows it is of the list's style by this many sure boundaries.
constexpr int kAgreeing = 1;
// Marked lines a stretch needs before its layout is used at all.
constexpr int kFewestLines = 4;

bool IsPunctuation(unsigned char c) {
  if (c >= '0' && c <= '9') return false;
  if ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') return false;
  return c < 0xC0 || c == 0xD7 || c == 0xF7;  // Windows-1252 letters from 0xC0 on
}

std::uint64_t Key(int a, int b, std::uint32_t seam) {
  return (std::uint64_t{static_cast<unsigned>(a)} << 28) |
         (std::uint64_t{static_cast<unsigned>(b)} << 24) | (seam & 0xFFFFFF);
}

int LabelA(std::uint64_t key) { return static_cast<int>((key >> 28) & 15); }
int LabelB(std::uint64_t key) { return static_cast<int>((key >> 24) & 15); }
std::uint32_t SeamPart(std::uint64_t key) { return static_cast<std::uint32_t>(key & 0xFFFFFF); }

// The label a reference of `kind` takes its container from.
Label ContainerLabel(Kind kind) {
  return kind == Kind::kJournal  ? Label::kJournal
         : kind == Kind::kInWork ? Label::kContainer
                                 : Label::kTitle;
}

bool IsNumber(int label) {
  const auto l = static_cast<Label>(label);
  return l == Label::kVolume || l == Label::kPages || l == Label::kDate;
}

}  // namespace

std::uint32_t SeamOf(std::string_view left, std::string_view right) {
  std::uint32_t seam = 0;
  const std::size_t n = left.size();
  if (n >= 1 && IsPunctuation(static_cast<unsigned char>(left[n - 1]))) {
    seam = static_cast<unsigned char>(left[n - 1]);
    if (n >= 2 && IsPunctuation(static_cast<unsigned char>(left[n - 2])))
      seam |= std::uint32_t{static_cast<unsigned char>(left[n - 2])} << 8;
  }
  seam <<= 8;
  if (!right.empty() && IsPunctuation(static_cast<unsigned char>(right[0])))
    seam |= static_cast<unsigned char>(right[0]);
  return seam;
}

void ShowLayout(std::string_view line, const std::vector<Token>& tokens,
                const std::vector<Label>& labels, const std::vector<int>& margins, Kind kind,
                LineLayout& layout) {
  layout.kind = kind;
  layout.labels = labels;
  layout.margins = margins;
  layout.seams.clear();
  for (std::size_t t = 0; t + 1 < tokens.size(); ++t) {
    layout.seams.push_back(SeamOf(TokenText(line, tokens[t]), TokenText(line, tokens[t + 1])));
  }
}

void ListLayout::Learn(const LineLayout& line) {
  ++lines_;
  // Only the seams the model is sure of on both sides.
  for (std::size_t t = 0; t < line.seams.size() && t + 1 < line.labels.size(); ++t) {
    if (std::min(line.margins[t], line.margins[t + 1]) < kSureMargin) continue;
    keys_.push_back(
        Key(static_cast<int>(line.labels[t]), static_cast<int>(line.labels[t + 1]), line.seams[t]));
  }
}

void ListLayout::Finish() {
  std::sort(keys_.begin(), keys_.end());
  counts_.clear();
  for (const std::uint64_t key : keys_) {
    if (!counts_.empty() && counts_.back().first == key) {
      ++counts_.back().second;
    } else {
      counts_.push_back({key, 1});
    }
  }
  // Totals: boundaries from a to b, ends of a at a seam, ends of a, and
  // the seams a runs on over.
  std::array<std::array<int, L>, L> pairs{};
  std::array<int, L> ends{};
  for (const auto& [key, count] : counts_) {
    const int a = LabelA(key), b = LabelB(key);
    pairs[a][b] += count;
    if (a != b) ends[a] += count;
  }
  const auto score = [&](int a, int b, int with_seam, int ends_here, int inside) -> std::int32_t {
    // Numbers are read by their own rules (volumes, issues, pages, years),
    // which a seam of punctuation tells little about.
    if (IsNumber(a) || IsNumber(b)) return 0;
    if (a != b) {
      const int n = pairs[a][b];
      if (n < kEvidence) return 0;
      if (with_seam == 0) return -kSeamWeight;
      return 4 * with_seam >= 3 * n ? kSeamWeight : 0;
    }
    // A field that ends at this seam nearly always and hardly ever runs on
    // over it ends here.
    if (ends_here >= kEvidence && 4 * ends_here >= 3 * ends[a] && 4 * inside < ends_here)
      return -kSeamWeight;
    return 0;
  };
  unseen_.assign(L * L, 0);
  for (int a = 0; a < L; ++a) {
    for (int b = 0; b < L; ++b) unseen_[a * L + b] = score(a, b, 0, 0, 0);
  }
  // The counts again, seam by seam.
  std::vector<std::pair<std::uint64_t, int>> seam_first;
  seam_first.reserve(counts_.size());
  for (const auto& [key, count] : counts_) {
    seam_first.push_back({(std::uint64_t{SeamPart(key)} << 8) | (key >> 24), count});
  }
  std::sort(seam_first.begin(), seam_first.end());
  by_seam_.clear();
  for (std::size_t i = 0; i < seam_first.size();) {
    const auto seam = static_cast<std::uint32_t>(seam_first[i].first >> 8);
    std::array<std::array<int, L>, L> here{};
    for (; i < seam_first.size() && (seam_first[i].first >> 8) == seam; ++i) {
      const auto labels = static_cast<unsigned>(seam_first[i].first & 0xFF);
      here[labels >> 4][labels & 15] += seam_first[i].second;
    }
    Scores scores(L * L, 0);
    for (int a = 0; a < L; ++a) {
      int ends_here = 0;
      for (int b = 0; b < L; ++b) {
        if (b != a) ends_here += here[a][b];
      }
      for (int b = 0; b < L; ++b)
        scores[a * L + b] = score(a, b, here[a][b], ends_here, here[a][a]);
    }
    by_seam_.push_back({seam, std::move(scores)});
  }
}

const ListLayout::Scores& ListLayout::ScoresOf(std::uint32_t seam) const {
  const auto it =
      std::lower_bound(by_seam_.begin(), by_seam_.end(), seam,
                       [](const auto& entry, std::uint32_t s) { return entry.first < s; });
  return it != by_seam_.end() && it->first == seam ? it->second : unseen_;
}

int ListLayout::SeamScore(Label a, Label b, std::uint32_t seam) const {
  return ScoresOf(seam)[static_cast<std::size_t>(a) * L + static_cast<std::size_t>(b)];
}

bool ListLayout::Settles(const LineLayout& line) const {
  int agreeing = 0;
  bool against = false;
  for (std::size_t t = 0; t < line.seams.size() && t + 1 < line.labels.size(); ++t) {
    const int score = SeamScore(line.labels[t], line.labels[t + 1], line.seams[t]);
    const bool sure = std::min(line.margins[t], line.margins[t + 1]) >= kSureMargin;
    if (sure && score < 0) return false;
    if (sure && score > 0 && line.labels[t] != line.labels[t + 1]) ++agreeing;
    against = against || score < 0;
  }
  return against && agreeing >= kAgreeing;
}

bool ListLayout::Decode(const LineFeatures& features, const std::vector<std::uint32_t>& seams,
                        Kind kind, std::vector<Label>& labels) const {
  const Tagger& tagger = Tagger::BuiltIn();
  thread_local std::vector<std::int32_t> emit;
  tagger.Emissions(features, emit);
  constexpr int W = Tagger::kEmissionRow;
  const std::size_t n = emit.size() / W;
  if (n == 0 || lines_ == 0 || seams.size() + 1 != n) return false;
  std::array<bool, L> allowed{};
  for (int y = 0; y < L; ++y)
    allowed[static_cast<std::size_t>(y)] = Allows(kind, static_cast<Label>(y));

  // Viterbi over the model's emissions and transitions with the layout's
  // seam scores (ties go to the lower label, as in the tagger).
  constexpr std::int64_t kNone = std::numeric_limits<std::int64_t>::min() / 4;
  thread_local std::vector<std::uint8_t> back;
  back.assign(n * L, 0);
  std::array<std::int64_t, L> score{};
  for (int y = 0; y < L; ++y)
    score[static_cast<std::size_t>(y)] =
        allowed[static_cast<std::size_t>(y)]
            ? tagger.Transition(-1, y) + emit[static_cast<std::size_t>(y)]
            : kNone;
  for (std::size_t t = 1; t < n; ++t) {
    const Scores& layout = ScoresOf(seams[t - 1]);
    std::array<std::int64_t, L> next{};
    for (int b = 0; b < L; ++b) {
      if (!allowed[static_cast<std::size_t>(b)]) {
        next[static_cast<std::size_t>(b)] = kNone;
        continue;
      }
      std::int64_t best = kNone;
      int arg = 0;
      for (int a = 0; a < L; ++a) {
        if (!allowed[static_cast<std::size_t>(a)]) continue;
        const std::int64_t s = score[static_cast<std::size_t>(a)] + tagger.Transition(a, b) +
                               layout[static_cast<std::size_t>(a * L + b)];
        if (s > best) {
          best = s;
          arg = a;
        }
      }
      next[static_cast<std::size_t>(b)] = best + emit[t * W + static_cast<std::size_t>(b)];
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

void MarkList(const std::vector<std::string_view>& lines, std::vector<MarkResult>& results) {
  results.clear();
  results.reserve(lines.size());
  std::vector<LineLayout> shown(lines.size());
  ListLayout layout;
  int marked = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    results.push_back(marker_detail::MarkWithLayout(lines[i], nullptr, &shown[i]));
    if (results[i].marked) {
      layout.Learn(shown[i]);
      ++marked;
    }
  }
  if (marked < kFewestLines) return;
  layout.Finish();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    MarkResult& first = results[i];
    if (!first.marked || first.doubtful.empty() || !layout.Settles(shown[i])) continue;
    MarkResult again = marker_detail::MarkWithLayout(lines[i], &layout, nullptr);
    if (again.marked && again.line != first.line && (!again.signals.fault || first.signals.fault) &&
        again.signals.unread <= first.signals.unread) {
      first = std::move(again);
    }
  }
}

}  // namespace quillmark
