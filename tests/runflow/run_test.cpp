/*
 * Drives the program through Run with typed answers in one input stream, then compares the console
 * text, the error text, the exit status and the files of the fake platform. The fixture puts two
 * files into /work, the control file and the source, and the tests add folders, locks or older
 * outputs to these. An answer string has to follow the order of the dialogue: style, form of a
 * split, overwrite question, closing ENTER. Files stay on the platform between the runs of one
 * test, so an output left by one run makes the next ask about overwriting and shifts the answers
 * that follow.
 */
#include "runflow/run.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "output/rtf.h"
#include "output/split_forms.h"
#include "tests/runflow/run_fixture.h"

namespace quillmark {
namespace {

// Compares the complete console text, so an added, missing or reordered line fails here. The
// answers are style 1 and the closing ENTER.
TEST_F(RunTest, WholeStyleRunTranscript) {
  const RunResult result = RunWith({"refs.txt"}, "1\n\n");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.console, std::string(kGreeting) + std::string(kStyleMenu) +
                                std::string(kPrompt) + Report("/work/refs.rtf"));
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(platform_.console_setups, 1);
  // Counted before the lookup below, because indexing the map would itself create a missing entry.
  ASSERT_EQ(platform_.files.count("/work/refs.rtf"), 1u);
  const std::string& rtf = platform_.files["/work/refs.rtf"];
  EXPECT_TRUE(rtf.starts_with(std::string(kRtfHeader) + "\r\n"));
  // The first \par ends the converted reference; the second, with the brace, closes the document.
  EXPECT_TRUE(rtf.ends_with("\\par\r\n\\par}\r\n"));
}

// The first 0 chooses SPLITREF. The substyles run from 1 to 3, so the next 0 and the 4 are
// refused, and each brings back the prompt alone, without the menu. The 3 then selects the Excel
// row, and the blank line answers the closing ENTER.
TEST_F(RunTest, SplitRunAsksForTheForm) {
  const RunResult result = RunWith({"refs.txt"}, "0\n0\n4\n3\n\n");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.console, std::string(kGreeting) + std::string(kStyleMenu) +
                                std::string(kPrompt) + std::string(kSplitMenu) +
                                std::string(kPrompt) + std::string(kPrompt) + std::string(kPrompt) +
                                Report("/work/refs.xls"));
  EXPECT_TRUE(platform_.files["/work/refs.xls"].starts_with(std::string(kExcelHeaderRow) + "\r\n"));
}

// An answer that does not read as a number resigns, while a number outside the menu is asked for
// again. A leading blank, sign, $ or x is accepted before the digits, but a trailing blank spoils
// the number. An input that ends at the prompt resigns too.
TEST_F(RunTest, MenuAnswersFollowTheNumberRule) {
  struct Case {
    std::string answers;
    int prompts;          // how often the style prompt was shown
    std::string written;  // the file written, or "" when the run resigned
  };
  // With styles 0 to 2 on offer, -1 and 3 are both refused and the following 1 is taken, which
  // makes three prompts. In the rows that start with a form of 0, the second line chooses the
  // split form. The rows that write a file supply no closing ENTER, and the run still ends with
  // status 0.
  const Case cases[] = {
      {"X\n", 1, ""},
      {"x\n", 1, ""},
      {"Q\n", 1, ""},
      {"\n", 1, ""},
      {"2 \n", 1, ""},
      {"", 1, ""},
      {" 2\n", 1, "refs.rtf"},
      {"$2\n", 1, "refs.rtf"},
      {"x2\n", 1, "refs.rtf"},
      {"-1\n3\n1\n", 3, "refs.rtf"},
      {"+0\n1\n", 1, "refs_m.txt"},
      {"-0\n2\n", 1, "refs_t.txt"},
      {"$0\n3\n", 1, "refs.xls"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answers);
    // All four possible outputs go, both to keep the overwrite question away and because the count
    // of files below relies on it.
    platform_.files.erase("/work/refs.rtf");
    platform_.files.erase("/work/refs_m.txt");
    platform_.files.erase("/work/refs_t.txt");
    platform_.files.erase("/work/refs.xls");
    const RunResult result = RunWith({"refs.txt"}, c.answers);
    EXPECT_EQ(result.status, 0);
    // The substyle menu uses the same prompt text, so only the part before it is counted. When
    // that menu is absent, find gives npos and substr keeps the whole console.
    const std::string before_split =
        result.console.substr(0, result.console.find(" Available substyles"));
    std::size_t prompts = 0;
    for (std::size_t at = before_split.find(kPrompt); at != std::string::npos;
         at = before_split.find(kPrompt, at + 1)) {
      ++prompts;
    }
    EXPECT_EQ(prompts, static_cast<std::size_t>(c.prompts));
    if (c.written.empty()) {
      // A run that resigned stops right after the prompt, with no report and no closing question.
      EXPECT_TRUE(result.console.ends_with(kPrompt));
      // The two files are the control file and the source of the fixture.
      EXPECT_EQ(platform_.files.size(), 2u);
    } else {
      EXPECT_EQ(platform_.files.count("/work/" + c.written), 1u);
    }
  }
}

