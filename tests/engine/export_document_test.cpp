#include "engine/export_document.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "control/control_file.h"
#include "engine/text_input.h"
#include "parsing/line_reader.h"
#include "platform/output_file.h"
#include "tests/engine/string_output.h"

namespace quillmark {
namespace {

struct Exported {
  std::string document;
  std::size_t lost = 0;
};

// The RIS export of `bytes` read as the unattended run reads a source.
Exported ExportRis(const std::string& bytes, int threads = 1) {
  TextInput input = ReadText(std::make_unique<StringByteSource>(bytes), TextForm::kTyped);
  ControlFile control;
  StringOutput output;
  Exported exported;
  exported.lost =
      ExportDocument(*input.file, control, ExportFormat::kRis,
                     {threads, threads == 1 ? 0 : std::size_t{1}}, output, input.encoding);
  exported.document = std::move(output.written);
  return exported;
}

// Each text of a UTF-8 line is taken from the line as typed where it stands
// there: marked, found without a marker, normalized into initials, cut by the
// parser's filter. A "?" whose word is nowhere in its field's stretch stays
// "?" and is counted; a typed "?" is a "?" and is not.
TEST(ExportDocumentTest, TextsOfATypedLineKeepTheirCharacters) {
  struct Case {
    std::string_view line;  // UTF-8
    std::string_view tags;  // lines the RIS entry must hold, in order
    std::size_t lost;
  };
  const Case cases[] = {
      {"*A\u0141ukasiewicz, J. *Y1920 *TO logice tr\u00f3jwarto\u015bciowej. *JRuch Filozoficzny "
       "*V5, *S170-*F171",
       "ID  - lukasiewicz1920\r\nAU  - \u0141ukasiewicz, J.\r\nPY  - 1920\r\nTI  - O logice "
       "tr\u00f3jwarto\u015bciowej\r\nJF  - Ruch Filozoficzny\r\n",
       0},
      // Unmarked names and title.
      {"Kowalski \u0141., \u03a0\u03b1\u03c0\u03ac\u03c2 \u0393. (2001) "
       "\u039c\u03b5\u03bb\u03ad\u03c4\u03b7 \u03c6\u03cd\u03c3\u03b5\u03c9\u03c2. *J\u0416\u0443"
       "\u0440\u043d\u0430\u043b 3, 1-9",
       "AU  - Kowalski, \u0141.\r\nAU  - \u03a0\u03b1\u03c0\u03ac\u03c2, \u0393.\r\n"
       "PY  - 2001\r\nTI  - \u039c\u03b5\u03bb\u03ad\u03c4\u03b7 "
       "\u03c6\u03cd\u03c3\u03b5\u03c9\u03c2\r\nJF  - \u0416\u0443\u0440\u043d\u0430\u043b\r\n",
       0},
      // Curly quotes the filter drops, Vietnamese, a typed question mark.
      {"*AL\u00ea V\u0103n *Y1999 *T\u201cTi\u1ebfng Vi\u1ec7t?\u201d *BH\u00e0 N\u1ed9i",
       "ID  - levan1999\r\nAU  - L\u00ea V\u0103n\r\nPY  - 1999\r\nTI  - Ti\u1ebfng Vi\u1ec7t?\r\n"
       "BT  - H\u00e0 N\u1ed9i\r\n",
       0},
      // A line without a container is one text, as typed.
      {"\u0421\u043c\u0438\u0440\u043d\u043e\u0432 \u2116 5",
       "TI  - \u0421\u043c\u0438\u0440"
       "\u043d\u043e\u0432 \u2116 5\r\n",
       0},
      // Notes and the words after a second *X.
      {"*AOak A. *Y2001 *TT *JJ *X\u0141\u00f3d\u017a *Z\u03b1\u03b2 *X\u0416\u0416",
       "N1  - \u0141\u00f3d\u017a; \u0416\u0416; \u03b1\u03b2\r\n", 0},
  };
  for (const Case& c : cases) {
    const std::string line(c.line);
    const Exported exported = ExportRis(line + "\r\n");
    std::size_t at = 0;
    for (std::size_t begin = 0; begin < c.tags.size();) {
      const std::size_t end = c.tags.find("\r\n", begin) + 2;
      const std::string_view tag = c.tags.substr(begin, end - begin);
      const std::size_t found = exported.document.find(tag, at);
      EXPECT_NE(found, std::string::npos) << tag << " in\n" << exported.document;
      if (found != std::string::npos) at = found + tag.size();
      begin = end;
    }
    EXPECT_EQ(exported.lost, c.lost) << c.line;
    // The same on several threads.
    EXPECT_EQ(ExportRis(line + "\n" + line + "\n", 4).document,
              ExportRis(line + "\n" + line + "\n").document);
  }
}

// Windows-1252 sources are exported as they are read; a reference table of a
// UTF-8 list has its values taken from its lines as typed.
TEST(ExportDocumentTest, OtherSourcesAsRead) {
  EXPECT_EQ(ExportRis("*AM\xfcller H. *Y1997 *T\xdc"
                      "ber *JAnn\n")
                .document,
            "TY  - JOUR\r\nID  - muller1997\r\nAU  - M\u00fcller, H.\r\nPY  - 1997\r\n"
            "TI  - \u00dcber\r\nJF  - Ann\r\nER  - \r\n");
  const Exported table = ExportRis("***\r\nA*\u0141ukasz K.*\r\nT*\u00e9t\u00e9*\r\n\r\n");
  EXPECT_NE(table.document.find("AU  - \u0141ukasz, K.\r\nTI  - \u00e9t\u00e9\r\n"),
            std::string::npos)
      << table.document;
  EXPECT_EQ(table.lost, 0u);

  // UTF-16 (either byte order) exports as its UTF-8 form does.
  const std::string utf8 = "*A\u0141ukasz K. *TT\u03b1 *JJ\r\n";
  std::string little = "\xFF\xFE";
  std::string big = "\xFE\xFF";
  for (const char32_t c : std::u32string(U"*A\u0141ukasz K. *TT\u03b1 *JJ\r\n")) {
    little += static_cast<char>(c & 0xFF);
    little += static_cast<char>(c >> 8);
    big += static_cast<char>(c >> 8);
    big += static_cast<char>(c & 0xFF);
  }
  EXPECT_EQ(ExportRis(little).document, ExportRis(utf8).document);
  EXPECT_EQ(ExportRis(big).document, ExportRis(utf8).document);
  EXPECT_NE(ExportRis(utf8).document.find("TI  - T\u03b1\r\n"), std::string::npos);
}

}  // namespace
}  // namespace quillmark
