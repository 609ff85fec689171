// The whole-run target: the program run in memory on any control file,
// list and answers, with outputs that exist, fail or are locked.

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz/check_detail.h"
#include "fuzz/checks.h"
#include "output/rtf.h"
#include "runflow/run.h"
#include "tests/runflow/fake_platform.h"

namespace quillmark::fuzz {

namespace {

// Names looked up in the folder of the control file, where a run is expected to write; the flags
// can fill them beforehand or put them into `full`.
constexpr std::string_view kOutputNames[] = {"refs.rtf", "refs_m.txt", "refs_t.txt", "refs.xls"};

// Every line of a written document ends with CR LF.
bool LinesEnded(std::string_view text) {
  if (text.empty()) return true;
  // The loop below finds only a line feed without its carriage return, so a last line with no
  // ending at all needs this test. "a\nb\r\n" passes here and fails in the loop at index 1.
  if (!text.ends_with("\r\n")) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) return false;
  }
  return true;
}

// Returns the empty text for a sound document, else the first fault found. Header and trailer are
// cut off first, so that each line left over must be one paragraph.
std::string CheckStyleDocument(std::string_view document) {
  const std::string header = std::string(kRtfHeader) + "\r\n";
  const std::string trailer = std::string(kRtfTrailer) + "\r\n";
  if (!document.starts_with(header)) return "style document without the RTF header";
  // The size test refuses a text in which header and trailer overlap; without it the length
  // computed for `body` would wrap below zero.
  if (!document.ends_with(trailer) || document.size() < header.size() + trailer.size()) {
    return "style document without the RTF trailer";
  }
  std::string_view body =
      document.substr(header.size(), document.size() - header.size() - trailer.size());
  while (!body.empty()) {
    const std::size_t end = body.find("\r\n");
    // Reached when the trailer starts in the middle of a line, since the bytes before it then have
    // no CR LF of their own.
    if (end == std::string_view::npos) return "unended line in a style document";
    if (!body.substr(0, end).ends_with("\\par")) {
      return "paragraph " + Show(body.substr(0, end)) + " without \\par";
    }
    if (!Balanced(body.substr(0, end))) {
      return "paragraph " + Show(body.substr(0, end)) + " is not balanced";
    }
    body.remove_prefix(end + 2);
  }
  return {};
}

}  // namespace

// The first byte holds the flags; the rest is split at 0xFE into control file, list and answers,
// and later parts are ignored. Flags 0x45 (64 + 4 + 1) mean the paths in /work/sub, no control
// file, and outputs that already exist.
std::string CheckWholeRun(std::string_view input) {
  if (input.empty()) return {};
  const unsigned flags = static_cast<unsigned char>(input[0]);
  input.remove_prefix(1);
  // `parts[0]` is read without a size test, so Split has to return at least one part even when
  // nothing follows the flag byte.
  const std::vector<std::string_view> parts = Split(input, '\xFE');
  const std::string control(parts[0]);
  const std::string source(parts.size() > 1 ? parts[1] : std::string_view());
  const std::string answers(parts.size() > 2 ? parts[2] : std::string_view());

  FakePlatform platform;
  platform.folders.insert("/work/sub");
  std::vector<std::string> args;
  std::string source_path = "/work/refs.txt";
  std::string control_path = "/work/Quillmark.txt";
  switch (flags & 3) {
    case 0:
      args = {"refs.txt"};
      break;
    case 1:
      args = {"/work/sub/refs.txt"};
      source_path = "/work/sub/refs.txt";
      control_path = "/work/sub/Quillmark.txt";
      break;
    case 2:
      source_path = "/work/ZRW1994-2013test.txt";
      break;
    // The argument names a folder that was not added to the platform, while the list, if present,
    // stays at /work/refs.txt.
    default:
      args = {"/missing/refs.txt"};
      break;
  }
  // Bits 64 and 128 take a file away, so a flag byte of 0 gives a run with both inputs present.
  if ((flags & 64) == 0) platform.files[control_path] = control;
  if ((flags & 128) == 0) platform.files[source_path] = source;
  // Keeps the final slash: "/work/sub/Quillmark.txt" gives "/work/sub/".
  const std::string folder = control_path.substr(0, control_path.rfind('/') + 1);
  for (std::string_view name : kOutputNames) {
    const std::string path = folder + std::string(name);
    if ((flags & 4) != 0) platform.files[path] = "old " + std::string(name);
    if ((flags & 8) != 0) platform.full.insert(path);
  }
  if ((flags & 16) != 0) platform.locked.insert(source_path);
  if ((flags & 32) != 0) platform.locked.insert(control_path);
  // Has to be copied after the last file is set up and before Run, as the comparisons below count
  // every difference as the work of the run.
  const std::map<std::string, std::string> files_before = platform.files;

  std::istringstream in(answers);
  std::ostringstream out;
  std::ostringstream err;
  const int status = Run(args, platform, in, out, err);
  const std::string console = out.str();
  const std::string errors = err.str();

  if (status != 0 && status != 1) return "exit status " + std::to_string(status);
  // Error text requires status 1 and exactly one line: the first line feed must be the last byte,
  // which also refuses text with no line feed. Status 1 without error text is accepted only if the
  // console showed the escape prompt.
  if (!errors.empty()) {
    if (status != 1) return "error text " + Show(errors) + " with exit status 0";
    if (!errors.starts_with("quillmark: ") || errors.find('\n') != errors.size() - 1) {
      return "error text " + Show(errors) + " is not one line \"quillmark: ...\"";
    }
  } else if (status == 1 && console.find("ENTER for escape") == std::string::npos) {
    return "exit status 1 without message or error text";
  }

  std::vector<std::string> changed;
  // Compares bytes, so a file rewritten with its old content does not count as changed.
  for (const auto& [path, bytes] : platform.files) {
    const auto before = files_before.find(path);
    if (before == files_before.end() || before->second != bytes) changed.push_back(path);
  }
  if (files_before.size() > platform.files.size()) return "a file disappeared";
  for (const std::string& path : changed) {
    if (path == source_path || path == control_path) return "the input " + path + " was changed";
  }
  // The closing prompt is the only sign of a finished run used here; it decides whether a changed
  // file is allowed or is a failure.
  const bool finished = console.ends_with(" Everything done, Press ENTER:");
  if (finished && status != 0) return "finished run with exit status " + std::to_string(status);
  if (changed.size() > 1) return std::to_string(changed.size()) + " files changed";
  if (!finished && !changed.empty()) return "run that ended early changed " + changed.front();
  if (finished) {
    // An output that existed and was emptied without writes shows as "changed"
    // only when it held bytes; the written document always holds some or is
    // the empty split form.
    const std::string written = changed.empty() ? std::string() : platform.files[changed.front()];
    if (!LinesEnded(written)) return "document " + Show(written) + " has an unended line";
    // A split run is recognised by its console text. Its document may be empty, so it gets only
    // the line-ending check above.
    const bool split = console.find(" Available substyles") != std::string::npos;
    if (!split) {
      // A style document holds at least its header and trailer lines, so writing one must show up
      // as a change.
      if (changed.empty()) return "style run wrote no document";
      if (std::string failure = CheckStyleDocument(written); !failure.empty()) return failure;
    }
  }
  return {};
}

}  // namespace quillmark::fuzz