// Checks each failure by its exact text, which also fixes the order of the checks: faults of the
// argument or the control file come before the greeting, a source that cannot be opened comes
// after it.
TEST_F(RunTest, FailureMessages) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string console;
    std::string err = "";  // the system's reason for a file that cannot be opened
  };
  const std::string in_use_tail =
      " seems to be used by another process,\n"
      " press ENTER for escape, close this process and try again!";
  // The extension is compared with its case, so refs.TXT is refused. A folder that does not exist
  // gives the same message as one without a control file. Only the missing source also puts the
  // system's reason on the error stream.
  const Case cases[] = {
      {"no argument, no default source",
       {},
       "\n The program can be launched dragging the icon\n"
       " of the source file onto the icon of the program.\n\n"
       " Please press ENTER for escape!"},
      {"upper-case extension",
       {"refs.TXT"},
       "\n The source file must have extension .txt\n"
       " Please press ENTER for escape and try again!"},
      {"no extension",
       {"/work/refs"},
       "\n The source file must have extension .txt\n"
       " Please press ENTER for escape and try again!"},
      {"folder without control file",
       {"/empty/refs.txt"},
       "\n The program requires the control file Quillmark.txt\n"
       " located in the same folder as the source file.\n\n"
       " Please press ENTER for escape, find the control file, and try again!"},
      {"folder that cannot be entered",
       {"/nowhere/refs.txt"},
       "\n The program requires the control file Quillmark.txt\n"
       " located in the same folder as the source file.\n\n"
       " Please press ENTER for escape, find the control file, and try again!"},
      {"missing source",
       {"other.txt"},
       std::string("\n Welcome to the Quillmark!\n The source is other.txt\n"
                   "\n The source file seems to be used by another process,\n"
                   " press ENTER for escape, close this process and try again!"),
       "quillmark: cannot open other.txt: No such file or directory\n"},
  };
  // Makes /empty a folder that can be entered but holds no control file; /nowhere stays unknown to
  // the platform.
  platform_.folders.insert("/empty");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A run moves into the folder of its argument, so without this the relative names of later
    // cases would be looked up in the wrong place.
    platform_.current = "/work";
    const RunResult result = RunWith(c.args, "\n");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.console, c.console);
    EXPECT_EQ(result.err, c.err);
  }

  platform_.current = "/work";
  // The control file now exists but cannot be opened, which has to give another message than a
  // missing one.
  platform_.locked.insert("/work/Quillmark.txt");
  RunResult result = RunWith({"refs.txt"}, "\n");
  EXPECT_EQ(result.console,
            "\n The control file seems to be used by another process,\n"
            " press ENTER for escape, close this process and try again!");
  platform_.locked.clear();

  // The lock on the output shows only after the style is chosen, so the greeting and the menu come
  // before the message.
  platform_.locked.insert("/work/refs.rtf");
  result = RunWith({"refs.txt"}, "1\n\n");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "quillmark: cannot write refs.rtf: Permission denied\n");
  EXPECT_EQ(result.console, std::string(kGreeting) + std::string(kStyleMenu) +
                                std::string(kPrompt) + "\n The file: refs.rtf\n" + in_use_tail);
}

