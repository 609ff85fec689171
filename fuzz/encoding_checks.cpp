// The transcoding target: encoding detection and transcoding of any bytes,
// however they are split into reads, and the round trip of Windows-1252 text.

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/encoding.h"
#include "fuzz/check_detail.h"
#include "fuzz/checks.h"
#include "parsing/line_reader.h"

namespace quillmark::fuzz {

namespace {

// Hands out its bytes in pieces of the given sizes, taken in turn, so that
// sequences straddle reads.
class PieceSource : public ByteSource {
 public:
  // Keeps only a view of the bytes and a reference to the list, so both must outlive the source.
  // The list must not be empty, because Read takes the call number modulo its size.
  PieceSource(std::string_view bytes, const std::vector<std::size_t>& pieces)
      : bytes_(bytes), pieces_(pieces) {}
  std::size_t Read(char* buffer, std::size_t capacity) override {
    const std::size_t piece = pieces_[next_++ % pieces_.size()];
    // The smallest of three limits wins: with room for 7, a piece of 16 and 3 bytes left, n is 3.
    // At the end of the bytes the last term is 0, so further calls return 0 and leave the offset
    // alone.
    const std::size_t n = std::min({capacity, piece, bytes_.size() - offset_});
    std::memcpy(buffer, bytes_.data() + offset_, n);
    offset_ += n;
    return n;
  }

