#ifndef QUILLMARK_ENGINE_EXPORT_DOCUMENT_H_
#define QUILLMARK_ENGINE_EXPORT_DOCUMENT_H_

#include <cstddef>

#include "engine/encoding.h"
#include "engine/parallel.h"
#include "output/export_formats.h"

namespace quillmark {

class ByteSource;
class OutputFile;
struct ControlFile;

/// Writes every reference of `source`, read as the other modes read them, as
/// one entry of `format` in source order, with keys unique in the document.
/// The keys are given as the bytes are written, so the document is the same
/// on any number of threads (see ConvertInOrder). A source of another
/// `encoding` than Windows-1252 yields its typed form (TextForm::kTyped): each
/// line is parsed as the conversion reads it, and the "?" of its texts get
/// back the characters they stand for where the line as typed shows them
/// (TypedRestorer). Returns how many "?" the entries hold for want of a
/// typed character. Throws what reading or writing throws.
std::size_t ExportDocument(ByteSource& source, const ControlFile& control, ExportFormat format,
                           const ParallelOptions& options, OutputFile& output,
                           TextEncoding encoding = TextEncoding::kWindows1252);

}  // namespace quillmark

#endif  // QUILLMARK_ENGINE_EXPORT_DOCUMENT_H_
