/*
 * Detects the encoding of an input and converts between it and the bytes the program works on. The
 * detector is fed raw chunks and judges by byte-order mark first, then by whether the bytes form
 * UTF-8. TranscodingSource wraps the raw source and delivers either Windows-1252 text or the typed
 * form, which is UTF-8 that can also carry lone surrogates and an odd final byte from UTF-16. The
 * free functions at the end work on typed text: they read single characters from it, produce it
 * from Windows-1252 and turn it back into the encoding of the file.
 */
#include "engine/encoding.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

#include "parsing/windows1252.h"

namespace quillmark {

namespace {

constexpr std::size_t kInputSize = 64 * 1024;
// Both markers are negative, so a caller can tell them from any byte value, 0 included.
constexpr int kNothing = -1;
constexpr int kNoForm = -2;

// U+00A0 is listed although Windows-1252 has a byte for it: the blank test comes before the table
// look-up, so a no-break space turns into a plain blank.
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
  // Indexed by the distance from U+FB00: U+FB03 is entry 3, "ffi".
  constexpr std::array<std::string_view, 7> kLetters{"ff", "fi", "fl", "ffi", "ffl", "st", "st"};
  return c >= 0xFB00 && c <= 0xFB06 ? kLetters[c - 0xFB00] : std::string_view{};
}

// The first byte of the Windows-1252 form of `c` (kNothing, kNoForm); a
// ligature's further letters go to `rest`.
int Windows1252Of(char32_t c, std::string_view& rest) {
  const std::string_view letters = LigatureLetters(c);
  if (!letters.empty()) {
    rest = letters.substr(1);
    return letters.front();
  }
  rest = {};
  return ToWindows1252(c);
}

// Lies above U+10FFFF, so no decoded character can equal it.
constexpr char32_t kBroken = 0xFFFFFFFF;

// One UTF-8 sequence at the front of `p` (`available` bytes): its code point
// and length. A broken sequence is kBroken, its length that of its lead and
// the continuation bytes that were valid so far: the byte that broke it
// starts the next character. `surrogates` admits the three-byte forms of
// U+D800 to U+DFFF (the typed form of UTF-16).
struct Sequence {
  char32_t value;
  std::size_t length;
};
// Needs at least one byte at `p`. E2 82 AC starts with value 2, grows to 0x82 and ends as 0x20AC
// with length 3. E2 82 41 is broken with length 2, and the 41 is then read as a character of its
// own.
Sequence DecodeSequence(const unsigned char* p, std::size_t available, bool surrogates) {
  const unsigned char lead = p[0];
  if (lead < 0x80) return {lead, 1};
  std::size_t length = 0;
  char32_t value = 0;
  // Range allowed for the next continuation byte. Some leads narrow it for the first one to
  // exclude overlong forms, surrogates and values past U+10FFFF; the loop widens it again
  // afterwards.
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    value = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    value = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED && !surrogates) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    value = lead & 0x07;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return {kBroken, 1};
  }
  std::size_t used = 1;
  for (; used < length; ++used) {
    if (used >= available || p[used] < low || p[used] > high) return {kBroken, used};
    value = (value << 6) | (p[used] & 0x3F);
    low = 0x80;
    high = 0xBF;
  }
  return {value, used};
}

bool IsSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

// What TakeUtf16 returns for an odd final byte b: kOddByte + b.
constexpr char32_t kOddByte = 0x110000;

// The typed form of UTF-16 writes an odd final byte as two bytes that no
// UTF-8 holds: a lead 0xF8 to 0xFB and one continuation byte.
bool IsOddByteLead(unsigned char b) { return b >= 0xF8 && b <= 0xFB; }

}  // namespace

