#ifndef QUILLMARK_ENGINE_ENCODING_H_
#define QUILLMARK_ENGINE_ENCODING_H_

#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "parsing/line_reader.h"

namespace quillmark {

/// How the bytes of an input file are to be read.
enum class TextEncoding {
  kWindows1252,  // taken as they stand
  kUtf8,         // a UTF-8 byte-order mark, or valid UTF-8 with a multi-byte sequence
  kUtf16LE,      // byte-order mark FF FE
  kUtf16BE,      // byte-order mark FE FF
};

/// Decides a file's encoding from all of its bytes, fed in order in chunks
/// of any size (a multi-byte sequence may be split between two chunks).
/// A byte-order mark decides at once; otherwise the file is UTF-8 only when
/// all of it is well-formed UTF-8 (no overlong forms, no surrogates, nothing
/// cut off at the end) and it holds at least one multi-byte sequence. Every
/// other file, plain ASCII included, is Windows-1252.
class EncodingDetector {
 public:
  void Feed(std::string_view chunk);
  TextEncoding Result() const;
  /// True when the bytes begin with a byte-order mark (UTF-8 or UTF-16).
  bool HasByteOrderMark() const;
  /// True when no further byte can change Result(), so feeding may stop.
  bool Settled() const;

 private:
  std::array<unsigned char, 3> head_{};  // the first bytes, for the byte-order mark
  std::size_t head_size_ = 0;
  int pending_ = 0;             // continuation bytes still expected
  unsigned char next_low_ = 0;  // bounds of the next continuation byte
  unsigned char next_high_ = 0;
  bool valid_ = true;
  bool multibyte_ = false;
};

/// What a TranscodingSource yields.
enum class TextForm {
  /// The Windows-1252 form that the conversion reads.
  kWindows1252,
  /// The text as typed, byte-order mark dropped: Windows-1252 and UTF-8 as
  /// their bytes stand; UTF-16 as UTF-8, with a lone surrogate in its
  /// three-byte form and an odd final byte b as the bytes 0xF8 | b >> 6,
  /// 0x80 | (b & 0x3F). Line feeds, carriage returns and Ctrl-Z bytes are
  /// those of the text, so a LineReader splits it as it splits the other
  /// form.
  kTyped,
};

/// A ByteSource that yields `raw`, read in `encoding`, in `form`. In the
/// Windows-1252 form byte-order marks are dropped, no-break and other
/// Unicode spaces become a blank, the ligatures ﬀ ﬁ ﬂ ﬃ ﬄ ﬅ ﬆ their letters,
/// and characters without a Windows-1252 form "?" (counted), as does
/// malformed input (a broken UTF-8 sequence, a lone UTF-16 surrogate, an odd
/// final byte). kWindows1252 text passes through unchanged in either form.
/// Memory use is constant; a sequence may straddle reads of `raw`.
class TranscodingSource : public ByteSource {
 public:
  TranscodingSource(std::unique_ptr<ByteSource> raw, TextEncoding encoding,
                    TextForm form = TextForm::kWindows1252);
  std::size_t Read(char* buffer, std::size_t capacity) override;

  /// How many characters had no Windows-1252 form so far.
  std::size_t unmappable_count() const;

 private:
  // Tops the input buffer up to at least `wanted` bytes unless `raw_` ends.
  void Refill(std::size_t wanted);
  // Decodes one character at the front of the input; returns its byte, or
  // -1 when it yields nothing (a byte-order mark, a zero-width character).
  int DecodeUtf8();
  int DecodeUtf16();
  int Unmappable();
  // The first byte of `c`; a ligature's further letters wait in pending_.
  int Emit(char32_t c);
  // Takes the next UTF-16 unit, or surrogate pair, from the input: its code
  // point (a lone surrogate as itself), or an odd final byte (see the .cpp).
  char32_t TakeUtf16();
  std::size_t ReadTyped(char* buffer, std::size_t capacity);
  // Decodes the next UTF-16 unit or pair into `typed_`; false at the end.
  bool DecodeUtf16Typed();

  std::unique_ptr<ByteSource> raw_;
  TextEncoding encoding_;
  TextForm form_;
  std::unique_ptr<unsigned char[]> input_;
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  bool raw_ended_ = false;
  bool started_ = false;  // the byte-order mark has been looked for
  std::size_t unmappable_ = 0;
  std::string pending_;
  std::array<char, 4> typed_{};  // the typed form of one character, not yet read
  std::size_t typed_begin_ = 0;
  std::size_t typed_end_ = 0;
};

/// Reads the character at the front of `typed`, text in the typed form of
/// `encoding` (TextForm::kTyped), as TranscodingSource reads it into the
/// Windows-1252 form. REQUIRES: `typed` is not empty.
struct TypedCharacter {
  std::array<char, 3> bytes;  // its Windows-1252 form (a ligature's letters)
  std::size_t count;          // of `bytes`; 0 for a zero-width character
  std::size_t length;         // the bytes of `typed` it takes
  bool unmappable;            // read as "?" for want of a form (TranscodingSource counts it)
};
TypedCharacter ReadTypedCharacter(std::string_view typed, TextEncoding encoding);

/// True when `text` is UTF-8 throughout (no surrogate forms).
bool IsWellFormedUtf8(std::string_view text);

/// Appends Windows-1252 text to `out` in the typed form of `encoding`.
void AppendAsTyped(std::string_view windows1252, TextEncoding encoding, std::string& out);

/// Appends text of the typed form of `encoding` to `out` in `encoding`
/// itself (UTF-16 as its code units again; the other forms as they stand).
void AppendEncoded(std::string_view typed, TextEncoding encoding, std::string& out);

/// The byte-order mark of `encoding` ("" for Windows-1252).
std::string_view ByteOrderMark(TextEncoding encoding);

}  // namespace quillmark

#endif  // QUILLMARK_ENGINE_ENCODING_H_
