#ifndef QUILLMARK_PLATFORM_PENDING_FILES_H_
#define QUILLMARK_PLATFORM_PENDING_FILES_H_

#include <atomic>
#include <cstddef>
#include <string_view>

namespace quillmark {

/// The new output files not yet in place, for the interrupt handler that
/// removes them: fixed slots with lock-free flags, read without a lock or an
/// allocation. A slot is claimed, its path written, then marked used; it is
/// released in reverse order.
template <typename Char, int kSlots, std::size_t kCapacity>
class PendingFiles {
 public:
  /// Keeps `path`; the slot to pass to Forget, or -1 when every slot is taken
  /// or the path is too long (the file is then only removed by a normal end).
  int Remember(std::basic_string_view<Char> path) noexcept {
    if (path.size() >= kCapacity) return -1;
    for (int slot = 0; slot < kSlots; ++slot) {
      Slot& file = slots_[slot];
      bool free = false;
      if (!file.claimed.compare_exchange_strong(free, true)) continue;
      path.copy(file.path, path.size());
      file.path[path.size()] = Char();
      file.used.store(true);
      return slot;
    }
    return -1;
  }

  /// The file of `slot` needs no removal any more (moved into place or removed).
  void Forget(int slot) noexcept {
    if (slot < 0 || slot >= kSlots) return;
    slots_[slot].used.store(false);
    slots_[slot].claimed.store(false);
  }

  /// Calls `remove(path)` for the path of every used slot.
  template <typename Remove>
  void RemoveAll(Remove remove) noexcept {
    for (Slot& file : slots_) {
      if (file.used.load()) remove(static_cast<const Char*>(file.path));
    }
  }

 private:
  struct Slot {
    std::atomic<bool> claimed{false};
    std::atomic<bool> used{false};
    Char path[kCapacity];
  };
  static_assert(std::atomic<bool>::is_always_lock_free, "the handler reads these flags");

  Slot slots_[kSlots];
};

}  // namespace quillmark

#endif  // QUILLMARK_PLATFORM_PENDING_FILES_H_
