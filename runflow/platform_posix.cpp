// The platform layer on POSIX systems. The console set-up uses ANSI/xterm
// sequences (title and colours, both put back at the end; the window keeps
// its size) when standard output is a terminal and writes nothing otherwise,
// so that scripted use sees only the dialogue. POSIX has no sharing modes:
// files are opened plainly, and any failure to open counts as "in use".

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <stdexcept>
#include <string>

#include "runflow/platform.h"

namespace quillmark {

namespace {

std::runtime_error SystemError(const std::string& what, const std::string& path) {
  return std::runtime_error(what + " " + path + ": " + std::strerror(errno));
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

 private:
  int fd_;
  std::string path_;
};

class PosixOutputFile : public OutputFile {
 public:
  PosixOutputFile(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  ~PosixOutputFile() override {
    if (fd_ >= 0) ::close(fd_);
  }
  PosixOutputFile(const PosixOutputFile&) = delete;
  PosixOutputFile& operator=(const PosixOutputFile&) = delete;

  void Write(std::string_view bytes) override {
    while (!bytes.empty()) {
      const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
      if (n < 0) {
        if (errno == EINTR) continue;
        throw SystemError("cannot write", path_);
      }
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
  }

  void Close() override {
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) throw SystemError("cannot write", path_);
  }

 private:
  int fd_;
  std::string path_;
};

class PosixPlatform : public Platform {
 public:
  void SetUpConsole(std::uint16_t attribute, std::int16_t right, std::int16_t bottom) override {
    if (::isatty(STDOUT_FILENO) == 0) return;
    styled_ = true;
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

  bool ChangeFolder(const std::string& folder) override { return ::chdir(folder.c_str()) == 0; }

  bool FileExists(const std::string& path) override {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
  }

  bool SameFile(const std::string& a, const std::string& b) override {
    struct stat first {};
    struct stat second {};
    return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
  }

  std::unique_ptr<ByteSource> OpenForReading(const std::string& path) override {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
      ::close(fd);
      return nullptr;
    }
    return std::make_unique<PosixInputFile>(fd, path);
  }

  std::unique_ptr<OutputFile> OpenForWriting(const std::string& path) override {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return nullptr;
    return std::make_unique<PosixOutputFile>(fd, path);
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

}  // namespace quillmark
