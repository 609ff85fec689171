/*
 * Turns the program's argument list into a settled action with its options, or into one error
 * sentence. The parser walks the arguments once, sending each to the source handler or the option
 * handler, which store values in the shared result and note what was given. Conflicts that depend
 * on the whole line wait for a closing step, which runs only if the walk met neither an error nor
 * a request for help or version. The first error recorded ends the walk. The remaining functions
 * hand out the fixed texts and default suffixes and make arguments printable.
 */
#include "runflow/options.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>

#include "parsing/text.h"

namespace quillmark {

namespace {

// The option names here and in the help text are written by hand, not built from the parser's
// tables, so a new option must be added in each place.
constexpr std::string_view kUsage =
    "usage: quillmark [--style N|NAME | --split 1|2|3 | --export csl-json|bibtex|ris | "
    "--list-styles | --mark | --review] [-o FILE] [--control FILE] [--threads N] [--] "
    "[SOURCE.txt | -]  (quillmark --help explains each option)";

constexpr std::string_view kHelp =
    "Usage: quillmark [OPTIONS] [SOURCE.txt | -]\n"
    "\n"
    "Converts a list of references, one per line, into a formatted RTF reference\n"
    "list in a style of the control file Quillmark.txt (in the source file's\n"
    "folder), or into a split form that shows the fields of each reference.\n"
    "Without SOURCE.txt the file ZRW1994-2013test.txt in the current folder is\n"
    "converted.\n"
    "\n"
    "Without options the program asks on the console for the style or split form.\n"
    "With a mode option it asks nothing: it writes the output (replacing an\n"
    "existing file by a complete new one), reports a failure in one line on\n"
    "standard error with exit status 1, and exits with 2 after a wrong option.\n"
    "\n"
    "Modes (at most one; --review and --mark may go together):\n"
    "  --style N|NAME   the RTF document in style number N, or in the style whose\n"
    "                   name the control file gives as NAME: SOURCE.rtf\n"
    "                     quillmark --style 2 refs.txt\n"
    "                     quillmark --style \"Harvard author-date\" refs.txt\n"
    "  --split 1|2|3    a split form: 1 marked paragraphs (SOURCE_m.txt),\n"
    "                   2 reference tables (SOURCE_t.txt), 3 tab-separated rows\n"
    "                   of the journal articles (SOURCE.xls)\n"
    "                     quillmark --split 2 refs.txt\n"
    "  --export FORMAT  the parsed references for reference managers, in UTF-8:\n"
    "                   csl-json (SOURCE.json), bibtex (SOURCE.bib) or ris\n"
    "                   (SOURCE.ris)\n"
    "                     quillmark --export bibtex refs.txt\n"
    "  --list-styles    the numbers and names of the control file's styles, one a\n"
    "                   line, on standard output\n"
    "                     quillmark --list-styles refs.txt\n"
    "  --mark           the source with the field markers the program proposes:\n"
    "                   SOURCE_marked.txt\n"
    "  --review         a review page of the split references: SOURCE_review.html\n"
    "                   (with --mark: showing the proposed markers)\n"
    "  --no-list-layout with --mark: mark each reference on its own, without the\n"
    "                   layout its neighbours in the list share\n"
    "  --initials       with --mark: write full given names in name lists as\n"
    "                   initials: \"Kuhn, Thomas S.\" gives \"Kuhn, T. S.\"\n"
    "\n"
    "Files:\n"
    "  -o, --output FILE  write FILE instead of the usual name beside the source;\n"
    "                   - writes to standard output (the default when the source\n"
    "                   is standard input)\n"
    "                     quillmark --split 3 -o rows.xls refs.txt\n"
    "  --control FILE   read FILE instead of Quillmark.txt in the source's folder\n"
    "                   (in the current folder when the source is standard input)\n"
    "                     quillmark --style 1 --control ~/styles/Quillmark.txt refs.txt\n"
    "  SOURCE.txt       the list; - reads it from standard input\n"
    "                     quillmark --style 7 - < refs.txt > refs.rtf\n"
    "  --               ends the options: a later argument is the SOURCE even when\n"
    "                   it begins with -\n"
    "                     quillmark --style 1 -- --draft.txt\n"
    "\n"
    "Other options:\n"
    "  --threads N      convert on N threads, N from 1 to 256 (1 = one after the\n"
    "                   other; default: the machine's cores, at most 16; more than\n"
    "                   64 count as 64); the output is the same for every N; also\n"
    "                   in the dialogue\n"
    "  -h, --help       show this text\n"
    "      --version    show the version\n";

// The largest count accepted, not the number of threads that run: ConversionThreads lowers a
// larger request to its own cap.
constexpr int kMaxThreads = 256;

// An argument in quotes for an error message.
std::string Quoted(std::string_view arg) { return "'" + OneLine(arg) + "'"; }
// Nine digits reach at most 999999999, which fits a 32-bit int; ten digits could pass its limit of
// 2147483647 and overflow.
constexpr std::size_t kMaxStyleDigits = 9;

// The value of a decimal text of at most nine digits; nullopt otherwise.
std::optional<int> SmallNumber(std::string_view text) {
  // Leading zeros count as digits, so "0000000002" is refused for its length although its value is
  // 2. Both callers get their text through Required, so it is not empty here.
  if (!AllDigits(text) || text.size() > kMaxStyleDigits) return std::nullopt;
  int value = 0;
  // For "42" the value goes 0, 4, 4 * 10 + 2 = 42.
  for (const char c : text) value = value * 10 + (c - '0');
  return value;
}

// The mode options, in the order their conflicts are named.
enum Mode : std::size_t { kStyleMode, kSplitMode, kExportMode, kListMode, kMarkMode, kReviewMode };
// Indexed by Mode, as are modes_ and the kActions table in Settle; a new mode must take the same
// place in all of them.
constexpr std::array<std::string_view, 6> kModeNames = {"--style",       "--split", "--export",
                                                        "--list-styles", "--mark",  "--review"};

// One pass over the arguments; the first problem found stops it.
class Parser {
 public:
  ParsedOptions Parse(const std::vector<std::string>& args) {
    // What comes first decides: "--help --bogus" shows the help, while "--bogus --help" stops at
    // the unknown option.
    for (std::size_t i = 0; i < args.size() && result_.error.empty() && !done_; ++i) {
      const std::string& arg = args[i];
      // An empty argument does not begin with "-" either, so it goes to TakeSource, which refuses
      // it.
      if (options_ended_ || arg == "-" || !arg.starts_with("-")) {
        TakeSource(arg);
        continue;
      }
      // Only the first "--" gets here; a second one is already taken as the SOURCE by the test
      // above.
      if (arg == "--") {
        options_ended_ = true;
        continue;
      }
      // "--name=value" carries its value; otherwise a value is the next argument.
      std::string_view name = arg;
      std::optional<std::string> inline_value;
      // The first "=" splits, so "--output=a=b" has the value "a=b". Short options are not split:
      // "-o=x" stays whole and ends as an unknown option.
      if (const std::size_t eq = arg.find('='); arg.starts_with("--") && eq != std::string::npos) {
        name = std::string_view(arg).substr(0, eq);
        inline_value = arg.substr(eq + 1);
      }
      // Called only by options that take a value, since the call may consume an argument: it
      // advances the loop's own index, so that the value is not read again as a SOURCE. It must
      // run at most once per option.
      const auto value = [&]() -> std::optional<std::string> {
        // An inline value is taken whatever it begins with: "--output=-x" names the file "-x",
        // while "--output -x" lacks a value.
        if (inline_value) return inline_value;
        // A following option is not taken as a value; "-" is (standard output).
        if (i + 1 < args.size() && (args[i + 1] == "-" || !args[i + 1].starts_with("-"))) {
          return args[++i];
        }
        return std::nullopt;
      };
      TakeOption(name, inline_value.has_value(), value);
    }
    // After --help or --version the conflicts are not examined, so "--style 1 --split 2 --help"
    // still shows the help.
    if (result_.error.empty() && !done_) Settle();
    // The result is moved out, so a Parser serves for one Parse only.
    return std::move(result_);
  }

