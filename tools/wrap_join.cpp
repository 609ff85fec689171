// Prints how the list joiner reads a list, one line for each line it hands
// on: the kind (R reference, K kept, S as it is), its first and last source
// line, "?" when a decision is uncertain, a tab and the text. For measuring
// the joiner without the marker (tools/wrap-eval.py --joiner).
//
//   wrap_join [--facts] LIST.txt
//
// With --facts it prints, after the lines, one line "F N FACT..." for each
// decision whether source line N begins a reference (the facts found true).

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "marking/wrapped_lists.h"
#include "parsing/line_reader.h"

int main(int argc, char** argv) {
  const bool facts = argc == 3 && std::string(argv[1]) == "--facts";
  if (argc != 2 && !facts) {
    std::cerr << "usage: wrap_join [--facts] LIST.txt\n";
    return 2;
  }
  const char* path = argv[argc - 1];
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    std::cerr << "cannot open " << path << '\n';
    return 1;
  }
  std::ostringstream bytes;
  bytes << file.rdbuf();
  quillmark::StringByteSource source(bytes.str());
  quillmark::LineReader reader(source);
  quillmark::WrappedListJoiner joiner;
  std::string log;
  if (facts) joiner.LogFacts(&log);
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
  std::size_t from = 0;
  while (from < log.size()) {
    const std::size_t end = log.find('\n', from);
    const std::string row = log.substr(from, end - from);
    std::cout << (row.starts_with("B ") ? "" : "F ") << row << '\n';
    from = end + 1;
  }
  return 0;
}
