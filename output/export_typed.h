#ifndef QUILLMARK_OUTPUT_EXPORT_TYPED_H_
#define QUILLMARK_OUTPUT_EXPORT_TYPED_H_

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quillmark {

class ReferenceRecord;

/// A line as the parser read it (Windows-1252, "?" for each character the
/// code page lacks) and as it was typed (UTF-8).
struct TypedForm {
  std::string_view read;
  std::string_view typed;
  /// For each byte of `read`, where its typed bytes begin, then where the
  /// last one ends (read.size() + 1 offsets into `typed`).
  std::span<const std::size_t> starts;
};

/// Gives the "?" of a record's texts back the characters they stand for in the
/// line as typed. The parser keeps no positions, so a text is looked for within
/// its field's stretch of the line (after its marker up to the next asterisk,
/// else where FindFieldSpans finds it; in a reference-table block the value
/// TableBlockSpans finds), word by word and in order. A word of a text
/// ("?ukasz" in «Łukasz») is a run of letters, digits and "?"; a word of one
/// "?" that is not found whole (an initial) is the first character of the
/// next unused word that begins with a "?". A "?" whose word is not found
/// stays "?" and is counted as lost.
class TypedRestorer {
 public:
  /// Readies the restorer for `record`, parsed from `form.read`, or read from
  /// it as a reference-table block (`table`: its lines, each ended by a line
  /// feed, a field's text the value of the last line that sets it); without
  /// a form, or when it holds no "?", every call leaves texts as they are.
  void Reset(const TypedForm* form, const ReferenceRecord& record, bool table = false);

  /// Replaces, in order, the "?" of `exported` (the export text of the
  /// record's text of `slot`) by the characters of that text's "?".
  void RestoreSlot(int slot, std::string& exported);

  /// The characters of the "?" of `text`, a text that stands in read[begin,
  /// end), into `found` (an empty text where none is found); for a text
  /// exported in pieces, see Apply.
  void Find(std::string_view text, std::size_t begin, std::size_t end,
            std::vector<std::string>& found);
  /// The characters of the "?" of the record's text of `slot` into `found`.
  void FindSlot(int slot, std::vector<std::string>& found);

  /// Replaces the "?" of `exported` by found[next], found[next + 1], ...,
  /// advancing `next`; a "?" past the end of `found` stays.
  static void Apply(const std::vector<std::string>& found, std::size_t& next,
                    std::string& exported);

  /// Adds to `lost` the "?" of `found` that were not given their character
  /// (found[next] on, and those not found).
  void CountLost(const std::vector<std::string>& found, std::size_t next);

  /// True when this line's texts may need restoring.
  bool active() const { return form_ != nullptr; }

  /// "?" of the texts restored so far that stay "?" for want of their
  /// typed character.
  std::size_t lost = 0;

 private:
  // The stretch of the read line that holds the text of `slot`.
  std::pair<std::size_t, std::size_t> Region(int slot) const;

  const TypedForm* form_ = nullptr;
  bool table_ = false;
  const ReferenceRecord* record_ = nullptr;
  std::array<std::pair<std::size_t, std::size_t>, 21> spans_{};  // per slot, from FindFieldSpans
  std::vector<std::pair<std::size_t, std::size_t>> words_;
  std::vector<bool> used_;
  std::vector<std::string> found_;
};

}  // namespace quillmark

#endif  // QUILLMARK_OUTPUT_EXPORT_TYPED_H_