 private:
  // Value is the type of the lambda in Parse, passed on uncalled so that each branch decides
  // whether a value is fetched at all.
  template <typename Value>
  void TakeOption(std::string_view name, bool has_inline_value, Value value) {
    Options& o = result_.options;
    const auto flag = [&](std::size_t mode) {
      if (has_inline_value) return Fail(std::string(name) + " takes no value");
      SetMode(mode);
    };
    if (name == "-h" || name == "--help" || name == "--version") {
      if (has_inline_value) return Fail(std::string(name) + " takes no value");
      o.action = name == "--version" ? Action::kVersion : Action::kHelp;
      done_ = true;
    } else if (name == "--list-styles") {
      flag(kListMode);
    } else if (name == "--mark") {
      flag(kMarkMode);
    } else if (name == "--review") {
      flag(kReviewMode);
    } else if (name == "--no-list-layout") {
      if (has_inline_value) return Fail(std::string(name) + " takes no value");
      // Settle looks at layout_given_, because the option is allowed only with --mark and that may
      // still follow.
      if (Once(layout_given_, name)) o.invocation.list_layout = false;
    } else if (name == "--initials") {
      if (has_inline_value) return Fail(std::string(name) + " takes no value");
      if (Once(initials_given_, name)) o.invocation.initials = true;
    } else if (name == "--style") {
      if (const auto v = Required(name, value())) TakeStyle(*v);
    } else if (name == "--split") {
      if (const auto v = Required(name, value())) TakeSplit(*v);
    } else if (name == "--export") {
      if (const auto v = Required(name, value())) TakeExport(*v);
    } else if (name == "-o" || name == "--output") {
      // Both spellings share one flag and one name in messages, so "-o a --output b" counts as
      // given twice.
      if (const auto v = Required("--output", value())) {
        if (Once(output_given_, "--output")) o.invocation.output = *v;
      }
    } else if (name == "--control") {
      if (const auto v = Required(name, value())) {
        if (Once(control_given_, "--control")) o.invocation.control = *v;
      }
    } else if (name == "--threads") {
      if (const auto v = Required(name, value())) TakeThreads(*v);
    } else {
      // The name ends before any "=", so "--colour=red" is reported as '--colour'.
      Fail("unknown option " + Quoted(name));
    }
  }

