/*
 * Feeds byte strings with known answers to the encoding detector and to the source that turns
 * UTF-8 and UTF-16 into Windows-1252, then compares the text and the count of characters without a
 * form there. Detect and Transcode drive the two classes for the case tables, which are repeated
 * with several piece and buffer sizes, because a character cut at a boundary must come out like an
 * uncut one. The closing test goes through ReadText, where detection and conversion share one
 * source.
 */
#include "engine/encoding.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "engine/text_input.h"
#include "parsing/line_reader.h"
#include "tests/parsing/piece_source.h"

namespace quillmark {
namespace {

// The bytes of a literal, embedded zero bytes included.
template <std::size_t N>
std::string Raw(const char (&literal)[N]) {
  // N counts the terminating zero, so N - 1 keeps the typed bytes alone. Building the string from
  // the bare pointer would stop at the first zero byte, and UTF-16 "O\0a\0" would shrink to "O".
  return std::string(literal, N - 1);
}

// The chunk must not be zero, or the loop would not advance. The last piece may be shorter, since
// substr stops at the end, and empty input reaches Result without one call to Feed.
TextEncoding Detect(std::string_view bytes, std::size_t chunk) {
  EncodingDetector detector;
  for (std::size_t at = 0; at < bytes.size(); at += chunk) detector.Feed(bytes.substr(at, chunk));
  return detector.Result();
}

struct Transcoded {
  std::string text;
  std::size_t unmappable;
};

// A zero from Read ends the loop, so the source may not return zero while input remains, even when
// what it has just taken yields no text, as with a dropped byte-order mark.
Transcoded Transcode(const std::string& bytes, TextEncoding encoding, std::size_t step,
                     std::size_t capacity) {
  TranscodingSource source(std::make_unique<PieceSource>(bytes, step), encoding);
  Transcoded out{"", 0};
  std::string buffer(capacity, '\0');
  while (std::size_t n = source.Read(buffer.data(), capacity)) out.text.append(buffer.data(), n);
  out.unmappable = source.unmappable_count();
  return out;
}

// Without a mark, UTF-8 needs at least one multi-byte character and no malformed one; otherwise
// the answer is Windows-1252. A mark outweighs later bytes, so a stray \xFC after the UTF-8 mark
// changes nothing. The bytes \xF4\x90\x80\x80 have the right shape but work out to 0x110000, one
// past the last code point.
TEST(EncodingDetectorTest, DecidesByMarkOrByWellFormedMultiByteText) {
  struct Case {
    const char* name;
    std::string bytes;
    TextEncoding expected;
  };
  // Some literals are split in two because a hex escape takes in the hex digits that follow:
  // "\x93b" would be one escape, not \x93 and the letter b.
  const Case cases[] = {
      {"empty", "", TextEncoding::kWindows1252},
      {"ascii only", "Oak A. 2001. *JNature 12:34", TextEncoding::kWindows1252},
      {"windows-1252 letters", "M\xFCller J. *JActa Chim. \xE9t\xE9", TextEncoding::kWindows1252},
      {"windows-1252 quotes", "\x93Title\x94 \x96 more", TextEncoding::kWindows1252},
      {"utf-8 two-byte", "M\xC3\xBCller", TextEncoding::kUtf8},
      {"utf-8 three-byte",
       "a\xE2\x80\x93"
       "b",
       TextEncoding::kUtf8},
      {"utf-8 four-byte", "\xF0\x9F\x98\x80", TextEncoding::kUtf8},
      {"utf-8 bom alone", "\xEF\xBB\xBF", TextEncoding::kUtf8},
      {"utf-8 bom then windows-1252", "\xEF\xBB\xBFM\xFCller", TextEncoding::kUtf8},
      {"utf-8 then a stray byte", "M\xC3\xBCller \xFC", TextEncoding::kWindows1252},
      {"cut off at the end", "M\xC3\xBCller \xE2\x80", TextEncoding::kWindows1252},
      {"overlong two-byte", "\xC0\xAF", TextEncoding::kWindows1252},
      {"overlong three-byte", "\xE0\x80\xAF", TextEncoding::kWindows1252},
      {"encoded surrogate", "\xED\xA0\x80", TextEncoding::kWindows1252},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", TextEncoding::kWindows1252},
      {"continuation without lead", "ab\x80", TextEncoding::kWindows1252},
      {"utf-16le bom", Raw("\xFF\xFEO\0a\0k\0"), TextEncoding::kUtf16LE},
      {"utf-16be bom", Raw("\xFE\xFF\0O\0a\0k"), TextEncoding::kUtf16BE},
      {"utf-16 without bom", Raw("O\0a\0k\0"), TextEncoding::kWindows1252},
  };
  for (const Case& c : cases) {
    for (std::size_t chunk : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{4096}}) {
      SCOPED_TRACE(std::string(c.name) + ", chunk " + std::to_string(chunk));
      EXPECT_EQ(Detect(c.bytes, chunk), c.expected);
    }
  }
}

TEST(TranscodingSourceTest, MapsEachCharacterToItsWindows1252Byte) {
  struct Case {
    const char* name;
    TextEncoding encoding;
    std::string bytes;
    std::string expected;
    // Counts characters replaced by "?", one for each whatever its length: the four bytes of
    // U+1F600 add 1. Dropped zero-width characters and spaces turned into plain ones add nothing.
    std::size_t unmappable;
  };
  const TextEncoding u8 = TextEncoding::kUtf8;
  const TextEncoding le = TextEncoding::kUtf16LE;
  const TextEncoding be = TextEncoding::kUtf16BE;
  // U+0085 must become "?" although 0x85 is a valid byte, since that byte means an ellipsis in
  // Windows-1252; the five bytes the code page leaves undefined go through by number instead.
  // After a broken sequence, reading goes on at the first byte that does not belong to it: in a,
  // E2, 80, b the middle two give one "?" and b is kept. A surrogate pair also gives one "?", as
  // does a lone half.
  const Case cases[] = {
      {"bom dropped", u8, "\xEF\xBB\xBFOak A.", "Oak A.", 0},
      {"latin-1 letters", u8, "M\xC3\xBCller, \xC3\xA9t\xC3\xA9, \xC3\xB8",
       "M\xFCller, \xE9t\xE9, \xF8", 0},
      {"upper half of 1252", u8,
       "\xE2\x82\xAC\xE2\x80\x9A\xC6\x92\xE2\x80\x9E\xE2\x80\xA6\xE2\x80\xA0\xE2\x80\xA1\xCB\x86"
       "\xE2\x80\xB0\xC5\xA0\xE2\x80\xB9\xC5\x92\xC5\xBD\xE2\x80\x98\xE2\x80\x99\xE2\x80\x9C"
       "\xE2\x80\x9D\xE2\x80\xA2\xE2\x80\x93\xE2\x80\x94\xCB\x9C\xE2\x84\xA2\xC5\xA1\xE2\x80\xBA"
       "\xC5\x93\xC5\xBE\xC5\xB8",
       "\x80\x82\x83\x84\x85\x86\x87\x88\x89\x8A\x8B\x8C\x8E\x91\x92\x93\x94\x95\x96\x97\x98\x99"
       "\x9A\x9B\x9C\x9E\x9F",
       0},
      {"undefined 1252 bytes", u8, "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D",
       "\x81\x8D\x8F\x90\x9D", 0},
      {"other c1 control", u8,
       "a\xC2\x85"
       "b",
       "a?b", 1},
      {"spaces", u8,
       "a\xC2\xA0"
       "b\xE2\x80\x82"
       "c\xE2\x80\x89"
       "d\xE2\x80\xAF"
       "e\xE2\x81\x9F"
       "f\xE3\x80\x80"
       "g",
       "a b c d e f g", 0},
      {"zero-width dropped", u8,
       "a\xE2\x80\x8B"
       "b\xEF\xBB\xBF"
       "c",
       "abc", 0},
      {"soft hyphen kept", u8,
       "co\xC2\xAD"
       "op",
       "co\xAD"
       "op",
       0},
      {"no 1252 form", u8,
       "\xC5\x81\xC3\xB3"
       "d\xC5\xBA \xCE\xB1 \xF0\x9F\x98\x80",
       "?\xF3"
       "d? ? ?",
       4},
      // Ligatures become their letters; the code points around them that
      // are not ligatures stay without a form.
      {"ligatures", u8,
       "de\xEF\xAC\x81nition \xEF\xAC\x80\xEF\xAC\x82\xEF\xAC\x83\xEF\xAC\x84"
       "\xEF\xAC\x85\xEF\xAC\x86 \xEF\xAC\x87\xEF\xAB\xBF",
       "definition ffflffifflstst ??", 2},
      {"ligature in utf-16", le, Raw("\xFF\xFE\x01\xFB\x03\xFBx\0"), "fiffix", 0},
      {"stray byte", u8,
       "a\xFC"
       "b",
       "a?b", 1},
      {"broken sequence keeps next byte", u8,
       "a\xE2\x80"
       "b",
       "a?b", 1},
      {"cut off at the end", u8, "ab\xE2\x80", "ab?", 1},
      {"ascii control bytes kept", u8, "a\tb\r\n\x1A", "a\tb\r\n\x1A", 0},
      {"utf-16le", le, Raw("\xFF\xFEO\0\xFC\0 \0\x13 \xA0\0\xAC "), "O\xFC \x96 \x80", 0},
      {"utf-16be", be, Raw("\xFE\xFF\0O\0\xFC\x20\x13\x20\xAC"), "O\xFC\x96\x80", 0},
      {"utf-16 pair", le,
       Raw("\xFF\xFE"
           "a\0\x3D\xD8\x00\xDE"
           "b\0"),
       "a?b", 1},
      {"lone high surrogate", le,
       Raw("\xFF\xFE\x3D\xD8"
           "b\0"),
       "?b", 1},
      {"lone low surrogate", be, Raw("\xFE\xFF\xDE\x00\0b"), "?b", 1},
      {"odd final byte", le,
       Raw("\xFF\xFE"
           "a\0b"),
       "a?", 1},
  };
  for (const Case& c : cases) {
    for (std::size_t step : {std::size_t{1}, std::size_t{3}, std::size_t{1 << 20}}) {
      // Capacity 1 is less than some characters need: the ligature U+FB03 becomes "ffi", so its
      // three letters have to be handed out over three reads without losing one.
      for (std::size_t capacity : {std::size_t{1}, std::size_t{5}, std::size_t{4096}}) {
        SCOPED_TRACE(std::string(c.name) + ", step " + std::to_string(step) + ", capacity " +
                     std::to_string(capacity));
        const Transcoded out = Transcode(c.bytes, c.encoding, step, capacity);
        EXPECT_EQ(out.text, c.expected);
        EXPECT_EQ(out.unmappable, c.unmappable);
      }
    }
  }
}

TEST(TranscodingSourceTest, Windows1252PassesEveryByteThrough) {
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  // Neither 7 nor 100 divides 256, so the input does not end on a full piece or a full buffer.
  const Transcoded out = Transcode(all, TextEncoding::kWindows1252, 7, 100);
  EXPECT_EQ(out.text, all);
  EXPECT_EQ(out.unmappable, 0u);
}

TEST(TranscodingSourceTest, LongInputStreamsThroughLineReader) {
  // More than one input buffer of two-byte sequences, read as lines.
  std::string bytes;
  std::string expected_line;
  for (int i = 0; i < 50000; ++i) bytes += "\xC3\xA9";
  for (int i = 0; i < 50000; ++i) expected_line += "\xE9";
  bytes += "\r\nx";
  TranscodingSource source(std::make_unique<StringByteSource>(bytes), TextEncoding::kUtf8);
  LineReader reader(source);
  std::string line;
  reader.ReadLine(line);
  EXPECT_EQ(line, expected_line);
  reader.ReadLine(line);
  EXPECT_EQ(line, "x");
  EXPECT_TRUE(reader.AtEnd());
  EXPECT_EQ(source.unmappable_count(), 0u);
}

TEST(ReadTextTest, ReadsTheWholeFileOnceWhetherOrNotItCanGoBack) {
  // A pipe (PieceSource cannot go back) and a file: the first pass over more
  // than one chunk must not cost the reader a byte.
  std::string ascii;
  while (ascii.size() < 200000) ascii += "Oak A. (2001) Title. *JJournal 1:2-3\r\n";
  struct Case {
    const char* name;
    std::string bytes;
    std::string text;
  };
  // The second case has its one non-ASCII character after 200,000 bytes of ASCII, so a decision
  // taken from the start alone would leave \xc3\xbc unconverted. The UTF-16 case states its
  // length, 6, to keep the zero bytes.
  const Case cases[] = {
      {"plain", ascii, ascii},
      {"UTF-8 after a long plain start", ascii + "M\xc3\xbcller", ascii + "M\xfcller"},
      {"Windows-1252 decided early", "M\xfcller\r\n" + ascii, "M\xfcller\r\n" + ascii},
      {"UTF-16 mark", std::string("\xff\xfeO\0k\0", 6), "Ok"},
      {"empty", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<ByteSource> sources[] = {std::make_unique<PieceSource>(c.bytes, 5000),
                                             std::make_unique<StringByteSource>(c.bytes)};
    for (std::unique_ptr<ByteSource>& source : sources) {
      TextInput input = ReadText(std::move(source));
      std::string text;
      char buffer[4096];
      for (std::size_t n; (n = input.file->Read(buffer, sizeof buffer)) != 0;)
        text.append(buffer, n);
      EXPECT_EQ(text, c.text);
    }
  }
}

}  // namespace
}  // namespace quillmark
