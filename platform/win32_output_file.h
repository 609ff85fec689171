#ifndef QUILLMARK_PLATFORM_WIN32_OUTPUT_FILE_H_
#define QUILLMARK_PLATFORM_WIN32_OUTPUT_FILE_H_

#include <memory>
#include <string>

namespace quillmark {
class OutputFile;
}

namespace quillmark::win32 {

/// Opens the output `path` as Platform::OpenForWriting promises: a new file
/// beside the target, moved over it by Close() (MoveFileExW, replacing and
/// writing through); a target that exists and is no disk file is written
/// directly. Throws FileError when it cannot be opened, which includes an
/// existing target that another program holds open.
std::unique_ptr<OutputFile> OpenOutput(const std::string& path);

/// Marks every new file not yet moved into place for deletion; the system
/// removes them when the process ends. Safe to call from the console's
/// control handler while the main thread writes.
void RemovePendingFiles();

}  // namespace quillmark::win32

#endif  // QUILLMARK_PLATFORM_WIN32_OUTPUT_FILE_H_