 private:
  std::string_view bytes_;
  const std::vector<std::size_t>& pieces_;
  std::size_t next_ = 0;
  std::size_t offset_ = 0;
};

// Piece sizes from 1 to 16 taken from the input's own bytes.
std::vector<std::size_t> PiecesOf(std::string_view input) {
  std::vector<std::size_t> pieces;
  for (std::size_t i = 0; i < input.size() && i < 64; ++i) {
    // The low four bits plus one, so no piece is empty: 'A' (0x41) gives 2, 0x0F gives 16 and 0x10
    // gives 1.
    pieces.push_back(1 + (static_cast<unsigned char>(input[i]) & 15));
  }
  // Empty input would otherwise leave an empty list, and PieceSource and CheckDetector would
  // divide by its size of zero.
  if (pieces.empty()) pieces.push_back(1);
  return pieces;
}

// The defaulted comparison covers the text and the count, so a split that changes only the number
// of unmappable characters is still noticed.
struct Transcoded {
  std::string text;
  std::size_t unmappable = 0;
  bool operator==(const Transcoded&) const = default;
};

// Reads until a call returns 0, using at most `capacity` bytes per call. The source refers to
// `pieces` throughout, so the caller's list has to stay alive and unchanged until this returns.
Transcoded Transcode(std::string_view bytes, TextEncoding encoding,
                     const std::vector<std::size_t>& pieces, std::size_t capacity) {
  TranscodingSource source(std::make_unique<PieceSource>(bytes, pieces), encoding);
  Transcoded out;
  std::string buffer(capacity, '\0');
  while (std::size_t n = source.Read(buffer.data(), capacity)) {
    // Tested before the append, which would otherwise copy from beyond the buffer. The message
    // takes the place of the text and the count stays 0.
    if (n > capacity) {
      out.text = "(read past its capacity)";
      return out;
    }
    out.text.append(buffer.data(), n);
  }
  // Taken after the loop, when the source has reported its end and the count covers the entire
  // input.
  out.unmappable = source.unmappable_count();
  return out;
}

std::string_view NameOf(TextEncoding encoding) {
  switch (encoding) {
    case TextEncoding::kWindows1252:
      return "windows-1252";
    case TextEncoding::kUtf8:
      return "utf-8";
    case TextEncoding::kUtf16LE:
      return "utf-16le";
    case TextEncoding::kUtf16BE:
      return "utf-16be";
  }
  return "?";
}

// The code points of the Windows-1252 bytes 0x80 to 0x9F, the five bytes the
// code page leaves undefined as the C1 controls of the same number.
constexpr std::array<char32_t, 32> kCodePoints80{
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Outside 0x80 to 0x9F a byte is its own code point: 0xE9 stays 0xE9, while 0x80 becomes 0x20AC.
// The byte is made unsigned first, since a negative char would miss the range test and widen to a
// wrong code point.
char32_t CodePointOf(char c) {
  const auto b = static_cast<unsigned char>(c);
  return b >= 0x80 && b <= 0x9F ? kCodePoints80[b - 0x80] : b;
}

// Three lengths are enough because the largest code point in the table is 0x2122. For example,
// 0xE9 becomes C3 A9, and 0x80, which is 0x20AC, becomes E2 82 AC.
std::string ToUtf8(std::string_view text) {
  std::string out;
  for (char c : text) {
    const char32_t u = CodePointOf(c);
    if (u < 0x80) {
      out += static_cast<char>(u);
    } else if (u < 0x800) {
      out += static_cast<char>(0xC0 | (u >> 6));
      out += static_cast<char>(0x80 | (u & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (u >> 12));
      out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (u & 0x3F));
    }
  }
  return out;
}

// Every Windows-1252 character lies in the Basic Multilingual Plane, so each
// is one UTF-16 unit.
std::string ToUtf16(std::string_view text, bool little) {
  // The text opens with the byte order mark, FF FE for little endian and FE FF for big. Byte 0x80
  // (0x20AC) then follows as AC 20 or 20 AC.
  std::string out = little ? "\xFF\xFE" : "\xFE\xFF";
  for (char c : text) {
    const char32_t u = CodePointOf(c);
    const char high = static_cast<char>(u >> 8);
    const char low = static_cast<char>(u & 0xFF);
    out += little ? low : high;
    out += little ? high : low;
  }
  return out;
}

// Bytes fed after the detector settled, none of which may change its mind:
// a plain byte, lead and continuation bytes, marks, malformed sequences.
constexpr std::string_view kLateTails[] = {
    "a", "\x80", "\xC3", "\xC3\xA9", "\xEF\xBB\xBF", "\xFF\xFE", "\xED\xA0\x80", "\xF4\x90"};

// Compares three detectors fed the same bytes: whole, in pieces, and one byte at a time. The last
// also tests that a settled detector stays settled and keeps its result.
std::string CheckDetector(std::string_view input, const std::vector<std::size_t>& pieces) {
  EncodingDetector whole;
  whole.Feed(input);
  const TextEncoding expected = whole.Result();

  EncodingDetector split;
  // Ends because each piece size is at least 1; a zero would keep `at` where it is forever.
  for (std::size_t at = 0, i = 0; at < input.size(); ++i) {
    const std::size_t n = std::min(pieces[i % pieces.size()], input.size() - at);
    split.Feed(input.substr(at, n));
    at += n;
  }
  if (split.Result() != expected) {
    return "fed in pieces, detected " + std::string(NameOf(split.Result())) + ", whole " +
           std::string(NameOf(expected));
  }

  EncodingDetector bytewise;
  bool settled = false;
  TextEncoding settled_as = TextEncoding::kWindows1252;
  std::size_t settled_at = 0;
  // Here i is the number of bytes fed so far. It runs from 0 to the full size, so the detector is
  // examined before its first byte and after its last.
  for (std::size_t i = 0; i <= input.size(); ++i) {
    if (i > 0) bytewise.Feed(input.substr(i - 1, 1));
    if (settled) {
      if (!bytewise.Settled())
        return "settled after byte " + std::to_string(settled_at) + ", unsettled after " +
               std::to_string(i);
      if (bytewise.Result() != settled_as) {
        return "settled after byte " + std::to_string(settled_at) + " as " +
               std::string(NameOf(settled_as)) + ", byte " + std::to_string(i) + " made it " +
               std::string(NameOf(bytewise.Result()));
      }
    } else if (bytewise.Settled()) {
      settled = true;
      settled_as = bytewise.Result();
      settled_at = i;
      for (std::string_view tail : kLateTails) {
        // The tail goes to a copy, so each tail starts from the state at the moment of settling
        // and `bytewise` goes on with the real input.
        EncodingDetector later = bytewise;
        later.Feed(tail);
        if (later.Result() != settled_as) {
          return "settled after byte " + std::to_string(i) + " as " +
                 std::string(NameOf(settled_as)) + ", then " + Show(tail) + " made it " +
                 std::string(NameOf(later.Result()));
        }
      }
    }
  }
  // Also covers input on which the detector never settled, where the loop had nothing to compare.
  if (bytewise.Result() != expected) return "fed byte by byte, the detected encoding differs";
  return {};
}

std::string CheckTranscoding(std::string_view input, const std::vector<std::size_t>& pieces) {
  // One piece larger than the input, so only the capacity the transcoder asks for limits a read.
  const std::vector<std::size_t> whole{input.size() + 1};
  for (TextEncoding encoding : {TextEncoding::kWindows1252, TextEncoding::kUtf8,
                                TextEncoding::kUtf16LE, TextEncoding::kUtf16BE}) {
    const std::string name(NameOf(encoding));
    const Transcoded expected = Transcode(input, encoding, whole, 4096);
    // A ligature of two UTF-16 bytes gives up to three letters; every other
    // character gives at most one byte per byte read.
    const bool utf16 = encoding == TextEncoding::kUtf16LE || encoding == TextEncoding::kUtf16BE;
    // For 5 bytes of UTF-16 this is 5 / 2 * 3 + 1 = 7: three for each of two full units and one to
    // spare, which covers an odd last byte.
    const std::size_t bound = utf16 ? input.size() / 2 * 3 + 1 : input.size();
    if (expected.text.size() > bound) {
      return name + " yields " + std::to_string(expected.text.size()) + " bytes from " +
             std::to_string(input.size());
    }
    if (expected.unmappable > expected.text.size()) {
      return name + " counts more unmappable characters than it yields";
    }
    // Reading as Windows-1252 must hand back the input byte for byte, the undefined bytes and 0xA0
    // included.
    if (encoding == TextEncoding::kWindows1252 &&
        (expected.text != input || expected.unmappable != 0)) {
      return "windows-1252 changed the bytes to " + Show(expected.text);
    }
    // Capacity 1 makes the source spread a character that yields several letters over several
    // calls, and 7 lets output straddle the buffer's end at other places.
    for (std::size_t capacity : {std::size_t{1}, std::size_t{7}, std::size_t{4096}}) {
      const Transcoded got = Transcode(input, encoding, pieces, capacity);
      if (!(got == expected)) {
        return name + " read in pieces with capacity " + std::to_string(capacity) + " gave " +
               Show(got.text) + " (" + std::to_string(got.unmappable) + " unmappable), whole " +
               Show(expected.text) + " (" + std::to_string(expected.unmappable) + ")";
      }
    }
  }
  return {};
}

std::string CheckRoundTrip(std::string_view input, const std::vector<std::size_t>& pieces) {
  std::string expected(input);
  // Read from a Unicode form, a no-break space is expected back as a plain blank, unlike the
  // byte-for-byte Windows-1252 reading in CheckTranscoding.
  std::replace(expected.begin(), expected.end(), '\xA0', ' ');
  const std::string utf8 = ToUtf8(input);
  const std::string forms[] = {utf8, "\xEF\xBB\xBF" + utf8, ToUtf16(input, true),
                               ToUtf16(input, false)};
  for (const std::string& bytes : forms) {
    EncodingDetector detector;
    detector.Feed(bytes);
    // The text is judged, not the detector's choice: plain ASCII without a mark may be called
    // Windows-1252 or UTF-8, as both give the same bytes. A wrong choice shows up as changed text
    // or as unmappable characters.
    const Transcoded got = Transcode(bytes, detector.Result(), pieces, 7);
    if (got.text != expected || got.unmappable != 0) {
      return "encoded as " + Show(bytes) + ", read as " + std::string(NameOf(detector.Result())) +
             ": " + Show(got.text) + " (" + std::to_string(got.unmappable) + " unmappable)";
    }
  }
  return {};
}

}  // namespace

// Returns the first failure, or the empty text when the properties hold. The round trip comes
// last, as it combines the detector and the transcoder that the first two steps test separately.
std::string CheckTranscode(std::string_view input) {
  const std::vector<std::size_t> pieces = PiecesOf(input);
  if (std::string failure = CheckDetector(input, pieces); !failure.empty()) return failure;
  if (std::string failure = CheckTranscoding(input, pieces); !failure.empty()) return failure;
  return CheckRoundTrip(input, pieces);
}

}  // namespace quillmark::fuzz
