/*
 * Tests that a line in its file's own characters and the Windows-1252 reading of it, which the
 * marker works on, stay in step. The first test reads the same bytes through ReadText and
 * LineReader in both forms, compares them line by line, then rebuilds the file from the typed
 * lines. The others give a TypedLine its text with Assign, take marked text written by hand or
 * made from read(), and let AppendMarked carry the markers back. A character that Windows-1252
 * lacks reads as a question mark, so its bytes can come only from the typed line.
 */
#include "engine/typed_line.h"

#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/encoding.h"
#include "engine/text_input.h"
#include "marking/marker.h"
#include "marking/names.h"
#include "parsing/line_reader.h"
#include "tests/parsing/piece_source.h"

namespace quillmark {
namespace {

// Splits code units into bytes without pairing surrogates or adding a mark, so lone halves and a
// leading U+FEFF come out just as the caller wrote them. U+0141 gives 41 01 with `little` set and
// 01 41 without.
std::string Utf16(std::u16string_view units, bool little) {
  std::string bytes;
  for (const char16_t u : units) {
    const char high = static_cast<char>(u >> 8);
    const char low = static_cast<char>(u & 0xFF);
    bytes += little ? low : high;
    bytes += little ? high : low;
  }
  return bytes;
}

struct Lines {
  std::vector<std::string> lines;
  // Runs parallel to `lines`, but is filled only for the typed form; for the other form it stays
  // empty and must not be indexed.
  std::vector<bool> line_feeds;
};

// The lines of `bytes`, read in pieces of `piece` bytes: in the form the
// conversion reads, or typed.
Lines ReadLines(const std::string& bytes, std::size_t piece, TextForm form,
                TextInput* input_out = nullptr) {
  // The reader works on *input.file, so `input` stays here until the last line is read. Only then
  // is it moved to the caller, who needs its encoding and byte_order_mark.
  TextInput input = ReadText(std::make_unique<PieceSource>(bytes, piece), form);
  LineReader reader(*input.file);
  Lines lines;
  std::string line;
  while (!reader.AtEnd()) {
    if (form == TextForm::kTyped) {
      // The result tells whether a line feed ended the line, as the line itself comes without it.
      // A last line that stops at the end of the file gives false and gets no line feed when the
      // bytes are rebuilt.
      lines.line_feeds.push_back(reader.ReadTypedLine(line));
    } else {
      reader.ReadLine(line);
    }
    lines.lines.push_back(line);
  }
  if (input_out != nullptr) *input_out = std::move(input);
  return lines;
}

// Typed lines, read by TypedLine, are the lines the conversion reads; and
// the typed lines, written in the file's encoding again, are its bytes.
TEST(TypedLineTest, ReadsAsTheConversionAndKeepsEveryByte) {
  struct Case {
    const char* name;
    std::string bytes;
  };
  // Has a lone high and a lone low surrogate beside a true pair (D83D DE00 is U+1F600), both kinds
  // of line end, a line holding only its return, and a last line with no line feed.
  const std::u16string_view text16 =
      u"\uFEFF\u0141ukasz \u039D\u03AF\u03BA\u03BF\u03C2\r\n\uFB01ne\u00A0\u200Bx\n"
      u"lone \xD800 high, lone \xDC00 low, pair \xD83D\xDE00\r\n\r\n\u2018q\u2019 last";
  // The odd-byte cases end in half a UTF-16 unit: in the little-endian one, 8 bytes hold the mark,
  // a, b and the line feed, and a ninth follows. In the big-endian one the stray byte is 0A, the
  // value of a line feed but no whole unit, and must come back as one byte.
  const Case cases[] = {
      {"utf-8 with mark",
       "\xEF\xBB\xBF\xC5\x81ukasz \xCE\x9D\xCE\xAF\xCE\xBA\xCE\xBF\xCF\x82\r\n"
       "\xEF\xAC\x81ne\xC2\xA0\xE2\x80\x8Bx\n"
       "broken \xC3 and \xE2\x80 cut, \xF0\x9F\x98\x80 emoji \xEF\xBB\xBF mid\r\n\r\nlast"},
      {"utf-8 without mark", "M\xC3\xBCller \xE2\x80\x94 \xD0\x9C\xD0\xBE\xD1\x81\n\xCE\xB1\r"},
      {"utf-16le", Utf16(text16, true)},
      {"utf-16be", Utf16(text16, false)},
      {"utf-16le odd final byte", Utf16(u"\uFEFFab\n", true) + "c"},
      {"utf-16be odd final byte after a line", Utf16(u"\uFEFFab", false) + "\n"},
      {"windows-1252",
       "M\xFC"
       "ller\r\n\x93q\x94\r\r\nx\n"},
  };
  for (const Case& c : cases) {
    // Pieces of one and three bytes cut through characters and through CR LF, so the readers must
    // carry state from piece to piece; 65536 is longer than any case and gives its bytes in one
    // go.
    for (std::size_t piece : {std::size_t{1}, std::size_t{3}, std::size_t{1} << 16}) {
      SCOPED_TRACE(std::string(c.name) + ", pieces of " + std::to_string(piece));
      const Lines read = ReadLines(c.bytes, piece, TextForm::kWindows1252);
      TextInput input;
      const Lines typed = ReadLines(c.bytes, piece, TextForm::kTyped, &input);
      // Ends the test on a mismatch, because the loop below indexes read.lines by the typed count.
      ASSERT_EQ(typed.lines.size(), read.lines.size());
      // The mark stands in no typed line, so it is put back first; for UTF-8 it is EF BB BF.
      std::string again(input.byte_order_mark ? ByteOrderMark(input.encoding) : "");
      for (std::size_t i = 0; i < typed.lines.size(); ++i) {
        TypedLine line;
        line.Assign(typed.lines[i], input.encoding);
        EXPECT_EQ(line.read(), read.lines[i]) << "line " << i;
        EXPECT_EQ(TypedLine::ReadLength(typed.lines[i], input.encoding), read.lines[i].size());
        // The line feed is added before encoding because it takes two bytes in UTF-16; added
        // afterwards it would be a single byte and shift the units behind it.
        AppendEncoded(typed.lines[i] + (typed.line_feeds[i] ? "\n" : ""), input.encoding, again);
      }
      EXPECT_EQ(again, c.bytes);
    }
  }
}

// Assign comes first, as AppendMarked takes the characters from the line it set.
std::string MarkedCopy(std::string_view typed, std::string_view marked,
                       TextEncoding encoding = TextEncoding::kUtf8) {
  TypedLine line;
  line.Assign(typed, encoding);
  std::string out;
  line.AppendMarked(marked, out);
  return out;
}

// Markers go in where they stand in the marked text; a rewritten name list
// takes its words, and the initials of its words, from the typed line.
TEST(TypedLineTest, MarkedTextMapsOntoTheTypedBytes) {
  // `typed` and `expected` are in the file's encoding, `marked` in Windows-1252. In the first case
  // the marked ?o? gets C5 81 and C5 9B back from the typed line, and the single byte E9 becomes
  // C3 A9.
  struct Case {
    const char* name;
    std::string_view typed, marked, expected;
  };
  // clang-format off
  const Case cases[] = {
      {"markers only",
       "\xC5\x81o\xC5\x9B, A. (2001) Caf\xC3\xA9",
       "*A?o?, A. (*Y2001) *TCaf\xE9",
       "*A\xC5\x81o\xC5\x9B, A. (*Y2001) *TCaf\xC3\xA9"},
      {"carriage return and zero-width space stay, a final marker before the return",
       "Oak\xE2\x80\x8B A. (2001) Title\r",
       "*AOak A. (2001) *TTitle*Y",
       "*AOak\xE2\x80\x8B A. (2001) *TTitle*Y\r"},
      {"names turned round",
       "\xC5\x81ukasz Kowalski and J\xC3\xBCrgen M\xC3\xBC\xC3\x9Fig (2010)",
       "*AKowalski, ?ukasz, and M\xFC\xDFig, J\xFCrgen (*Y2010)",
       "*AKowalski, \xC5\x81ukasz, and M\xC3\xBC\xC3\x9Fig, J\xC3\xBCrgen (*Y2010)"},
      {"greek names turned round",
       "\xCE\x9D\xCE\xAF\xCE\xBA\xCE\xBF\xCF\x82 \xCE\xA0\xCE\xB1\xCF\x80\xCE\xAC\xCF\x82\xCE\xB7\xCF\x82. Title",
       "*A???????, ?????. *TTitle",
       "*A\xCE\xA0\xCE\xB1\xCF\x80\xCE\xAC\xCF\x82\xCE\xB7\xCF\x82, \xCE\x9D\xCE\xAF\xCE\xBA\xCE\xBF\xCF\x82. *TTitle"},
      {"given names as initials",
       "Kuhn, \xC3\x9E\xC3\xB3mas \xC5\x9Awi\xC4\x99ty (1962)",
       "*AKuhn, \xDE. ?. (*Y1962)",
       "*AKuhn, \xC3\x9E. \xC5\x9A. (*Y1962)"},
      {"initials given their periods",
       "\xC5\x81\xC4\x99ski \xC5\x81K, Nowak A\xC5\x9A. Title",
       "*A??ski ?.K., Nowak A.?.. *TTitle",
       "*A\xC5\x81\xC4\x99ski \xC5\x81.K., Nowak A.\xC5\x9A.. *TTitle"},
      {"a word the typed line lacks",
       "Oak A & Elm B. Title",
       "*AOak A., and Elm B.. *TTitle",
       "*AOak A., and Elm B.. *TTitle"},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(MarkedCopy(c.typed, c.marked), c.expected);
  }
  // In Windows-1252 a character the marker adds is written as it is.
  EXPECT_EQ(MarkedCopy("Oak A. Title", "*AOak A. \x96 *TTitle", TextEncoding::kWindows1252),
            "*AOak A. \x96 *TTitle");
  // Byte 96 is the en dash in Windows-1252. The typed line has none to lend, so in a UTF-8 file it
  // is converted to E2 80 93; copied raw it would be broken UTF-8.
  EXPECT_EQ(MarkedCopy("Oak A. Title", "*AOak A. \x96 *TTitle"), "*AOak A. \xE2\x80\x93 *TTitle");
}

// Code points of UTF-8 text and how often each stands in it.
std::map<std::string, int> NonAsciiCharacters(std::string_view utf8) {
  std::map<std::string, int> counts;
  for (std::size_t i = 0; i < utf8.size();) {
    std::size_t n = 1;
    const auto lead = static_cast<unsigned char>(utf8[i]);
    // The lead byte gives the length: C5 two, E1 three, F0 four. A stray continuation byte, 80 to
    // BF, counts as a character of its own, so a character cut apart in the copy shows up as one
    // the typed line lacks.
    if (lead >= 0xC0) n = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    // ASCII is left out because marking adds asterisks, field letters and punctuation, whose
    // counts may rise.
    if (lead >= 0x80) ++counts[std::string(utf8.substr(i, n))];
    i += n;
  }
  return counts;
}

// What the marker makes of real lines, the name rewrite included: the
// typed copy reads as the marker's line, and every letter in it is one of
// the typed line's own.
TEST(TypedLineTest, MarkerResultsComeBackInTheTypedText) {
  // Literals must be split where a hex digit follows an escape: in "\xC5\xBB" "aneta" the a would
  // otherwise join the escape.
  constexpr std::string_view kLines[] = {
      "J\xC3\xB3zef A. Schump\xC3\xA9ter and J\xC3\xA1ne D\xC3\xB6\xC3\xA9 (1942). Capit\xC3\xA1"
      "lism. Harper, New York.",
      "J. K. Sm\xC3\xAFth, L. Br\xC3\xB8wn and M. van D\xC3\xBFke. 2005. Bark patterns. Forest "
      "Review 7(2):101-109.",
      "Schump\xC3\xA9ter, Joseph A., and J\xC3\xA1ne D\xC3\xB6\xC3\xA9. 1942. Capitalism. Harper.",
      "\xC5\x81ukasz Kowalski and \xC5\xBB"
      "aneta W\xC3\xB3jcik (2011). P\xC3\xB3\xC5\x82 "
      "\xC5\x9Bwiata. Wydawnictwo, Krak\xC3\xB3w.",
      "de la Macorra JC, P\xC3\xA9ters OA. "
      "\xCE\x9A\xCF\x8D\xCF\x84\xCF\x84\xCE\xB1\xCF\x81\xCE\xB1. "
      "J Cell Biol. 2012;45:1477-81.",
      "\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD\xD0\xBE\xD0\xB2 \xD0\x98. \xD0\x9F. (1999) "
      "\xD0\x9A\xD0\xBB\xD0\xB5\xD1\x82\xD0\xBA\xD0\xB8. \xD0\x91\xD0\xB8\xD0\xBE\xD0\xBB\xD0\xBE"
      "\xD0\xB3\xD0\xB8\xD1\x8F, 4, 1-9.",
      "Nguy\xE1\xBB\x85n V\xC4\x83n A, Tr\xE1\xBA\xA7n B. R\xE1\xBB\xABng. Ocean Lett. 2015;7:1-2.",
  };
  for (std::string_view typed : kLines) {
    SCOPED_TRACE(typed);
    TypedLine line;
    line.Assign(typed, TextEncoding::kUtf8);
    const MarkResult result = MarkReference(line.read(), MarkContext{});
    ASSERT_TRUE(result.marked);
    std::string copy;
    line.AppendMarked(result.line, copy);
    TypedLine again;
    again.Assign(copy, TextEncoding::kUtf8);
    EXPECT_EQ(again.read(), result.line);
    // No typed line here has a question mark, so one in the copy is a letter that was not found
    // again. The comparison above cannot show this, since such a letter reads as a question mark
    // too.
    EXPECT_EQ(copy.find('?'), std::string::npos);
    const auto typed_counts = NonAsciiCharacters(typed);
    for (const auto& [character, count] : NonAsciiCharacters(copy)) {
      // At most, not exactly, as often: names cut to initials lose letters. A count above the
      // typed one means a letter was used twice or came from elsewhere.
      EXPECT_LE(count, typed_counts.count(character) ? typed_counts.at(character) : 0) << character;
    }
  }
}

// The name lists of the rewrite's own cases, their small vowels accented so
// that the typed bytes differ from the line as read: whatever RewriteNames
// makes of a list, the copy holds it in the typed characters.
TEST(TypedLineTest, NameRewritesComeBackInTheTypedCharacters) {
  constexpr std::string_view kNames[] = {
      "Joseph A. Schumpeter and Jane Doe",
      "J. K. Smith, L. Brown and M. van Dyke.",
      "Schumpeter, Joseph A., and Jane Doe.",
      "John Smith, Jane Doe",
      "Smith, J., & Brown, K. L.",
      "Kuhn, Thomas S.",
      "Garcia Marquez, G.",
      "Ortega y Gasset, J.",
      "Hollander, E. Bartz, J. Chaplin, W.",
      "Lander ES, Linton LM, Birren B",
      "Goldman JM Majhail NS van Klein JP",
      "Goldman JM, Majhail NS, Klein JP, et al.",
      "Wilson S. et al",
      "Garcia, G. y Perez, J.",
      "Dupont, J. et Martin, P.",
      "Muller, H. und Schmidt, K.",
  };
  // These are two bytes each in UTF-8 but one in Windows-1252, which has all five, so no name here
  // reads with a question mark.
  const std::map<char, std::string_view> kAccented{{'a', "\xC3\xA1"},
                                                   {'e', "\xC3\xA9"},
                                                   {'i', "\xC3\xAD"},
                                                   {'o', "\xC3\xB6"},
                                                   {'u', "\xC3\xBC"}};
  for (std::string_view names : kNames) {
    SCOPED_TRACE(names);
    // Words of four letters or more; the joining words stay as they are.
    std::string typed;
    std::size_t i = 0;
    while (i < names.size()) {
      std::size_t end = i;
      while (end < names.size() && std::isalpha(static_cast<unsigned char>(names[end]))) ++end;
      if (end == i) {
        typed += names[i++];
        continue;
      }
      // Four letters is the limit that spares and, und, et and y, which the rewrite has to
      // recognise: "Jane Doe and" becomes "Jáné Doe and".
      const bool accent = end - i >= 4;
      for (; i < end; ++i) {
        const auto accented = kAccented.find(names[i]);
        typed += accent && accented != kAccented.end() ? std::string(accented->second)
                                                       : std::string(1, names[i]);
      }
    }
    typed += " (2001). Title.";
    TypedLine line;
    line.Assign(typed, TextEncoding::kUtf8);
    // Cuts off the 15 characters of " (2001). Title." added above; the number must change with
    // that text.
    const std::string_view read_names =
        std::string_view(line.read()).substr(0, line.read().size() - 15);
    const std::string marked = "*A" + RewriteNames(read_names) + " (*Y2001). *TTitle.";
    std::string copy;
    line.AppendMarked(marked, copy);
    std::string expected;
    // Since the accented vowels survive the reading, converting the marked line directly gives the
    // right answer without the typed line, and AppendMarked must match it.
    AppendAsTyped(marked, TextEncoding::kUtf8, expected);
    EXPECT_EQ(copy, expected);
  }
}

}  // namespace
}  // namespace quillmark
