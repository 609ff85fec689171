#ifndef QUILLMARK_RUNFLOW_ENCODING_H_
#define QUILLMARK_RUNFLOW_ENCODING_H_

#include <cstddef>
#include <memory>
#include <string_view>

#include "parsing/line_reader.h"

namespace quillmark {

/// How the bytes of an input file are to be read.
enum class TextEncoding {
  kWindows1252,  // taken as they stand
  kUtf8,         // a UTF-8 byte-order mark, or valid UTF-8 with a multi-byte sequence
  kUtf16LE,      // byte-order mark FF FE
  kUtf16BE,      // byte-order mark FE FF
};

/// Decides a file's encoding from all of its bytes, fed in order in chunks
/// of any size.
class EncodingDetector {
 public:
  void Feed(std::string_view chunk);
  TextEncoding Result() const;

 private:
  // (implementation state)
};

/// A ByteSource that yields the Windows-1252 form of `raw`, read in
/// `encoding`: byte-order marks dropped, no-break and other Unicode spaces as
/// a blank, characters without a Windows-1252 form as "?" (counted).
class TranscodingSource : public ByteSource {
 public:
  TranscodingSource(std::unique_ptr<ByteSource> raw, TextEncoding encoding);
  std::size_t Read(char* buffer, std::size_t capacity) override;

  /// How many characters had no Windows-1252 form so far.
  std::size_t unmappable_count() const;
};

}  // namespace quillmark

#endif  // QUILLMARK_RUNFLOW_ENCODING_H_
