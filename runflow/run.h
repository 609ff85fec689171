#ifndef QUILLMARK_RUNFLOW_RUN_H_
#define QUILLMARK_RUNFLOW_RUN_H_

#include <cstddef>
#include <iosfwd>
#include <string>
#include <vector>

namespace quillmark {

class Platform;

/// What a run takes from its caller rather than from the command line.
struct RunTuning {
  /// Bytes of source per chunk of the parallel conversion; 0 for the usual
  /// size. Tests make it small to cut a small input into many chunks.
  std::size_t chunk_size = 0;
};

/// One whole run as `args` ask (runflow/options.h): the console dialogue on
/// `in` and `out`, or with a mode option a run that asks nothing; a failure
/// without a console message of its own is one line on `err`. Returns the exit
/// status: 0 done or resigned, 1 after a failure, 2 after a wrong option.
/// Lack of memory anywhere ends with "quillmark: out of memory" and 1.
int Run(const std::vector<std::string>& args, Platform& platform, std::istream& in,
        std::ostream& out, std::ostream& err, const RunTuning& tuning = {});

}  // namespace quillmark

#endif  // QUILLMARK_RUNFLOW_RUN_H_
