/*
 * Holds the conversion on several threads to the conversion on one: the same write calls in the
 * same order and, when reading, writing or converting fails, the same message after the same
 * writes. Convert runs a whole document and returns an Outcome to compare; the test with its own
 * converter calls ConvertInOrder directly. The last two tests check that ChunkCutter cuts between
 * references, keeps table blocks whole and loses no byte of the input.
 */
#include "engine/parallel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "control/control_file.h"
#include "engine/chunking.h"
#include "engine/conversion.h"
#include "platform/platform.h"
#include "tests/parsing/piece_source.h"

namespace quillmark {
namespace {

// Records every Write as one entry; the write numbered `fail_at` (from 0)
// throws instead.
class RecordingOutput : public OutputFile {
 public:
  explicit RecordingOutput(int fail_at = -1) : fail_at_(fail_at) {}
  void Write(std::string_view bytes) override {
    // The number of entries so far is the number of this write. With fail_at 2, writes 0 and 1 are
    // recorded and the third throws; nothing is added then, so a further call would throw as well.
    // The default -1 matches no size.
    if (static_cast<int>(writes.size()) == fail_at_) throw std::runtime_error("disk full");
    writes.emplace_back(bytes);
  }
  void Close() override {}
  // One entry per call and not one joined text, so that comparing runs also shows output split at
  // different places.
  std::vector<std::string> writes;

