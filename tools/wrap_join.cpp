// Prints how the list joiner reads a list, one line for each line it hands
// on: the kind (R reference, K kept, S as it is), its first and last source
// line, "?" when a decision is uncertain, a tab and the text. For measuring
// the joiner without the marker (tools/wrap-eval.py --joiner).
//
//   wrap_join LIST.txt

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "marking/wrapped_lists.h"
#include "parsing/line_reader.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: wrap_join LIST.txt\n";
    return 2;
  }
  std::ifstream file(argv[1], std::ios::binary);
  if (!file) {
    std::cerr << "cannot open " << argv[1] << '\n';
    return 1;
  }
  std::ostringstream bytes;
  bytes << file.rdbuf();
  quillmark::StringByteSource source(bytes.str());
  quillmark::LineReader reader(source);
  quillmark::WrappedListJoiner joiner;
  quillmark::ListLine out;
  std::string line;
  const auto print = [&] {
    while (joiner.Take(out)) {
      const char kind = out.kind == quillmark::ListLine::Kind::kReference ? 'R'
                        : out.kind == quillmark::ListLine::Kind::kKept    ? 'K'
                                                                          : 'S';
      std::cout << kind << ' ' << out.first << ' ' << out.last << ' '
                << (out.Uncertain() ? '?' : '.') << '\t' << out.text << '\n';
    }
  };
  while (!reader.AtEnd()) {
    reader.ReadLine(line);
    joiner.Add(line);
    print();
  }
  joiner.Finish();
  print();
  return 0;
}
