#include "runflow/run.h"

#include <exception>
#include <istream>
#include <memory>
#include <new>
#include <optional>
#include <ostream>
#include <string_view>

#include "control/control_file.h"
#include "engine/conversion.h"
#include "engine/text_input.h"
#include "parsing/line_reader.h"
#include "platform/platform.h"
#include "runflow/dialogue.h"
#include "runflow/invocation.h"
#include "runflow/mark_mode.h"
#include "runflow/options.h"
#include "runflow/review_mode.h"
#include "runflow/unattended.h"

namespace quillmark {

namespace {

constexpr std::string_view kDefaultSourceName = "ZRW1994-2013test.txt";
constexpr std::string_view kControlFileName = "Quillmark.txt";
constexpr std::string_view kTitle = "Quillmark beta 20131218 QZ";
constexpr int kFailure = 1;
constexpr int kUsageError = 2;

// Everything from the last "." of `name` on; empty when it has none.
std::string_view Extension(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  return dot == std::string_view::npos ? std::string_view{} : name.substr(dot);
}

// The name of the output file for the chosen form.
std::string OutputName(std::string_view source_name, RunChoice choice) {
  std::string base(source_name.substr(0, source_name.size() - 4));
  if (choice.run_mode > 0) return base + ".rtf";
  switch (choice.split_form) {
    case 1:
      return base + "_m.txt";
    case 2:
      return base + "_t.txt";
    default:
      return base + ".xls";
  }
}

// A run's steps; each failure with a console message returns kFailure after
// the wait for ENTER.
class RunFlow {
 public:
  RunFlow(Platform& platform, std::istream& in, std::ostream& out, std::ostream& err)
      : platform_(platform), console_(in, out), err_(err) {}

  int Execute(const Invocation& invocation) {
    platform_.SetUpConsole(240, 60, 50);
    std::optional<std::string> source_name = ResolveSource(invocation.source);
    if (!source_name) return kFailure;
    std::optional<ControlFile> control = LoadControl();
    if (!control) return kFailure;

    ShowGreeting(console_, *source_name);
    std::unique_ptr<ByteSource> source;
    try {
      source = platform_.OpenForReading(*source_name);
    } catch (const FileError& failure) {
      NameOpenFailure("cannot open", *source_name, failure.reason());
      return Fail(Message::kSourceInUse);
    }
    TextInput source_file = ReadText(std::move(source));

    const std::optional<RunChoice> choice = AskChoice(*control);
    if (!choice) return 0;  // the user resigned at a menu

    const std::optional<std::string> settled = SettleOutputName(*source_name, *choice);
    if (!settled) return kFailure;
    const std::string& output_name = *settled;

    // The program never writes over the file it reads, nor its control file.
    if (platform_.SameFile(output_name, *source_name) ||
        platform_.SameFile(output_name, std::string(kControlFileName))) {
      return Fail(Message::kOutputInUse, output_name);
    }
    std::unique_ptr<OutputFile> output;
    try {
      output = platform_.OpenForWriting(output_name);
    } catch (const FileError& failure) {
      NameOpenFailure("cannot write", output_name, failure.reason());
      return Fail(Message::kOutputInUse, output_name);
    }

    ConvertDocument(*source_file.file, *control, *choice,
                    {invocation.threads, invocation.chunk_size}, *output);
    output->Close();
    unmappable_ += source_file.unmappable();
    source_file.file.reset();

    if (unmappable_ > 0) ShowUnmappable(console_, unmappable_);
    ShowReport(console_, platform_.SavedPath(output_name));
    return 0;
  }

 private:
  int Fail(Message message, std::string_view name = {}) {
    ShowMessage(console_, message, name);
    console_.WaitForEnter();
    return kFailure;
  }

  // The system's reason why `name` could not be opened, in one line on
  // standard error beside the console message.
  void NameOpenFailure(std::string_view what, std::string_view name, std::string_view reason) {
    err_ << "quillmark: " << what << ' ' << name;
    if (!reason.empty()) err_ << ": " << reason;
    err_ << '\n';
  }

  // The name of the output file, asking before an existing file is replaced;
  // a typed name that names an existing file is asked about in turn. nullopt
  // when standard input ends at the question.
  std::optional<std::string> SettleOutputName(std::string_view source_name, RunChoice choice) {
    std::string name = OutputName(source_name, choice);
    while (platform_.FileExists(name)) {
      const std::optional<std::string> answer = AskOverwrite(console_, name);
      if (!answer) {
        err_ << "quillmark: standard input ended at the overwrite question; " << name
             << " was left as it was\n";
        return std::nullopt;
      }
      if (answer->empty()) break;  // replace it
      name = *answer;
      if (choice.run_mode > 0 && name.find('.') == std::string::npos) name += ".rtf";
    }
    return name;
  }

  // Settles the source name and enters its folder; nullopt after a message.
  std::optional<std::string> ResolveSource(const std::string& path) {
    if (path.empty()) {
      if (!platform_.FileExists(std::string(kDefaultSourceName))) {
        Fail(Message::kNoSource);
        return std::nullopt;
      }
      return std::string(kDefaultSourceName);
    }
    const std::size_t folder_end = platform_.FolderPartEnd(path);
    std::string name = path;
    if (folder_end != std::string::npos) {
      name = path.substr(folder_end + 1);
      // A folder that cannot be entered shows as a missing control file:
      // the control file is looked for in the source file's folder only.
      folder_entered_ = platform_.ChangeFolder(path.substr(0, folder_end + 1));
    }
    if (Extension(name) != ".txt") {
      Fail(Message::kExtension);
      return std::nullopt;
    }
    return name;
  }

