// Trains the marker's tagger: an averaged structured perceptron over the
// token features of marking/features.h, on references prepared by
// tools/mark_data.py (TAG<TAB>TEXT<TAB>... per line), and writes the model's
// bytes and a readable summary of it. The order of the references in each
// round comes from a fixed-seed generator, so the same data gives the same
// model on every run.
//
//   mark_train --model OUT.qmm [--summary OUT.txt] [--dev DEV.tsv] [--rounds N]
//              [--prune W] [--kind-margin M] [--seed S] TRAIN.tsv...

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "marking/features.h"
#include "marking/labels.h"
#include "marking/tokens.h"
#include "tools/mark_train_model.h"

namespace {

using quillmark::Label;
using quillmark::training::kScale;
using quillmark::training::L;
using quillmark::training::Weights;

// One labelled reference. `gold` holds one label per token of `features`, and `kind` is derived
// from those labels, so both must be refilled together.
struct Example {
  quillmark::LineFeatures features;
  std::vector<int> gold;
  int kind = 0;
};

struct Guess {
  int kind = 0;
  std::vector<int> labels;
  double score = 0;
  bool operator==(const Guess&) const = default;
};

// One reference of the prepared file: its line and the label of each token
// (the label of the field in which the token begins).
bool ReadExample(const std::string& row, Example& example) {
  // A row alternates tag and text, so an odd number of parts is rejected. As getline yields no
  // empty part after a final tab, a row whose last text is empty comes out odd and is rejected
  // too.
  std::vector<std::string> parts;
  std::stringstream in(row);
  for (std::string part; std::getline(in, part, '\t');) parts.push_back(part);
  if (parts.size() < 2 || parts.size() % 2 != 0) return false;
  std::string line;
  // Grows in step with `line`, one label per byte. Texts "AB" and "C" give the line "AB C" and
  // four entries: two of the first label, kOther for the joining space, one of the second.
  std::vector<int> byte_label;
  for (std::size_t i = 0; i < parts.size(); i += 2) {
    if (!line.empty()) {
      line += ' ';
      byte_label.push_back(static_cast<int>(Label::kOther));
    }
    const int label = static_cast<int>(quillmark::LabelOfTag(parts[i]));
    line += parts[i + 1];
    byte_label.insert(byte_label.end(), parts[i + 1].size(), label);
  }
  std::vector<quillmark::Token> tokens;
  quillmark::Tokenize(line, tokens);
  // Decoding reads seams[0] and the last token's scores, so a reference without tokens must not
  // get through.
  if (tokens.empty()) return false;
  quillmark::ComputeFeatures(line, tokens, example.features);
  example.gold.clear();
  for (const quillmark::Token& t : tokens) example.gold.push_back(byte_label[t.begin]);
  // The kind as the labels tell it; a container label that the kind does
  // not allow counts as other text.
  auto has = [&example](Label l) {
    return std::find(example.gold.begin(), example.gold.end(), static_cast<int>(l)) !=
           example.gold.end();
  };
  // Journal is asked for first: a reference with both a journal and a container label is of kind
  // kJournal.
  const quillmark::Kind kind = has(Label::kJournal)     ? quillmark::Kind::kJournal
                               : has(Label::kContainer) ? quillmark::Kind::kInWork
                                                        : quillmark::Kind::kWork;
  example.kind = static_cast<int>(kind);
  for (int& g : example.gold) {
    if (!quillmark::Allows(kind, static_cast<Label>(g))) g = static_cast<int>(Label::kOther);
  }
  return true;
}

// Rows that ReadExample rejects are dropped without a message, so the counts printed per training
// file are of usable references, not of rows.
std::vector<Example> ReadExamples(const std::string& bytes) {
  std::vector<Example> examples;
  std::istringstream in(bytes);
  for (std::string row; std::getline(in, row);) {
    Example e;
    if (ReadExample(row, e)) examples.push_back(std::move(e));
  }
  return examples;
}

// Viterbi search for the best label sequence when only the labels of `kind` are allowed. `emit`
// holds n rows of L label scores, and n must be at least 1. Returns the sequence's score without
// the kind's own score, which Decode adds.
double DecodeKind(const Weights& m, const std::vector<double>& emit,
                  const std::vector<std::uint8_t>& seams, std::size_t n, int kind,
                  std::vector<int>& labels) {
  std::array<bool, L> allowed{};
  for (int y = 0; y < L; ++y) {
    allowed[static_cast<std::size_t>(y)] =
        quillmark::Allows(static_cast<quillmark::Kind>(kind), static_cast<Label>(y));
  }
  // score[t * L + y] is the best score of tokens 0 to t with token t labelled y, and `back` names
  // the label of token t - 1 on that path. Labels that are not allowed keep the floor and are
  // skipped wherever a maximum is taken.
  std::vector<double> score(n * L, -1e300);
  std::vector<int> back(n * L, 0);
  for (int y = 0; y < L; ++y) {
    // The first token has no predecessor. From -1 selects the line-start row of the transition
    // table, as Update does when it learns.
    if (allowed[static_cast<std::size_t>(y)]) score[y] = m.Transition(-1, y, seams[0]) + emit[y];
  }
  for (std::size_t t = 1; t < n; ++t) {
    for (int y = 0; y < L; ++y) {
      if (!allowed[static_cast<std::size_t>(y)]) continue;
      double best = -1e300;
      int arg = 0;
      for (int p = 0; p < L; ++p) {
        if (!allowed[static_cast<std::size_t>(p)]) continue;
        const double s = score[(t - 1) * L + p] + m.Transition(p, y, seams[t]);
        if (s > best) {
          best = s;
          arg = p;
        }
      }
      score[t * L + y] = best + emit[t * L + y];
      back[t * L + y] = arg;
    }
  }
  // Starts at -1 so that the first allowed label is taken whatever its score; on a tie the lower
  // label stays.
  int y = -1;
  for (int q = 0; q < L; ++q) {
    if (allowed[static_cast<std::size_t>(q)] &&
        (y < 0 || score[(n - 1) * L + q] > score[(n - 1) * L + y])) {
      y = q;
    }
  }
  double total = score[(n - 1) * L + y];
  labels.assign(n, 0);
  const int required =
      static_cast<int>(kind == static_cast<int>(quillmark::Kind::kJournal)  ? Label::kJournal
                       : kind == static_cast<int>(quillmark::Kind::kInWork) ? Label::kContainer
                                                                            : Label::kTitle);
  bool holds_required = false;
  // Follows `back` from the last token to the first, noting on the way whether the required label
  // occurs.
  for (std::size_t t = n; t-- > 0;) {
    labels[t] = y;
    holds_required = holds_required || y == required;
    y = back[t * L + y];
  }
  // (A whole work may lack a title in the labelled data, so its kind asks
  // for none while training.)
  if (holds_required || kind == static_cast<int>(quillmark::Kind::kWork)) return total;

  // As the marker decodes: a sequence without the kind's container label is
  // no reference of that kind, so the best one through that label is taken,
  // at the token where it costs least.
  std::vector<double> bwd(n * L, 0.0);
  std::vector<int> ahead(n * L, 0);
  // Mirror of the forward pass: bwd[t * L + p] is the best score of the tokens after t, given
  // label p at t. It leaves out token t's own emission, which `score` already holds, so that the
  // sum of the two counts each token once. The last row stays 0, as nothing follows it.
  for (std::size_t t = n - 1; t-- > 0;) {
    for (int p = 0; p < L; ++p) {
      double best = -1e300;
      int arg = 0;
      for (int q = 0; q < L; ++q) {
        if (!allowed[static_cast<std::size_t>(q)]) continue;
        const double s =
            m.Transition(p, q, seams[t + 1]) + emit[(t + 1) * L + q] + bwd[(t + 1) * L + q];
        if (s > best) {
          best = s;
          arg = q;
        }
      }
      bwd[t * L + p] = best;
      ahead[t * L + p] = arg;
    }
  }
  // For each token, `score` plus `bwd` is the best whole sequence that has the required label
  // there. The highest wins, the earliest token on a tie.
  std::size_t at = 0;
  for (std::size_t t = 1; t < n; ++t) {
    if (score[t * L + required] + bwd[t * L + required] >
        score[at * L + required] + bwd[at * L + required]) {
      at = t;
    }
  }
  total = score[at * L + required] + bwd[at * L + required];
  int label = required;
  // The path is joined from two halves that meet at `at`. With n = 5 and at = 2, this loop writes
  // tokens 2, 1 and 0 from `back`, and the next one writes 3 and 4 from `ahead`.
  for (std::size_t t = at + 1; t-- > 0;) {
    labels[t] = label;
    label = back[t * L + label];
  }
  label = required;
  for (std::size_t t = at; t + 1 < n; ++t) {
    label = ahead[t * L + label];
    labels[t + 1] = label;
  }
  return total;
}

// The best kind with its best sequence; `runner_up`, when given, receives
// the best of the other kinds.
Guess Decode(const Weights& m, const quillmark::LineFeatures& f, Guess* runner_up = nullptr) {
  // `offsets` has one entry more than there are tokens: the ids of token t run from offsets[t] up
  // to, not including, offsets[t + 1].
  const std::size_t n = f.offsets.size() - 1;
  // Emissions do not depend on the kind, so they are summed once and shared by every DecodeKind
  // call below.
  std::vector<double> emit(n * L, 0.0);
  for (std::size_t t = 0; t < n; ++t) {
    for (std::uint32_t k = f.offsets[t]; k < f.offsets[t + 1]; ++k) {
      const auto* w = m.Find(static_cast<std::uint32_t>(f.ids[k]));
      // A feature without a weight row has not been updated yet and counts as zero.
      if (w == nullptr) continue;
      for (int y = 0; y < L; ++y) emit[t * L + y] += (*w)[static_cast<std::size_t>(y)];
    }
  }
  // Features of the whole line live in the same weight table as token features, but their rows are
  // indexed by kind instead of label. Update must write them the same way.
  std::array<double, quillmark::kKindCount> kind_score{};
  for (std::uint64_t id : f.line_ids) {
    const auto* w = m.Find(static_cast<std::uint32_t>(id));
    if (w == nullptr) continue;
    for (int k = 0; k < quillmark::kKindCount; ++k) {
      kind_score[static_cast<std::size_t>(k)] += (*w)[static_cast<std::size_t>(k)];
    }
  }
  Guess best;
  Guess second;
  // Lower than the floor used in DecodeKind, so that a decoded kind replaces these placeholders.
  best.score = second.score = -1e301;
  std::vector<int> labels;
  for (int k = 0; k < quillmark::kKindCount; ++k) {
    const double s =
        DecodeKind(m, emit, f.seams, n, k, labels) + kind_score[static_cast<std::size_t>(k)];
    if (s > best.score) {
      // The old best becomes the runner-up before it is replaced. Scores 5, 9, 7 in turn leave 9
      // as best and 7 as second, which held 5 in between.
      second = std::move(best);
      best = Guess{k, labels, s};
    } else if (s > second.score) {
      second = Guess{k, labels, s};
    }
  }
  if (runner_up != nullptr) *runner_up = std::move(second);
  return best;
}

// One perceptron step: what the gold reading uses gains 1 and what `g` uses loses 1. `g` may be a
// wrong guess or the runner-up of a right one, but needs a label for each token. If only the kind
// differs, only the line features move.
void Update(Weights& m, const Example& e, const Guess& g) {
  const std::vector<int>& guess = g.labels;
  const std::size_t n = e.gold.size();
  if (g.kind != e.kind) {
    for (std::uint64_t id : e.features.line_ids) {
      const auto key = static_cast<std::uint32_t>(id);
      m.Add(key, e.kind, 1.0);
      m.Add(key, g.kind, -1.0);
    }
  }
  for (std::size_t t = 0; t < n; ++t) {
    const int prev_gold = t == 0 ? -1 : e.gold[t - 1];
    const int prev_guess = t == 0 ? -1 : guess[t - 1];
    if (e.gold[t] != guess[t]) {
      for (std::uint32_t k = e.features.offsets[t]; k < e.features.offsets[t + 1]; ++k) {
        const auto key = static_cast<std::uint32_t>(e.features.ids[k]);
        m.Add(key, e.gold[t], 1.0);
        m.Add(key, guess[t], -1.0);
      }
    }
    // A transition has two ends, so it also changes where just the previous label was wrong. Gold
    // 1 2 2 against guess 1 3 2: at the second token 1-2 gains and 1-3 loses; at the third, whose
    // label is right, 2-2 gains and 3-2 loses.
    if (e.gold[t] != guess[t] || prev_gold != prev_guess) {
      const int seam = e.features.seams[t];
      m.AddTransition(prev_gold, e.gold[t], seam, 1.0);
      m.AddTransition(prev_guess, guess[t], seam, -1.0);
    }
  }
}

// The averaged weights in model units.
Weights Averaged(const Weights& m) {
  Weights a;
  for (const auto& [key, w] : m.w) {
    // Add writes `w` and `u` under the same key, so at() finds a row for each key of `w`.
    const auto& u = m.u.at(key);
    auto& out = a.w[key];
    for (int y = 0; y < L; ++y) {
      // `u` holds each change times the step at which it was made. A weight raised by 1 at step 3
      // and read at step 5 averages 1 - 3/5 = 0.4, which is 25.6 units and rounds to 26.
      out[static_cast<std::size_t>(y)] = std::round(
          (w[static_cast<std::size_t>(y)] - u[static_cast<std::size_t>(y)] / m.steps) * kScale);
    }
  }
  for (std::size_t i = 0; i < a.tw.size(); ++i) {
    a.tw[i] = std::round((m.tw[i] - m.tu[i] / m.steps) * kScale);
  }
  // Transition reads only `sums`, so without this the averaged model would decode as if all its
  // transitions were zero.
  a.Resum();
  return a;
}

// Measures the weights it is given, before Serialize prunes them. The per-label figures at the end
// of the line are shares of the gold tokens of that label; a label absent from the data prints
// 0.0.
void Evaluate(const Weights& m, const std::vector<Example>& dev) {
  std::array<int, L> right{}, total{};
  int lines_right = 0;
  int kinds_right = 0;
  for (const Example& e : dev) {
    const Guess g = Decode(m, e.features);
    kinds_right += g.kind == e.kind;
    const std::vector<int>& guess = g.labels;
    // A line counts as right only if all its labels match; its kind is counted separately.
    lines_right += guess == e.gold;
    for (std::size_t t = 0; t < guess.size(); ++t) {
      ++total[static_cast<std::size_t>(e.gold[t])];
      right[static_cast<std::size_t>(e.gold[t])] += guess[t] == e.gold[t];
    }
  }
  int r = 0, n = 0;
  for (int y = 0; y < L; ++y) {
    r += right[static_cast<std::size_t>(y)];
    n += total[static_cast<std::size_t>(y)];
  }
  std::printf("dev tokens %.2f%%, lines %.2f%%, kinds %.2f%% |", 100.0 * r / std::max(n, 1),
              100.0 * lines_right / std::max<std::size_t>(dev.size(), 1),
              100.0 * kinds_right / std::max<std::size_t>(dev.size(), 1));
  for (int y = 0; y < L; ++y) {
    std::printf(" %d:%.1f", y,
                100.0 * right[static_cast<std::size_t>(y)] /
                    std::max(total[static_cast<std::size_t>(y)], 1));
  }
  std::printf("\n");
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::cerr << "mark_train: cannot read " << path << '\n';
    std::exit(1);
  }
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Flushing before the test brings out errors that buffering would otherwise hide until the
  // stream is destroyed.
  if (!out.flush()) {
    std::cerr << "mark_train: cannot write " << path << '\n';
    std::exit(1);
  }
}

}  // namespace

