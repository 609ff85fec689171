#ifndef QUILLMARK_RUNFLOW_CONVERSION_H_
#define QUILLMARK_RUNFLOW_CONVERSION_H_

#include "runflow/parallel.h"

namespace quillmark {

class OutputFile;
struct ControlFile;

/// The two menu choices of a run.
struct RunChoice {
  int run_mode = 0;    // 0 split reference; 1.. the number of the chosen style
  int split_form = 0;  // 1 marked paragraph, 2 reference table, 3 Excel row; 0 in style mode
};

/// Writes the whole output document: the header of the chosen form, one
/// record per reference of `source`, and the RTF trailer in style mode. The
/// references are converted on `options.threads` threads with the same bytes,
/// writes and failures as the sequential run (see ConvertInOrder). Throws
/// what reading `source` or writing `output` throws.
/// REQUIRES: a style `run_mode` names an entry of `control.styles`.
void ConvertDocument(ByteSource& source, const ControlFile& control, RunChoice choice,
                     const ParallelOptions& options, OutputFile& output);

}  // namespace quillmark

#endif  // QUILLMARK_RUNFLOW_CONVERSION_H_
