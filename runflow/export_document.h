#ifndef QUILLMARK_RUNFLOW_EXPORT_DOCUMENT_H_
#define QUILLMARK_RUNFLOW_EXPORT_DOCUMENT_H_

#include "output/export_formats.h"

namespace quillmark {

class LineReader;
class OutputFile;
struct ControlFile;

/// Writes every reference of `source` (reference lines, marked paragraphs
/// and reference-table blocks, read as the other modes read them) as one
/// entry of `format`, in source order, none left out; keys are unique in the
/// document. Streams one record at a time, output written in chunks; the
/// keys given so far are the only state that grows. Throws what `output`
/// throws.
void ExportDocument(LineReader& source, const ControlFile& control, ExportFormat format,
                    OutputFile& output);

}  // namespace quillmark

#endif  // QUILLMARK_RUNFLOW_EXPORT_DOCUMENT_H_
