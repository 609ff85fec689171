#ifndef QUILLMARK_PLATFORM_OUTPUT_FILE_H_
#define QUILLMARK_PLATFORM_OUTPUT_FILE_H_

#include <string_view>

namespace quillmark {

/// An output being written. The bytes go to a new file in the target's
/// folder (named "<target>.quillmark-<process>-<random>.tmp", created
/// exclusively, so it never is a user's file); Close() moves it over the
/// target in one step. Until then the target stays as it was, byte for byte,
/// whatever happens: a failed write, a failed Close(), an interrupt, or an
/// OutputFile destroyed without Close() (which removes the new file).
/// A target that exists and is not a regular file (a device, a FIFO) cannot
/// be replaced and is written directly.
/// Write and Close throw FileError (platform/file_error.h) when the system
/// refuses the bytes.
class OutputFile {
 public:
  /// Removes the new file unless Close() has put it in place.
  virtual ~OutputFile() = default;
  virtual void Write(std::string_view bytes) = 0;
  /// Flushes, syncs the file to the disk, gives it the earlier file's
  /// permission bits (POSIX) and moves it over the target. A second call does
  /// nothing. On a failure the new file is removed and the target untouched.
  virtual void Close() = 0;
};

}  // namespace quillmark

#endif  // QUILLMARK_PLATFORM_OUTPUT_FILE_H_
