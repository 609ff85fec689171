#ifndef QUILLMARK_OUTPUT_EXPORT_KEYS_H_
#define QUILLMARK_OUTPUT_EXPORT_KEYS_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quillmark {

/// Unique keys in the order they are asked for: a base given for the first
/// time is the key; later ones get "a", "b", ..., "z", "aa", ... appended,
/// the first such key not yet given. So the same list gives the same keys.
///
/// Memory is one slot per distinct base, not per key: for each base only the
/// number of suffixes it has used up is kept. That is enough to tell whether
/// any key was given, because a key is a base or a base with a suffix of
/// lower-case letters: it was given exactly when it is a base met before, or
/// when one of its prefixes is a base met before whose used-up suffixes
/// include the rest of the key. Bases are told apart by 64-bit fingerprints
/// (16 bytes a slot, at most three quarters of the slots used).
class ExportKeys {
 public:
  /// Appends the key for the next use of `base` to `out`.
  void TakeInto(std::string_view base, std::string& out);
  std::string Take(std::string_view base);

 private:
  struct Slot {
    std::uint64_t print = 0;     // the base's fingerprint; 0: free
    std::uint64_t suffixes = 0;  // suffixes 0 .. suffixes - 1 are used up
  };

  bool IsGiven(std::string_view key) const;
  const Slot* Find(std::uint64_t print) const;
  Slot& FindOrAdd(std::uint64_t print);
  void Grow();

  std::vector<Slot> slots_ = std::vector<Slot>(1024);
  std::size_t used_ = 0;
  std::string candidate_;
};

/// Appends the lower-case ASCII letters of a Windows-1252 name to `key`,
/// accented letters folded to their base letters; everything else dropped.
void AppendKeyLetters(std::string_view name, std::string& key);

/// AppendKeyLetters for a UTF-8 name: the letters Windows-1252 has as
/// there, the Latin letters of U+0100 to U+017F and the Vietnamese ones
/// folded to their base letters («Łukasiewicz» gives "lukasiewicz"), Greek
/// and Cyrillic transliterated and folded the same way («Παπαδόπουλος» gives
/// "papadopoulos", «Чебышёв» "cebysev").
void AppendKeyLettersUtf8(std::string_view name, std::string& key);

}  // namespace quillmark

#endif  // QUILLMARK_OUTPUT_EXPORT_KEYS_H_
