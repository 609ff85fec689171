// Prints what the doubt decision of the marker weighs, one line for each line
// of a list (Windows-1252, one reference a line): the doubtful letters ("-"
// for none) and the signals, tab-separated, in the order of the header line.
// For fitting the decision on training references (tools/doubt_fit.py).
//
//   mark_signals LIST.txt

#include <fstream>
#include <iostream>
#include <string>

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
  std::cout
      << "doubtful\ttokens\tleast_margin\tmedian_margin\tkind_lead\tunread\tyear_unread\tfault\t"
         "title_words\ttitle_numbers\tno_year\tno_names\tno_container\tother_tokens\tfields\t"
         "names_not_first\n";
  std::string line;
  while (std::getline(file, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const quillmark::MarkResult r = quillmark::MarkReference(line, quillmark::MarkContext{});
    const quillmark::DoubtSignals& s = r.signals;
    std::cout << (r.doubtful.empty() ? "-" : r.doubtful) << '\t' << s.tokens << '\t'
              << s.least_margin << '\t' << s.median_margin << '\t' << s.kind_lead << '\t'
              << s.unread << '\t' << s.year_unread << '\t' << s.fault << '\t' << s.title_words
              << '\t' << s.title_numbers << '\t' << s.no_year << '\t' << s.no_names << '\t'
              << s.no_container << '\t' << s.other_tokens << '\t' << s.fields << '\t'
              << s.names_not_first << '\n';
  }
  return 0;
}
