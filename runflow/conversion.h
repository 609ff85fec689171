#ifndef QUILLMARK_RUNFLOW_CONVERSION_H_
#define QUILLMARK_RUNFLOW_CONVERSION_H_

namespace quillmark {

class LineReader;
class OutputFile;
struct ControlFile;

/// The two menu choices of a run.
struct RunChoice {
  int run_mode = 0;    // 0 split reference; 1.. the number of the chosen style
  int split_form = 0;  // 1 marked paragraph, 2 reference table, 3 Excel row; 0 in style mode
};

/// Writes the whole output document: the header of the chosen form, one
/// record per reference of `source` (reference lines, marked paragraphs and
/// reference-table blocks), and the RTF trailer in style mode. Streams: one
/// record at a time, output written in chunks. Throws what `output` throws.
/// REQUIRES: a style `run_mode` names an entry of `control.styles`.
void ConvertDocument(LineReader& source, const ControlFile& control, RunChoice choice,
                     OutputFile& output);

}  // namespace quillmark

#endif  // QUILLMARK_RUNFLOW_CONVERSION_H_
