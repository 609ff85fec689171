// The options target: any command line, run in memory against a small list
// and control file, ends with 0, 1 or 2 and says why in the agreed form.

#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/checks.h"
#include "runflow/options.h"
#include "runflow/run.h"
#include "tests/runflow/fake_platform.h"

namespace quillmark::fuzz {

namespace {

// Splits the fuzz input into arguments, parses them, then runs the program with them on an
// in-memory platform and judges its exit status, its streams and its files. The parse result is
// the yardstick for the run: status 2 must come exactly when parsing reported an error. The
// platform's files are copied before the run, because the later checks compare against that copy.
// An empty return value means the input passed; otherwise the text names the first rule broken.
constexpr std::string_view kControl =
    "Journal of Cells=J. Cells\r\n"
    "*** end of abbreviations\r\n"
    "Author-date\r\n"
    "100 . !, ! and !, !, !, and !\r\n"
    "111 ! !, !, !, !, !\r\n"
    "J*A! (*Y).! *T.! *Ji! *Vb!, *S!#-*F!. http:*U!\r\n"
    "D*A! (*Y).! *T.! In: *E (eds)! *D!, pp. *S!#-*F!\r\n"
    "B*A! (*Y).! *Bi.!\r\n"
    "\r\n"
    "Compact\r\n"
    "111 ! !, !, !, !, !\r\n"
    "101 .!, ! & !, !, !, & !\r\n"
    "J*A!, *Ji!, *V!, *S!.\r\n"
    "D*A!, *T!, in *D!, *S!#-*F!\r\n"
    "B*A!, *B! (*Y)!\r\n"
    "***\r\n";

constexpr std::string_view kList =
    "Oak A., Elm B. (2001) Growth of cells. *JJournal of Cells 12:34-56\r\n"
    "Ash C. 1999. *BThe book of cells. City Press\r\n"
    "Birch D. (2005) Chapter. *DIn: Ash C. (ed.) Book. Press, pp. 5-9 http://x.org\r\n"
    "no container here 2001\r\n";

// Cuts the input at its NUL bytes. There is always at least one argument: empty input gives a
// single empty string, and a NUL at the very end adds an empty argument after it.
std::vector<std::string> Arguments(std::string_view input) {
  std::vector<std::string> args;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = input.find('\0', start);
    args.emplace_back(input.substr(start, end == std::string_view::npos ? end : end - start));
    if (end == std::string_view::npos) return args;
    start = end + 1;
  }
}

// True when `errors` is whole lines and the last one tells a failure.
bool EndsWithReason(std::string_view errors) {
  if (errors.empty() || !errors.ends_with('\n')) return false;
  // Starting before the final line break finds the one that precedes the last line. For a lone
  // line break the start wraps round to npos, the search finds index 0, and the empty remainder
  // fails the prefix test.
  const std::size_t last = errors.rfind('\n', errors.size() - 2);
  return errors.substr(last == std::string_view::npos ? 0 : last + 1).starts_with("quillmark: ");
}

}  // namespace

std::string CheckOptions(std::string_view input) {
  const std::vector<std::string> args = Arguments(input);
  const ParsedOptions parsed = ParseOptions(args);
  if (parsed.error.find('\n') != std::string::npos) return "an error of more than one line";
  if (ParseOptions(args).error != parsed.error) return "the same arguments parsed twice differ";

  FakePlatform platform;
  platform.folders.insert("/work/sub");
  platform.files["/work/refs.txt"] = std::string(kList);
  platform.files["/work/Quillmark.txt"] = std::string(kControl);
  platform.files["/work/sub/refs.txt"] = std::string(kList);
  platform.files["/work/old.rtf"] = "old";
  const std::map<std::string, std::string> files_before = platform.files;

  std::istringstream in{std::string(kList)};
  std::ostringstream out;
  std::ostringstream err;
  const int status = Run(args, platform, in, out, err);
  const std::string errors = err.str();

  if (status != 0 && status != 1 && status != 2) return "exit status " + std::to_string(status);
  if ((status == 2) != !parsed.error.empty()) {
    return "exit status " + std::to_string(status) + " for the argument error \"" + parsed.error +
           "\"";
  }
  if (status == 2) {
    // The whole error stream must match, so an extra message fails as surely as a missing usage
    // line.
    const std::string expected =
        "quillmark: " + parsed.error + "\n" + std::string(UsageLine()) + "\n";
    if (errors != expected) return "an argument error without its usage line: " + errors;
    if (!out.str().empty()) return "an argument error wrote to standard output";
    if (platform.files != files_before) return "an argument error changed a file";
    return {};
  }
  if (parsed.options.action == Action::kHelp && out.str() != HelpText())
    return "--help shows no help";
  if (parsed.options.action != Action::kDialogue && status == 1 && !EndsWithReason(errors)) {
    return "exit status 1 without its reason: " + errors;
  }
  // A run writes at most its one output, and a failed one none.
  int changed = 0;
  for (const auto& [path, bytes] : platform.files) {
    const auto before = files_before.find(path);
    // A new path counts as a change just like new bytes under an old one. Deleted files do not
    // show up here, so the next loop looks for them from the other side.
    if (before == files_before.end() || before->second != bytes) ++changed;
  }
  for (const auto& [path, bytes] : files_before) {
    if (platform.files.count(path) == 0) return "the file " + path + " disappeared";
  }
  if (changed > 1) return std::to_string(changed) + " files changed";
  if (changed > 0 && status != 0) return "a failed run changed a file";
  return {};
}

}  // namespace quillmark::fuzz
