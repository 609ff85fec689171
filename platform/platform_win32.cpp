// The Windows platform layer: the console window through the standard output
// handle, the current folder and files opened with the wide-character Win32
// file calls (names converted by win32_names.cpp), outputs replaced whole
// (win32_output_file.cpp), and the console's control events.

#include <fcntl.h>
#include <io.h>

#include "platform/win32_api.h"
// After windows.h, which it needs.
#include <shellapi.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/file_error.h"
#include "platform/platform.h"
#include "platform/win32_names.h"
#include "platform/win32_output_file.h"

namespace quillmark {
namespace {

using win32::NamesNoFile;
using win32::Narrow;
using win32::SystemReason;
using win32::Widen;

constexpr wchar_t kConsoleTitle[] = L"Quillmark beta 20131218 QZ";
constexpr char kTenBlanks[] = "          ";

[[noreturn]] void ThrowFileError(const std::string& what, const std::string& name, DWORD error) {
  throw FileError(what, name, SystemReason(error));
}

// Owns a file handle and closes it once.
class FileHandle {
 public:
  explicit FileHandle(HANDLE handle) : handle_(handle) {}
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  ~FileHandle() {
    if (valid()) CloseHandle(handle_);
  }

  HANDLE get() const { return handle_; }
  bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }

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

  bool Rewind() override {
    if (GetFileType(file_.get()) != FILE_TYPE_DISK) return false;
    LARGE_INTEGER start{};
    return SetFilePointerEx(file_.get(), start, nullptr, FILE_BEGIN) != 0;
  }

