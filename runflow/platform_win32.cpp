// The Windows platform layer: the console window through the standard output
// handle, the current folder and files opened with the Win32 file calls.
// This is the only file of the program that includes <windows.h>.

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "runflow/platform.h"

namespace quillmark {
namespace {

constexpr char kConsoleTitle[] = "Quillmark beta 20131218 QZ";
constexpr char kTenBlanks[] = "          ";

// The system's own wording for `error`, without the trailing line end.
std::string SystemReason(DWORD error) {
  char text[512];
  DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                error, 0, text, sizeof text, nullptr);
  while (length > 0 && (text[length - 1] == '\r' || text[length - 1] == '\n' ||
                        text[length - 1] == ' ' || text[length - 1] == '.')) {
    --length;
  }
  if (length == 0) return "system error " + std::to_string(error);
  return std::string(text, length);
}

[[noreturn]] void ThrowFileError(const std::string& what, const std::string& name, DWORD error) {
  throw std::runtime_error(what + " " + name + ": " + SystemReason(error));
}

// Owns a file handle and closes it once.
class FileHandle {
 public:
  explicit FileHandle(HANDLE handle) : handle_(handle) {}
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  ~FileHandle() { Close(); }

  HANDLE get() const { return handle_; }
  bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }

  /// Closes the handle; false when the system reports a failure.
  bool Close() {
    if (!valid()) return true;
    BOOL closed = CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
    return closed != 0;
  }

 private:
  HANDLE handle_;
};

class Win32ByteSource : public ByteSource {
 public:
  Win32ByteSource(HANDLE handle, std::string name) : file_(handle), name_(std::move(name)) {}

  std::size_t Read(char* buffer, std::size_t capacity) override {
    // ReadFile takes a 32-bit count; a short read is fine for the caller.
    DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(capacity, 1u << 30));
    DWORD got = 0;
    if (!ReadFile(file_.get(), buffer, wanted, &got, nullptr)) {
      DWORD error = GetLastError();
      if (error == ERROR_HANDLE_EOF || error == ERROR_BROKEN_PIPE) return 0;
      ThrowFileError("cannot read", name_, error);
    }
    return got;
  }

 private:
  FileHandle file_;
  std::string name_;
};

// Collects the many short lines of a run and hands them to the system in
// large blocks.
class Win32OutputFile : public OutputFile {
 public:
  Win32OutputFile(HANDLE handle, std::string name) : file_(handle), name_(std::move(name)) {
    pending_.reserve(kBlockSize);
  }

  ~Win32OutputFile() override {
    // A run that ends through a failure keeps what was written so far.
    if (file_.valid()) {
      try {
        Flush();
      } catch (const std::runtime_error&) {
      }
    }
  }

  void Write(std::string_view bytes) override {
    if (!file_.valid()) throw std::runtime_error("cannot write " + name_ + ": the file is closed");
    pending_.append(bytes);
    if (pending_.size() >= kBlockSize) Flush();
  }

  void Close() override {
    if (!file_.valid()) return;
    Flush();
    if (!file_.Close()) ThrowFileError("cannot write", name_, GetLastError());
  }

 private:
  static constexpr std::size_t kBlockSize = 64 * 1024;

  void Flush() {
    std::size_t done = 0;
    while (done < pending_.size()) {
      DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(pending_.size() - done, 1u << 30));
      DWORD written = 0;
      if (!WriteFile(file_.get(), pending_.data() + done, chunk, &written, nullptr)) {
        DWORD error = GetLastError();
        pending_.clear();
        ThrowFileError("cannot write", name_, error);
      }
      done += written;
    }
    pending_.clear();
  }

  FileHandle file_;
  std::string name_;
  std::string pending_;
};

