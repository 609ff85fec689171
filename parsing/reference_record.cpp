/*
 * Maps field letters to slots and back by their position in kFieldLetters, and uses that mapping
 * to print a record's filled slots in slot order.
 */
#include "parsing/reference_record.h"

namespace quillmark {

int SlotOf(char letter) noexcept {
  const std::size_t p = kFieldLetters.find(letter);
  return p == std::string_view::npos ? 0 : static_cast<int>(p) + 1;
}

char LetterOf(int slot) noexcept { return kFieldLetters[static_cast<std::size_t>(slot - 1)]; }

void ReferenceRecord::Clear() noexcept {
  for (std::string& slot : slots_) slot.clear();
}

std::string DebugString(const ReferenceRecord& record) {
  std::string out;
  for (int slot = 0; slot < kSlotCount; ++slot) {
    if (record[slot].empty()) continue;
    if (!out.empty()) out += '|';
    // Slot 0 has no letter: LetterOf(0) would index outside the table.
    out += slot == 0 ? '0' : LetterOf(slot);
    out += '=';
    out += record[slot];
  }
  return out;
}

}  // namespace quillmark
