#ifndef QUILLMARK_ENGINE_TYPED_LINE_H_
#define QUILLMARK_ENGINE_TYPED_LINE_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "engine/encoding.h"

namespace quillmark {

/// One line of a source in the typed form of its encoding (TextForm::kTyped,
/// without its line feed), with the line as the conversion reads it: its
/// Windows-1252 form, carriage returns dropped. A marker's result for that
/// form is mapped back onto the typed bytes.
class TypedLine {
 public:
  /// The length of the form the conversion reads of `typed`; keeps nothing.
  static std::size_t ReadLength(std::string_view typed, TextEncoding encoding);

  /// Takes `typed` (copied) and reads it.
  void Assign(std::string_view typed, TextEncoding encoding);

  /// The line as the conversion reads it.
  const std::string& read() const { return read_; }

  /// How many characters of the line read as "?" for want of a
  /// Windows-1252 form, as TranscodingSource counts them.
  std::size_t unmappable() const { return unmappable_; }

  /// For each byte of read(), where its typed bytes begin (the bytes that
  /// yield nothing before it included), then where the last one ends.
  void Starts(std::vector<std::size_t>& starts) const;

  /// Appends to `out`, in the typed form, the typed line with what `marked`
  /// makes of read(): every field marker (an asterisk and a field letter
  /// that read() does not hold) goes in at the corresponding place, in
  /// order. Where `marked` differs from read() in more than markers (a name
  /// list written anew), that stretch is written from the typed words: a
  /// word that `marked` holds as read is copied as typed, a character of
  /// another word (an initial) is the typed character it was read from, and
  /// what read() lacks (punctuation, "and") is written as `marked` has it.
  /// Carriage returns and zero-width characters outside such a stretch stay.
  void AppendMarked(std::string_view marked, std::string& out);

 private:
  // The typed bytes of character `i` of read(), with the bytes that yield
  // nothing before it.
  std::string_view TypedSpan(std::size_t i) const;
  // The typed bytes of read()[i] alone.
  std::string_view OwnSpan(std::size_t i) const;
  // Appends the stretch of the marked text that stands for read()'s bytes
  // [read_begin, read_end), and the markers in it from `marker` on.
  void AppendStretch(std::string_view stretch, std::size_t read_begin, std::size_t read_end,
                     std::size_t& marker, std::string& out);
  // Appends the markers that stand before byte `at` of the marked text
  // without its markers, from `marker` on.
  void AppendMarkers(std::size_t at, std::size_t& marker, std::string& out) const;

  std::string typed_;
  TextEncoding encoding_ = TextEncoding::kWindows1252;
  std::string read_;
  std::vector<std::size_t> begins_;  // for each byte of read_, where its character begins
  std::vector<std::size_t> ends_;    // and ends in typed_
  std::size_t unmappable_ = 0;
  // Scratch of AppendMarked.
  std::string stripped_;
  std::vector<std::size_t> marker_at_;  // positions in stripped_ of the markers, in order
  std::string markers_;                 // their letters
};

}  // namespace quillmark

#endif  // QUILLMARK_ENGINE_TYPED_LINE_H_