 private:
  FileHandle file_;
  std::string name_;
};

// The identity of an existing file or folder: volume and file index.
bool IdentifyFile(const std::string& path, BY_HANDLE_FILE_INFORMATION& info) {
  if (NamesNoFile(path)) return false;
  // No access rights are asked for, so files that others hold open still
  // answer; the backup flag lets folders answer too.
  FileHandle file(CreateFileW(Widen(path).c_str(), 0,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  return file.valid() && GetFileInformationByHandle(file.get(), &info) != 0;
}

// What the console looked like before the set-up, for the way out; read by
// the control handler as well.
struct FoundConsole {
  std::atomic<bool> attribute_found{false};
  WORD attribute = 0;
  UINT output_code_page = 0;
  UINT input_code_page = 0;
  std::atomic<bool> title_found{false};
  wchar_t title[1024] = {};
};
FoundConsole found_console;

void RestoreFoundConsole() {
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  if (found_console.attribute_found.load()) SetConsoleTextAttribute(out, found_console.attribute);
  if (found_console.title_found.load()) SetConsoleTitleW(found_console.title);
  if (found_console.output_code_page != 0) SetConsoleOutputCP(found_console.output_code_page);
  if (found_console.input_code_page != 0) SetConsoleCP(found_console.input_code_page);
}

// Ctrl-C, Ctrl-Break and closing the console window end the run: the new
// output removed, the console restored, one line on standard error, status
// 130. It runs on a thread of its own while the main thread may be inside a
// write, so the process ends without running the program's own exit code.
BOOL WINAPI OnConsoleEvent(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT) {
    return FALSE;
  }
  win32::RemovePendingFiles();
  RestoreFoundConsole();
  // On a console the line starts after the "^C" the console has shown.
  static constexpr char kLine[] = "\r\nquillmark: interrupted\r\n";
  HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
  DWORD mode = 0;
  const std::size_t skip = GetConsoleMode(err, &mode) ? 0 : 2;
  DWORD written = 0;
  WriteFile(err, kLine + skip, static_cast<DWORD>(sizeof kLine - 1 - skip), &written, nullptr);
  TerminateProcess(GetCurrentProcess(), 130);
  return TRUE;
}

class Win32Platform : public Platform {
 public:
  Win32Platform() { SetConsoleCtrlHandler(OnConsoleEvent, TRUE); }

  void SetUpConsole(std::uint16_t attribute, std::int16_t right, std::int16_t bottom) override {
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (GetConsoleScreenBufferInfo(out, &info)) {
      found_console.attribute = info.wAttributes;
      found_console.attribute_found.store(true);
    }
    if (GetConsoleTitleW(found_console.title, 1024) > 0) found_console.title_found.store(true);
    DWORD mode = 0;
    bool is_console = GetConsoleMode(out, &mode) != 0;
    if (is_console) {
      found_console.output_code_page = GetConsoleOutputCP();
      found_console.input_code_page = GetConsoleCP();
      // File names are the only non-ASCII texts of the dialogue and are
      // kept in UTF-8, so the console shows UTF-8. Typed answers stay in the
      // ANSI code page, which the file calls also take (win32::Widen).
      SetConsoleOutputCP(CP_UTF8);
      SetConsoleCP(GetACP());
    }

    SMALL_RECT window = {0, 0, right, bottom};
    SetConsoleWindowInfo(out, TRUE, &window);
    SetConsoleTextAttribute(out, attribute);
    SetConsoleTitleW(kConsoleTitle);
    SetConsoleCursorPosition(out, COORD{0, 0});
    // Blanks written after the attribute change paint the window in the new
    // colours. Redirected output gets none of them: it holds only the
    // dialogue.
    if (is_console) {
      for (int i = 0; i < (bottom + 1) * 8; ++i) std::cout << kTenBlanks << std::flush;
    }
    SetConsoleCursorPosition(out, COORD{0, 0});
  }

  void RestoreConsole() override { RestoreFoundConsole(); }

  std::string CurrentFolder() override {
    DWORD size = GetCurrentDirectoryW(0, nullptr);
    if (size == 0) return std::string();
    std::wstring folder(size, L'\0');
    DWORD length = GetCurrentDirectoryW(size, folder.data());
    folder.resize(length < size ? length : 0);
    return Narrow(folder);
  }

  bool ChangeFolder(const std::string& folder) override {
    return folder.find('\0') == std::string::npos &&
           SetCurrentDirectoryW(Widen(folder).c_str()) != 0;
  }

  bool FileExists(const std::string& path) override {
    if (path.empty() || NamesNoFile(path)) return false;
    DWORD attributes = GetFileAttributesW(Widen(path).c_str());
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
    if (path.empty() || NamesNoFile(path)) ThrowFileError("cannot open", path, ERROR_INVALID_NAME);
    // Sharing for reading only: a file that another process writes fails to
    // open, and the run reports it as in use.
    HANDLE handle =
        CreateFileW(Widen(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (handle == INVALID_HANDLE_VALUE) ThrowFileError("cannot open", path, GetLastError());
    return std::make_unique<Win32ByteSource>(handle, path);
  }

  std::unique_ptr<OutputFile> OpenForWriting(const std::string& path) override {
    return win32::OpenOutput(path);
  }

  // A relative name after the current folder and a backslash; any other
  // name (with a drive, from the root, a network path) as the system
  // completes it.
  std::string SavedPath(const std::string& name) override {
    const bool rooted = !name.empty() && (name[0] == '\\' || name[0] == '/');
    const bool drive = name.size() >= 2 && name[1] == ':';
    if (!rooted && !drive) return CurrentFolder() + '\\' + name;
    const std::wstring wide = Widen(name);
    const DWORD size = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (size == 0) return name;
    std::wstring full(size, L'\0');
    const DWORD length = GetFullPathNameW(wide.c_str(), size, full.data(), nullptr);
    if (length == 0 || length >= size) return name;
    full.resize(length);
    return Narrow(full);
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
};

}  // namespace

std::unique_ptr<Platform> MakePlatform() { return std::make_unique<Win32Platform>(); }

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
  int count = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide == nullptr) return {argv + (argc > 0 ? 1 : 0), argv + argc};
  std::vector<std::string> args;
  for (int i = 1; i < count; ++i) args.push_back(Narrow(wide[i]));
  LocalFree(wide);
  return args;
}

}  // namespace quillmark
