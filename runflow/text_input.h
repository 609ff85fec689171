#ifndef QUILLMARK_RUNFLOW_TEXT_INPUT_H_
#define QUILLMARK_RUNFLOW_TEXT_INPUT_H_

#include <cstddef>
#include <memory>
#include <string>

#include "parsing/line_reader.h"

namespace quillmark {

class Platform;
class TranscodingSource;

/// A text file open for reading, yielding Windows-1252 bytes.
struct TextInput {
  std::unique_ptr<ByteSource> file;
  const TranscodingSource* converted = nullptr;  // `file` itself, when it converts

  /// Characters read so far that had no Windows-1252 form (read as "?").
  std::size_t unmappable() const;
};

/// Opens `path`: a UTF-8 or UTF-16 file is recognised in a first pass and
/// converted while it is read; any other file is read as it stands. The file
/// is empty when it cannot be opened.
TextInput OpenText(Platform& platform, const std::string& path);

}  // namespace quillmark

#endif  // QUILLMARK_RUNFLOW_TEXT_INPUT_H_