  // Treats an absent value and an empty one alike: "--style" at the end of the line and "--style="
  // give the same error, and nullopt tells the caller to store nothing.
  std::optional<std::string> Required(std::string_view name, std::optional<std::string> value) {
    if (!value || value->empty()) {
      Fail(std::string(name) + " needs a value");
      return std::nullopt;
    }
    return value;
  }

  // Returns true only the first time, when the caller may store its value; a repeat records an
  // error and leaves the first value in place.
  bool Once(bool& given, std::string_view name) {
    if (given) {
      Fail(std::string(name) + " is given twice");
      return false;
    }
    given = true;
    return true;
  }

  // Catches only a repeated mode. Two different modes are judged in Settle, because --mark is
  // allowed if --review comes later.
  void SetMode(std::size_t mode) {
    if (modes_[mode]) return Fail(std::string(kModeNames[mode]) + " is given twice");
    modes_[mode] = true;
  }

  void TakeStyle(const std::string& value) {
    // Text made only of digits is held to the range of a number, so "0" is refused; other text,
    // such as "2nd", is kept as a name without a check here.
    if (AllDigits(value)) {
      const std::optional<int> number = SmallNumber(value);
      if (!number || *number < 1) return Fail("--style takes a style number from 1 or a name");
    }
    SetMode(kStyleMode);
    result_.options.style = value;
  }

  void TakeSplit(const std::string& value) {
    if (value != "1" && value != "2" && value != "3") return Fail("--split takes 1, 2 or 3");
    SetMode(kSplitMode);
    // The test above leaves a single character from '1' to '3', so the subtraction gives 1 to 3.
    result_.options.split_form = value[0] - '0';
  }

  void TakeExport(const std::string& value) {
    // Has no value until a branch sets it; the last branch must therefore return before the format
    // is stored.
    ExportFormat format;
    if (value == "csl-json") {
      format = ExportFormat::kCslJson;
    } else if (value == "bibtex") {
      format = ExportFormat::kBibtex;
    } else if (value == "ris") {
      format = ExportFormat::kRis;
    } else {
      return Fail("--export takes csl-json, bibtex or ris");
    }
    SetMode(kExportMode);
    result_.options.export_format = format;
  }

  void TakeThreads(const std::string& value) {
    const std::optional<int> count = SmallNumber(value);
    // 0 is refused although Invocation uses it for "let the program choose"; leaving the option
    // out gives that.
    if (!count || *count < 1 || *count > kMaxThreads) {
      return Fail("--threads takes a number from 1 to " + std::to_string(kMaxThreads));
    }
    if (Once(threads_given_, "--threads")) result_.options.invocation.threads = *count;
  }

