#ifndef QUILLMARK_PLATFORM_POSIX_OUTPUT_FILE_H_
#define QUILLMARK_PLATFORM_POSIX_OUTPUT_FILE_H_

#include <memory>
#include <string>

namespace quillmark {
class OutputFile;
}

namespace quillmark::posix {

/// True when `path` is a symbolic link whose target does not exist.
bool IsDanglingLink(const std::string& path);

/// Opens the output `path` as Platform::OpenForWriting promises: a new file
/// beside the target, moved over it by Close(); a target that exists and is
/// not a regular file (a device, a FIFO) is written directly; a link to a
/// missing file is refused. Throws FileError when it cannot be opened (the
/// reason kDanglingLinkReason for such a link).
std::unique_ptr<OutputFile> OpenOutput(const std::string& path);

}  // namespace quillmark::posix

#endif  // QUILLMARK_PLATFORM_POSIX_OUTPUT_FILE_H_
