#include "parsing/line_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/parsing/piece_source.h"

namespace quillmark {
namespace {

// Every line up to the end, then one read past it.
std::vector<std::string> ReadAll(ByteSource& source) {
  LineReader reader(source);
  std::vector<std::string> lines;
  std::string line;
  while (!reader.AtEnd()) {
    reader.ReadLine(line);
    lines.push_back(line);
  }
  reader.ReadLine(line);
  EXPECT_EQ(line, "") << "reading past the end yields empty lines";
  return lines;
}

TEST(LineReaderTest, Lines) {
  using Lines = std::vector<std::string>;
  struct Case {
    std::string bytes;
    Lines lines;
  };
  const Case cases[] = {
      {"", {}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\nb", {"a", "b"}},          // the last line needs no line end
      {"a\n\n", {"a", ""}},          // an empty last line is a line
      {"a\rb\r\r\nc", {"ab", "c"}},  // carriage returns anywhere are dropped
      {"\r", {""}},
      {"a\nb\x1a"
       "c\nd\n",
       {"a", "b"}},  // Ctrl-Z ends the input
      {"\x1a"
       "abc",
       {}},
      {"x\xe9\x96\n", {"x\xe9\x96"}},  // bytes above 127 pass unchanged
  };
  for (const Case& c : cases) {
    for (std::size_t piece : {1, 2, 3, 1 << 20}) {
      SCOPED_TRACE(testing::PrintToString(c.bytes) + " in pieces of " + std::to_string(piece));
      PieceSource source(c.bytes, piece);
      EXPECT_EQ(ReadAll(source), c.lines);
    }
  }
}

TEST(LineReaderTest, LinesLongerThanTheBuffer) {
  const std::string long_line(300000, 'x');
  StringByteSource source(long_line + "\r\n" + long_line + "y");
  EXPECT_EQ(ReadAll(source), (std::vector<std::string>{long_line, long_line + "y"}));
}

}  // namespace
}  // namespace quillmark