  void TakeSource(const std::string& arg) {
    if (source_given_) {
      return Fail("more than one SOURCE: " + Quoted(result_.options.invocation.source) + " and " +
                  Quoted(arg));
    }
    // An empty source in Invocation stands for the built-in default name, so accepting an empty
    // argument would convert that file instead of reporting the mistake.
    if (arg.empty()) return Fail("the SOURCE is an empty argument");
    source_given_ = true;
    result_.options.invocation.source = arg;
  }

  // The action from the mode options, and the options that cannot go with it.
  void Settle() {
    Options& o = result_.options;
    // Tests --mark itself, not the final action, so the option also goes with --review --mark.
    if (layout_given_ && !modes_[kMarkMode]) return Fail("--no-list-layout needs --mark");
    if (initials_given_ && !modes_[kMarkMode]) return Fail("--initials needs --mark");
    std::vector<std::size_t> chosen;
    // With --review and --mark both given, only kReviewMode is collected; --mark comes back below
    // as show_marks.
    for (std::size_t mode = 0; mode < modes_.size(); ++mode) {
      // --mark beside --review is the review's own choice, not a second mode.
      if (modes_[mode] && !(mode == kMarkMode && modes_[kReviewMode])) chosen.push_back(mode);
    }
    if (chosen.size() > 1) {
      // Names the first two in Mode order, not as typed: "--export ris --style 1" gives "--style
      // and --export cannot go together".
      return Fail(std::string(kModeNames[chosen[0]]) + " and " +
                  std::string(kModeNames[chosen[1]]) + " cannot go together");
    }
    // Without a mode, a SOURCE and --threads are still accepted and passed to the dialogue.
    if (chosen.empty()) {
      if (output_given_) return Fail("--output needs a mode: --style, --split, --export, ...");
      if (control_given_) return Fail("--control needs a mode: --style, --split, --export, ...");
      o.action = Action::kDialogue;
      return;
    }
    static constexpr std::array<Action, 6> kActions = {Action::kStyle,  Action::kSplit,
                                                       Action::kExport, Action::kListStyles,
                                                       Action::kMark,   Action::kReview};
    o.action = kActions[chosen[0]];
    o.show_marks = o.action == Action::kReview && modes_[kMarkMode];
    if (o.action == Action::kListStyles && output_given_) {
      return Fail("--list-styles and --output cannot go together");
    }
  }

  // Returns nothing, so that void handlers can report and leave with "return Fail(...)". A later
  // message does not replace an earlier one.
  void Fail(std::string message) {
    if (result_.error.empty()) result_.error = std::move(message);
  }

  ParsedOptions result_;
  std::array<bool, 6> modes_{};
  bool options_ended_ = false;
  bool done_ = false;  // --help or --version: the rest is not read
  // The flags record that an option appeared, which its stored value alone need not show, for
  // repeats and for the checks in Settle.
  bool source_given_ = false;
  bool output_given_ = false;
  bool control_given_ = false;
  bool threads_given_ = false;
  bool layout_given_ = false;
  bool initials_given_ = false;
};

}  // namespace

ParsedOptions ParseOptions(const std::vector<std::string>& args) { return Parser().Parse(args); }

std::string OneLine(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (const char c : text) {
    // Plain char may be signed; without the conversion a byte from 128 up could be negative, pass
    // the test for control bytes and index kHex wrongly. As it is, such bytes are copied
    // unchanged, which keeps UTF-8 names readable.
    const auto code = static_cast<unsigned char>(c);
    if (code < 32 || code == 127) {
      out += "\\x";
      // A line feed, code 10, gives high digit 0 and low digit 10, written as \x0a.
      out += kHex[code >> 4];
      out += kHex[code & 15];
    } else {
      out += c;
    }
  }
  return out;
}

// The view refers to a string literal, so it stays valid for the whole run; the same holds for
// HelpText and ExportSuffix.
std::string_view UsageLine() { return kUsage; }

std::string_view HelpText() { return kHelp; }

std::string_view ExportSuffix(ExportFormat format) {
  switch (format) {
    case ExportFormat::kCslJson:
      return ".json";
    case ExportFormat::kBibtex:
      return ".bib";
    case ExportFormat::kRis:
      return ".ris";
  }
  // Reached only by a value outside the enumerators; without it the function would end with no
  // return value.
  return ".json";
}

}  // namespace quillmark
