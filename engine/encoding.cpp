#include "engine/encoding.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "parsing/windows1252.h"

namespace quillmark {

namespace {

constexpr std::size_t kInputSize = 64 * 1024;
constexpr int kNothing = -1;
constexpr int kNoForm = -2;

bool IsSpace(char32_t c) {
  return c == 0x00A0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 ||
         c == 0x202F || c == 0x205F || c == 0x3000;
}

// Zero-width characters carry no text of their own.
bool IsZeroWidth(char32_t c) { return c == 0xFEFF || (c >= 0x200B && c <= 0x200D) || c == 0x2060; }

// The Windows-1252 byte of `c`, kNothing, or kNoForm.
int ToWindows1252(char32_t c) {
  if (c < 0x80) return static_cast<int>(c);
  if (IsSpace(c)) return ' ';
  if (IsZeroWidth(c)) return kNothing;
  const int byte = UnicodeToWindows1252(c);
  return byte < 0 ? kNoForm : byte;
}

// The letters of a Latin ligature (ﬀ ﬁ ﬂ ﬃ ﬄ ﬅ ﬆ, as text pasted from a PDF
// holds them), or the empty text for any other character.
std::string_view LigatureLetters(char32_t c) {
  constexpr std::array<std::string_view, 7> kLetters{"ff", "fi", "fl", "ffi", "ffl", "st", "st"};
  return c >= 0xFB00 && c <= 0xFB06 ? kLetters[c - 0xFB00] : std::string_view{};
}

}  // namespace

void EncodingDetector::Feed(std::string_view chunk) {
  for (const char ch : chunk) {
    const auto b = static_cast<unsigned char>(ch);
    if (head_size_ < head_.size()) head_[head_size_++] = b;
    if (!valid_) {
      if (head_size_ == head_.size()) return;
      continue;
    }
    if (pending_ > 0) {
      if (b < next_low_ || b > next_high_) {
        valid_ = false;
        continue;
      }
      --pending_;
      next_low_ = 0x80;
      next_high_ = 0xBF;
      continue;
    }
    if (b < 0x80) continue;
    multibyte_ = true;
    next_low_ = 0x80;
    next_high_ = 0xBF;
    // Lead bytes and the range of their first continuation byte, which rules
    // out overlong forms, surrogates and values past U+10FFFF.
    if (b >= 0xC2 && b <= 0xDF) {
      pending_ = 1;
    } else if (b >= 0xE0 && b <= 0xEF) {
      pending_ = 2;
      if (b == 0xE0) next_low_ = 0xA0;
      if (b == 0xED) next_high_ = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
      pending_ = 3;
      if (b == 0xF0) next_low_ = 0x90;
      if (b == 0xF4) next_high_ = 0x8F;
    } else {
      valid_ = false;
    }
  }
}

TextEncoding EncodingDetector::Result() const {
  if (head_size_ >= 2 && head_[0] == 0xFF && head_[1] == 0xFE) return TextEncoding::kUtf16LE;
  if (head_size_ >= 2 && head_[0] == 0xFE && head_[1] == 0xFF) return TextEncoding::kUtf16BE;
  if (head_size_ == 3 && head_[0] == 0xEF && head_[1] == 0xBB && head_[2] == 0xBF) {
    return TextEncoding::kUtf8;
  }
  if (valid_ && pending_ == 0 && multibyte_) return TextEncoding::kUtf8;
  return TextEncoding::kWindows1252;
}

bool EncodingDetector::Settled() const {
  if (head_size_ < head_.size()) return false;
  const bool byte_order_mark = (head_[0] == 0xFF && head_[1] == 0xFE) ||
                               (head_[0] == 0xFE && head_[1] == 0xFF) ||
                               (head_[0] == 0xEF && head_[1] == 0xBB && head_[2] == 0xBF);
  return byte_order_mark || !valid_;
}

TranscodingSource::TranscodingSource(std::unique_ptr<ByteSource> raw, TextEncoding encoding)
    : raw_(std::move(raw)), encoding_(encoding) {
  if (encoding_ != TextEncoding::kWindows1252) {
    input_ = std::make_unique<unsigned char[]>(kInputSize);
  }
}

std::size_t TranscodingSource::unmappable_count() const { return unmappable_; }

void TranscodingSource::Refill(std::size_t wanted) {
  if (raw_ended_ || end_ - begin_ >= wanted) return;
  if (begin_ > 0) {
    std::memmove(input_.get(), input_.get() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
  }
  while (end_ < wanted) {
    const std::size_t n =
        raw_->Read(reinterpret_cast<char*>(input_.get()) + end_, kInputSize - end_);
    if (n == 0) {
      raw_ended_ = true;
      return;
    }
    end_ += n;
  }
}

int TranscodingSource::Unmappable() {
  ++unmappable_;
  return '?';
}

int TranscodingSource::DecodeUtf8() {
  const unsigned char* p = input_.get() + begin_;
  const std::size_t available = end_ - begin_;
  const unsigned char lead = p[0];
  if (lead < 0x80) {
    ++begin_;
    return lead;
  }
  int length = 0;
  char32_t value = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    value = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    value = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    value = lead & 0x07;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    ++begin_;
    return Unmappable();
  }
  // A broken sequence yields one "?" for its lead and the continuation bytes
  // that were valid so far; the byte that broke it starts the next character.
  std::size_t used = 1;
  for (; used < static_cast<std::size_t>(length); ++used) {
    if (used >= available || p[used] < low || p[used] > high) {
      begin_ += used;
      return Unmappable();
    }
    value = (value << 6) | (p[used] & 0x3F);
    low = 0x80;
    high = 0xBF;
  }
  begin_ += used;
  return Emit(value);
}

int TranscodingSource::DecodeUtf16() {
  const unsigned char* p = input_.get() + begin_;
  const std::size_t available = end_ - begin_;
  if (available < 2) {
    begin_ = end_;
    return Unmappable();
  }
  const bool little = encoding_ == TextEncoding::kUtf16LE;
  auto unit = [&](std::size_t at) {
    return static_cast<char32_t>(little ? p[at] | (p[at + 1] << 8) : (p[at] << 8) | p[at + 1]);
  };
  const char32_t first = unit(0);
  begin_ += 2;
  if (first >= 0xDC00 && first <= 0xDFFF) return Unmappable();
  if (first >= 0xD800 && first <= 0xDBFF) {
    // A pair stands for a character beyond U+FFFF, none of which has a
    // Windows-1252 form; a high surrogate without its low half is malformed.
    if (available >= 4) {
      const char32_t second = unit(2);
      if (second >= 0xDC00 && second <= 0xDFFF) begin_ += 2;
    }
    return Unmappable();
  }
  return Emit(first);
}

int TranscodingSource::Emit(char32_t c) {
  const std::string_view letters = LigatureLetters(c);
  if (!letters.empty()) {
    pending_.assign(letters.substr(1));
    return letters.front();
  }
  const int byte = ToWindows1252(c);
  return byte == kNoForm ? Unmappable() : byte;
}

std::size_t TranscodingSource::Read(char* buffer, std::size_t capacity) {
  if (encoding_ == TextEncoding::kWindows1252) return raw_->Read(buffer, capacity);
  constexpr std::size_t kLongestSequence = 4;
  std::size_t written = 0;
  while (written < capacity) {
    if (!pending_.empty()) {
      const std::size_t n = std::min(pending_.size(), capacity - written);
      std::memcpy(buffer + written, pending_.data(), n);
      pending_.erase(0, n);
      written += n;
      continue;
    }
    Refill(kLongestSequence);
    if (begin_ == end_) break;
    // A byte-order mark decodes to U+FEFF, which yields nothing.
    const int byte = encoding_ == TextEncoding::kUtf8 ? DecodeUtf8() : DecodeUtf16();
    if (byte >= 0) buffer[written++] = static_cast<char>(byte);
  }
  return written;
}

}  // namespace quillmark