  std::optional<ControlFile> LoadControl() {
    const std::string control_name(kControlFileName);
    if (!folder_entered_ || !platform_.FileExists(control_name)) {
      Fail(Message::kNoControlFile);
      return std::nullopt;
    }
    std::unique_ptr<ByteSource> control_file;
    try {
      control_file = platform_.OpenForReading(control_name);
    } catch (const FileError& failure) {
      NameOpenFailure("cannot open", control_name, failure.reason());
      Fail(Message::kControlInUse);
      return std::nullopt;
    }
    TextInput file = ReadText(std::move(control_file));
    LineReader reader(*file.file);
    ControlLoad load = LoadControlFile(reader);
    unmappable_ += file.unmappable();
    switch (load.error) {
      case ControlError::kNone:
        return std::move(load.control);
      case ControlError::kNoAbbreviationEnd:
        Fail(Message::kControlNoAbbreviationEnd);
        break;
      case ControlError::kStyleCutOff:
        Fail(Message::kControlStyleCutOff);
        break;
      case ControlError::kNoStyleEnd:
        Fail(Message::kControlNoStyleEnd);
        break;
    }
    return std::nullopt;
  }

  std::optional<RunChoice> AskChoice(const ControlFile& control) {
    RunChoice choice;
    const std::optional<int> run_mode = AskRunMode(console_, control.styles);
    if (!run_mode) return std::nullopt;
    choice.run_mode = *run_mode;
    if (choice.run_mode == 0) {
      const std::optional<int> split_form = AskSplitForm(console_);
      if (!split_form) return std::nullopt;
      choice.split_form = *split_form;
    }
    return choice;
  }

  Platform& platform_;
  Console console_;
  std::ostream& err_;
  bool folder_entered_ = true;
  std::size_t unmappable_ = 0;  // characters read as "?" from both files
};

// Puts the console back as it was when the run ends, however it ends.
class ConsoleRestorer {
 public:
  explicit ConsoleRestorer(Platform& platform) : platform_(platform) {}
  ~ConsoleRestorer() { platform_.RestoreConsole(); }
  ConsoleRestorer(const ConsoleRestorer&) = delete;
  ConsoleRestorer& operator=(const ConsoleRestorer&) = delete;

 private:
  Platform& platform_;
};

// What a run that ran out of memory says, wherever that happened.
constexpr std::string_view kOutOfMemory = "quillmark: out of memory\n";

// Tells what is wrong with the arguments, and how they go.
int UsageError(std::string_view error, std::ostream& err) {
  err << "quillmark: " << error << '\n' << UsageLine() << '\n';
  return kUsageError;
}

// The console dialogue, the run without mode options.
int RunDialogue(const Invocation& invocation, Platform& platform, std::istream& in,
                std::ostream& out, std::ostream& err) {
  ConsoleRestorer restorer(platform);
  try {
    return RunFlow(platform, in, out, err).Execute(invocation);
  } catch (const std::bad_alloc&) {
    out.flush();
    err << kOutOfMemory;
  } catch (const std::exception& failure) {
    out.flush();
    err << "quillmark: " << failure.what() << '\n';
  } catch (...) {
    out.flush();
    err << "quillmark: unexpected failure\n";
  }
  return kFailure;
}

// A run that a mode option chose; it sets up no console.
int RunMode(const Options& options, Platform& platform, std::istream& in, std::ostream& out,
            std::ostream& err) {
  try {
    switch (options.action) {
      case Action::kMark:
        return RunMarkMode(options.invocation, platform, in, out, err);
      case Action::kReview:
        return RunReviewMode(options.invocation, options.show_marks, platform, in, out, err);
      default:
        return RunUnattended(options, platform, in, out, err);
    }
  } catch (const std::bad_alloc&) {
    err << kOutOfMemory;
  } catch (const std::exception& failure) {
    err << "quillmark: " << failure.what() << '\n';
  } catch (...) {
    err << "quillmark: unexpected failure\n";
  }
  return kFailure;
}

}  // namespace

int Run(const std::vector<std::string>& args, Platform& platform, std::istream& in,
        std::ostream& out, std::ostream& err, const RunTuning& tuning) {
  try {
    ParsedOptions parsed = ParseOptions(args);
    if (!parsed.error.empty()) return UsageError(parsed.error, err);
    parsed.options.invocation.chunk_size = tuning.chunk_size;
    const Options& options = parsed.options;
    switch (options.action) {
      case Action::kHelp:
        out << HelpText();
        return 0;
      case Action::kVersion:
        out << kTitle << " (quillmark " << QUILLMARK_VERSION << ")\n";
        return 0;
      case Action::kDialogue:
        return RunDialogue(options.invocation, platform, in, out, err);
      default:
        return RunMode(options, platform, in, out, err);
    }
  } catch (const std::bad_alloc&) {
    err << kOutOfMemory;
    return kFailure;
  }
}

}  // namespace quillmark