int main(int argc, char** argv) {
  using quillmark::training::Fnv1a;
  using quillmark::training::Serialize;
  using quillmark::training::Summary;
  std::string model_path, summary_path, dev_path;
  std::vector<std::string> train_paths;
  int rounds = 40;
  // Compared with scores of the unscaled training weights, so it is in perceptron steps, not in
  // model units.
  double kind_margin = 30;
  // In model units, kScale to a step: at 100, an averaged weight of 1.5 (96 units) is left out and
  // one of 1.6 (102 units) is kept. Serialize applies it to feature weights only; transitions are
  // all written.
  int prune = 100;
  std::uint64_t seed = 20131218;
  bool seed_given = false;
  for (int i = 1; i < argc; ++i) {
    const std::string opt = argv[i];
    const bool has_value = i + 1 < argc;
    if (opt == "--model" && has_value) {
      model_path = argv[++i];
    } else if (opt == "--summary" && has_value) {
      summary_path = argv[++i];
    } else if (opt == "--dev" && has_value) {
      dev_path = argv[++i];
    } else if (opt == "--rounds" && has_value) {
      rounds = std::stoi(argv[++i]);
    } else if (opt == "--prune" && has_value) {
      prune = std::stoi(argv[++i]);
    } else if (opt == "--kind-margin" && has_value) {
      kind_margin = std::stod(argv[++i]);
    } else if (opt == "--seed" && has_value) {
      seed = std::stoull(argv[++i]);
      seed_given = true;
    } else if (opt.starts_with("--")) {
      // Reached by an unknown option and by a known one that lacks its value. Emptying the list
      // makes the check below print the usage text.
      train_paths.clear();
      break;
    } else {
      train_paths.push_back(opt);
    }
  }
  if (model_path.empty() || train_paths.empty()) {
    std::cerr << "usage: mark_train --model OUT.qmm [--summary OUT.txt] [--dev DEV.tsv] "
                 "[--rounds N] [--prune W] [--kind-margin M] [--seed S] "
                 "TRAIN.tsv...\n";
    return 1;
  }
  // `seed` is also the generator's state and changes with every swap, so the starting value is
  // kept for the summary.
  const std::uint64_t first_seed = seed;
  std::vector<Example> train;
  std::string data;
  for (const std::string& path : train_paths) {
    const std::string bytes = ReadFile(path);
    std::vector<Example> part = ReadExamples(bytes);
    char buf[200];
    // Without a separator find_last_of gives npos, and npos + 1 wraps to 0, which keeps the whole
    // path.
    const std::string name = path.substr(path.find_last_of("/\\") + 1);
    std::snprintf(buf, sizeof buf, "  %-28s %6zu references, FNV-1a %016llx\n", name.c_str(),
                  part.size(), static_cast<unsigned long long>(Fnv1a(bytes)));
    data += buf;
    std::move(part.begin(), part.end(), std::back_inserter(train));
  }
  std::vector<Example> dev;
  if (!dev_path.empty()) dev = ReadExamples(ReadFile(dev_path));
  std::cout << data;

  Weights m;
  // Not reset between rounds: each shuffle starts from the order the last one left, so a round's
  // order depends on all the rounds before it.
  std::vector<std::size_t> order(train.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::string log;
  for (int round = 1; round <= rounds; ++round) {
    // Fisher-Yates with a fixed linear congruential generator.
    for (std::size_t i = order.size(); i > 1; --i) {
      seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
      // Takes the upper bits, since the low bits of a generator modulo a power of two repeat after
      // short periods. The remainder picks a place from 0 to i - 1, so an element may stay where
      // it is.
      std::swap(order[i - 1], order[(seed >> 33) % i]);
    }
    // Counted while the weights change, so it is not the error rate of the weights the round ends
    // with. Updates made for the margin alone are not counted.
    int wrong = 0;
    for (std::size_t i : order) {
      Guess second;
      const Guess guess = Decode(m, train[i].features, &second);
      if (guess.labels != train[i].gold || guess.kind != train[i].kind) {
        ++wrong;
        Update(m, train[i], guess);
      } else if (guess.score - second.score < kind_margin) {
        // Right, but another kind comes close: the kinds are pushed apart
        // as if that kind had won, which leaves room for unseen lines.
        Update(m, train[i], second);
      }
      // Advances for every reference, updated or not, so that a weight's average reflects how long
      // it stood. It must follow the updates, which record the current step.
      m.steps += 1;
    }
    char buf[120];
    std::snprintf(buf, sizeof buf, "  round %2d: %5d of %zu lines wrong\n", round, wrong,
                  train.size());
    log += buf;
    std::cout << buf;
    // Averages into a copy, so looking at the development data does not influence training. No
    // round is singled out by it either: the model written is that of the last round.
    if (!dev.empty()) Evaluate(Averaged(m), dev);
  }
  const Weights a = Averaged(m);
  const std::string blob = Serialize(a, prune);
  WriteFile(model_path, blob);
  char settings[160];
  std::snprintf(settings, sizeof settings,
                "%d rounds, kind margin %g, weights under %d left out, %g units per step", rounds,
                kind_margin, prune, kScale);
  std::string settings_text = settings;
  // Named only when given on the command line; a summary that names no order seed comes from a run
  // with the default.
  if (seed_given) settings_text += ", order seed " + std::to_string(first_seed);
  // `log` holds the lines of the rounds but not the development figures, which go to standard
  // output only.
  const std::string summary = Summary(a, blob, prune, settings_text, data, log);
  if (!summary_path.empty()) WriteFile(summary_path, summary);
  std::cout << "model: " << blob.size() << " bytes\n";
  return 0;
}
