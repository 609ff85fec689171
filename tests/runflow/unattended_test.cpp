/*
 * Runs the program with its choices given as options, and checks that it asks nothing, prints
 * nothing unasked and reports a failure on the error stream. The expected output comes from the
 * dialogue itself, run on a copy of the same fake platform, so the two ways of working are held to
 * the same bytes. The source and its control file lie in /work/lists while the runs start in
 * /work, which shows whether relative names are resolved without entering the folder. The last
 * test covers marking and its review page, where the options change how a list is weighed.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "runflow/options.h"
#include "runflow/run.h"
#include "tests/marking/list_fixture.h"
#include "tests/runflow/fake_platform.h"

namespace quillmark {
namespace {

// The blanks around the second style name are deliberate: the list of styles prints them as they
// stand, while --style finds the style without them.
constexpr std::string_view kControl =
    "Journal of Cells=J. Cells\n"
    "***\n"
    "First style\n"
    "111 ! !, !, !, !, !\n"
    "111 ! !, !, !, !, !\n"
    "J*A! *J!\n"
    "D*A! *D!\n"
    "B*A! *B!\n"
    "\n"
    " Second style \n"
    "111 ! !, !, !, !, !\n"
    "111 ! !, !, !, !, !\n"
    "J*J!\n"
    "D*D!\n"
    "B*B!\n"
    "***\n";

constexpr std::string_view kRefs = "Oak A. (2001) Title. *JJournal of Cells 12:34-56\n";

struct RunResult {
  int status;
  std::string out;
  std::string err;
};

class UnattendedTest : public ::testing::Test {
 protected:
  UnattendedTest() {
    platform_.folders.insert("/work/lists");
    platform_.files["/work/lists/Quillmark.txt"] = std::string(kControl);
    platform_.files["/work/lists/refs.txt"] = std::string(kRefs);
  }

  RunResult RunWith(std::vector<std::string> args, const std::string& in_text = "") {
    std::istringstream in(in_text);
    std::ostringstream out;
    std::ostringstream err;
    const int status = quillmark::Run(args, platform_, in, out, err);
    return {status, out.str(), err.str()};
  }

  // The file the dialogue writes for `answers`, removed again afterwards.
  std::string DialogueOutput(const std::string& answers, const std::string& path) {
    // The dialogue works on a copy, so neither its output nor its change of folder reaches the
    // platform under test.
    FakePlatform dialogue = platform_;
    std::istringstream in(answers);
    std::ostringstream out;
    std::ostringstream err;
    quillmark::Run({"/work/lists/refs.txt"}, dialogue, in, out, err);
    return dialogue.files[path];
  }

  FakePlatform platform_;
};

TEST_F(UnattendedTest, WritesWhatTheDialogueWritesAndNothingElse) {
  struct Case {
    std::vector<std::string> args;
    std::string answers;  // the same choice in the dialogue
    std::string output;
  };
  const Case cases[] = {
      {{"--style", "1", "lists/refs.txt"}, "1\n\n", "/work/lists/refs.rtf"},
      {{"--style", "Second style", "lists/refs.txt"}, "2\n\n", "/work/lists/refs.rtf"},
      {{"--split", "1", "lists/refs.txt"}, "0\n1\n\n", "/work/lists/refs_m.txt"},
      {{"--split", "2", "lists/refs.txt"}, "0\n2\n\n", "/work/lists/refs_t.txt"},
      {{"--split", "3", "lists/refs.txt"}, "0\n3\n\n", "/work/lists/refs.xls"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.output);
    // In the second case refs.rtf is left from the first, so the dialogue asks about overwriting;
    // the blank line agrees, and the closing ENTER meets the end of input.
    const std::string expected = DialogueOutput(c.answers, c.output);
    // An unattended run has no one to ask, so it must replace this file without a question. The
    // empty input would not supply an answer.
    platform_.files[c.output] = "an older file";
    const RunResult result = RunWith(c.args);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(platform_.files[c.output], expected);
    EXPECT_EQ(platform_.current, "/work");  // no folder was entered
    EXPECT_EQ(platform_.console_setups, 0);
  }
}

TEST_F(UnattendedTest, StandardInputAndOutput) {
  const std::string expected = DialogueOutput("2\n\n", "/work/lists/refs.rtf");
  // A source on standard input has no folder of its own, so the control file is looked for in the
  // current one.
  platform_.current = "/work/lists";
  // A source on standard input writes to standard output; -o - does so too.
  RunResult result = RunWith({"--style", "2", "-"}, std::string(kRefs));
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, expected);
  result = RunWith({"--style", "2", "-o", "-", "refs.txt"});
  EXPECT_EQ(result.out, expected);
  // An output named by -o takes a source from standard input.
  result = RunWith({"--style", "2", "-o", "/work/std.rtf", "-"}, std::string(kRefs));
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(platform_.files["/work/std.rtf"], expected);
}

// Each line is the number that --style accepts, a tab and the name.
TEST_F(UnattendedTest, ListStylesAndTheControlOption) {
  RunResult result = RunWith({"--list-styles", "lists/refs.txt"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "1\tFirst style\n2\t Second style \n");
  // The two blank lines are format lines of the style, not its end: with the name and the three
  // lines after them they make up its six lines.
  platform_.files["/work/Other.txt"] = "***\nOnly\n\n\nJ*J!\nD*D!\nB*B!\n***\n";
  // The name after --control is resolved from /work, and it takes the place of the control file
  // beside the source.
  result = RunWith({"--list-styles", "--control", "Other.txt", "-"});
  EXPECT_EQ(result.out, "1\tOnly\n");
}

// A failed run gives status 1 and a single line. A wrong command line gives status 2 and adds the
// usage line.
TEST_F(UnattendedTest, FailuresAreOneLineOnStandardError) {
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string err;
  };
  // The dialogue's messages are joined into one line, with the file in brackets at the end. The
  // line break in miss\ning.txt is printed as \x0a, so a file name cannot split the message.
  const Case cases[] = {
      {{"--style", "3", "lists/refs.txt"},
       1,
       "quillmark: the control file lists/Quillmark.txt has no style '3' (2 styles; "
       "--list-styles shows them)\n"},
      {{"--style", "Third", "lists/refs.txt"},
       1,
       "quillmark: the control file lists/Quillmark.txt has no style 'Third' (2 styles; "
       "--list-styles shows them)\n"},
      {{"--split", "1", "lists/refs.TXT"},
       1,
       "quillmark: The source file must have extension .txt (lists/refs.TXT)\n"},
      {{"--split", "1", "lists/missing.txt"},
       1,
       "quillmark: The source file seems to be used by another process (lists/missing.txt: No "
       "such file or directory)\n"},
      {{"--split", "1", "refs.txt"},
       1,
       "quillmark: The program requires the control file Quillmark.txt located in the same "
       "folder as the source file. (Quillmark.txt)\n"},
      // A control file that --control names gets the system's reason; the one
      // beside the source (above) keeps the dialogue's message.
      {{"--split", "1", "--control", "nothere.txt", "lists/refs.txt"},
       1,
       "quillmark: cannot open nothere.txt: No such file or directory\n"},
      // A name with a control byte stays on one line.
      {{"--split", "1", "lists/miss\ning.txt"},
       1,
       "quillmark: The source file seems to be used by another process (lists/miss\\x0aing.txt: "
       "No such file or directory)\n"},
      {{"--split", "1"},
       1,
       "quillmark: The program can be launched dragging the icon of the source file onto the "
       "icon of the program. (ZRW1994-2013test.txt)\n"},
      {{"--split", "1", "-o", "lists/refs.txt", "lists/refs.txt"},
       1,
       "quillmark: The file: lists/refs.txt seems to be used by another process\n"},
      {{"--split", "1", "-o", "nowhere/x.txt", "lists/refs.txt"},
       1,
       "quillmark: The file: nowhere/x.txt seems to be used by another process (Permission "
       "denied)\n"},
      {{"--split", "5"},
       2,
       "quillmark: --split takes 1, 2 or 3\n" + std::string(UsageLine()) + "\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    // Kept as a full copy, so that a changed, added or removed file shows after the failure.
    const auto files_before = platform_.files;
    const RunResult result = RunWith(c.args);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(platform_.files, files_before);
  }
}

// --mark and --review --mark weigh a list's references together unless
// told not to, and the page shows the proposals the copy holds.
TEST_F(UnattendedTest, MarkingWeighsTheListsLayout) {
  std::string list;
  // The list is built with CRLF line ends, including one after the last reference.
  for (const std::string_view line : test::kOneStyleList) list += std::string(line) + "\r\n";
  platform_.files["/work/lists/list.txt"] = list;
  struct Case {
    std::vector<std::string> options;
    std::string_view copy, page;
  };
  // Weighed with the rest of the list, U.S. belongs to the P field, so the mark stands before it.
  // With --no-list-layout the mark moves to SETES and U.S. stays outside the field.
  const Case cases[] = {
      {{}, "*PU.S. SETES EDITIONS, ", "<td data-field=\"P\">U.S. SETES EDITIONS</td>"},
      {{"--no-list-layout"}, "U.S. *PSETES EDITIONS, ", "<td data-field=\"P\">SETES EDITIONS</td>"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> mark = {"--mark"};
    mark.insert(mark.end(), c.options.begin(), c.options.end());
    mark.push_back("/work/lists/list.txt");
    ASSERT_EQ(RunWith(mark).status, 0);
    EXPECT_NE(platform_.files["/work/lists/list_marked.txt"].find(c.copy), std::string::npos);
    // The second run repeats the same options with --review in front, so its page must show the
    // same choice as the marked copy. No output is erased between cases, since unattended runs
    // replace it.
    mark.insert(mark.begin(), "--review");
    ASSERT_EQ(RunWith(mark).status, 0);
    EXPECT_NE(platform_.files["/work/lists/list_review.html"].find(c.page), std::string::npos);
  }
}

}  // namespace
}  // namespace quillmark
