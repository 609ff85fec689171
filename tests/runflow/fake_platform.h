/*
 * Stands in for the real file system in tests of the program's flow. Tests fill the public members
 * with files, folders and failures, run the code, and read the results from the same members.
 * Paths pass through Resolve first, so relative and full names of one file reach the same map
 * entry. An output collects its bytes privately and stores them in the map when it is closed.
 */
#ifndef QUILLMARK_TESTS_RUNFLOW_FAKE_PLATFORM_H_
#define QUILLMARK_TESTS_RUNFLOW_FAKE_PLATFORM_H_

#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>

#include "platform/platform.h"

namespace quillmark {

/// A Platform whose files live in a std::map keyed by full path ("/dir/name").
/// Folders are the ones named in `folders`. Files in `locked` cannot be
/// opened; writes to files in `full` fail like a full disk. An output reaches
/// `files` only at its Close(), as the real platforms replace outputs whole.
class FakePlatform : public Platform {
 public:
  std::map<std::string, std::string> files;
  std::set<std::string> folders{"/work"};
  std::set<std::string> locked;
  std::set<std::string> full;
  std::string current = "/work";
  // Counts calls of SetUpConsole, so a test can tell whether the console was set up and how often.
  int console_setups = 0;

  void SetUpConsole(std::uint16_t, std::int16_t, std::int16_t) override { ++console_setups; }
  void RestoreConsole() override {}
  std::string CurrentFolder() override { return current; }

  bool ChangeFolder(const std::string& folder) override {
    std::string target = Resolve(folder);
    // Folders are listed without a trailing slash, so "/work/" must lose its own to be found. The
    // root "/" keeps it. An unknown folder leaves `current` unchanged.
    if (target.size() > 1 && target.back() == '/') target.pop_back();
    if (folders.count(target) == 0) return false;
    current = target;
    return true;
  }

  bool FileExists(const std::string& path) override { return files.count(Resolve(path)) != 0; }

  bool SameFile(const std::string& a, const std::string& b) override {
    // A missing file is not even the same file as itself, because `a` has to exist.
    return FileExists(a) && Resolve(a) == Resolve(b);
  }

  std::unique_ptr<ByteSource> OpenForReading(const std::string& path) override {
    const std::string full_path = Resolve(path);
    const auto it = files.find(full_path);
    if (it == files.end() || locked.count(full_path) != 0) {
      throw FileError("cannot open", path,
                      it == files.end() ? "No such file or directory" : "Permission denied");
    }
    return std::make_unique<StringByteSource>(it->second);
  }

  std::unique_ptr<OutputFile> OpenForWriting(const std::string& path) override {
    const std::string full_path = Resolve(path);
    const std::size_t slash = full_path.rfind('/');
    // The target must not be locked or a folder, and its parent must be listed. For "/a.txt" the
    // slash is at 0 and the part before it is empty, so "/" is looked up instead.
    if (locked.count(full_path) != 0 || folders.count(full_path) != 0 ||
        folders.count(slash == 0 ? "/" : full_path.substr(0, slash)) == 0) {
      throw FileError("cannot write", path, "Permission denied");
    }
    return std::make_unique<FakeOutput>(*this, full_path);
  }

  std::string SavedPath(const std::string& name) override {
    return name.starts_with('/') ? name : current + "/" + name;
  }
  char FolderSeparator() const override { return '/'; }
  std::size_t FolderPartEnd(std::string_view path) const override { return path.rfind('/'); }

  /// `path` against the current folder.
  std::string Resolve(const std::string& path) const {
    // Only joins: "a.txt" becomes "/work/a.txt", while "." and ".." stay in the path as they are.
    return !path.empty() && path[0] == '/' ? path : current + "/" + path;
  }

 private:
  // Keeps a reference to its platform, so the platform must outlive it.
  class FakeOutput : public OutputFile {
   public:
    FakeOutput(FakePlatform& platform, std::string path)
        : platform_(platform), path_(std::move(path)) {}
    void Write(std::string_view bytes) override {
      // Looked up at each write, so a test can make the disk full partway through an output.
      if (platform_.full.count(path_) != 0) throw FileError("cannot write", path_, "");
      written_.append(bytes);
    }
    void Close() override { platform_.files[path_] = written_; }

   private:
    FakePlatform& platform_;
    std::string path_;
    std::string written_;
  };
};

}  // namespace quillmark

#endif  // QUILLMARK_TESTS_RUNFLOW_FAKE_PLATFORM_H_
