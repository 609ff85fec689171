/*
 * Holds the texts of the console dialogue and the rules for reading its answers. The Ask functions
 * print a menu or question through Console, read a line and return the choice, with an empty
 * optional when the user resigns or, for the file name, when input has ended. Messages that end a
 * run come from one table that ShowMessage searches. Nothing here acts on an answer; that is left
 * to the caller.
 */
#include "runflow/dialogue.h"

#include <array>
#include <cstdint>
#include <istream>
#include <ostream>

#include "control/control_file.h"
#include "parsing/number_rule.h"

namespace quillmark {

namespace {

constexpr std::string_view kPrompt = " Write the number (or X): ";

// The count is needed because blank lines inside a message are empty views too, so an empty view
// cannot mark the end.
struct MessageText {
  Message message;
  std::array<std::string_view, 5> lines;  // unused lines stay empty views
  int count;
};

// Each message in the order its lines are shown; "%" stands for the file name.
constexpr std::array<MessageText, 9> kMessages{{
    {Message::kNoSource,
     {"", " The program can be launched dragging the icon",
      " of the source file onto the icon of the program.", "", " Please press ENTER for escape!"},
     5},
    {Message::kExtension,
     {"", " The source file must have extension .txt",
      " Please press ENTER for escape and try again!"},
     3},
    {Message::kNoControlFile,
     {"", " The program requires the control file Quillmark.txt",
      " located in the same folder as the source file.", "",
      " Please press ENTER for escape, find the control file, and try again!"},
     5},
    {Message::kControlInUse,
     {"", " The control file seems to be used by another process,",
      " press ENTER for escape, close this process and try again!"},
     3},
    {Message::kSourceInUse,
     {"", " The source file seems to be used by another process,",
      " press ENTER for escape, close this process and try again!"},
     3},
    {Message::kOutputInUse,
     {"", " The file: %", " seems to be used by another process,",
      " press ENTER for escape, close this process and try again!"},
     4},
    {Message::kControlNoAbbreviationEnd,
     {"", " The control file Quillmark.txt ends before the line *** that",
      " closes its list of journal abbreviations.",
      " Please press ENTER for escape, correct the control file, and try again!"},
     4},
    {Message::kControlStyleCutOff,
     {"", " The control file Quillmark.txt ends inside a style:",
      " every style needs six lines, and the last style is cut off.",
      " Please press ENTER for escape, correct the control file, and try again!"},
     4},
    {Message::kControlNoStyleEnd,
     {"", " The control file Quillmark.txt ends without the line *** that",
      " closes its list of styles.",
      " Please press ENTER for escape, correct the control file, and try again!"},
     4},
}};

// With width 9, number 7 gets eight blanks and 12 gets seven, which lines up with the fixed X and
// 0 rows of the menu. A number wider than `width` is written in full.
void RightAlign(std::string& out, int number, std::size_t width) {
  const std::string digits = std::to_string(number);
  if (digits.size() < width) out.append(width - digits.size(), ' ');
  out += digits;
}

// Repeats the prompt until the answer converts to a number that `accept`
// takes; nullopt when an answer does not convert.
template <typename Accept>
std::optional<int> AskNumber(Console& console, Accept accept) {
  std::string answer;
  for (;;) {
    console.Text(kPrompt);
    // The end of input is handled as an empty answer, so ConvertNumber decides that case as well.
    if (!console.ReadAnswer(answer)) answer.clear();
    std::int32_t value = 0;
    // X is not looked for anywhere: it resigns because it does not convert, as does other text
    // that is no number.
    if (!ConvertNumber(answer, value)) return std::nullopt;
    // A number out of range brings back only the prompt, not the menu.
    if (accept(value)) return value;
  }
}

}  // namespace

// Does not flush, so the text may stay buffered until the next Text or ReadAnswer.
void Console::Line(std::string_view text) { out_ << text << '\n'; }

void Console::Text(std::string_view text) {
  out_ << text;
  out_.flush();
}

bool Console::ReadAnswer(std::string& answer) {
  out_.flush();
  // A last line without a line end still counts as an answer; the read fails only when nothing is
  // left.
  if (!std::getline(in_, answer)) {
    answer.clear();
    return false;
  }
  // Removes carriage returns anywhere in the answer, not just at its end.
  std::erase(answer, '\r');
  return true;
}

void Console::WaitForEnter() {
  std::string ignored;
  ReadAnswer(ignored);
}

// A message without an entry in kMessages shows nothing.
void ShowMessage(Console& console, Message message, std::string_view name) {
  for (const MessageText& text : kMessages) {
    if (text.message != message) continue;
    for (int i = 0; i < text.count; ++i) {
      std::string line(text.lines[static_cast<std::size_t>(i)]);
      // Only the first "%" of a line is replaced, and the inserted name is not searched again, so
      // a file name containing "%" comes out unchanged.
      if (const std::size_t at = line.find('%'); at != std::string::npos) line.replace(at, 1, name);
      if (i + 1 < text.count) {
        console.Line(line);
      } else {
        // The last line goes through Text, which flushes it before the wait for ENTER and leaves
        // the cursor behind it.
        console.Text(line);
      }
    }
    return;
  }
}

void ShowGreeting(Console& console, std::string_view source_name) {
  console.Line("");
  console.Line(" Welcome to the Quillmark!");
  console.Line(std::string(" The source is ").append(source_name));
}

std::optional<int> AskRunMode(Console& console, const std::vector<StyleEntry>& styles) {
  console.Line(" Available styles:");
  console.Line("        X = RESIGN");
  console.Line("        0 = SPLITREF");
  std::string line;
  for (std::size_t i = 0; i < styles.size(); ++i) {
    line.clear();
    // Styles are numbered from 1 because 0 is taken by the split mode; ConvertDocument subtracts
    // the 1 again.
    RightAlign(line, static_cast<int>(i + 1), 9);
    line += " = ";
    line += styles[i].name();
    console.Line(line);
  }
  const auto count = static_cast<std::int64_t>(styles.size());
  // Three styles accept 0 to 3; an empty list accepts only 0.
  return AskNumber(console, [count](std::int32_t n) { return n >= 0 && n <= count; });
}

std::optional<int> AskSplitForm(Console& console) {
  console.Line(" Available substyles for splitted reference:");
  console.Line("        X = RESIGN");
  console.Line("        1 = Marked paragraph");
  console.Line("        2 = Ref-table");
  console.Line("        3 = Excel-row");
  return AskNumber(console, [](std::int32_t n) { return n >= 1 && n <= 3; });
}

std::optional<std::string> AskOverwrite(Console& console, const std::string& output_name) {
  console.Line(" The program is going to write results into the file");
  console.Line("    " + output_name);
  console.Line(" There exists a previous version of this file");
  console.Line(" If you wish to overwrite it then press ENTER,");
  console.Line(" otherwise write a new name for the output file: ");
  console.Text("    ");
  std::string answer;
  // Ended input must stay distinct from an empty answer, since an empty answer means consent to
  // overwrite.
  if (!console.ReadAnswer(answer)) return std::nullopt;
  // Just one blank counts as empty; two blanks are returned as a typed name.
  if (answer == " ") answer.clear();
  return answer;
}

void ShowUnmappable(Console& console, std::size_t count) {
  // Only 1 takes the singular, so a count of 0 would read "0 characters".
  console.Line(" " + std::to_string(count) + (count == 1 ? " character" : " characters") +
               " of the input had no Windows-1252 form and became ?");
}

void ShowReport(Console& console, std::string_view saved_path) {
  console.Line(" Converted file is saved as:");
  console.Line(std::string(" ").append(saved_path));
  console.Text(" Everything done, Press ENTER:");
  // Also returns when input has ended, so a run with redirected input does not hang here.
  console.WaitForEnter();
}

}  // namespace quillmark
