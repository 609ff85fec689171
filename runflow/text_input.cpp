/*
 * Samples a file until its encoding is settled, then reopens it so reading starts at the first
 * byte, through a converter where needed.
 */
#include "runflow/text_input.h"

#include <string_view>

#include "runflow/encoding.h"
#include "runflow/platform.h"

namespace quillmark {

std::size_t TextInput::unmappable() const { return converted ? converted->unmappable_count() : 0; }

TextInput OpenText(Platform& platform, const std::string& path) {
  TextInput input;
  input.file = platform.OpenForReading(path);
  if (!input.file) return input;
  EncodingDetector detector;
  std::string chunk(64 * 1024, '\0');
  while (!detector.Settled()) {
    const std::size_t n = input.file->Read(chunk.data(), chunk.size());
    // The file ended before the detector settled, so Result() goes by the bytes fed so far.
    if (n == 0) break;
    detector.Feed(std::string_view(chunk.data(), n));
  }
  input.file = platform.OpenForReading(path);
  const TextEncoding encoding = detector.Result();
  if (input.file && encoding != TextEncoding::kWindows1252) {
    auto converted = std::make_unique<TranscodingSource>(std::move(input.file), encoding);
    // Non-owning: the move below hands over ownership but leaves the object in place, so this
    // stays valid while `file` holds it.
    input.converted = converted.get();
    input.file = std::move(converted);
  }
  return input;
}

}  // namespace quillmark
