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

/// One whole run, chosen by the arguments `args` (runflow/options.h).
/// Without a mode option it is the console dialogue: console set-up, source
/// file from `args` (or the built-in name), control file, menus, output name,
/// conversion and report; it reads `in` and writes `out`, and a failure that
/// has no console message of its own is named in one line on `err`. With a
/// mode option (--style, --split, --export, ...) it asks nothing and writes
/// to `out` only the output or the list that was asked for.
/// Returns the exit status: 0 after a finished run or when the user resigns
/// at a menu, 1 after a failure message or an unexpected failure, 2 after a
/// wrong or unknown option (with one line of usage on `err`). Running out of
/// memory anywhere ends the run with "quillmark: out of memory" on `err` and
/// status 1, its unfinished output removed and an earlier one left as it was.
int Run(const std::vector<std::string>& args, Platform& platform, std::istream& in,
        std::ostream& out, std::ostream& err, const RunTuning& tuning = {});

}  // namespace quillmark

#endif  // QUILLMARK_RUNFLOW_RUN_H_
