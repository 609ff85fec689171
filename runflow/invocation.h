#ifndef QUILLMARK_RUNFLOW_INVOCATION_H_
#define QUILLMARK_RUNFLOW_INVOCATION_H_

#include <cstddef>
#include <string>

namespace quillmark {

/// What the command line asked for, beyond the mode itself. Every
/// non-interactive mode (a style or split form chosen by option, --export,
/// --mark, --review) takes its files from here and asks nothing.
struct Invocation {
  /// The source as typed; empty for the built-in default name; "-" for
  /// standard input.
  std::string source;
  /// -o / --output; empty for the mode's usual name beside the source; "-"
  /// for standard output.
  std::string output;
  /// --control; empty for "Quillmark.txt" in the source's folder (the
  /// current folder when the source is standard input).
  std::string control;
  /// --threads; 0 lets the program choose.
  int threads = 0;
  /// --mark weighs the references of a stretch of the list together, the
  /// doubtful ones with the layout of their neighbours as evidence; false
  /// with --no-list-layout.
  bool list_layout = true;
  /// --initials: --mark writes full given names in name lists as initials.
  bool initials = false;
  /// Bytes of source per chunk of the parallel conversion; 0 for the usual
  /// size. No option sets it: it comes from RunTuning (runflow/run.h).
  std::size_t chunk_size = 0;
};

}  // namespace quillmark

#endif  // QUILLMARK_RUNFLOW_INVOCATION_H_
