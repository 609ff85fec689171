// Output files on POSIX systems. A regular file is never written in place:
// the bytes go to a new file in the target's folder, which Close() syncs and
// renames over the target in one step, so the target is always either the
// earlier file or the complete new one.

#include "platform/posix_output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <stdexcept>

#include "platform/file_error.h"
#include "platform/platform.h"
#include "platform/posix_interrupt.h"

namespace quillmark::posix {

namespace {

FileError WriteError(const std::string& path, int error) {
  return FileError("cannot write", path, std::strerror(error));
}

void WriteAll(int fd, std::string_view bytes, const std::string& shown) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      throw WriteError(shown, errno);
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

// A device or FIFO: the bytes go straight into it.
class DirectOutput : public OutputFile {
 public:
  DirectOutput(int fd, std::string shown) : fd_(fd), shown_(std::move(shown)) {}
  ~DirectOutput() override {
    if (fd_ >= 0) ::close(fd_);
  }
  DirectOutput(const DirectOutput&) = delete;
  DirectOutput& operator=(const DirectOutput&) = delete;

  void Write(std::string_view bytes) override {
    if (fd_ < 0) throw FileError("cannot write", shown_, "the file is closed");
    WriteAll(fd_, bytes, shown_);
  }

  void Close() override {
    if (fd_ < 0) return;
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) throw WriteError(shown_, errno);
  }

 private:
  int fd_;
  std::string shown_;
};

// The new file of a regular target; removed unless Close() moved it in place.
class ReplacingOutput : public OutputFile {
 public:
  ReplacingOutput(int fd, int slot, std::string new_path, std::string target, std::string shown,
                  bool keep_mode, mode_t mode)
      : fd_(fd),
        slot_(slot),
        new_path_(std::move(new_path)),
        target_(std::move(target)),
        shown_(std::move(shown)),
        keep_mode_(keep_mode),
        mode_(mode) {}

  ~ReplacingOutput() override {
    if (fd_ >= 0) ::close(fd_);
    if (!placed_) ::unlink(new_path_.c_str());
    ForgetPendingFile(slot_);
  }
  ReplacingOutput(const ReplacingOutput&) = delete;
  ReplacingOutput& operator=(const ReplacingOutput&) = delete;

  void Write(std::string_view bytes) override {
    if (fd_ < 0) throw FileError("cannot write", shown_, "the file is closed");
    WriteAll(fd_, bytes, shown_);
  }

  // Steps: sync the bytes to the disk, give the file the earlier file's
  // permission bits, close it, rename it over the target, sync the folder.
  void Close() override {
    if (fd_ < 0) {
      if (placed_) return;
      throw FileError("cannot write", shown_, "the file is closed");
    }
    const int fd = fd_;
    if (::fsync(fd) != 0 && errno != EINVAL && errno != ENOTSUP) throw Fail();
    if (keep_mode_ && ::fchmod(fd, mode_) != 0) throw Fail();
    fd_ = -1;
    if (::close(fd) != 0) throw WriteError(shown_, errno);
    if (::rename(new_path_.c_str(), target_.c_str()) != 0) throw WriteError(shown_, errno);
    placed_ = true;
    ForgetPendingFile(slot_);
    slot_ = -1;
    SyncFolder();
  }

 private:
  FileError Fail() {
    const int error = errno;
    ::close(fd_);
    fd_ = -1;
    return WriteError(shown_, error);
  }

  // Makes the rename itself durable; a folder that cannot be synced (some
  // file systems) keeps the new name all the same.
  void SyncFolder() const {
    const std::size_t slash = target_.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : target_.substr(0, slash + 1);
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
  }

  int fd_;
  int slot_;
  std::string new_path_;
  std::string target_;
  std::string shown_;
  bool keep_mode_;
  mode_t mode_;
  bool placed_ = false;
};

// "refs.rtf.quillmark-<pid>-<random>.tmp" in the target's folder: the
// program's own by its name, and created exclusively, so no user's file is
// ever opened under it.
std::string NewFileName(const std::string& target, unsigned long long random) {
  const std::size_t slash = target.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : target.substr(0, slash + 1);
  // Long names are shortened so that the new name stays within the
  // file system's limit of 255 bytes.
  const std::string base = target.substr(folder.size(), 180);
  char tail[64];
  std::snprintf(tail, sizeof tail, ".quillmark-%ld-%08llx.tmp", static_cast<long>(::getpid()),
                random & 0xffffffffULL);
  return folder + base + tail;
}

// `path` from the root, so that the interrupt handler finds it whatever the
// current folder is by then.
std::string FullPath(const std::string& path) {
  if (path.starts_with('/')) return path;
  std::string folder(4096, '\0');
  while (::getcwd(folder.data(), folder.size()) == nullptr) {
    if (errno != ERANGE) return path;
    folder.resize(folder.size() * 2);
  }
  folder.resize(std::strlen(folder.c_str()));
  return folder + '/' + path;
}

unsigned long long NextRandom() {
  static std::atomic<unsigned long long> state{std::random_device{}()};
  return state.fetch_add(0x9e3779b97f4a7c15ULL) * 0xbf58476d1ce4e5b9ULL >> 16;
}

}  // namespace

bool IsDanglingLink(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode) &&
         ::stat(path.c_str(), &info) != 0 && errno == ENOENT;
}

std::unique_ptr<OutputFile> OpenOutput(const std::string& path) {
  if (path.find('\0') != std::string::npos) {
    throw FileError("cannot write", path, "a file name cannot hold a NUL byte");
  }
  if (path.empty()) {
    throw FileError("cannot write", path, std::strerror(ENOENT));
  }

  // A symbolic link stays a link: the file it points to is replaced. A link
  // to a missing file is refused rather than followed, which would create a
  // file wherever it points.
  if (IsDanglingLink(path)) throw FileError("cannot write", path, std::string(kDanglingLinkReason));
  std::string target = path;
  struct stat info {};
  if (::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
    if (char* real = ::realpath(path.c_str(), nullptr)) {
      target = real;
      std::free(real);
    }
  }

  bool keep_mode = false;
  mode_t mode = 0;
  if (::stat(target.c_str(), &info) == 0) {
    if (!S_ISREG(info.st_mode)) {
      const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
      if (fd < 0) {
        throw FileError("cannot write", path, std::strerror(errno));
      }
      return std::make_unique<DirectOutput>(fd, path);
    }
    // A file the user may not write is not replaced either.
    if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) {
      throw FileError("cannot write", path, std::strerror(errno));
    }
    keep_mode = true;
    mode = info.st_mode & 07777;
  } else if (errno != ENOENT) {
    throw FileError("cannot write", path, std::strerror(errno));
  }

  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string new_path = NewFileName(target, NextRandom());
    InterruptsHeld held;
    const int fd = ::open(new_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      throw FileError("cannot write", path, std::strerror(errno));
    }
    const int slot = RememberPendingFile(FullPath(new_path));
    return std::make_unique<ReplacingOutput>(fd, slot, new_path, target, path, keep_mode, mode);
  }
  throw FileError("cannot write", path, std::strerror(EEXIST));
}

}  // namespace quillmark::posix
