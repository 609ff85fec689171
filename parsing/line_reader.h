#ifndef QUILLMARK_PARSING_LINE_READER_H_
#define QUILLMARK_PARSING_LINE_READER_H_

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace quillmark {

/// A stream of bytes, such as an open file.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  /// Reads up to `capacity` bytes into `buffer`; returns how many were read,
  /// 0 only at the end. Throws std::runtime_error when the read fails.
  virtual std::size_t Read(char* buffer, std::size_t capacity) = 0;
  /// Goes back to the first byte, so that the next Read starts the source
  /// again; false when the source cannot go back (a pipe), which then reads
  /// on where it stood.
  virtual bool Rewind() { return false; }
};

/// A ByteSource over bytes held in memory (tests, fuzzing).
class StringByteSource : public ByteSource {
 public:
  explicit StringByteSource(std::string bytes) : bytes_(std::move(bytes)) {}
  std::size_t Read(char* buffer, std::size_t capacity) override;
  bool Rewind() override {
    offset_ = 0;
    return true;
  }

 private:
  std::string bytes_;
  std::size_t offset_ = 0;
};

/// Splits a ByteSource into text lines. A line ends at a line feed; carriage
/// returns anywhere in a line are dropped; a Ctrl-Z byte (26) ends the input,
/// so nothing from it on is read. The last line needs no line end. Reading at
/// the end yields empty lines. Memory use is the longest line plus a buffer.
class LineReader {
 public:
  explicit LineReader(ByteSource& source);

  /// True when no byte of the input remains to be read.
  bool AtEnd();

  /// Replaces `line` by the next line (the empty text at the end).
  void ReadLine(std::string& line);

  /// Replaces `line` by the next line as it stands, its carriage returns
  /// kept; true when a line feed ended it (the feed is not in `line`).
  bool ReadTypedLine(std::string& line);

 private:
  bool Fill();
  // Appends the rest of the current line, carriage returns dropped or kept.
  bool Take(std::string& line, bool keep_returns);

  ByteSource& source_;
  std::unique_ptr<char[]> buffer_;
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  bool ended_ = false;  // the source is exhausted or a Ctrl-Z was met
};

}  // namespace quillmark

#endif  // QUILLMARK_PARSING_LINE_READER_H_
