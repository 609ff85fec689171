/*
 * Runs argument lists through ParseOptions and compares the outcome with one line of text.
 * Describe turns the parsed options, or the error, into that line, naming the action first and
 * then only the settings that differ from their defaults. A setting the parser changed by mistake
 * therefore shows up as extra words. The second test ties the usage and help texts to the options
 * and to the range that --threads accepts.
 */
#include "runflow/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillmark {
namespace {

// The parsed options in one line, so a table row states all of them.
std::string Describe(const ParsedOptions& parsed) {
  // An error hides everything else, so a row that expects one says nothing about the options
  // parsed before it.
  if (!parsed.error.empty()) return "error: " + parsed.error;
  const Options& o = parsed.options;
  // Indexed by the numeric value of Action, so the names must stand in the order of its
  // enumerators. A new action needs its name at the matching place, or rows would show the wrong
  // word or read past the end.
  static const char* const kActions[] = {"dialogue", "help",   "version", "list-styles", "style",
                                         "split",    "export", "mark",    "review"};
  // The same holds here for the enumerators of the export format.
  static const char* const kFormats[] = {"csl-json", "bibtex", "ris"};
  std::string text = kActions[static_cast<int>(o.action)];
  if (o.action == Action::kStyle) text += " " + o.style;
  if (o.action == Action::kSplit) text += " " + std::to_string(o.split_form);
  if (o.action == Action::kExport)
    text += std::string(" ") + kFormats[static_cast<int>(o.export_format)];
  // Plain --mark shows as the action "mark" without this suffix. Together with --review, in either
  // order, the action is "review" and the marks become an addition to it.
  if (o.show_marks) text += " +marks";
  if (!o.invocation.source.empty()) text += " src=" + o.invocation.source;
  if (!o.invocation.output.empty()) text += " out=" + o.invocation.output;
  if (!o.invocation.control.empty()) text += " ctl=" + o.invocation.control;
  // Zero stands for a thread count that was not given. It cannot be confused with a request,
  // because --threads 0 is an error.
  if (o.invocation.threads != 0) text += " threads=" + std::to_string(o.invocation.threads);
  // The list layout is on unless it is switched off, so only the switched-off state is printed.
  if (!o.invocation.list_layout) text += " -layout";
  if (o.invocation.initials) text += " +initials";
  return text;
}

// A value that starts with "-" is taken for the next option, so --style --split 1 and --threads -2
// both lack a value. A lone "-" is an ordinary value or source. Split forms are matched as
// written, which is why "01" fails. When two modes clash, the message has its own order: --review
// --list-styles names --list-styles first.
TEST(OptionsTest, ArgumentListsAndWhatTheyAskFor) {
  struct Case {
    // The arguments without the program's name, since an empty list asks for the dialogue.
    std::vector<std::string> args;
    std::string expected;
  };
  // clang-format off
  const Case cases[] = {
      // The dialogue, as without options.
      {{}, "dialogue"},
      {{"refs.txt"}, "dialogue src=refs.txt"},
      {{"--threads", "4", "refs.txt"}, "dialogue src=refs.txt threads=4"},
      // Modes, values as the next argument or after "=", options anywhere.
      {{"--style", "7", "refs.txt"}, "style 7 src=refs.txt"},
      {{"refs.txt", "--style=Harvard author-date"}, "style Harvard author-date src=refs.txt"},
      {{"--split", "2", "-o", "-", "-"}, "split 2 src=- out=-"},
      {{"--export", "bibtex", "--output=x.bib", "--control", "c/Q.txt", "a.txt"},
       "export bibtex src=a.txt out=x.bib ctl=c/Q.txt"},
      {{"--export=ris", "a.txt"}, "export ris src=a.txt"},
      {{"--list-styles", "--control", "Q.txt"}, "list-styles ctl=Q.txt"},
      {{"--mark", "a.txt"}, "mark src=a.txt"},
      {{"--review", "--mark", "a.txt"}, "review +marks src=a.txt"},
      {{"--mark", "--review"}, "review +marks"},
      {{"--mark", "--no-list-layout", "a.txt"}, "mark src=a.txt -layout"},
      {{"--no-list-layout", "--review", "--mark"}, "review +marks -layout"},
      {{"--no-list-layout", "a.txt"}, "error: --no-list-layout needs --mark"},
      {{"--review", "--no-list-layout"}, "error: --no-list-layout needs --mark"},
      {{"--mark", "--no-list-layout=1"}, "error: --no-list-layout takes no value"},
      {{"--initials", "--mark", "a.txt"}, "mark src=a.txt +initials"},
      {{"--review", "--mark", "--initials"}, "review +marks +initials"},
      {{"--style", "1", "--initials"}, "error: --initials needs --mark"},
      {{"--mark", "--initials=yes"}, "error: --initials takes no value"},
      // "--" ends the options; help and version win over what follows them.
      {{"--style", "1", "--", "--help.txt"}, "style 1 src=--help.txt"},
      {{"--", "-"}, "dialogue src=-"},
      {{"--help", "--bogus"}, "help"},
      {{"-h"}, "help"},
      {{"--version", "a.txt", "b.txt"}, "version"},
      // Wrong or unknown options and values.
      {{"--bogus"}, "error: unknown option '--bogus'"},
      {{"-x", "a.txt"}, "error: unknown option '-x'"},
      // A control byte in an argument is shown, so the message stays one line.
      {{"--sty\nle\t\x7f"}, "error: unknown option '--sty\\x0ale\\x09\\x7f'"},
      {{"a\r.txt", "b\x01\xe9.txt"},
       "error: more than one SOURCE: 'a\\x0d.txt' and 'b\\x01\xe9.txt'"},
      {{"--style"}, "error: --style needs a value"},
      {{"--style", "--split", "1"}, "error: --style needs a value"},
      {{"--style="}, "error: --style needs a value"},
      {{"--style", "0"}, "error: --style takes a style number from 1 or a name"},
      {{"--style", "99999999999"}, "error: --style takes a style number from 1 or a name"},
      {{"--split", "4"}, "error: --split takes 1, 2 or 3"},
      {{"--split", "01"}, "error: --split takes 1, 2 or 3"},
      {{"--export", "json"}, "error: --export takes csl-json, bibtex or ris"},
      {{"--threads", "0"}, "error: --threads takes a number from 1 to 256"},
      {{"--threads", "-2"}, "error: --threads needs a value"},
      {{"--chunk-size", "1", "a.txt"}, "error: unknown option '--chunk-size'"},
      {{"--list-styles=yes"}, "error: --list-styles takes no value"},
      // Twice, two sources, and what cannot go together.
      {{"a.txt", "b.txt"}, "error: more than one SOURCE: 'a.txt' and 'b.txt'"},
      {{"--style", "1", "--style", "2"}, "error: --style is given twice"},
      {{"--split", "1", "-o", "a", "--output", "b"}, "error: --output is given twice"},
      {{"--style", "1", "--split", "2"}, "error: --style and --split cannot go together"},
      {{"--export", "ris", "--mark"}, "error: --export and --mark cannot go together"},
      {{"--review", "--list-styles"}, "error: --list-styles and --review cannot go together"},
      {{"--list-styles", "-o", "x"}, "error: --list-styles and --output cannot go together"},
      {{"-o", "x.rtf", "a.txt"}, "error: --output needs a mode: --style, --split, --export, ..."},
      {{"--control", "Q.txt"}, "error: --control needs a mode: --style, --split, --export, ..."},
      {{""}, "error: the SOURCE is an empty argument"},
  };
  // clang-format on
  for (const Case& c : cases) {
    // A failing row prints its argument list, because the expected text alone may not show which
    // row it was.
    EXPECT_EQ(Describe(ParseOptions(c.args)), c.expected) << ::testing::PrintToString(c.args);
  }
}

// A new option has to be added to this list by hand, as the loop only finds options that are named
// here.
TEST(OptionsTest, UsageIsOneLineAndHelpNamesEveryOption) {
  EXPECT_EQ(UsageLine().find('\n'), std::string_view::npos);
  for (const char* option :
       {"--style", "--split", "--list-styles", "--output", "--control", "--export", "--mark",
        "--review", "--no-list-layout", "--initials", "--threads", "--help", "--version", "--"}) {
    EXPECT_NE(HelpText().find(option), std::string_view::npos) << option;
  }
  // The range --threads takes, as the parser holds it.
  EXPECT_NE(HelpText().find("N from 1 to 256"), std::string_view::npos);
  // 257 is the first number above the range, so a changed limit in the parser fails here even if
  // the help text still says 256.
  EXPECT_EQ(Describe(ParseOptions({"--threads", "257"})),
            "error: --threads takes a number from 1 to 256");
}

}  // namespace
}  // namespace quillmark
