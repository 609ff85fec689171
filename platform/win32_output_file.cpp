// Output files on Windows. A disk file is never written in place: the bytes
// go to a new file in the target's folder, which Close() flushes and moves
// over the target in one step, so the target is always either the earlier
// file or the complete new one.

#include "platform/win32_output_file.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <random>
#include <stdexcept>

#include "platform/file_error.h"
#include "platform/pending_files.h"
#include "platform/platform.h"
#include "platform/win32_api.h"
#include "platform/win32_names.h"

namespace quillmark::win32 {

namespace {

[[noreturn]] void ThrowWriteError(const std::string& name, DWORD error) {
  throw FileError("cannot write", name, SystemReason(error));
}

// The new files not yet in place, for the control handler.
PendingFiles<wchar_t, 8, 32768> pending_files;

// Held while a new file is created and remembered, and by the control
// handler while it removes them, so that no new file escapes the handler.
SRWLOCK pending_lock = SRWLOCK_INIT;

class PendingLockHeld {
 public:
  PendingLockHeld() { AcquireSRWLockExclusive(&pending_lock); }
  ~PendingLockHeld() { ReleaseSRWLockExclusive(&pending_lock); }
  PendingLockHeld(const PendingLockHeld&) = delete;
  PendingLockHeld& operator=(const PendingLockHeld&) = delete;
};

int RememberPendingFile(const std::wstring& path) { return pending_files.Remember(path); }

void ForgetPendingFile(int slot) { pending_files.Forget(slot); }

// Collects the many short lines of a run and hands them to the system in
// large blocks.
class BlockWriter {
 public:
  BlockWriter(HANDLE handle, std::string name) : handle_(handle), name_(std::move(name)) {
    pending_.reserve(kBlockSize);
  }

  void Write(std::string_view bytes) {
    pending_.append(bytes);
    if (pending_.size() >= kBlockSize) Flush();
  }

  void Flush() {
    std::size_t done = 0;
    while (done < pending_.size()) {
      DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(pending_.size() - done, 1u << 30));
      DWORD written = 0;
      if (!WriteFile(handle_, pending_.data() + done, chunk, &written, nullptr)) {
        const DWORD error = GetLastError();
        pending_.clear();
        ThrowWriteError(name_, error);
      }
      done += written;
    }
    pending_.clear();
  }

  const std::string& name() const { return name_; }

 private:
  static constexpr std::size_t kBlockSize = 64 * 1024;
  HANDLE handle_;
  std::string name_;
  std::string pending_;
};

// A target that is no disk file (a device): the bytes go straight into it.
class DirectOutput : public OutputFile {
 public:
  DirectOutput(HANDLE handle, std::string name)
      : handle_(handle), writer_(handle, std::move(name)) {}
  ~DirectOutput() override {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  }
  DirectOutput(const DirectOutput&) = delete;
  DirectOutput& operator=(const DirectOutput&) = delete;

  void Write(std::string_view bytes) override {
    if (handle_ == INVALID_HANDLE_VALUE) ThrowWriteError(writer_.name(), ERROR_INVALID_HANDLE);
    writer_.Write(bytes);
  }

  void Close() override {
    if (handle_ == INVALID_HANDLE_VALUE) return;
    writer_.Flush();
    const HANDLE handle = handle_;
    handle_ = INVALID_HANDLE_VALUE;
    if (!CloseHandle(handle)) ThrowWriteError(writer_.name(), GetLastError());
  }

 private:
  HANDLE handle_;
  BlockWriter writer_;
};

// The new file of a disk target; removed unless Close() moved it in place.
class ReplacingOutput : public OutputFile {
 public:
  ReplacingOutput(HANDLE handle, int slot, std::wstring new_path, std::wstring target,
                  std::string name)
      : handle_(handle),
        slot_(slot),
        new_path_(std::move(new_path)),
        target_(std::move(target)),
        writer_(handle, std::move(name)) {}

