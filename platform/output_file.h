#ifndef QUILLMARK_PLATFORM_OUTPUT_FILE_H_
#define QUILLMARK_PLATFORM_OUTPUT_FILE_H_

#include <string_view>

namespace quillmark {

/// An output being written: the bytes go to a new file beside the target
/// ("<target>.quillmark-<process>-<random>.tmp"), which Close() moves over it,
/// so until then the target stays as it was whatever fails. A device or FIFO
/// is written directly. Write and Close throw FileError when the system
/// refuses the bytes.
class OutputFile {
 public:
  /// Removes the new file unless Close() has put it in place.
  virtual ~OutputFile() = default;
  virtual void Write(std::string_view bytes) = 0;
  /// Syncs the new file, gives it the earlier file's permission bits (POSIX)
  /// and moves it over the target; a second call does nothing.
  virtual void Close() = 0;
};

}  // namespace quillmark

#endif  // QUILLMARK_PLATFORM_OUTPUT_FILE_H_
