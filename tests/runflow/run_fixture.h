#ifndef QUILLMARK_TESTS_RUNFLOW_RUN_FIXTURE_H_
#define QUILLMARK_TESTS_RUNFLOW_RUN_FIXTURE_H_

// The fixture of the run tests: a control file of two styles, the dialogue's
// fixed texts, and a run of the program in memory on a fake platform.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "runflow/run.h"
#include "tests/runflow/fake_platform.h"

namespace quillmark {

// One abbreviation and two styles that print the names and the container.
inline constexpr std::string_view kControl =
    "Journal of Cells=J. Cells\r\n"
    "***\r\n"
    "First style\r\n"
    "111 ! !, !, !, !, !\r\n"
    "111 ! !, !, !, !, !\r\n"
    "J*A! *J!\r\n"
    "D*A! *D!\r\n"
    "B*A! *B!\r\n"
    "\r\n"
    "Second style\r\n"
    "111 ! !, !, !, !, !\r\n"
    "111 ! !, !, !, !, !\r\n"
    "J*J!\r\n"
    "D*D!\r\n"
    "B*B!\r\n"
    "***\r\n";

inline constexpr std::string_view kGreeting =
    "\n"
    " Welcome to the Quillmark!\n"
    " The source is refs.txt\n";

inline constexpr std::string_view kStyleMenu =
    " Available styles:\n"
    "        X = RESIGN\n"
    "        0 = SPLITREF\n"
    "        1 = First style\n"
    "        2 = Second style\n";

inline constexpr std::string_view kSplitMenu =
    " Available substyles for splitted reference:\n"
    "        X = RESIGN\n"
    "        1 = Marked paragraph\n"
    "        2 = Ref-table\n"
    "        3 = Excel-row\n";

inline constexpr std::string_view kPrompt = " Write the number (or X): ";

struct RunResult {
  int status;
  std::string console;
  std::string err;
};

class RunTest : public ::testing::Test {
 protected:
  RunTest() {
    platform_.files["/work/Quillmark.txt"] = std::string(kControl);
    platform_.files["/work/refs.txt"] = "Oak A. (2001) Title. *JJournal of Cells 12:34-56\r\n";
  }

  RunResult RunWith(std::vector<std::string> args, const std::string& answers) {
    std::istringstream in(answers);
    std::ostringstream out;
    std::ostringstream err;
    const int status = quillmark::Run(args, platform_, in, out, err);
    return {status, out.str(), err.str()};
  }

  static std::string Report(const std::string& saved_path) {
    return " Converted file is saved as:\n " + saved_path + "\n Everything done, Press ENTER:";
  }

  FakePlatform platform_;
};

}  // namespace quillmark

#endif  // QUILLMARK_TESTS_RUNFLOW_RUN_FIXTURE_H_