// The identity of an existing file or folder: volume and file index.
bool IdentifyFile(const std::string& path, BY_HANDLE_FILE_INFORMATION& info) {
  // No access rights are asked for, so files that others hold open still
  // answer; the backup flag lets folders answer too.
  FileHandle file(CreateFileA(path.c_str(), 0,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  return file.valid() && GetFileInformationByHandle(file.get(), &info) != 0;
}

class Win32Platform : public Platform {
 public:
  void SetUpConsole(std::uint16_t attribute, std::int16_t right, std::int16_t bottom) override {
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (GetConsoleScreenBufferInfo(out, &info)) {
      found_attribute_ = info.wAttributes;
      attribute_found_ = true;
    }
    DWORD mode = 0;
    bool is_console = GetConsoleMode(out, &mode) != 0;
    if (is_console) {
      found_output_code_page_ = GetConsoleOutputCP();
      found_input_code_page_ = GetConsoleCP();
      // File names are the only non-ASCII texts of the dialogue, and the
      // "A" file calls take them in the ANSI code page: the console shows and
      // reads them in the same one, so a typed name opens the file it names.
      SetConsoleOutputCP(GetACP());
      SetConsoleCP(GetACP());
    }

    SMALL_RECT window = {0, 0, right, bottom};
    SetConsoleWindowInfo(out, TRUE, &window);
    SetConsoleTextAttribute(out, attribute);
    SetConsoleTitleA(kConsoleTitle);
    SetConsoleCursorPosition(out, COORD{0, 0});
    // Blanks written after the attribute change paint the window in the new
    // colours. Redirected output gets none of them: it holds only the
    // dialogue.
    if (is_console) {
      for (int i = 0; i < (bottom + 1) * 8; ++i) std::cout << kTenBlanks << std::flush;
    }
    SetConsoleCursorPosition(out, COORD{0, 0});
  }

  void RestoreConsole() override {
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    if (attribute_found_) SetConsoleTextAttribute(out, found_attribute_);
    if (found_output_code_page_ != 0) SetConsoleOutputCP(found_output_code_page_);
    if (found_input_code_page_ != 0) SetConsoleCP(found_input_code_page_);
  }

  std::string CurrentFolder() override {
    DWORD size = GetCurrentDirectoryA(0, nullptr);
    if (size == 0) return std::string();
    std::string folder(size, '\0');
    DWORD length = GetCurrentDirectoryA(size, folder.data());
    folder.resize(length < size ? length : 0);
    return folder;
  }

  bool ChangeFolder(const std::string& folder) override {
    return SetCurrentDirectoryA(folder.c_str()) != 0;
  }

  bool FileExists(const std::string& path) override {
    DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
  }

  bool SameFile(const std::string& a, const std::string& b) override {
    BY_HANDLE_FILE_INFORMATION first;
    BY_HANDLE_FILE_INFORMATION second;
    return IdentifyFile(a, first) && IdentifyFile(b, second) &&
           first.dwVolumeSerialNumber == second.dwVolumeSerialNumber &&
           first.nFileIndexHigh == second.nFileIndexHigh &&
           first.nFileIndexLow == second.nFileIndexLow;
  }

  std::unique_ptr<ByteSource> OpenForReading(const std::string& path) override {
    // Sharing for reading only: a file that another process writes fails to
    // open, and the run reports it as in use.
    HANDLE handle = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return nullptr;
    return std::make_unique<Win32ByteSource>(handle, path);
  }

  std::unique_ptr<OutputFile> OpenForWriting(const std::string& path) override {
    HANDLE handle = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return nullptr;
    return std::make_unique<Win32OutputFile>(handle, path);
  }

  void UseBinaryStandardStreams() override {
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
  }

  char FolderSeparator() const override { return '\\'; }

  std::size_t FolderPartEnd(std::string_view path) const override {
    std::size_t separator = path.find_last_of("\\/");
    if (separator != std::string_view::npos) return separator;
    // A drive colon stands right after the drive letter ("C:list.txt").
    if (path.size() >= 2 && path[1] == ':') return 1;
    return std::string_view::npos;
  }

 private:
  WORD found_attribute_ = 0;
  bool attribute_found_ = false;
  UINT found_output_code_page_ = 0;
  UINT found_input_code_page_ = 0;
};

}  // namespace

std::unique_ptr<Platform> MakePlatform() { return std::make_unique<Win32Platform>(); }

}  // namespace quillmark
