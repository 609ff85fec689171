#include "tools/mark_train_model.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <utility>
#include <vector>

namespace quillmark::training {

namespace {

void Put16(std::string& b, int v) {
  const auto u =
      static_cast<std::uint16_t>(static_cast<std::int16_t>(std::clamp(v, -32767, 32767)));
  b += static_cast<char>(u & 0xFF);
  b += static_cast<char>(u >> 8);
}

void Put32(std::string& b, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b += static_cast<char>((v >> (8 * i)) & 0xFF);
}

constexpr std::array<const char*, L> kLabelNames{
    "other",  "citation", "author", "date",      "title",    "journal", "container",
    "editor", "volume",   "pages",  "publisher", "location", "doi",     "url"};

}  // namespace

std::string Serialize(const Weights& a, int prune) {
  std::map<std::uint32_t, std::vector<std::pair<int, int>>> kept;  // sorted: stable output
  for (const auto& [key, w] : a.w) {
    std::vector<std::pair<int, int>> nonzero;
    for (int y = 0; y < L; ++y) {
      const int v = static_cast<int>(w[static_cast<std::size_t>(y)]);
      if (std::abs(v) >= std::max(prune, 1)) nonzero.emplace_back(y, v);
    }
    if (!nonzero.empty() && key != 0) kept[key] = std::move(nonzero);
  }
  std::string b = "QMM3";
  Put32(b, L);
  Put32(b, static_cast<std::uint32_t>(kept.size()));
  Put32(b, kSeamClasses);
  for (double t : a.tw) Put16(b, static_cast<int>(t));
  for (const auto& [key, pairs] : kept) {
    Put32(b, key);
    b += static_cast<char>(pairs.size());
    for (const auto& [y, v] : pairs) {
      b += static_cast<char>(y);
      Put16(b, v);
    }
  }
  return b;
}

std::uint64_t Fnv1a(std::string_view bytes) {
  std::uint64_t h = 1469598103934665603ULL;
  for (unsigned char c : bytes) h = (h ^ c) * 1099511628211ULL;
  return h;
}

std::string Summary(const Weights& a, const std::string& blob, int prune,
                    const std::string& settings, const std::string& data, const std::string& log) {
  std::ostringstream out;
  char buf[160];
  out << "Marker model summary (written by tools/mark_train beside the model; do not edit)\n\n"
      << "training data:\n"
      << data << "\nsettings: " << settings << "\n";
  std::array<long long, L> count{}, mass{};
  std::size_t features = 0;
  for (const auto& [key, w] : a.w) {
    bool any = false;
    for (int y = 0; y < L; ++y) {
      const auto v = static_cast<long long>(w[static_cast<std::size_t>(y)]);
      if ((v < 0 ? -v : v) < std::max(prune, 1) || key == 0) continue;
      any = true;
      ++count[static_cast<std::size_t>(y)];
      mass[static_cast<std::size_t>(y)] += v < 0 ? -v : v;
    }
    features += any;
  }
  std::snprintf(buf, sizeof buf, "model: %zu bytes, FNV-1a %016llx, %zu features\n\n", blob.size(),
                static_cast<unsigned long long>(Fnv1a(blob)), features);
  out << buf << "label         weights  sum of |weight|\n";
  for (int y = 0; y < L; ++y) {
    std::snprintf(buf, sizeof buf, "%-10s %10lld %17lld\n",
                  kLabelNames[static_cast<std::size_t>(y)], count[static_cast<std::size_t>(y)],
                  mass[static_cast<std::size_t>(y)]);
    out << buf;
  }
  for (int table = 0; table < kTables; ++table) {
    if (table == 0) {
      out << "\ntransitions (row: from, column: to; first row: the line start)\n";
    } else {
      out << "\nadded across a seam of class " << table - 1 << '\n';
    }
    out << std::string(10, ' ');
    for (int y = 0; y < L; ++y) {
      std::snprintf(buf, sizeof buf, "%7.6s", kLabelNames[static_cast<std::size_t>(y)]);
      out << buf;
    }
    out << '\n';
    for (int from = -1; from < L; ++from) {
      std::snprintf(buf, sizeof buf, "%-10s",
                    from < 0 ? "start" : kLabelNames[static_cast<std::size_t>(from)]);
      out << buf;
      for (int to = 0; to < L; ++to) {
        std::snprintf(buf, sizeof buf, "%7d",
                      static_cast<int>(a.tw[static_cast<std::size_t>(table) * kTable +
                                            static_cast<std::size_t>((from + 1) * L + to)]));
        out << buf;
      }
      out << '\n';
    }
  }
  out << "\ntraining:\n" << log;
  return out.str();
}

}  // namespace quillmark::training
