#include "engine/chunking.h"

#include <algorithm>
#include <cstring>

#include "parsing/table_block.h"

namespace quillmark {

namespace {

// The size of one read; LineReader reads pieces of this size too.
constexpr std::size_t kPieceSize = 64 * 1024;
constexpr char kCtrlZ = 26;
// Chunks up to this size get their whole buffer at once.
constexpr std::size_t kLargestReserve = 4 * 1024 * 1024;

// Whether the reading is inside a table block after the raw line
// [begin, end) (its line feed excluded), given whether it was before.
bool InTableAfter(bool in_table, const char* begin, const char* end) {
  const std::string_view raw(begin, static_cast<std::size_t>(end - begin));
  return in_table ? !ClosesTableBlockRaw(raw) : OpensTableBlockRaw(raw);
}

}  // namespace

ChunkCutter::ChunkCutter(ByteSource& source, std::size_t target)
    : source_(source), target_(target == 0 ? 1 : target) {}

bool ChunkCutter::Next(SourceChunk& chunk) {
  // Start from the bytes behind the last cut; the old chunk's buffer becomes
  // the next carry.
  chunk.bytes.swap(carry_);
  carry_.clear();
  chunk.read_failure = nullptr;
  std::string& bytes = chunk.bytes;
  bytes.reserve(std::min(target_, kLargestReserve) + kPieceSize);

  bool in_table = false;   // chunks start between references
  std::size_t line = 0;    // start of the first line not yet looked at
  std::size_t search = 0;  // where the search for its line feed goes on
  for (;;) {
    // 1. Look at the complete lines; cut behind the first one past the
    //    target size that leaves the reading outside a table block.
    while (const void* lf = std::memchr(bytes.data() + search, '\n', bytes.size() - search)) {
      const std::size_t line_end =
          static_cast<std::size_t>(static_cast<const char*>(lf) - bytes.data());
      in_table = InTableAfter(in_table, bytes.data() + line, bytes.data() + line_end);
      line = search = line_end + 1;
      if (!in_table && line >= target_) {
        carry_.assign(bytes, line);
        bytes.resize(line);
        return true;
      }
    }
    search = bytes.size();
    // 2. At the end of the input the rest is the last chunk.
    if (ended_) {
      chunk.read_failure = failure_;
      failure_ = nullptr;
      return !bytes.empty() || chunk.read_failure;
    }
    // 3. Otherwise read the next piece behind it.
    ReadPiece(bytes);
  }
}

void ChunkCutter::ReadPiece(std::string& bytes) {
  const std::size_t old_size = bytes.size();
  bytes.resize(old_size + kPieceSize);
  std::size_t n = 0;
  try {
    n = source_.Read(bytes.data() + old_size, kPieceSize);
  } catch (...) {
    failure_ = std::current_exception();
    ended_ = true;
    bytes.resize(old_size);
    return;
  }
  if (n == 0) ended_ = true;
  // A Ctrl-Z ends the input: keep only what stands before it.
  if (const void* z = std::memchr(bytes.data() + old_size, kCtrlZ, n)) {
    n = static_cast<std::size_t>(static_cast<const char*>(z) - (bytes.data() + old_size));
    ended_ = true;
  }
  bytes.resize(old_size + n);
}

}  // namespace quillmark
