/*
 * Ends the run from inside a signal handler, which takes no arguments and so reads its state from
 * file-level objects that normal code fills beforehand. Output code registers each new file while
 * InterruptsHeld blocks the signals, and forgets it once renamed or removed. The console flags are
 * atomics for the same reason.
 */
#include "platform/posix_interrupt.h"

#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

#include "platform/pending_files.h"

namespace quillmark::posix {

namespace {

PendingFiles<char, 16, 4096> pending_files;
std::atomic<bool> console_styled{false};
// Looked up once at installation, since isatty() is not on the async-signal-safe list.
std::atomic<bool> stderr_is_terminal{false};

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Continues after short writes but gives up on any error, so a broken stream cannot keep the
// handler from exiting.
void WriteAll(int fd, const char* text) {
  std::size_t left = std::strlen(text);
  while (left > 0) {
    const ssize_t n = ::write(fd, text, left);
    if (n <= 0) return;
    text += n;
    left -= static_cast<std::size_t>(n);
  }
}

extern "C" void OnInterrupt(int signal_number) {
  pending_files.RemoveAll([](const char* path) { ::unlink(path); });
  if (console_styled.load()) WriteAll(STDOUT_FILENO, "\033[0m\033[23;0t");
  // After a typed ^C the terminal's cursor stands behind it: start a line.
  if (stderr_is_terminal.load()) WriteAll(STDERR_FILENO, "\n");
  const char* line = "quillmark: interrupted\n";
  if (signal_number == SIGINT) line = "quillmark: interrupted (SIGINT)\n";
  if (signal_number == SIGTERM) line = "quillmark: interrupted (SIGTERM)\n";
  if (signal_number == SIGHUP) line = "quillmark: interrupted (SIGHUP)\n";
  WriteAll(STDERR_FILENO, line);
  ::_exit(128 + signal_number);
}

sigset_t InterruptSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal_number : kSignals) sigaddset(&set, signal_number);
  return set;
}

}  // namespace

void EndOnInterrupt() {
  stderr_is_terminal.store(::isatty(STDERR_FILENO) != 0);
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  action.sa_mask = InterruptSignals();  // one handler at a time
  for (int signal_number : kSignals) {
    struct sigaction found {};
    // Keeps an inherited SIG_IGN, as nohup sets for SIGHUP.
    if (::sigaction(signal_number, nullptr, &found) == 0 && found.sa_handler == SIG_IGN) continue;
    ::sigaction(signal_number, &action, nullptr);
  }
}

void SetConsoleStyled(bool styled) { console_styled.store(styled); }

InterruptsHeld::InterruptsHeld() {
  const sigset_t set = InterruptSignals();
  ::pthread_sigmask(SIG_BLOCK, &set, &saved_);
}

// Restores the earlier mask instead of unblocking, so nested holds work; a signal that arrived
// meanwhile is delivered here.
InterruptsHeld::~InterruptsHeld() { ::pthread_sigmask(SIG_SETMASK, &saved_, nullptr); }

int RememberPendingFile(const std::string& path) { return pending_files.Remember(path); }

// ReplacingOutput's destructor also passes -1 here after a successful Close().
void ForgetPendingFile(int slot) { pending_files.Forget(slot); }

}  // namespace quillmark::posix