  ~ReplacingOutput() override {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
    if (!placed_) DeleteFileW(new_path_.c_str());
    ForgetPendingFile(slot_);
  }
  ReplacingOutput(const ReplacingOutput&) = delete;
  ReplacingOutput& operator=(const ReplacingOutput&) = delete;

  void Write(std::string_view bytes) override {
    if (handle_ == INVALID_HANDLE_VALUE) ThrowWriteError(writer_.name(), ERROR_INVALID_HANDLE);
    writer_.Write(bytes);
  }

  // Steps: hand over the last block, flush the file to the disk, close it,
  // move it over the target (replacing it, written through).
  void Close() override {
    if (handle_ == INVALID_HANDLE_VALUE) {
      if (placed_) return;
      ThrowWriteError(writer_.name(), ERROR_INVALID_HANDLE);
    }
    writer_.Flush();
    if (!FlushFileBuffers(handle_)) ThrowWriteError(writer_.name(), GetLastError());
    const HANDLE handle = handle_;
    handle_ = INVALID_HANDLE_VALUE;
    if (!CloseHandle(handle)) ThrowWriteError(writer_.name(), GetLastError());
    if (!MoveFileExW(new_path_.c_str(), target_.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      ThrowWriteError(writer_.name(), GetLastError());
    }
    placed_ = true;
    ForgetPendingFile(slot_);
    slot_ = -1;
  }

 private:
  HANDLE handle_;
  int slot_;
  std::wstring new_path_;
  std::wstring target_;
  BlockWriter writer_;
  bool placed_ = false;
};

// "<target>.quillmark-<process>-<random>.tmp" beside the target.
std::wstring NewFileName(const std::wstring& target, unsigned long long random) {
  wchar_t tail[64];
  std::swprintf(tail, 64, L".quillmark-%lu-%08llx.tmp", GetCurrentProcessId(),
                random & 0xffffffffULL);
  const std::size_t separator = target.find_last_of(L"\\/");
  const std::size_t base = separator == std::wstring::npos ? 0 : separator + 1;
  // Long names are shortened, so that the new name stays within 255 characters.
  return target.substr(0, base) + target.substr(base, 180) + tail;
}

unsigned long long NextRandom() {
  static std::atomic<unsigned long long> state{std::random_device{}()};
  return state.fetch_add(0x9e3779b97f4a7c15ULL) * 0xbf58476d1ce4e5b9ULL >> 16;
}

}  // namespace

std::unique_ptr<OutputFile> OpenOutput(const std::string& path) {
  if (path.empty() || NamesNoFile(path)) {
    throw FileError("cannot write", path, SystemReason(ERROR_INVALID_NAME));
  }
  const std::wstring target = Widen(path);

  // An existing target must be free for writing (not held open by another
  // program, not read-only) before a new file is started for it.
  const DWORD attributes = GetFileAttributesW(target.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      throw FileError("cannot write", path, SystemReason(ERROR_ACCESS_DENIED));
    }
    HANDLE existing = CreateFileW(target.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (existing == INVALID_HANDLE_VALUE) {
      throw FileError("cannot write", path, SystemReason(GetLastError()));
    }
    if (GetFileType(existing) != FILE_TYPE_DISK) {
      return std::make_unique<DirectOutput>(existing, path);
    }
    CloseHandle(existing);
  }

  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::wstring new_path = NewFileName(target, NextRandom());
    PendingLockHeld held;
    // Others may read the new file; deleting it is allowed so that an
    // interrupt can remove it while it is open.
    HANDLE handle =
        CreateFileW(new_path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                    CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
      const DWORD error = GetLastError();
      if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) continue;
      throw FileError("cannot write", path, SystemReason(error));
    }
    const int slot = RememberPendingFile(new_path);
    return std::make_unique<ReplacingOutput>(handle, slot, new_path, target, path);
  }
  throw FileError("cannot write", path, SystemReason(ERROR_FILE_EXISTS));
}

void RemovePendingFiles() {
  PendingLockHeld held;
  pending_files.RemoveAll([](const wchar_t* path) { DeleteFileW(path); });
}

}  // namespace quillmark::win32
