#ifndef QUILLMARK_CONTROL_ABBREVIATION_TABLE_H_
#define QUILLMARK_CONTROL_ABBREVIATION_TABLE_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace quillmark {

class ReferenceRecord;

/// The journal abbreviation lines, "name=abbreviation", in file order, with
/// an index from name part to the abbreviation of the last line that has
/// that name part. Intentionally copyable.
class AbbreviationTable {
 public:
  /// Stores `line` unchanged as the next entry.
  void Add(std::string line);

  /// Number of entries, lines without "=" included.
  std::size_t size() const { return lines_.size(); }
  const std::string& line(std::size_t index) const { return lines_[index]; }

  /// The abbreviation of the last entry whose name part equals `key` exactly
  /// (everything behind its "="), or nullptr. An empty key matches nothing.
  const std::string* Find(std::string_view key) const;

  /// True when `word` ("Lett.", "Med.") ends an abbreviated word of some
  /// entry's abbreviation: a word that lists write with a period of its own.
  bool IsAbbreviatedWord(std::string_view word) const {
    return abbreviated_words_.contains(std::string(word));
  }

 private:
  // Open addressing over the distinct name parts. A slot holds the high half
  // of the name's hash and 1 + the number of the name (0 for a free slot), so
  // a probe reads the name's bytes only when the hashes agree. The names lie
  // one after another in names_.
  struct Slot {
    std::uint32_t hash = 0;
    std::uint32_t entry = 0;
  };
  struct Name {
    std::uint32_t offset;
    std::uint32_t size;
  };
  std::size_t ProbeFor(std::string_view name, std::uint64_t hash) const;
  std::string_view NameAt(std::uint32_t entry) const;
  void Grow();

  std::vector<std::string> lines_;
  std::string names_;
  std::vector<Name> name_spans_;
  std::vector<std::uint64_t> hashes_;
  std::vector<std::string> abbreviations_;             // of the last entry with that name part
  std::vector<Slot> slots_;                            // a power of two of them, at most half used
  std::unordered_set<std::string> abbreviated_words_;  // the abbreviations' words ending in "."
};

/// Replaces field J by its abbreviation when the trimmed journal name (edge
/// characters removed, a final period kept) equals an entry's name part; the
/// last matching entry decides. Otherwise field J stays as it was.
void LookUpAbbreviation(const AbbreviationTable& table, ReferenceRecord& record);

/// LookUpAbbreviation for a style. A journal name whose only period closes
/// its last word, when that word is none the table abbreviates («Cell.»,
/// «Journal of Clinical Oncology.», not «Tetrahedron Lett.»), ends in the
/// list's own stop: it is looked up and printed without it.
void LookUpStyleAbbreviation(const AbbreviationTable& table, ReferenceRecord& record);

}  // namespace quillmark

#endif  // QUILLMARK_CONTROL_ABBREVIATION_TABLE_H_
