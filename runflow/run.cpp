#include "runflow/run.h"

#include <charconv>
#include <exception>
#include <istream>
#include <optional>
#include <ostream>
#include <string_view>

#include "control/control_file.h"
#include "runflow/conversion.h"
#include "runflow/dialogue.h"
#include "runflow/invocation.h"
#include "runflow/mark_mode.h"
#include "runflow/platform.h"
#include "runflow/text_input.h"

namespace quillmark {

namespace {

constexpr std::string_view kDefaultSourceName = "ZRW1994-2013test.txt";
constexpr std::string_view kControlFileName = "Quillmark.txt";
constexpr std::string_view kTitle = "Quillmark beta 20131218 QZ";
constexpr int kFailure = 1;

constexpr std::string_view kUsage =
    "Usage: quillmark [SOURCE.txt]\n"
    "\n"
    "Converts a list of references, one per line, into a formatted RTF reference\n"
    "list in a style of the control file Quillmark.txt (in the source file's\n"
    "folder), or into a split form that shows the fields of each reference.\n"
    "Without SOURCE.txt the file ZRW1994-2013test.txt in the current folder is\n"
    "converted. The program asks for the style on the console; answers may be\n"
    "piped in, for example: printf '1\\n' | quillmark refs.txt\n"
    "\n"
    "      --mark [SOURCE.txt] [-o OUTPUT]\n"
    "                 write SOURCE_marked.txt: the references with proposed\n"
    "                 field markers, to check and then convert\n"
    "  -h, --help     show this text\n"
    "      --version  show the version\n"
    "      --threads N  convert on N threads (1: one thread; default: the machine's\n"
    "                   cores, at most 8); the output is the same for every N\n";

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
  RunFlow(Platform& platform, std::istream& in, std::ostream& out, std::ostream& err,
          ParallelOptions parallel)
      : platform_(platform), console_(in, out), err_(err), parallel_(parallel) {}

  int Execute(const std::vector<std::string>& args) {
    platform_.SetUpConsole(240, 60, 50);
    std::optional<std::string> source_name = ResolveSource(args);
    if (!source_name) return kFailure;
    std::optional<ControlFile> control = LoadControl();
    if (!control) return kFailure;

    ShowGreeting(console_, *source_name);
    TextInput source_file = OpenText(platform_, *source_name);
    if (!source_file.file) {
      NameOpenFailure("cannot open", *source_name);
      return Fail(Message::kSourceInUse);
    }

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
    std::unique_ptr<OutputFile> output = platform_.OpenForWriting(output_name);
    if (!output) {
      NameOpenFailure("cannot write", output_name);
      return Fail(Message::kOutputInUse, output_name);
    }

    ConvertDocument(*source_file.file, *control, *choice, parallel_, *output);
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
  void NameOpenFailure(std::string_view what, std::string_view name) {
    const std::string reason = platform_.OpenFailure();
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
  std::optional<std::string> ResolveSource(const std::vector<std::string>& args) {
    if (args.empty()) {
      if (!platform_.FileExists(std::string(kDefaultSourceName))) {
        Fail(Message::kNoSource);
        return std::nullopt;
      }
      return std::string(kDefaultSourceName);
    }
    const std::string& path = args.front();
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
    TextInput file = OpenText(platform_, control_name);
    if (!file.file) {
      NameOpenFailure("cannot open", control_name);
      Fail(Message::kControlInUse);
      return std::nullopt;
    }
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
  ParallelOptions parallel_;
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

// Takes the leading conversion options off `args`: --threads N, and
// --chunk-size BYTES (not shown in the usage; tests use it to cut small
// inputs into many chunks). False when a value is not a positive number.
bool TakeParallelOptions(std::vector<std::string>& args, ParallelOptions& options) {
  while (args.size() >= 2 && (args[0] == "--threads" || args[0] == "--chunk-size")) {
    const std::string& text = args[1];
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size() || value < 1) return false;
    if (args[0] == "--threads") {
      options.threads = value;
    } else {
      options.chunk_size = static_cast<std::size_t>(value);
    }
    args.erase(args.begin(), args.begin() + 2);
  }
  return true;
}

}  // namespace

int Run(const std::vector<std::string>& given_args, Platform& platform, std::istream& in,
        std::ostream& out, std::ostream& err) {
  std::vector<std::string> args = given_args;
  ParallelOptions parallel;
  if (!TakeParallelOptions(args, parallel)) {
    err << "quillmark: --threads and --chunk-size take a positive number\n";
    return 2;
  }
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
    out << kUsage;
    return 0;
  }
  if (args.size() == 1 && args[0] == "--version") {
    out << kTitle << " (quillmark " << QUILLMARK_VERSION << ")\n";
    return 0;
  }
  // --mark [SOURCE] [-o OUTPUT]: the marking mode asks nothing.
  if (!args.empty() && args[0] == "--mark") {
    Invocation invocation;
    for (std::size_t i = 1; i < args.size(); ++i) {
      if ((args[i] == "-o" || args[i] == "--output") && i + 1 < args.size()) {
        invocation.output = args[++i];
      } else {
        invocation.source = args[i];
      }
    }
    try {
      return RunMarkMode(invocation, platform, out, err);
    } catch (const std::exception& failure) {
      err << "quillmark: " << failure.what() << '\n';
      return kFailure;
    }
  }
  ConsoleRestorer restorer(platform);
  try {
    return RunFlow(platform, in, out, err, parallel).Execute(args);
  } catch (const std::exception& failure) {
    out.flush();
    err << "quillmark: " << failure.what() << '\n';
  } catch (...) {
    out.flush();
    err << "quillmark: unexpected failure\n";
  }
  return kFailure;
}

}  // namespace quillmark