 private:
  int fail_at_;
};

constexpr std::string_view kControl =
    "Journal of Cells=J. Cells\r\n"
    "***\r\n"
    "Names and journal\r\n"
    "111 ! !, !, !, !, !\r\n"
    "111 ! !, !, !, !, !\r\n"
    "J*A! (*Y!) *T! *J! *V!:*S!-*F!\r\n"
    "D*A! *D! *E! *B!\r\n"
    "B*A! *B!\r\n"
    "***\r\n";

ControlFile Control() {
  StringByteSource bytes{std::string(kControl)};
  LineReader reader(bytes);
  return LoadControlFile(reader).control;
}

// Every kind of source line the conversion loop tells apart, over and over:
// reference lines, unsplit lines, short lines (carriage returns not counted),
// marked paragraphs, table blocks (one opened by "*\r**", one closed by a
// line of carriage returns), enough to pass 64 KiB of output several times.
std::string MixedSource(int rounds) {
  std::string source;
  for (int i = 0; i < rounds; ++i) {
    // The number makes rounds differ, so a chunk lost, repeated or out of place shows in the
    // output.
    const std::string n = std::to_string(i);
    source += "Oak A., Elm B. (2001) Title " + n + ". *JJournal of Cells " + n + ":34-56\r\n";
    source += "Ash C. 1999. Chapter. *DIn Big Book *EEds, Fir D. *BPress\r\n";
    source += "no marker at all " + n + "\r\n";
    source += (i % 3 == 0) ? "\r\n" : (i % 3 == 1) ? "ab\n" : "\r\r\r\n";
    source += "***Pine E. 2003 *JJ. Trees " + n + "\r\n";
    source += (i % 2 == 0) ? "***\r\nA*Oak*\r\nJ*Jour " + n + "*\r\n\r\n"
                           : "*\r**\nA*Yew*\nT*T " + n + "*\n\r\r\n";
  }
  return source;
}

struct Outcome {
  std::vector<std::string> writes;
  std::string failure;  // what the run threw, empty when it did not
};

// Source, control and output are made anew, so runs share no state. The exception is caught here
// and not passed on, because a failed run is compared too, with the writes it made before
// stopping.
Outcome Convert(const std::string& source, RunChoice choice, ParallelOptions options,
                int fail_read = -1, int fail_write = -1) {
  const ControlFile control = Control();
  PieceSource bytes(source, 5000, fail_read);
  RecordingOutput output(fail_write);
  Outcome run;
  try {
    ConvertDocument(bytes, control, choice, options, output);
  } catch (const std::exception& e) {
    run.failure = e.what();
  }
  run.writes = std::move(output.writes);
  return run;
}

// Cuts that force many chunks, several threads, and the default.
const ParallelOptions kParallel[] = {{3, 1}, {2, 100}, {8, 4096}, {0, 20000}};

TEST(ParallelConversionTest, SameWritesAsTheSequentialRunInEveryForm) {
  const std::string source = MixedSource(1500);
  const RunChoice choices[] = {{1, 0}, {0, 1}, {0, 2}, {0, 3}};
  for (const RunChoice choice : choices) {
    const Outcome sequential = Convert(source, choice, {1, 0});
    // With one or two writes the comparison would say little about order, so the test ends here in
    // that case.
    ASSERT_GT(sequential.writes.size(), 2u);
    for (const ParallelOptions& options : kParallel) {
      SCOPED_TRACE(testing::Message()
                   << "form " << choice.run_mode << "/" << choice.split_form << ", threads "
                   << options.threads << ", chunk " << options.chunk_size);
      const Outcome parallel = Convert(source, choice, options);
      EXPECT_EQ(parallel.failure, "");
      EXPECT_EQ(parallel.writes, sequential.writes);
    }
  }
}

TEST(ParallelConversionTest, FailuresWriteWhatTheSequentialRunWrites) {
  struct Case {
    const char* name;
    int fail_read;
    int fail_write;
  };
  const Case cases[] = {
      {"first read fails", 0, -1},
      {"a read in the middle fails", 7, -1},
      {"first write fails", -1, 0},
      {"third write fails", -1, 2},
  };
  const std::string source = MixedSource(1500);
  for (const Case& c : cases) {
    const Outcome sequential = Convert(source, {0, 2}, {1, 0}, c.fail_read, c.fail_write);
    // A case whose failing read or write is not reached would compare two runs that succeed and
    // prove nothing about failures.
    ASSERT_NE(sequential.failure, "");
    for (const ParallelOptions& options : kParallel) {
      SCOPED_TRACE(testing::Message() << c.name << ", threads " << options.threads << ", chunk "
                                      << options.chunk_size);
      const Outcome parallel = Convert(source, {0, 2}, options, c.fail_read, c.fail_write);
      EXPECT_EQ(parallel.failure, sequential.failure);
      EXPECT_EQ(parallel.writes, sequential.writes);
    }
  }
}

TEST(ParallelConversionTest, AReferenceThatThrowsStopsTheDocumentThere) {
  // Each line is a reference written as it stands; the line "boom" throws.
  std::string source;
  // With this padding the 2100 lines before "boom" convert to about 148,000 bytes, more than twice
  // 64 KiB, to get the several writes asserted below.
  const std::string padding(60, '.');
  for (int i = 0; i < 3000; ++i) {
    source += i == 2100 ? "boom\n" : "line " + std::to_string(i) + padding + "\n";
  }
  // Each converter the factory returns owns its line buffer, so two of them can work at the same
  // time without sharing it; mutable lets the lambda read into it.
  const ConversionFactory make = [] {
    return [line = std::string()](LineReader& reader, std::string& out) mutable {
      reader.ReadLine(line);
      if (line == "boom") throw std::runtime_error("cannot convert boom");
      out += line + "\r\n";
      return true;
    };
  };
  auto run = [&](ParallelOptions options) {
    StringByteSource bytes(source);
    RecordingOutput output;
    std::string failure;
    try {
      ConvertInOrder(bytes, "head\r\n", "tail\r\n", make, options, output);
    } catch (const std::exception& e) {
      failure = e.what();
    }
    return std::make_pair(output.writes, failure);
  };
  const auto sequential = run({1, 0});
  EXPECT_EQ(sequential.second, "cannot convert boom");
  ASSERT_GT(sequential.first.size(), 1u);
  for (const ParallelOptions& options : kParallel) {
    SCOPED_TRACE(testing::Message() << "threads " << options.threads);
    EXPECT_EQ(run(options), sequential);
  }
}

TEST(ChunkCutterTest, CutsOnlyBetweenReferences) {
  struct Case {
    const char* name;
    std::string input;
    std::vector<std::string> chunks;  // with the smallest target, 1 byte
  };
  // A block opens at a line that is exactly "***" once carriage returns are left out, so "*\r**"
  // opens one and "****" does not. It closes at a line of two characters or fewer, counted the
  // same way: "AA\r\r" ends it, "AAA" does not. The closing line belongs to the block. Ctrl-Z is
  // in no chunk, nor is what follows it.
  const Case cases[] = {
      {"lines, the last without a line end", "abc\r\nde\nfgh", {"abc\r\n", "de\n", "fgh"}},
      {"a table block stays whole up to its short line",
       "a\n***\r\nA*x*\r\nT*y*\r\n\r\nbcd\n",
       {"a\n", "***\r\nA*x*\r\nT*y*\r\n\r\n", "bcd\n"}},
      {"carriage returns do not count", "***\nAA\r\r\nx\n", {"***\nAA\r\r\n", "x\n"}},
      {"a block opened by \"*\\r**\"", "*\r**\nAAA\n\nx\n", {"*\r**\nAAA\n\n", "x\n"}},
      {"a marked paragraph is one line", "***x\n****\nabc\n", {"***x\n", "****\n", "abc\n"}},
      {"a block running to the end", "ab\n***\nA*x*\nT*y*", {"ab\n", "***\nA*x*\nT*y*"}},
      {"Ctrl-Z ends the input", "abc\ndef\x1aghi\n", {"abc\n", "def"}},
      {"a field line \"***\" does not open a new block",
       "***\nA*x*\n***\nB*y*\n\nz\n",
       {"***\nA*x*\n***\nB*y*\n\n", "z\n"}},
      {"nothing", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PieceSource source(c.input, 3);
    // A target of 1 byte is met by the shortest line, so the cutter stops at each place where a
    // cut is allowed.
    ChunkCutter cutter(source, 1);
    std::vector<std::string> chunks;
    SourceChunk chunk;
    while (cutter.Next(chunk)) chunks.push_back(chunk.bytes);
    EXPECT_TRUE(cutter.AtEnd());
    EXPECT_EQ(chunks, c.chunks);
  }
}

TEST(ChunkCutterTest, ChunksReachTheTargetAndKeepEveryByte) {
  const std::string input = MixedSource(2000);
  PieceSource source(input, 64 * 1024);
  ChunkCutter cutter(source, 10000);
  std::string joined;
  std::vector<std::size_t> sizes;
  SourceChunk chunk;
  while (cutter.Next(chunk)) {
    joined += chunk.bytes;
    sizes.push_back(chunk.bytes.size());
  }
  // Holds because MixedSource contains no Ctrl-Z, which would end the chunks early.
  EXPECT_EQ(joined, input);
  ASSERT_GT(sizes.size(), 10u);
  sizes.pop_back();  // the last chunk is what is left
  // The longest unit MixedSource makes is its first line, 65 bytes with a four-digit round number,
  // so a chunk that ends at the first cut at or past 10,000 stays well under 10,200.
  for (const std::size_t size : sizes) {
    EXPECT_GE(size, 10000u);
    EXPECT_LT(size, 10200u);  // the target plus at most one line or block
  }
}

}  // namespace
}  // namespace quillmark
