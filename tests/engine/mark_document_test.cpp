#include "engine/mark_document.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/encoding.h"
#include "engine/text_input.h"
#include "marking/list_layout.h"
#include "parsing/line_reader.h"
#include "platform/output_file.h"
#include "tests/engine/string_output.h"
#include "tests/marking/list_fixture.h"
#include "tests/marking/marked_text.h"

namespace quillmark {
namespace {

struct Marked {
  std::string copy;
  MarkTally tally;
};

Marked MarkBytes(const std::string& bytes, int threads, bool layout = false) {
  TextInput input = ReadText(std::make_unique<StringByteSource>(bytes), TextForm::kTyped);
  StringOutput output;
  // On several threads every line is a chunk of its own.
  const ParallelOptions options{threads, threads == 1 ? 0 : std::size_t{1}};
  Marked marked;
  marked.tally =
      MarkDocument(*input.file, input.encoding, input.byte_order_mark, options, output, layout);
  marked.copy = std::move(output.written);
  return marked;
}

// The copy in the typed form (UTF-8 for UTF-16), without its markers.
std::string TypedWithoutMarkers(const std::string& bytes) {
  TextInput input = ReadText(std::make_unique<StringByteSource>(bytes), TextForm::kTyped);
  std::string text;
  char buffer[4096];
  for (std::size_t n; (n = input.file->Read(buffer, sizeof buffer)) != 0;) text.append(buffer, n);
  return WithoutMarkers(text);
}

std::string Utf16(std::string_view utf8, bool little) {
  std::string bytes = little ? "\xFF\xFE" : "\xFE\xFF";
  AppendEncoded(utf8, little ? TextEncoding::kUtf16LE : TextEncoding::kUtf16BE, bytes);
  return bytes;
}

// Names already family first, so that only markers go in.
constexpr std::string_view kList =
    "Kowalski, \xC5\x81. (2001). Gr\xC3\xB3wth of \xCE\xB1-cells in "
    "\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0. Journal of Cells, 12(3), 34-56.\r\n"
    "\r\n"
    "Oak, A. (2003). Paths. Hill Press.\n"
    "***\r\n"
    "A*Oak A.*\r\n"
    "\n"
    "Elm, B. (2005) Bark. *JForest Review 7:101-109\r\n"
    "*** *AElm B. *Y2005 *TBark\n"
    "Nguy\xE1\xBB\x85n, V. (2015). \xE2\x80\x9CR\xE1\xBB\xABng\xE2\x80\x9D. Ocean Letters, 7, 1-2.";

// Every encoding comes back as it was, markers inserted: the same bytes,
// byte-order mark and line ends, on one thread and on four, and marking the
// copy again changes nothing.
TEST(MarkDocumentTest, CopyIsTheSourceWithMarkersInItsOwnEncoding) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string_view byte_order_mark;
  };
  const Case cases[] = {
      {"utf-8 with mark", "\xEF\xBB\xBF" + std::string(kList), "\xEF\xBB\xBF"},
      {"utf-8", std::string(kList), ""},
      {"utf-16le", Utf16(kList, true), "\xFF\xFE"},
      {"utf-16be", Utf16(kList, false), "\xFE\xFF"},
      {"windows-1252", "Oak, A. (2003). Paths in the \xE9t\xE9. Hill Press.\r\nx\nElm, B. (2005)",
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Marked one = MarkBytes(c.bytes, 1);
    const Marked four = MarkBytes(c.bytes, 4);
    EXPECT_EQ(four.copy, one.copy);
    EXPECT_TRUE(one.copy.starts_with(c.byte_order_mark));
    EXPECT_EQ(TypedWithoutMarkers(one.copy), TypedWithoutMarkers(c.bytes));
    EXPECT_GT(one.tally.marked, 0u);
    const Marked again = MarkBytes(one.copy, 1);
    EXPECT_EQ(again.copy, one.copy);
    EXPECT_EQ(again.tally.marked, 0u);
    // Marked stretch by stretch (too few references for a layout): the same.
    for (int threads : {1, 4}) {
      const Marked stretched = MarkBytes(c.bytes, threads, true);
      EXPECT_EQ(stretched.copy, one.copy);
      EXPECT_EQ(stretched.tally.references, one.tally.references);
      EXPECT_EQ(stretched.tally.marked, one.tally.marked);
    }
  }
  // Table blocks, marked paragraphs and lines with markers pass untouched.
  const std::string utf8 = MarkBytes(std::string(kList), 1).copy;
  for (std::string_view kept : {"***\r\nA*Oak A.*\r\n\n",
                                "Elm, B. (2005) Bark. *JForest Review 7:101-109\r\n*** *AElm B. "
                                "*Y2005 *TBark\n"}) {
    EXPECT_NE(utf8.find(kept), std::string::npos) << kept;
  }
  EXPECT_EQ(MarkBytes(std::string(kList), 1).tally.references, 6u);
}

// A line longer than the marker takes is copied as it is and counted.
TEST(MarkDocumentTest, LinesOverTheBoundAreCopiedAndCounted) {
  std::string bulk;
  while (bulk.size() <= kLongestMarkedLine) bulk += "Oak, A. (2001). Title. Journal, 1, 2-3. ";
  const std::string source = bulk + "\r\nOak, A. (2001). Title. Journal, 1, 2-3.\n" + bulk;
  for (int threads : {1, 4}) {
    const Marked marked = MarkBytes(source, threads);
    EXPECT_EQ(marked.tally.references, 3u);
    EXPECT_EQ(marked.tally.too_long, 2u);
    EXPECT_EQ(marked.tally.marked, 1u);
    EXPECT_TRUE(marked.copy.starts_with(bulk + "\r\n*A"));
    EXPECT_TRUE(marked.copy.ends_with("\n" + bulk));
    const Marked stretched = MarkBytes(source, threads, true);
    EXPECT_EQ(stretched.copy, marked.copy);
    EXPECT_EQ(stretched.tally.too_long, 2u);
  }
}

// A wrapped list: each reference becomes one line with the line end of its
// last line, in the source's encoding, the same on every thread count; a
// heading stays unmarked, a table block inside the list untouched.
TEST(MarkDocumentTest, WrappedReferencesBecomeOneLineEach) {
  constexpr std::string_view kWrapped =
      "Literatur\r\n"
      "Kowalski, \xC5\x81., and Nowak, B. (2001). Gr\xC3\xB3wth of cells in the\r\n"
      "   valleys of the north. Journal of Cells, 12(3), 34-\r\n"
      "   56.\n"
      "Oak, A. (2003). Paths through the hills and the valleys of the\r\n"
      "   south. Hill Press, Greenwood.\r\n"
      "***\r\n"
      "A*Oak A.*\r\n"
      "\r\n"
      "Elm, B., and Ash, C. (2005). Bark and what grows on it in a wet\n"
      "   year. Forest Review 7, 101-109.\n";
  constexpr std::string_view kJoined =
      "Literatur\r\n"
      "Kowalski, \xC5\x81., and Nowak, B. (2001). Gr\xC3\xB3wth of cells in the valleys of the "
      "north. Journal of Cells, 12(3), 34-56.\n"
      "Oak, A. (2003). Paths through the hills and the valleys of the south. Hill Press, "
      "Greenwood.\r\n"
      "***\r\nA*Oak A.*\r\n\r\n"
      "Elm, B., and Ash, C. (2005). Bark and what grows on it in a wet year. Forest Review 7, "
      "101-109.\n";
  for (const bool utf16 : {false, true}) {
    SCOPED_TRACE(utf16 ? "utf-16le" : "utf-8");
    const std::string bytes = utf16 ? Utf16(kWrapped, true) : std::string(kWrapped);
    const Marked one = MarkBytes(bytes, 1);
    EXPECT_EQ(MarkBytes(bytes, 4).copy, one.copy);
    EXPECT_EQ(TypedWithoutMarkers(one.copy),
              TypedWithoutMarkers(utf16 ? Utf16(kJoined, true) : std::string(kJoined)));
    EXPECT_EQ(one.tally.source_lines, 11u);
    EXPECT_EQ(one.tally.joined, 3u);
    EXPECT_EQ(one.tally.references, 4u);
    EXPECT_EQ(one.tally.marked, 3u);
    EXPECT_EQ(MarkBytes(bytes, 4, true).copy, one.copy);
    EXPECT_EQ(MarkBytes(bytes, 1, true).tally.joined, 3u);
  }
  EXPECT_TRUE(MarkBytes(std::string(kWrapped), 1).copy.starts_with("Literatur\r\n*A"));
}

// The text ends at a Ctrl-Z; what follows is copied as it stands, in every
// encoding, and the copy stays a fixed point.
TEST(MarkDocumentTest, WhatFollowsACtrlZIsCopied) {
  // A long tail, so that it is copied in several pieces.
  std::string text = "Oak, A. (2003). Paths. Hill Press.\r\n\x1A";
  while (text.size() < 200000)
    text +=
        "\xC5\x81\xC3\xB3"
        "d\xC5\xBA *J\r\n";
  const std::string_view after = std::string_view(text).substr(text.find('\x1A'));
  for (TextEncoding encoding :
       {TextEncoding::kUtf8, TextEncoding::kUtf16LE, TextEncoding::kUtf16BE}) {
    const bool utf8 = encoding == TextEncoding::kUtf8;
    const std::string bytes = utf8 ? text : Utf16(text, encoding == TextEncoding::kUtf16LE);
    SCOPED_TRACE(testing::PrintToString(bytes));
    std::string encoded_after;
    AppendEncoded(after, encoding, encoded_after);
    const Marked marked = MarkBytes(bytes, 1);
    EXPECT_EQ(marked.tally.references, 1u);
    EXPECT_EQ(marked.tally.marked, 1u);
    EXPECT_TRUE(marked.copy.ends_with(encoded_after));
    EXPECT_EQ(TypedWithoutMarkers(marked.copy), TypedWithoutMarkers(bytes));
    EXPECT_EQ(MarkBytes(marked.copy, 1).copy, marked.copy);
    EXPECT_EQ(MarkBytes(bytes, 4).copy, marked.copy);
    EXPECT_EQ(MarkBytes(bytes, 4, true).copy, marked.copy);
  }
}

// With the layout, the references of a stretch are marked together: the
// copy holds what MarkList makes of its lines, on any thread count and
// chunk size, with every typed byte kept.
TEST(MarkDocumentTest, LayoutMarksAStretchTogether) {
  std::vector<std::string_view> lines(std::begin(test::kOneStyleList),
                                      std::end(test::kOneStyleList));
  std::string source;
  for (const std::string_view line : lines) source += std::string(line) + "\r\n";
  std::vector<MarkResult> results;
  MarkList(lines, results);
  std::string expected;
  for (const MarkResult& result : results) expected += result.line + "\r\n";
  for (int threads : {1, 4}) {
    const Marked marked = MarkBytes(source, threads, true);
    EXPECT_EQ(marked.copy, expected);
    EXPECT_EQ(marked.tally.marked, lines.size());
  }
  EXPECT_NE(MarkBytes(source, 1).copy, expected);  // the layout made a difference
  // The same list in UTF-8 and UTF-16 (its dashes as typed there) gets the
  // same markers, mapped onto the typed characters.
  const auto utf8 = [](std::string_view windows1252) {
    std::string out;
    for (const char c : windows1252)
      out += c == '\x96' ? std::string("\xE2\x80\x93") : std::string(1, c);
    return out;
  };
  EXPECT_EQ(MarkBytes(utf8(source), 4, true).copy, utf8(expected));
  EXPECT_EQ(MarkBytes(Utf16(utf8(source), true), 4, true).copy, Utf16(utf8(expected), true));
}

}  // namespace
}  // namespace quillmark
