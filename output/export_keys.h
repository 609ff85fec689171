#ifndef QUILLMARK_OUTPUT_EXPORT_KEYS_H_
#define QUILLMARK_OUTPUT_EXPORT_KEYS_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace quillmark {

/// Unique keys in the order they are asked for: a base given for the first
/// time is the key; later ones get "a", "b", ..., "z", "aa", ... appended,
/// the first such key not yet given. So the same list gives the same keys.
/// The keys given are remembered by 64-bit fingerprints: memory is a few
/// bytes a key, and two keys are never the same (were two fingerprints ever
/// equal, a key would only skip to its next suffix).
class ExportKeys {
 public:
  std::string Take(const std::string& base);

 private:
  // Inserts `fingerprint`; false when it was there already.
  bool Insert(std::uint64_t fingerprint);
  void Grow();

  std::vector<std::uint64_t> slots_ = std::vector<std::uint64_t>(1024);  // 0: free
  std::size_t used_ = 0;
  std::unordered_map<std::uint64_t, std::size_t> next_suffix_;  // of bases given more than once
};

}  // namespace quillmark

#endif  // QUILLMARK_OUTPUT_EXPORT_KEYS_H_
