#ifndef QUILLMARK_PLATFORM_PLATFORM_H_
#define QUILLMARK_PLATFORM_PLATFORM_H_

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "parsing/line_reader.h"
#include "platform/file_error.h"
#include "platform/output_file.h"

namespace quillmark {

/// The reason given when an output is a symbolic link to a missing file.
inline constexpr std::string_view kDanglingLinkReason = "a link to a missing file";

/// What the run needs of the operating system: the console, the current
/// folder and files. Names are byte strings (UTF-8 on Windows); one with a NUL
/// byte, or a Windows device name (NUL, AUX, CON, ...), names no file.
/// MakePlatform()'s platform ends the program on an interrupt: open outputs
/// removed, console restored, one line on standard error, exit status 130
/// (POSIX: 128 + the signal's number).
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

  /// True when `path` is a symbolic link to a file that does not exist. Such
  /// an output is refused (OpenForWriting fails): writing it would create a
  /// file wherever the link points.
  virtual bool IsDanglingLink(const std::string& path) {
    (void)path;
    return false;
  }

  /// True when both paths name the same existing file (same identity, not
  /// the same spelling).
  virtual bool SameFile(const std::string& a, const std::string& b) = 0;

  /// Opens `path` for reading, others may read but not write meanwhile.
  /// Throws FileError when it cannot be opened (or is a folder).
  virtual std::unique_ptr<ByteSource> OpenForReading(const std::string& path) = 0;

  /// Opens the output `path` for writing (see OutputFile); others may only
  /// read the new file meanwhile. Throws FileError when it cannot be opened:
  /// a folder that does not exist or may not be written, an existing file
  /// that may not be written, a name that names no file.
  virtual std::unique_ptr<OutputFile> OpenForWriting(const std::string& path) = 0;

  /// The path the final report names for the output `name`: a full path as
  /// it stands, any other name after the current folder and the separator.
  virtual std::string SavedPath(const std::string& name) {
    return CurrentFolder() + FolderSeparator() + name;
  }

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

/// The command-line arguments after the program's name, as file names are
/// kept (see Platform): on Windows taken from the UTF-16 command line.
std::vector<std::string> CommandLineArguments(int argc, char** argv);

}  // namespace quillmark

#endif  // QUILLMARK_PLATFORM_PLATFORM_H_
