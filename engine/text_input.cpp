#include "engine/text_input.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string_view>

#include "engine/encoding.h"

namespace quillmark {

namespace {

// The bytes a first pass took from a source that cannot go back, then the
// rest of that source: together, the whole source once.
class ReplayedSource : public ByteSource {
 public:
  ReplayedSource(std::string kept, std::unique_ptr<ByteSource> rest)
      : kept_(std::move(kept)), rest_(std::move(rest)) {}

  std::size_t Read(char* buffer, std::size_t capacity) override {
    if (offset_ < kept_.size()) {
      const std::size_t n = std::min(capacity, kept_.size() - offset_);
      std::memcpy(buffer, kept_.data() + offset_, n);
      offset_ += n;
      if (offset_ == kept_.size()) std::string().swap(kept_);  // free it
      return n;
    }
    return rest_->Read(buffer, capacity);
  }

 private:
  std::string kept_;
  std::size_t offset_ = 0;
  std::unique_ptr<ByteSource> rest_;
};

}  // namespace

std::size_t TextInput::unmappable() const { return converted ? converted->unmappable_count() : 0; }

TextInput ReadText(std::unique_ptr<ByteSource> file, TextForm form) {
  // Steps: decide the encoding from the file's bytes, go back to its start
  // (or replay what was read, for a pipe), and convert while it is read.
  TextInput input;
  const bool rewinds = file->Rewind();  // at the start already: only asks
  EncodingDetector detector;
  std::string chunk(64 * 1024, '\0');
  std::string kept;
  while (!detector.Settled()) {
    const std::size_t n = file->Read(chunk.data(), chunk.size());
    if (n == 0) break;
    const std::string_view read(chunk.data(), n);
    detector.Feed(read);
    if (!rewinds) kept.append(read);
  }
  if (rewinds) {
    if (!file->Rewind()) throw std::runtime_error("cannot read the file again from its start");
    input.file = std::move(file);
  } else {
    input.file = std::make_unique<ReplayedSource>(std::move(kept), std::move(file));
  }
  const TextEncoding encoding = detector.Result();
  input.encoding = encoding;
  input.byte_order_mark = detector.HasByteOrderMark();
  if (encoding != TextEncoding::kWindows1252) {
    auto converted = std::make_unique<TranscodingSource>(std::move(input.file), encoding, form);
    input.converted = converted.get();
    input.file = std::move(converted);
  }
  return input;
}

}  // namespace quillmark
