#ifndef QUILLMARK_PARSING_REFERENCE_RECORD_H_
#define QUILLMARK_PARSING_REFERENCE_RECORD_H_

#include <array>
#include <string>
#include <string_view>

namespace quillmark {

/// The twenty field letters; a field's slot is the 1-based position of its
/// letter. Their order is also the order in which the split forms list fields.
inline constexpr std::string_view kFieldLetters = "AYTJDBEPCVNSFRLKXZOU";

/// Slot 0 (unsplit text) and the twenty fields.
inline constexpr int kSlotCount = 21;

/// Slots of the fields the program treats by role.
enum Slot : int {
  kUnsplit = 0,
  kNames = 1,       // A
  kYear = 2,        // Y
  kTitle = 3,       // T
  kJournal = 4,     // J
  kInBook = 5,      // D
  kBook = 6,        // B
  kEditors = 7,     // E
  kVolume = 10,     // V
  kIssue = 11,      // N
  kStartPage = 12,  // S
  kFinalPage = 13,  // F
  kRange = 14,      // R
  kDoi = 19,        // O
  kUrl = 20,        // U
};

/// Slot of `letter` (case-sensitive); 0 for any character that is not one of
/// the twenty upper-case field letters.
int SlotOf(char letter) noexcept;

/// Letter of slot 1..20. REQUIRES: 1 <= slot <= 20.
char LetterOf(int slot) noexcept;

/// One reference: slot 0 holds unsplit text, slots 1 to 20 the fields. An
/// empty text means the field is absent. Intentionally copyable.
class ReferenceRecord {
 public:
  /// Sets every slot to the empty text (keeping the slots' capacity).
  void Clear() noexcept;

  /// REQUIRES: 0 <= slot < kSlotCount.
  std::string& operator[](int slot) { return slots_[static_cast<std::size_t>(slot)]; }
  const std::string& operator[](int slot) const { return slots_[static_cast<std::size_t>(slot)]; }

  /// The field named by `letter`; any non-field character names slot 0.
  std::string& field(char letter) { return (*this)[SlotOf(letter)]; }
  const std::string& field(char letter) const { return (*this)[SlotOf(letter)]; }

  /// True when slot 0 holds text: the record was not split into fields.
  bool IsUnsplit() const noexcept { return !slots_[0].empty(); }

  bool operator==(const ReferenceRecord&) const = default;

 private:
  std::array<std::string, kSlotCount> slots_;
};

/// The non-empty slots as "A=...|Y=...|..." (slot 0 as "0=..."), for tests.
std::string DebugString(const ReferenceRecord& record);

}  // namespace quillmark

#endif  // QUILLMARK_PARSING_REFERENCE_RECORD_H_
