// Prints what the doubt decision of the marker weighs, one line for each line
// of a list (Windows-1252, one reference a line): the doubtful letters ("-"
// for none), the decision's score and the signals, tab-separated, in the
// order of the header line.
// For fitting the decision on training references (tools/doubt_fit.py).
//
//   mark_signals LIST.txt

#include <algorithm>
#include <cstddef>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/wrapped_source.h"
#include "marking/list_layout.h"
#include "marking/marker.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: mark_signals LIST.txt\n";
    return 2;
  }
  std::ifstream file(argv[1], std::ios::binary);
  if (!file) {
    std::cerr << "cannot open " << argv[1] << '\n';
    return 1;
  }
  std::cout << "doubtful\tlook_score";
  for (const std::string_view name : quillmark::kDoubtValueNames) std::cout << '\t' << name;
  std::cout << '\n';
  // Marked as --mark marks them: in stretches of the list, each with the
  // layout of its neighbours.
  std::vector<std::string> lines;
  for (std::string line; std::getline(file, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
  }
  std::vector<quillmark::MarkResult> results;
  for (std::size_t first = 0; first < lines.size(); first += quillmark::ListStretch::kLines) {
    const std::size_t end = std::min(lines.size(), first + quillmark::ListStretch::kLines);
    const std::vector<std::string_view> stretch(lines.begin() + static_cast<std::ptrdiff_t>(first),
                                                lines.begin() + static_cast<std::ptrdiff_t>(end));
    quillmark::MarkList(stretch, results);
    for (const quillmark::MarkResult& r : results) {
      std::cout << (r.doubtful.empty() ? "-" : r.doubtful) << '\t' << r.signals.look_score;
      for (const int value : r.signals.values) std::cout << '\t' << value;
      std::cout << '\n';
    }
  }
  return 0;
}
