#ifndef QUILLMARK_RUNFLOW_PLATFORM_H_
#define QUILLMARK_RUNFLOW_PLATFORM_H_

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "parsing/line_reader.h"

namespace quillmark {

/// A file open for writing. Write and Close throw std::runtime_error naming
/// the file and the system's reason when the system refuses the bytes.
class OutputFile {
 public:
  virtual ~OutputFile() = default;
  virtual void Write(std::string_view bytes) = 0;
  /// Flushes and closes; a failure of the last flush throws as well.
  virtual void Close() = 0;
};

/// What the run needs of the operating system: the console window, the
/// current folder and files shared for reading only. Everything else of the
/// program is platform-free.
class Platform {
 public:
  virtual ~Platform() = default;

  /// Prepares the console window: visible rectangle 0,0 to right,bottom, the
  /// text attribute, the title, the painted blanks and the cursor at the top
  /// left. Writes nothing when standard output is not a console.
  virtual void SetUpConsole(std::uint16_t attribute, std::int16_t right, std::int16_t bottom) = 0;

  /// Puts the console back as it was found, where the platform can.
  virtual void RestoreConsole() = 0;

  /// The current folder, as shown in the final report.
  virtual std::string CurrentFolder() = 0;

  /// Enters `folder`; returns false when it cannot be entered.
  virtual bool ChangeFolder(const std::string& folder) = 0;

  /// True only for an existing file; a folder of that name does not count.
  virtual bool FileExists(const std::string& path) = 0;

  /// True when both paths name the same existing file (same identity, not
  /// the same spelling).
  virtual bool SameFile(const std::string& a, const std::string& b) = 0;

  /// Opens `path` for reading, others may read but not write meanwhile;
  /// nullptr when it cannot be opened (or is a folder).
  virtual std::unique_ptr<ByteSource> OpenForReading(const std::string& path) = 0;

  /// Creates or empties `path` for writing, others may only read meanwhile;
  /// nullptr when it cannot be opened.
  virtual std::unique_ptr<OutputFile> OpenForWriting(const std::string& path) = 0;

  /// The separator the report puts between the folder and the output name.
  virtual char FolderSeparator() const = 0;

  /// Index of the byte that ends the folder part of a command-line path (the
  /// last separator or drive colon), or std::string::npos when it has none.
  virtual std::size_t FolderPartEnd(std::string_view path) const = 0;

  /// Lets standard input and output carry bytes unchanged (no line-end
  /// translation), for a run that reads its source from standard input or
  /// writes its output there. Call before either is used. Nothing to do
  /// where the streams never translate.
  virtual void UseBinaryStandardStreams() {}
};

/// The platform this program was built for.
std::unique_ptr<Platform> MakePlatform();

}  // namespace quillmark

#endif  // QUILLMARK_RUNFLOW_PLATFORM_H_
