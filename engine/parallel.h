#ifndef QUILLMARK_ENGINE_PARALLEL_H_
#define QUILLMARK_ENGINE_PARALLEL_H_

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "parsing/line_reader.h"

namespace quillmark {

class OutputFile;

/// Reads the next reference of `source` (or one line, in a mode that copies
/// lines) and appends its output to `out`; false, with nothing appended, when
/// none is left. One conversion serves one thread and meets chunks from
/// anywhere in the source, so no state that decides the output may outlast a
/// reference-table block (chunks begin outside one).
using ReferenceConversion = std::function<bool(LineReader& source, std::string& out)>;

/// Makes the conversion of one thread, on the calling thread.
using ConversionFactory = std::function<ReferenceConversion()>;

/// How many threads convert, and how the input is cut for them.
struct ParallelOptions {
  /// 1: the sequential run on the calling thread; 0: the machine's cores, at
  /// most kDefaultThreadCap; more than kMaxThreads counts as kMaxThreads.
  int threads = 0;
  /// Bytes of source per chunk (0: kDefaultChunkSize). Inputs of up to 8
  /// chunks are converted on the calling thread.
  std::size_t chunk_size = kDefaultChunkSize;

  static constexpr std::size_t kDefaultChunkSize = 128 * 1024;
  static constexpr int kDefaultThreadCap = 16;
  static constexpr int kMaxThreads = 64;
};

/// The number of converting threads `requested` stands for (see
/// ParallelOptions::threads); at least 1.
int ConversionThreads(int requested);

/// Writes `header`, the converted references of `source` in source order and
/// `trailer` to `output`: for any thread count the bytes, the write calls (one
/// whenever 64 KiB are pending after a reference) and a failure (what was
/// written before it, then the same exception) are those of the sequential
/// run. At most twice the thread count and four more chunks are in memory.
void ConvertInOrder(ByteSource& source, std::string_view header, std::string_view trailer,
                    const ConversionFactory& make_conversion, const ParallelOptions& options,
                    OutputFile& output);

}  // namespace quillmark

#endif  // QUILLMARK_ENGINE_PARALLEL_H_