// Without an argument the run looks for a fixed file name in the current folder, and the output
// keeps that name with the extension .rtf.
TEST_F(RunTest, DefaultSourceInCurrentFolder) {
  platform_.files["/work/ZRW1994-2013test.txt"] = "Oak A. 1999. *BBook\r\n";
  const RunResult result = RunWith({}, "2\n\n");
  EXPECT_EQ(result.status, 0);
  EXPECT_NE(result.console.find(" The source is ZRW1994-2013test.txt\n"), std::string::npos);
  EXPECT_EQ(platform_.files.count("/work/ZRW1994-2013test.rtf"), 1u);
}

// The control file is put into /data as well, because the run looks for it beside the source. The
// output also lands there, not in the folder the run started from.
TEST_F(RunTest, ArgumentFolderBecomesCurrentFolder) {
  platform_.folders.insert("/data");
  platform_.files["/data/Quillmark.txt"] = std::string(kControl);
  platform_.files["/data/list.txt"] = "Oak A. 1999. *BBook\r\n";
  const RunResult result = RunWith({"/data/list.txt"}, "1\n\n");
  EXPECT_EQ(result.status, 0);
  EXPECT_TRUE(result.console.ends_with(Report("/data/list.rtf")));
  EXPECT_EQ(platform_.files.count("/data/list.rtf"), 1u);
}

// An existing output is replaced only after a blank answer; any other text is taken as a new name.
TEST_F(RunTest, OverwriteQuestion) {
  const std::string in_use_tail =
      " seems to be used by another process,\n"
      " press ENTER for escape, close this process and try again!";
  const std::string question =
      " The program is going to write results into the file\n"
      "    refs.rtf\n"
      " There exists a previous version of this file\n"
      " If you wish to overwrite it then press ENTER,\n"
      " otherwise write a new name for the output file: \n"
      "    ";
  struct Case {
    std::string answers;
    std::string written;
  };
  // A line holding one blank counts as ENTER. A name without an extension gets .rtf, new.doc keeps
  // its own, and the blanks around new are kept, which gives the file name " new .rtf".
  const Case cases[] = {
      {"1\n\n\n", "refs.rtf"},       {"1\n \n\n", "refs.rtf"},      {"1\nnew\n\n", "new.rtf"},
      {"1\nnew.doc\n\n", "new.doc"}, {"1\n new \n\n", " new .rtf"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answers);
    // Puts the older file back, since the cases that overwrite it would otherwise leave converted
    // text for the next one.
    platform_.files["/work/refs.rtf"] = "old";
    const RunResult result = RunWith({"refs.txt"}, c.answers);
    EXPECT_EQ(result.status, 0);
    // The question stands here once, so a typed name that is still free is used without a second
    // question.
    EXPECT_EQ(result.console, std::string(kGreeting) + std::string(kStyleMenu) +
                                  std::string(kPrompt) + question + Report("/work/" + c.written));
    EXPECT_TRUE(platform_.files["/work/" + c.written].starts_with(kRtfHeader));
    if (c.written != "refs.rtf") {
      EXPECT_EQ(platform_.files["/work/refs.rtf"], "old");
    }
  }

  // A typed name that names an existing file is asked about in turn; ENTER
  // then replaces that file, and the end of input leaves every file as it was.
  const auto asked = [](const std::string& name) {
    return " The program is going to write results into the file\n    " + name +
           "\n There exists a previous version of this file\n"
           " If you wish to overwrite it then press ENTER,\n"
           " otherwise write a new name for the output file: \n    ";
  };
  struct Retyped {
    std::string answers;
    std::string after_menu;  // the console from the first question on
    std::string written;     // "" when no file may change
  };
  // In the third row, other leads to other.rtf, which exists and is asked about; refs leads back
  // to refs.rtf, which is asked about again, and the single blank accepts it. The fourth row runs
  // out of input at the second question. In the last, ENTER agrees to overwrite refs.txt, but that
  // is the source, so the run refuses it.
  const Retyped retyped[] = {
      {"1\nother\n\n\n", asked("refs.rtf") + asked("other.rtf") + Report("/work/other.rtf"),
       "other.rtf"},
      {"1\nother\nthird\n\n", asked("refs.rtf") + asked("other.rtf") + Report("/work/third.rtf"),
       "third.rtf"},
      {"1\nother\nrefs\n \n\n",
       asked("refs.rtf") + asked("other.rtf") + asked("refs.rtf") + Report("/work/refs.rtf"),
       "refs.rtf"},
      {"1\nother.rtf\n", asked("refs.rtf") + asked("other.rtf"), ""},
      {"1\nrefs.txt\n\n",
       asked("refs.rtf") + asked("refs.txt") + "\n The file: refs.txt\n" + in_use_tail, ""},
  };
  for (const Retyped& c : retyped) {
    SCOPED_TRACE(c.answers);
    // Each case needs refs.rtf and other.rtf present and third.rtf absent, or the number of
    // questions would change.
    platform_.files["/work/refs.rtf"] = "old";
    platform_.files["/work/other.rtf"] = "other";
    platform_.files.erase("/work/third.rtf");
    const RunResult result = RunWith({"refs.txt"}, c.answers);
    // An empty written marks the cases that end without an output, and these must report failure.
    EXPECT_EQ(result.status, c.written.empty() ? 1 : 0);
    EXPECT_EQ(result.console, std::string(kGreeting) + std::string(kStyleMenu) +
                                  std::string(kPrompt) + c.after_menu);
    const std::pair<std::string, std::string> earlier[] = {{"refs.rtf", "old"},
                                                           {"other.rtf", "other"}};
    // Whichever file the case did not write must still hold its older content, even if the run
    // asked about it on the way.
    for (const auto& [name, content] : earlier) {
      if (name != c.written) {
        EXPECT_EQ(platform_.files["/work/" + name], content) << name;
      }
    }
    if (!c.written.empty()) {
      EXPECT_TRUE(platform_.files["/work/" + c.written].starts_with(kRtfHeader));
    }
  }

  // In split mode a typed name gets no extension.
  platform_.files["/work/refs_m.txt"] = "old";
  // The answers are SPLITREF, form 1, the new name and the closing ENTER; the name is used as
  // typed, giving /work/new.
  RunResult result = RunWith({"refs.txt"}, "0\n1\nnew\n\n");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(platform_.files.count("/work/new"), 1u);
  EXPECT_EQ(platform_.files["/work/refs_m.txt"], "old");
}

