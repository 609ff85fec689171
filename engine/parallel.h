#ifndef QUILLMARK_ENGINE_PARALLEL_H_
#define QUILLMARK_ENGINE_PARALLEL_H_

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "parsing/line_reader.h"

namespace quillmark {

class OutputFile;

/// Converts the next reference of a source: reads it from `source` (one
/// reference line with the lines before it that are none, or a whole "***"
/// table block; a mode that copies every line may read one line) and
/// appends its output to `out`. Returns false, having appended nothing, when
/// the source holds no further reference. Called only while `source` is not
/// at its end; each chunk of the source gets a LineReader of its own.
///
/// One conversion serves one thread and converts chunks from anywhere in the
/// source, so each reference's bytes must come from that reference alone.
/// Scratch texts may be kept between calls; state that decides the output
/// may not outlast a reference-table block: every chunk begins outside a
/// block, and only the last chunk of the input can end inside one.
using ReferenceConversion = std::function<bool(LineReader& source, std::string& out)>;

/// Makes the conversion of one thread; called on the calling thread, once
/// for each thread that converts.
using ConversionFactory = std::function<ReferenceConversion()>;

/// How many threads convert, and how the input is cut for them.
struct ParallelOptions {
  /// 1: the sequential run on the calling thread; 0: the machine's cores, at
  /// most kDefaultThreadCap; more than kMaxThreads counts as kMaxThreads.
  int threads = 0;
  /// Bytes of source per chunk (0: kDefaultChunkSize); a cut falls behind
  /// the first reference that reaches it. Inputs of up to 8 chunks are
  /// converted on the calling thread.
  std::size_t chunk_size = kDefaultChunkSize;

  static constexpr std::size_t kDefaultChunkSize = 128 * 1024;
  static constexpr int kDefaultThreadCap = 16;
  static constexpr int kMaxThreads = 64;
};

/// The number of converting threads `requested` stands for (see
/// ParallelOptions::threads); at least 1.
int ConversionThreads(int requested);

/// Writes `header`, the converted references of `source` in source order,
/// then `trailer` to `output`. The bytes written, and the points at which
/// they are handed to `output` (whenever 64 KiB or more are pending after a
/// reference, and once at the end), are those of the sequential run for any
/// thread count. So is a failure: when converting the n-th reference, or a
/// read before it, throws, everything the sequential run writes before that
/// point is written and the same exception is rethrown; a failing write
/// throws as it does there. With several threads the calling thread reads,
/// the converting threads convert and one more thread writes; at most a
/// fixed number of chunks is in memory at a time (twice the thread count
/// and four more).
void ConvertInOrder(ByteSource& source, std::string_view header, std::string_view trailer,
                    const ConversionFactory& make_conversion, const ParallelOptions& options,
                    OutputFile& output);

}  // namespace quillmark

#endif  // QUILLMARK_ENGINE_PARALLEL_H_
