// Prints what the doubt decision of the marker weighs, one line for each line
// of a list (Windows-1252, one reference a line): the doubtful letters ("-"
// for none) and the signals, tab-separated, in the order of the header line.
// For fitting the decision on training references (tools/doubt_fit.py).
//
//   mark_signals LIST.txt

#include <fstream>
#include <iostream>
#include <string>
#include <string_view>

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
  std::string line;
  while (std::getline(file, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const quillmark::MarkResult r = quillmark::MarkReference(line, quillmark::MarkContext{});
    std::cout << (r.doubtful.empty() ? "-" : r.doubtful) << '\t' << r.signals.look_score;
    for (const int value : r.signals.values) std::cout << '\t' << value;
    std::cout << '\n';
  }
  return 0;
}
