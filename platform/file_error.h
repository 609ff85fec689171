#ifndef QUILLMARK_PLATFORM_FILE_ERROR_H_
#define QUILLMARK_PLATFORM_FILE_ERROR_H_

#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace quillmark {

/// How the platform reports a file it cannot open, read or write: what()
/// names the step and the file ("cannot open refs.txt: ..."), reason() is the
/// system's wording alone, empty when the system gives none.
class FileError : public std::runtime_error {
 public:
  FileError(std::string_view step, const std::string& name, std::string reason)
      : std::runtime_error(std::string(step) + " " + name +
                           (reason.empty() ? std::string() : ": " + reason)),
        reason_(std::move(reason)) {}

  const std::string& reason() const noexcept { return reason_; }

 private:
  std::string reason_;
};

}  // namespace quillmark

#endif  // QUILLMARK_PLATFORM_FILE_ERROR_H_