// The input stops after the style number. The end of input must not pass for the blank line that
// permits overwriting, although at the closing ENTER it does no harm.
TEST_F(RunTest, InputEndingAtTheOverwriteQuestionKeepsTheFile) {
  platform_.files["/work/refs.rtf"] = "old";
  const RunResult result = RunWith({"refs.txt"}, "1\n");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(platform_.files["/work/refs.rtf"], "old");
  EXPECT_NE(result.err.find("refs.rtf"), std::string::npos);
}

TEST_F(RunTest, NeverWritesTheSourceOrTheControlFile) {
  const std::string source = platform_.files["/work/refs.txt"];
  // Brings up the overwrite question, which is the place where another name can be typed.
  platform_.files["/work/refs.rtf"] = "old";
  // The source is given by its relative and by its full name, so comparing the typed text with the
  // argument would not be enough to recognise it.
  for (const char* typed : {"refs.txt", "/work/refs.txt", "Quillmark.txt"}) {
    SCOPED_TRACE(typed);
    // The typed file exists and is asked about in turn; the blank line agrees, and the refusal
    // comes only then.
    const RunResult result = RunWith({"refs.txt"}, std::string("1\n") + typed + "\n\n");
    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(
        result.console.ends_with(std::string("\n The file: ") + typed +
                                 "\n seems to be used by another process,\n"
                                 " press ENTER for escape, close this process and try again!"));
    EXPECT_EQ(platform_.files["/work/refs.txt"], source);
    EXPECT_EQ(platform_.files["/work/Quillmark.txt"], kControl);
  }
}

