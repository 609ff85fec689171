#ifndef QUILLMARK_CONTROL_ABBREVIATION_TABLE_H_
#define QUILLMARK_CONTROL_ABBREVIATION_TABLE_H_

#include <string>
#include <string_view>
#include <unordered_map>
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
  /// (at most 999 bytes), or nullptr. An empty key matches nothing.
  const std::string* Find(std::string_view key) const;

 private:
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const noexcept {
      return std::hash<std::string_view>{}(s);
    }
  };
  std::vector<std::string> lines_;
  std::unordered_map<std::string, std::string, Hash, std::equal_to<>> index_;
};

/// Replaces field J by its abbreviation when the trimmed journal name (edge
/// characters removed, a final period kept) equals an entry's name part; the
/// last matching entry decides. Otherwise field J stays as it was.
void LookUpAbbreviation(const AbbreviationTable& table, ReferenceRecord& record);

}  // namespace quillmark

#endif  // QUILLMARK_CONTROL_ABBREVIATION_TABLE_H_
