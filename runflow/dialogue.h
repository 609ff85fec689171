#ifndef QUILLMARK_RUNFLOW_DIALOGUE_H_
#define QUILLMARK_RUNFLOW_DIALOGUE_H_

#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillmark {

struct StyleEntry;

/// The console dialogue: prompts and messages to `out`, answers from `in`,
/// one line at a time (carriage returns dropped).
class Console {
 public:
  Console(std::istream& in, std::ostream& out) : in_(in), out_(out) {}

  /// Writes `text` and a line end.
  void Line(std::string_view text);
  /// Writes `text` without a line end and flushes, so a prompt shows.
  void Text(std::string_view text);
  /// Reads one answer; false when standard input has ended.
  bool ReadAnswer(std::string& answer);
  /// Reads one line and ignores it; returns at the end of input too.
  void WaitForEnter();

 private:
  std::istream& in_;
  std::ostream& out_;
};

/// The situations that end a run with a message and a wait for ENTER.
enum class Message {
  kNoSource,
  kExtension,
  kNoControlFile,
  kControlInUse,
  kSourceInUse,
  kOutputInUse,
  kControlNoAbbreviationEnd,
  kControlStyleCutOff,
  kControlNoStyleEnd,
};

/// Writes the lines of `message`; `name` fills the message that names a
/// file. The cursor stays behind the last text (no final line end).
void ShowMessage(Console& console, Message message, std::string_view name = {});

/// The greeting, naming the source file.
void ShowGreeting(Console& console, std::string_view source_name);

/// Shows the style menu and asks until the answer is a number from 0 to the
/// style count. Returns nullopt when an answer is not a number (the user
/// resigns; the end of input counts as an empty answer).
std::optional<int> AskRunMode(Console& console, const std::vector<StyleEntry>& styles);

/// Shows the split menu and asks until the answer is 1, 2 or 3; nullopt as
/// for AskRunMode.
std::optional<int> AskSplitForm(Console& console);

/// Tells that `output_name` exists and asks for a new name. Returns the typed
/// name, an empty text when the answer keeps `output_name` (an empty answer or
/// a single blank), or nullopt when standard input has ended.
std::optional<std::string> AskOverwrite(Console& console, const std::string& output_name);

/// Tells how many characters of the input files had no Windows-1252 form
/// and were written as "?".
void ShowUnmappable(Console& console, std::size_t count);

/// The final report: where the file was saved, then the wait for ENTER.
void ShowReport(Console& console, std::string_view saved_path);

}  // namespace quillmark

#endif  // QUILLMARK_RUNFLOW_DIALOGUE_H_
