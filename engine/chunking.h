#ifndef QUILLMARK_ENGINE_CHUNKING_H_
#define QUILLMARK_ENGINE_CHUNKING_H_

#include <cstddef>
#include <exception>
#include <string>

#include "parsing/line_reader.h"

namespace quillmark {

/// A run of whole source lines that holds whole references only: read on its
/// own by a LineReader, it yields the same references as the sequential
/// reading of the whole input yields for these lines.
struct SourceChunk {
  /// The lines as read, carriage returns included; every chunk but the last
  /// ends with a line feed.
  std::string bytes;
  /// Set when the read that followed `bytes` failed: a reader of the chunk
  /// meets this failure where the sequential reader met it.
  std::exception_ptr read_failure;
};

/// Cuts the input of a ByteSource into SourceChunks of about `target` bytes,
/// behind a line feed and never inside a reference-table block
/// (parsing/table_block.h), so a chunk overshoots by at most its last line or
/// block. The source is read as LineReader reads it (the same pieces, nothing
/// from a Ctrl-Z on, no read after the end or a failure).
class ChunkCutter {
 public:
  ChunkCutter(ByteSource& source, std::size_t target);

  /// Replaces `chunk` by the next chunk (its capacity is reused); false, with
  /// `chunk` empty, when the input is exhausted.
  bool Next(SourceChunk& chunk);

  /// True when every byte of the input has been handed out.
  bool AtEnd() const { return ended_ && carry_.empty() && !failure_; }

 private:
  void ReadPiece(std::string& bytes);

  ByteSource& source_;
  std::size_t target_;
  std::string carry_;   // bytes read behind the last cut
  bool ended_ = false;  // end, Ctrl-Z or a failed read met
  std::exception_ptr failure_;
};

}  // namespace quillmark

#endif  // QUILLMARK_ENGINE_CHUNKING_H_
