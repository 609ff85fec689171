#ifndef QUILLMARK_ENGINE_TEXT_INPUT_H_
#define QUILLMARK_ENGINE_TEXT_INPUT_H_

#include <cstddef>
#include <memory>
#include <string>

#include "engine/encoding.h"
#include "parsing/line_reader.h"

namespace quillmark {

/// A text file open for reading, yielding Windows-1252 bytes (or the text's
/// typed form, when asked for).
struct TextInput {
  std::unique_ptr<ByteSource> file;
  const TranscodingSource* converted = nullptr;        // `file` itself, when it converts
  TextEncoding encoding = TextEncoding::kWindows1252;  // of the file's bytes
  bool byte_order_mark = false;                        // the file begins with one

  /// Characters read so far that had no Windows-1252 form (read as "?").
  std::size_t unmappable() const;
};

/// Reads `file` as text: a UTF-8 or UTF-16 file is recognised in a first
/// pass and converted while it is read; any other file is read as it stands.
/// The file is opened once: after the first pass it goes back to its start,
/// and a source that cannot (a pipe) has the bytes of that pass kept in
/// memory and read again from there. With TextForm::kTyped the file yields
/// its text as typed (see TextForm).
TextInput ReadText(std::unique_ptr<ByteSource> file, TextForm form = TextForm::kWindows1252);

}  // namespace quillmark

#endif  // QUILLMARK_ENGINE_TEXT_INPUT_H_
