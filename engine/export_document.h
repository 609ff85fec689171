#ifndef QUILLMARK_ENGINE_EXPORT_DOCUMENT_H_
#define QUILLMARK_ENGINE_EXPORT_DOCUMENT_H_

#include "engine/parallel.h"
#include "output/export_formats.h"

namespace quillmark {

class ByteSource;
class OutputFile;
struct ControlFile;

/// Writes every reference of `source` (reference lines, marked paragraphs
/// and reference-table blocks, read as the other modes read them) as one
/// entry of `format`, in source order, none left out; keys are unique in the
/// document. The entries are made on `options.threads` threads (see
/// ConvertInOrder); the keys are given in source order as the bytes are
/// written, so the document is the same for any thread count. Memory: the
/// chunks in flight and a slot per distinct key base. Throws what reading `source`
/// or writing `output` throws.
void ExportDocument(ByteSource& source, const ControlFile& control, ExportFormat format,
                    const ParallelOptions& options, OutputFile& output);

}  // namespace quillmark

#endif  // QUILLMARK_ENGINE_EXPORT_DOCUMENT_H_
