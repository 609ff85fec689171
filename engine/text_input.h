#ifndef QUILLMARK_ENGINE_TEXT_INPUT_H_
#define QUILLMARK_ENGINE_TEXT_INPUT_H_

#include <cstddef>
#include <memory>
#include <string>

#include "parsing/line_reader.h"

namespace quillmark {

class TranscodingSource;

/// A text file open for reading, yielding Windows-1252 bytes.
struct TextInput {
  std::unique_ptr<ByteSource> file;
  const TranscodingSource* converted = nullptr;  // `file` itself, when it converts

  /// Characters read so far that had no Windows-1252 form (read as "?").
  std::size_t unmappable() const;
};

/// Reads `file` as text: a UTF-8 or UTF-16 file is recognised in a first
/// pass and converted while it is read; any other file is read as it stands.
/// The file is opened once: after the first pass it goes back to its start,
/// and a source that cannot (a pipe) has the bytes of that pass kept in
/// memory and read again from there.
TextInput ReadText(std::unique_ptr<ByteSource> file);

}  // namespace quillmark

#endif  // QUILLMARK_ENGINE_TEXT_INPUT_H_
