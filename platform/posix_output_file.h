#ifndef QUILLMARK_PLATFORM_POSIX_OUTPUT_FILE_H_
#define QUILLMARK_PLATFORM_POSIX_OUTPUT_FILE_H_

#include <memory>
#include <string>

namespace quillmark {
class OutputFile;
}

namespace quillmark::posix {

/// Opens the output `path` as Platform::OpenForWriting promises: a new file
/// beside the target, moved over it by Close(); a target that exists and is
/// not a regular file (a device, a FIFO) is written directly. Throws
/// FileError when it cannot be opened.
std::unique_ptr<OutputFile> OpenOutput(const std::string& path);

}  // namespace quillmark::posix

#endif  // QUILLMARK_PLATFORM_POSIX_OUTPUT_FILE_H_
