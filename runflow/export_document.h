#ifndef QUILLMARK_RUNFLOW_EXPORT_DOCUMENT_H_
#define QUILLMARK_RUNFLOW_EXPORT_DOCUMENT_H_

#include "output/export_formats.h"
#include "runflow/parallel.h"

namespace quillmark {

class OutputFile;
struct ControlFile;

/// Writes every reference of `source` (reference lines, marked paragraphs
/// and reference-table blocks, read as the other modes read them) as one
/// entry of `format`, in source order, none left out; keys are unique in the
/// document. Streams: the references are converted on `options.threads`
/// threads with the same bytes, writes and failures as on one (see
/// ConvertInOrder); the keys given so far are the only state that grows.
/// Throws what reading `source` or writing `output` throws.
void ExportDocument(ByteSource& source, const ControlFile& control, ExportFormat format,
                    const ParallelOptions& options, OutputFile& output);

}  // namespace quillmark

#endif  // QUILLMARK_RUNFLOW_EXPORT_DOCUMENT_H_