// The state of an unfinished sequence lives in members, so a character may be split between two
// chunks.
void EncodingDetector::Feed(std::string_view chunk) {
  for (const char ch : chunk) {
    const auto b = static_cast<unsigned char>(ch);
    if (head_size_ < head_.size()) head_[head_size_++] = b;
    if (!valid_) {
      // After a violation only the first bytes still matter, as they may be a byte-order mark;
      // once they are collected, the rest of the chunk is skipped.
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
    // Remembers that a byte of 0x80 or above occurred. Pure ASCII never sets it and is therefore
    // reported as Windows-1252.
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

// A mark wins over the content, even if the bytes behind it are not valid UTF-8. Without a mark, a
// sequence still open at the end counts against UTF-8, so call this after the last chunk unless
// Settled is true.
TextEncoding EncodingDetector::Result() const {
  if (head_size_ >= 2 && head_[0] == 0xFF && head_[1] == 0xFE) return TextEncoding::kUtf16LE;
  if (head_size_ >= 2 && head_[0] == 0xFE && head_[1] == 0xFF) return TextEncoding::kUtf16BE;
  if (head_size_ == 3 && head_[0] == 0xEF && head_[1] == 0xBB && head_[2] == 0xBF) {
    return TextEncoding::kUtf8;
  }
  if (valid_ && pending_ == 0 && multibyte_) return TextEncoding::kUtf8;
  return TextEncoding::kWindows1252;
}

bool EncodingDetector::HasByteOrderMark() const {
  const bool utf16 = head_size_ >= 2 && ((head_[0] == 0xFF && head_[1] == 0xFE) ||
                                         (head_[0] == 0xFE && head_[1] == 0xFF));
  return utf16 || (head_size_ == 3 && head_[0] == 0xEF && head_[1] == 0xBB && head_[2] == 0xBF);
}

// True once further input cannot change the result: a mark was found, or the bytes have already
// failed as UTF-8. Text that is valid so far stays unsettled, since a later byte may still break
// it.
bool EncodingDetector::Settled() const {
  if (head_size_ < head_.size()) return false;
  const bool byte_order_mark = (head_[0] == 0xFF && head_[1] == 0xFE) ||
                               (head_[0] == 0xFE && head_[1] == 0xFF) ||
                               (head_[0] == 0xEF && head_[1] == 0xBB && head_[2] == 0xBF);
  return byte_order_mark || !valid_;
}

TranscodingSource::TranscodingSource(std::unique_ptr<ByteSource> raw, TextEncoding encoding,
                                     TextForm form)
    : raw_(std::move(raw)), encoding_(encoding), form_(form) {
  if (encoding_ != TextEncoding::kWindows1252) {
    // Windows-1252 input is passed straight through by Read and needs no buffer.
    input_ = std::make_unique<unsigned char[]>(kInputSize);
  }
}

std::size_t TranscodingSource::unmappable_count() const { return unmappable_; }

// Tries to have `wanted` unread bytes in the buffer and leaves fewer only when the raw source has
// ended. `wanted` must not exceed kInputSize.
void TranscodingSource::Refill(std::size_t wanted) {
  if (raw_ended_ || end_ - begin_ >= wanted) return;
  if (begin_ > 0) {
    // Moves the unread tail to the front so that the read below has room behind it. The areas may
    // overlap, which rules out memcpy.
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

// A broken sequence costs one '?' and one count, however many of its bytes were valid.
int TranscodingSource::DecodeUtf8() {
  const Sequence sequence = DecodeSequence(input_.get() + begin_, end_ - begin_, false);
  begin_ += sequence.length;
  return sequence.value == kBroken ? Unmappable() : Emit(sequence.value);
}

// Takes one character and needs at least one unread byte. The pair D83D DE00 gives 0x10000 + (0x3D
// << 10) + 0x200 = 0x1F600. A high surrogate without its partner is returned alone, and the unit
// after it remains to be read.
char32_t TranscodingSource::TakeUtf16() {
  const unsigned char* p = input_.get() + begin_;
  const std::size_t available = end_ - begin_;
  if (available < 2) {
    begin_ = end_;
    // A single byte left over at the end is moved above the Unicode range, so callers can
    // recognize it and recover its value.
    return kOddByte + p[0];
  }
  const bool little = encoding_ == TextEncoding::kUtf16LE;
  auto unit = [&](std::size_t at) {
    return static_cast<char32_t>(little ? p[at] | (p[at + 1] << 8) : (p[at] << 8) | p[at + 1]);
  };
  const char32_t first = unit(0);
  begin_ += 2;
  if (first >= 0xD800 && first <= 0xDBFF && available >= 4) {
    const char32_t second = unit(2);
    if (second >= 0xDC00 && second <= 0xDFFF) {
      begin_ += 2;
      return 0x10000 + ((first - 0xD800) << 10) + (second - 0xDC00);
    }
  }
  return first;
}

int TranscodingSource::DecodeUtf16() {
  // A character beyond U+FFFF has no Windows-1252 form; a lone surrogate and
  // an odd final byte are malformed.
  const char32_t c = TakeUtf16();
  // The odd byte lies above 0x10000 too, so this test covers it as well.
  return c >= 0x10000 || IsSurrogate(c) ? Unmappable() : Emit(c);
}

// Returns the first byte and leaves further letters in pending_: U+FB03 yields 'f' now and "fi"
// later. Read empties pending_ before it decodes again, so the assignment loses nothing.
int TranscodingSource::Emit(char32_t c) {
  std::string_view rest;
  const int byte = Windows1252Of(c, rest);
  pending_.assign(rest);
  return byte == kNoForm ? Unmappable() : byte;
}

std::size_t TranscodingSource::Read(char* buffer, std::size_t capacity) {
  if (encoding_ == TextEncoding::kWindows1252) return raw_->Read(buffer, capacity);
  if (form_ == TextForm::kTyped) return ReadTyped(buffer, capacity);
  // Longest UTF-8 sequence, and also the size of a surrogate pair. With fewer bytes at hand, a
  // character on the edge of two raw reads would look broken.
  constexpr std::size_t kLongestSequence = 4;
  std::size_t written = 0;
  while (written < capacity) {
    if (!pending_.empty()) {
      // A ligature's letters may not all fit into the caller's buffer; the remainder waits for the
      // next call.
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
    // Zero-width characters write nothing and the loop goes on, so a run of them does not end in a
    // return of 0 that would look like the end of the input.
    if (byte >= 0) buffer[written++] = static_cast<char>(byte);
  }
  return written;
}

// Replaces the content of typed_ with the next character, so the previous one must have been
// handed out completely. False at the end of the input.
bool TranscodingSource::DecodeUtf16Typed() {
  Refill(4);
  if (begin_ == end_) return false;
  const char32_t c = TakeUtf16();
  typed_begin_ = 0;
  if (c >= kOddByte) {
    const char32_t b = c - kOddByte;
    // Spreads the odd byte over two: 0x41 becomes F9 81, from which AppendEncoded rebuilds 0x41.
    typed_[0] = static_cast<char>(0xF8 | (b >> 6));
    typed_[1] = static_cast<char>(0x80 | (b & 0x3F));
    typed_end_ = 2;
  } else {
    typed_end_ = EncodeUtf8(c, typed_.data());
  }
  return true;
}

std::size_t TranscodingSource::ReadTyped(char* buffer, std::size_t capacity) {
  if (!started_) {
    // The byte-order mark is the file's, not its text's.
    started_ = true;
    // Three bytes are enough for the longest mark. The refill may fetch far more than that, and
    // those bytes must be handed out before the raw source is read again.
    Refill(3);
    const unsigned char* p = input_.get() + begin_;
    const std::size_t available = end_ - begin_;
    if (encoding_ == TextEncoding::kUtf8 && available >= 3 && p[0] == 0xEF && p[1] == 0xBB &&
        p[2] == 0xBF) {
      begin_ += 3;
    } else if (encoding_ != TextEncoding::kUtf8 && available >= 2 &&
               ((p[0] == 0xFF && p[1] == 0xFE) || (p[0] == 0xFE && p[1] == 0xFF))) {
      begin_ += 2;
    }
  }
  // UTF-8 is its own typed form, so bytes are copied without decoding, broken sequences included.
  // Once the buffered ones are used up, reads go directly to the raw source.
  if (encoding_ == TextEncoding::kUtf8) {
    if (begin_ == end_) return raw_->Read(buffer, capacity);
    const std::size_t n = std::min(capacity, end_ - begin_);
    std::memcpy(buffer, input_.get() + begin_, n);
    begin_ += n;
    return n;
  }
  std::size_t written = 0;
  while (written < capacity) {
    // A character that does not fit completely stays in typed_ and continues in the next call.
    if (typed_begin_ == typed_end_ && !DecodeUtf16Typed()) break;
    const std::size_t n = std::min(capacity - written, typed_end_ - typed_begin_);
    std::memcpy(buffer + written, typed_.data() + typed_begin_, n);
    typed_begin_ += n;
    written += n;
  }
  return written;
}

// Requires non-empty text. The result starts as an unmappable '?' of length 1, so the early
// returns below only set what differs. `length` counts the typed bytes consumed, `count` the
// Windows-1252 bytes produced: 0 for a zero-width character, 3 for U+FB03.
TypedCharacter ReadTypedCharacter(std::string_view typed, TextEncoding encoding) {
  const auto* p = reinterpret_cast<const unsigned char*>(typed.data());
  TypedCharacter read{{'?'}, 1, 1, true};
  if (encoding == TextEncoding::kWindows1252) {
    read.bytes[0] = static_cast<char>(p[0]);
    read.unmappable = false;
    return read;
  }
  const bool from_utf16 = encoding != TextEncoding::kUtf8;
  // Checked before decoding, because these leads are invalid in UTF-8 and would be taken as two
  // broken characters instead of one.
  if (from_utf16 && IsOddByteLead(p[0]) && typed.size() >= 2) {
    read.length = 2;
    return read;
  }
  const Sequence sequence = DecodeSequence(p, typed.size(), from_utf16);
  read.length = sequence.length;
  if (sequence.value == kBroken || sequence.value >= 0x10000 || IsSurrogate(sequence.value)) {
    return read;
  }
  std::string_view rest;
  const int byte = Windows1252Of(sequence.value, rest);
  if (byte == kNoForm) return read;
  read.unmappable = false;
  if (byte == kNothing) {
    read.count = 0;
  } else {
    read.bytes[0] = static_cast<char>(byte);
    for (const char c : rest) read.bytes[read.count++] = c;
  }
  return read;
}

bool IsWellFormedUtf8(std::string_view text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  for (std::size_t at = 0; at < text.size();) {
    const Sequence sequence = DecodeSequence(p + at, text.size() - at, false);
    // Also reached when the text stops inside a sequence. Empty text is well formed.
    if (sequence.value == kBroken) return false;
    at += sequence.length;
  }
  return true;
}

void AppendAsTyped(std::string_view windows1252, TextEncoding encoding, std::string& out) {
  if (encoding == TextEncoding::kWindows1252) {
    out.append(windows1252);
    return;
  }
  for (const char ch : windows1252) {
    const auto b = static_cast<unsigned char>(ch);
    // For both UTF-16 encodings the typed form is UTF-8 as well, so one conversion serves all
    // three: byte FC becomes C3 BC.
    AppendUtf8CodePoint(Windows1252ToUnicode(b), out);
  }
}

// The way back from the typed form to file bytes. It adds no byte-order mark; ByteOrderMark
// supplies that separately.
void AppendEncoded(std::string_view typed, TextEncoding encoding, std::string& out) {
  if (encoding == TextEncoding::kWindows1252 || encoding == TextEncoding::kUtf8) {
    out.append(typed);
    return;
  }
  const bool little = encoding == TextEncoding::kUtf16LE;
  auto put_unit = [&out, little](char32_t unit) {
    const char high = static_cast<char>(unit >> 8);
    const char low = static_cast<char>(unit & 0xFF);
    out += little ? low : high;
    out += little ? high : low;
  };
  const auto* p = reinterpret_cast<const unsigned char*>(typed.data());
  std::size_t i = 0;
  while (i < typed.size()) {
    if (IsOddByteLead(p[i]) && i + 1 < typed.size()) {
      out += static_cast<char>(((p[i] & 0x03) << 6) | (p[i + 1] & 0x3F));
      i += 2;
      continue;
    }
    // Surrogates are admitted here so that a lone one from the source is written back as the same
    // unit.
    const Sequence sequence = DecodeSequence(p + i, typed.size() - i, true);
    i += sequence.length;
    // A broken sequence has no UTF-16 unit of its own and is written as the replacement character.
    const char32_t c = sequence.value == kBroken ? 0xFFFD : sequence.value;
    if (c >= 0x10000) {
      // Reverses the arithmetic of TakeUtf16: 0x1F600 less 0x10000 is 0xF600, whose upper bits
      // give D83D and whose low ten bits give DE00.
      put_unit(0xD800 + ((c - 0x10000) >> 10));
      put_unit(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      put_unit(c);
    }
  }
}

// The marks match those the detector recognizes and ReadTyped strips. Windows-1252 has none. The
// views refer to literals and stay valid for the whole run.
std::string_view ByteOrderMark(TextEncoding encoding) {
  switch (encoding) {
    case TextEncoding::kUtf8:
      return "\xEF\xBB\xBF";
    case TextEncoding::kUtf16LE:
      return "\xFF\xFE";
    case TextEncoding::kUtf16BE:
      return "\xFE\xFF";
    case TextEncoding::kWindows1252:
      break;
  }
  return "";
}

}  // namespace quillmark