// The platform lets the output be named but fails the write. The run must then leave no partial
// new file and keep an older one as it was.
TEST_F(RunTest, FailedWriteIsReportedAndChangesNoFile) {
  platform_.full.insert("/work/refs.rtf");
  RunResult result = RunWith({"refs.txt"}, "1\n\n");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "quillmark: cannot write /work/refs.rtf\n");
  EXPECT_EQ(result.console.find("Converted file"), std::string::npos);
  EXPECT_EQ(platform_.files.count("/work/refs.rtf"), 0u);

  platform_.files["/work/refs.rtf"] = "old";
  // The path is still marked as full. The extra line agrees to overwrite, so the older content
  // survives even after permission to replace it.
  result = RunWith({"refs.txt"}, "1\n\n\n");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(platform_.files["/work/refs.rtf"], "old");
}

// The report must give the full path of the file written, whether the typed name was absolute,
// lacked its extension or was relative to the current folder.
TEST_F(RunTest, ReportNamesTheWrittenFile) {
  platform_.folders.insert("/elsewhere");
  platform_.folders.insert("/work/sub");
  platform_.files["/work/refs.rtf"] = "old";
  struct Case {
    std::string typed;
    std::string reported;
  };
  // The first case creates /elsewhere/out.rtf, and the second arrives at the same name once .rtf
  // is added. It is therefore asked about again, its blank line agrees to overwrite, and the
  // closing ENTER meets the end of input.
  const Case cases[] = {
      {"/elsewhere/out.rtf", "/elsewhere/out.rtf"},
      {"/elsewhere/out", "/elsewhere/out.rtf"},
      {"sub/out.rtf", "/work/sub/out.rtf"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    const RunResult result = RunWith({"refs.txt"}, "1\n" + c.typed + "\n\n");
    EXPECT_EQ(result.status, 0);
    EXPECT_TRUE(result.console.ends_with(Report(c.reported))) << result.console;
  }
}

TEST_F(RunTest, ControlFileFaults) {
  struct Case {
    const char* name;
    std::string control;
    std::string first_line;
  };
  // A style is a name and five lines. The second case stops after the first of these lines, while
  // the third has two complete styles but no closing ***.
  const Case cases[] = {
      {"no first ***", "A=B\r\nC=D\r\n",
       " The control file Quillmark.txt ends before the line *** that"},
      {"style cut off", "***\r\nName\r\nformat\r\n",
       " The control file Quillmark.txt ends inside a style:"},
      {"no last ***", "***\r\n1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n\r\n1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n",
       " The control file Quillmark.txt ends without the line *** that"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform_.files["/work/Quillmark.txt"] = c.control;
    const RunResult result = RunWith({"refs.txt"}, "\n");
    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(result.console.starts_with("\n" + c.first_line + "\n")) << result.console;
    EXPECT_TRUE(result.console.ends_with(
        " Please press ENTER for escape, correct the control file, and try again!"));
    // A faulty control file stops the run before any output is created.
    EXPECT_EQ(platform_.files.size(), 2u);
  }
}

TEST_F(RunTest, StyleMenuRightAlignsNumbers) {
  std::string control = "***\r\n";
  for (int i = 1; i <= 12; ++i) {
    // A blank line stands between two styles, not before the first one.
    if (i > 1) control += "\r\n";
    control += "Style " + std::to_string(i) + "\r\n1\r\n2\r\n3\r\n4\r\n5\r\n";
  }
  control += "***\r\n";
  platform_.files["/work/Quillmark.txt"] = control;
  const RunResult result = RunWith({"refs.txt"}, "X\n");
  // Numbers are padded to one width, so 9 has eight blanks before it and 10 has seven.
  EXPECT_NE(result.console.find("\n        9 = Style 9\n       10 = Style 10\n"
                                "       11 = Style 11\n       12 = Style 12\n"),
            std::string::npos);
}

// Both options answer at once: they need no input, and the console is not set up for a dialogue.
TEST_F(RunTest, HelpAndVersion) {
  RunResult result = RunWith({"--help"}, "");
  EXPECT_EQ(result.status, 0);
  EXPECT_TRUE(result.console.starts_with("Usage: quillmark"));
  result = RunWith({"--version"}, "");
  EXPECT_EQ(result.status, 0);
  EXPECT_TRUE(result.console.starts_with("Quillmark beta 20131218 QZ"));
  EXPECT_EQ(platform_.console_setups, 0);
}

}  // namespace
}  // namespace quillmark
