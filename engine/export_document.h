#ifndef QUILLMARK_ENGINE_EXPORT_DOCUMENT_H_
#define QUILLMARK_ENGINE_EXPORT_DOCUMENT_H_

#include "engine/parallel.h"
#include "output/export_formats.h"

namespace quillmark {

class ByteSource;
class OutputFile;
struct ControlFile;

/// Writes every reference of `source`, read as the other modes read them, as
/// one entry of `format` in source order, with keys unique in the document.
/// The keys are given as the bytes are written, so the document is the same
/// on any number of threads (see ConvertInOrder). Throws what reading or
/// writing throws.
void ExportDocument(ByteSource& source, const ControlFile& control, ExportFormat format,
                    const ParallelOptions& options, OutputFile& output);

}  // namespace quillmark

#endif  // QUILLMARK_ENGINE_EXPORT_DOCUMENT_H_
