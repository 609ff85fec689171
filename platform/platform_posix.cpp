// The platform layer on POSIX systems: the console gets ANSI/xterm title and
// colours only when standard output is a terminal; files are opened plainly
// (POSIX has no sharing modes), so any failure to open counts as "in use".

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <stdexcept>
#include <string>

#include "platform/file_error.h"
#include "platform/platform.h"
#include "platform/posix_interrupt.h"
#include "platform/posix_output_file.h"

namespace quillmark {

namespace {

FileError SystemError(std::string_view step, const std::string& path) {
  return FileError(step, path, std::strerror(errno));
}

class PosixInputFile : public ByteSource {
 public:
  PosixInputFile(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  ~PosixInputFile() override { ::close(fd_); }
  PosixInputFile(const PosixInputFile&) = delete;
  PosixInputFile& operator=(const PosixInputFile&) = delete;

  std::size_t Read(char* buffer, std::size_t capacity) override {
    for (;;) {
      const ssize_t n = ::read(fd_, buffer, capacity);
      if (n >= 0) return static_cast<std::size_t>(n);
      if (errno != EINTR) throw SystemError("cannot read", path_);
    }
  }

  bool Rewind() override { return ::lseek(fd_, 0, SEEK_SET) == 0; }

 private:
  int fd_;
  std::string path_;
};

// A byte string the system can take as a file name.
bool Nameable(const std::string& path) { return path.find('\0') == std::string::npos; }

class PosixPlatform : public Platform {
 public:
  PosixPlatform() { posix::EndOnInterrupt(); }

  void SetUpConsole(std::uint16_t attribute, std::int16_t right, std::int16_t bottom) override {
    if (::isatty(STDOUT_FILENO) == 0) return;
    styled_ = true;
    posix::SetConsoleStyled(true);
    std::ostream& out = std::cout;
    // The window's size is the user's: a terminal is never resized (the
    // visible rectangle belongs to the Windows console), so `right` is unused.
    static_cast<void>(right);
    out << "\033[22;0t";  // keep the title
    out << AnsiColours(attribute);
    out << "\033]0;Quillmark beta 20131218 QZ\007";
    out << "\033[H";
    for (int i = 0; i < (bottom + 1) * 8; ++i) {
      out << "          ";
      out.flush();
    }
    out << "\033[H";
    out.flush();
  }

  void RestoreConsole() override {
    if (!styled_) return;
    std::cout << "\033[0m\033[23;0t";
    std::cout.flush();
    styled_ = false;
    posix::SetConsoleStyled(false);
  }

  std::string CurrentFolder() override {
    std::string folder(4096, '\0');
    while (::getcwd(folder.data(), folder.size()) == nullptr) {
      if (errno != ERANGE) return ".";
      folder.resize(folder.size() * 2);
    }
    folder.resize(std::strlen(folder.c_str()));
    return folder;
  }

  bool ChangeFolder(const std::string& folder) override {
    return Nameable(folder) && ::chdir(folder.c_str()) == 0;
  }

  bool FileExists(const std::string& path) override {
    struct stat info {};
    return Nameable(path) && ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
  }

  bool IsDanglingLink(const std::string& path) override {
    return Nameable(path) && posix::IsDanglingLink(path);
  }

  bool SameFile(const std::string& a, const std::string& b) override {
    struct stat first {};
    struct stat second {};
    return Nameable(a) && Nameable(b) && ::stat(a.c_str(), &first) == 0 &&
           ::stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
  }

  std::unique_ptr<ByteSource> OpenForReading(const std::string& path) override {
    if (!Nameable(path)) throw FileError("cannot open", path, "a file name cannot hold a NUL byte");
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw SystemError("cannot open", path);
    struct stat info {};
    if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
      const int error = S_ISDIR(info.st_mode) ? EISDIR : errno;
      ::close(fd);
      throw FileError("cannot open", path, std::strerror(error));
    }
    return std::make_unique<PosixInputFile>(fd, path);
  }

  std::unique_ptr<OutputFile> OpenForWriting(const std::string& path) override {
    return posix::OpenOutput(path);
  }

  std::string SavedPath(const std::string& name) override {
    if (name.starts_with('/')) return name;
    return CurrentFolder() + '/' + name;
  }

  char FolderSeparator() const override { return '/'; }

  std::size_t FolderPartEnd(std::string_view path) const override { return path.rfind('/'); }

 private:
  // The console attribute's low nibble is the foreground, the high nibble the
  // background, each as blue, green, red and intensity bits.
  static std::string AnsiColours(std::uint16_t attribute) {
    static constexpr int kAnsiOrder[8] = {0, 4, 2, 6, 1, 5, 3, 7};  // BGR bits to ANSI colour
    const int fg = attribute & 0xF;
    const int bg = (attribute >> 4) & 0xF;
    const int fg_code = ((fg & 8) != 0 ? 90 : 30) + kAnsiOrder[fg & 7];
    const int bg_code = ((bg & 8) != 0 ? 100 : 40) + kAnsiOrder[bg & 7];
    return "\033[" + std::to_string(fg_code) + ';' + std::to_string(bg_code) + 'm';
  }

  bool styled_ = false;
};

}  // namespace

std::unique_ptr<Platform> MakePlatform() { return std::make_unique<PosixPlatform>(); }

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
  if (argc < 1) return {};
  return {argv + 1, argv + argc};
}

}  // namespace quillmark
