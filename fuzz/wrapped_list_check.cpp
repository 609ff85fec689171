// The wrapped-list target: whatever the joiner makes of a list, every line
// of it is handed on once, in order, and a joined reference holds exactly
// the text of its lines.

#include <string>
#include <string_view>
#include <vector>

#include "fuzz/checks.h"
#include "marking/marker.h"
#include "marking/wrapped_lists.h"

namespace quillmark::fuzz {

namespace {

// The bytes of `text` other than blanks (bytes up to 32) and hyphens: what
// joining may not change.
std::string Kept(std::string_view text) {
  std::string kept;
  for (const char c : text) {
    // The cast matters where char is signed: bytes from 0x80 on would be negative and be dropped
    // as blanks.
    if (static_cast<unsigned char>(c) > 32 && c != '-') kept += c;
  }
  return kept;
}

// An empty line is blank too. A line of hyphens is not, although Kept reduces it to nothing.
bool IsBlank(std::string_view line) {
  for (const char c : line) {
    if (static_cast<unsigned char>(c) > 32) return false;
  }
  return true;
}

}  // namespace

// Walks the joiner's output beside the source lines. `next` moves past each span handed on, so a
// skipped, repeated or reordered line shows up as a gap or a step back.
std::string CheckWrappedList(std::string_view input) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = input.find('\n', start);
    // A final line feed yields one more, empty line ("a\n" gives "a" and ""), and empty input
    // yields one empty line, so `lines` has at least one entry.
    lines.emplace_back(input.substr(start, end == std::string_view::npos ? end : end - start));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  const std::vector<ListLine> out = WrappedListJoiner::JoinAll(lines);
  if (WrappedListJoiner::JoinAll(lines).size() != out.size()) return "a second run differs";
  std::size_t next = 1;  // the first source line not yet handed on
  for (const ListLine& line : out) {
    // Line numbers count from 1. This test also keeps the `lines[... - 1]` lookups below in range,
    // so it has to come first.
    if (line.first < next || line.last < line.first || line.last > lines.size()) {
      return "lines " + std::to_string(line.first) + "-" + std::to_string(line.last) +
             " out of order after line " + std::to_string(next - 1);
    }
    for (; next < line.first; ++next) {
      if (!IsBlank(lines[next - 1])) return "line " + std::to_string(next) + " was dropped";
    }
    // Without joins the entry must be a single source line, unchanged byte for byte, blanks and
    // hyphens included.
    if (line.joins.empty()) {
      if (line.first != line.last) return "a line without joins spans several";
      if (line.text != lines[line.first - 1]) {
        return "line " + std::to_string(line.first) + " changed into " + line.text;
      }
    } else {
      if (line.kind != ListLine::Kind::kReference) return "a line that is no reference was joined";
      if (line.text.size() > WrappedListJoiner::kMaxJoined)
        return "a joined reference passes 64 KiB";
      if (HoldsMarker(lines[line.first - 1]) || lines[line.first - 1].starts_with("***")) {
        return "a line with markers, a marked paragraph or a table line was joined";
      }
      // Collects the source text to compare with the joined text. "Smith-" followed by "  Jones"
      // gives "SmithJones", which matches both "Smith-Jones" and "SmithJones", so the joiner may
      // keep or drop the hyphen.
      std::string pieces = Kept(lines[line.first - 1]);
      std::size_t previous = line.first;
      for (const LineJoin& join : line.joins) {
        // Joined lines must strictly ascend within the span, which also rules out joining the same
        // line twice.
        if (join.line <= previous || join.line > line.last) return "joins out of order";
        for (std::size_t blank = previous + 1; blank < join.line; ++blank) {
          if (!IsBlank(lines[blank - 1])) return "a line inside a reference was dropped";
        }
        const std::string_view joined = lines[join.line - 1];
        if (HoldsMarker(joined) || joined.starts_with("***")) {
          return "a line with markers, a marked paragraph or a table line was joined";
        }
        pieces += Kept(joined);
        previous = join.line;
      }
      // A span has to end on a joined line, so blank lines after a reference cannot be counted
      // into it.
      if (previous != line.last) return "the last line of a reference is not joined";
      if (Kept(line.text) != pieces) return "a joined reference lost or gained text: " + line.text;
    }
    next = line.last + 1;
  }
  // Lines after the last entry may be left out only if they are blank.
  for (; next <= lines.size(); ++next) {
    if (!IsBlank(lines[next - 1])) return "line " + std::to_string(next) + " was never handed on";
  }
  return {};
}

}  // namespace quillmark::fuzz
