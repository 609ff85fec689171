#ifndef QUILLMARK_RUNFLOW_UNATTENDED_H_
#define QUILLMARK_RUNFLOW_UNATTENDED_H_

#include <iosfwd>

namespace quillmark {

class Platform;
struct Options;

/// A run whose mode the command line chose: --list-styles, --style, --split
/// or --export. It asks nothing and waits for nothing; the console is not
/// set up. The output (or the style list) is the only thing written to
/// `out`; failures are told in one line on `err`. A style or split form
/// writes exactly the bytes the dialogue writes for the same choice.
/// Returns the exit status: 0 when done, 1 after a failure.
/// REQUIRES: options.action is one of the four modes above.
int RunUnattended(const Options& options, Platform& platform, std::istream& in, std::ostream& out,
                  std::ostream& err);

}  // namespace quillmark

#endif  // QUILLMARK_RUNFLOW_UNATTENDED_H_
