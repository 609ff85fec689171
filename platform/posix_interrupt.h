#ifndef QUILLMARK_PLATFORM_POSIX_INTERRUPT_H_
#define QUILLMARK_PLATFORM_POSIX_INTERRUPT_H_

#include <signal.h>

#include <string>

// How an interrupt ends the program on POSIX systems. SIGINT, SIGTERM and
// SIGHUP run one handler that does only async-signal-safe work: it removes
// every new output file still being written (their paths are kept in static
// buffers), resets the terminal's colours and title when the program changed
// them, writes one line to standard error and leaves with _exit(128 + the
// signal's number). Private to the POSIX platform layer.

namespace quillmark::posix {

/// Installs the handler for SIGINT, SIGTERM and SIGHUP (a signal that was
/// ignored when the program started stays ignored). Idempotent.
void EndOnInterrupt();

/// Tells the handler whether the terminal needs its colours and title reset.
void SetConsoleStyled(bool styled);

/// Blocks the three signals for its lifetime, so that creating a new file and
/// registering it happen as one step for the handler.
class InterruptsHeld {
 public:
  InterruptsHeld();
  ~InterruptsHeld();
  InterruptsHeld(const InterruptsHeld&) = delete;
  InterruptsHeld& operator=(const InterruptsHeld&) = delete;

 private:
  sigset_t saved_;  // the mask before
};

/// Keeps `path` for the handler to remove; returns the slot to pass to
/// ForgetPendingFile, or -1 when every slot is taken or the path is too long
/// (the file is then only removed by a normal end).
int RememberPendingFile(const std::string& path);

/// The file of `slot` needs no removal any more (moved into place or removed).
void ForgetPendingFile(int slot);

}  // namespace quillmark::posix

#endif  // QUILLMARK_PLATFORM_POSIX_INTERRUPT_H_
