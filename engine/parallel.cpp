#include "engine/parallel.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "engine/chunking.h"
#include "platform/output_file.h"

namespace quillmark {

namespace {

constexpr std::size_t kFlushSize = 64 * 1024;
constexpr std::size_t kChunksOnOneThread = 8;

// The output not yet handed to the file, and the rule for handing it over:
// after a reference that leaves 64 KiB or more pending, and at the end.
class PendingOutput {
 public:
  PendingOutput(OutputFile& output, std::string_view header) : output_(output) {
    bytes_.reserve(kFlushSize + 4096);
    bytes_ += header;
  }

  std::string& bytes() { return bytes_; }

  // Called after each reference appended to bytes().
  void ReferenceDone() {
    if (bytes_.size() >= kFlushSize) Flush();
  }

  // Adds the references of a converted chunk, `ends` holding the end of each
  // in `chunk`, with the writes the sequential run makes between them.
  void AddReferences(std::string_view chunk, const std::vector<std::size_t>& ends) {
    std::size_t from = 0;
    for (const std::size_t end : ends) {
      if (bytes_.size() + (end - from) >= kFlushSize) {
        if (bytes_.empty()) {
          output_.Write(chunk.substr(from, end - from));  // the same bytes, not copied
        } else {
          bytes_.append(chunk.substr(from, end - from));
          Flush();
        }
        from = end;
      }
    }
    const std::size_t last = ends.empty() ? 0 : ends.back();
    bytes_.append(chunk.substr(from, last - from));
  }

  void Finish(std::string_view trailer) {
    bytes_ += trailer;
    Flush();
  }

 private:
  void Flush() {
    output_.Write(bytes_);
    bytes_.clear();
  }

  OutputFile& output_;
  std::string bytes_;
};

// One chunk on its way through the pipeline.
struct Job {
  SourceChunk input;
  std::string output;             // the converted references, one after another
  std::vector<std::size_t> ends;  // the end of each reference in `output`
  std::exception_ptr failure;     // what the reference behind the last end threw
  enum class State { kQueued, kTaken, kDone } state = State::kQueued;
};

// Hands out a chunk's bytes, then ends, or fails as the read behind them did.
class ChunkSource : public ByteSource {
 public:
  explicit ChunkSource(const SourceChunk& chunk) : chunk_(chunk) {}
  std::size_t Read(char* buffer, std::size_t capacity) override {
    const std::size_t n = std::min(capacity, chunk_.bytes.size() - offset_);
    if (n == 0 && chunk_.read_failure) std::rethrow_exception(chunk_.read_failure);
    std::memcpy(buffer, chunk_.bytes.data() + offset_, n);
    offset_ += n;
    return n;
  }

 private:
  const SourceChunk& chunk_;
  std::size_t offset_ = 0;
};

// Converts the references of one chunk, recording where each ends; a failure
// is kept with the references before it.
void ConvertChunk(Job& job, const ReferenceConversion& convert) {
  job.output.clear();
  job.output.reserve(job.input.bytes.size() + job.input.bytes.size() / 4);
  job.ends.clear();
  job.failure = nullptr;
  try {
    ChunkSource source(job.input);
    LineReader reader(source);
    while (!reader.AtEnd() && convert(reader, job.output)) job.ends.push_back(job.output.size());
  } catch (...) {
    job.failure = std::current_exception();
  }
}

// Threads that convert jobs in the order they come and one thread that
// writes them in that order, while the caller reads. At most `max_in_flight`
// jobs are on their way at a time. The first failure, of a write or one a
// job carries, stops the work; Drain rethrows it.
class Pipeline {
 public:
  // Starts the threads; nullptr when no converting thread or no writing
  // thread could be started.
  static std::unique_ptr<Pipeline> Start(int threads, const ConversionFactory& make_conversion,
                                         PendingOutput& pending, std::size_t max_in_flight) {
    std::vector<ReferenceConversion> conversions;
    for (int i = 0; i < threads; ++i) conversions.push_back(make_conversion());
    std::unique_ptr<Pipeline> pipeline(new Pipeline(pending, max_in_flight));
    try {
      pipeline->writer_ = std::thread([p = pipeline.get()] { p->WriteInOrder(); });
      for (ReferenceConversion& convert : conversions) {
        pipeline->converters_.emplace_back(
            [p = pipeline.get(), convert = std::move(convert)] { p->ConvertQueued(convert); });
      }
    } catch (const std::system_error&) {
      // The threads started so far do the work; without any, none is done.
      if (pipeline->converters_.empty()) return nullptr;
    }
    return pipeline;
  }

  // Stops the threads; jobs not yet written are dropped.
  ~Pipeline() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    work_ready_.notify_all();
    job_done_.notify_all();
    for (std::thread& thread : converters_) thread.join();
    if (writer_.joinable()) writer_.join();
  }

  Pipeline(const Pipeline&) = delete;
  Pipeline& operator=(const Pipeline&) = delete;

  // A job to fill: a written one with its buffers, or a new one.
  std::unique_ptr<Job> Spare() {
    std::lock_guard lock(mutex_);
    if (spare_.empty()) return std::make_unique<Job>();
    std::unique_ptr<Job> job = std::move(spare_.back());
    spare_.pop_back();
    return job;
  }

  // Queues a filled job behind the others, waiting for room first. False,
  // with the job dropped, once the work has stopped on a failure.
  bool Add(std::unique_ptr<Job> job) {
    std::unique_lock lock(mutex_);
    room_.wait(lock, [this] { return stopping_ || in_flight_.size() < max_in_flight_; });
    if (stopping_) return false;
    job->state = Job::State::kQueued;
    queue_.push_back(job.get());
    in_flight_.push_back(std::move(job));
    work_ready_.notify_one();
    return true;
  }

  // Waits until every job added is written, then stops the threads;
  // rethrows the failure that stopped the work.
  void Drain() {
    {
      std::unique_lock lock(mutex_);
      input_done_ = true;
      job_done_.notify_all();
      room_.wait(lock, [this] { return stopping_ || in_flight_.empty(); });
      stopping_ = true;
    }
    work_ready_.notify_all();
    job_done_.notify_all();
    if (writer_.joinable()) writer_.join();
    if (failure_) std::rethrow_exception(failure_);
  }

 private:
  Pipeline(PendingOutput& pending, std::size_t max_in_flight)
      : pending_(pending), max_in_flight_(max_in_flight) {}

  void ConvertQueued(const ReferenceConversion& convert) {
    for (;;) {
      Job* job = nullptr;
      {
        std::unique_lock lock(mutex_);
        work_ready_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        if (stopping_) return;
        job = queue_.front();
        queue_.pop_front();
        job->state = Job::State::kTaken;
      }
      ConvertChunk(*job, convert);
      {
        std::lock_guard lock(mutex_);
        job->state = Job::State::kDone;
      }
      job_done_.notify_one();
    }
  }

  void WriteInOrder() {
    for (;;) {
      Job* job = nullptr;
      {
        std::unique_lock lock(mutex_);
        job_done_.wait(lock, [this] {
          return stopping_ || (input_done_ && in_flight_.empty()) ||
                 (!in_flight_.empty() && in_flight_.front()->state == Job::State::kDone);
        });
        if (stopping_ || in_flight_.empty()) return;
        job = in_flight_.front().get();
      }
      try {
        pending_.AddReferences(job->output, job->ends);
        if (job->failure) std::rethrow_exception(job->failure);
      } catch (...) {
        std::lock_guard lock(mutex_);
        failure_ = std::current_exception();
        stopping_ = true;
        work_ready_.notify_all();
        room_.notify_all();
        return;
      }
      std::lock_guard lock(mutex_);
      spare_.push_back(std::move(in_flight_.front()));
      in_flight_.pop_front();
      room_.notify_all();
    }
  }

  PendingOutput& pending_;  // used by the writing thread only while it runs
  const std::size_t max_in_flight_;
  std::mutex mutex_;
  std::condition_variable work_ready_;          // a job was queued, or the work stops
  std::condition_variable job_done_;            // a job was converted, or the input ended
  std::condition_variable room_;                // a job was written, or the work stops
  std::deque<std::unique_ptr<Job>> in_flight_;  // every job not yet written, in source order
  std::deque<Job*> queue_;                      // the jobs no thread has taken yet
  std::vector<std::unique_ptr<Job>> spare_;
  bool input_done_ = false;
  bool stopping_ = false;
  std::exception_ptr failure_;
  std::vector<std::thread> converters_;
  std::thread writer_;
};

void ConvertSequentially(ByteSource& source, std::string_view header, std::string_view trailer,
                         const ConversionFactory& make_conversion, OutputFile& output) {
  const ReferenceConversion convert = make_conversion();
  LineReader reader(source);
  PendingOutput pending(output, header);
  while (!reader.AtEnd() && convert(reader, pending.bytes())) pending.ReferenceDone();
  pending.Finish(trailer);
}

}  // namespace

int ConversionThreads(int requested) {
  if (requested > 0) return std::min(requested, ParallelOptions::kMaxThreads);
  const int cores = static_cast<int>(std::thread::hardware_concurrency());
  return std::clamp(cores, 1, ParallelOptions::kDefaultThreadCap);
}

void ConvertInOrder(ByteSource& source, std::string_view header, std::string_view trailer,
                    const ConversionFactory& make_conversion, const ParallelOptions& options,
                    OutputFile& output) {
  const int threads = ConversionThreads(options.threads);
  if (threads == 1) {
    ConvertSequentially(source, header, trailer, make_conversion, output);
    return;
  }

  ChunkCutter cutter(
      source, options.chunk_size == 0 ? ParallelOptions::kDefaultChunkSize : options.chunk_size);
  PendingOutput pending(output, header);
  std::deque<std::unique_ptr<Job>> read_ahead;

  // 1. Read the first chunks; a small input is converted on this thread, as
  //    is the whole input when no thread can be started.
  for (;;) {
    if (read_ahead.size() == kChunksOnOneThread || cutter.AtEnd()) break;
    auto job = std::make_unique<Job>();
    if (!cutter.Next(job->input)) break;
    read_ahead.push_back(std::move(job));
  }
  const std::size_t max_in_flight =
      std::max(kChunksOnOneThread, 2 * static_cast<std::size_t>(threads) + 4);
  std::unique_ptr<Pipeline> pipeline;
  if (!cutter.AtEnd()) pipeline = Pipeline::Start(threads, make_conversion, pending, max_in_flight);
  if (!pipeline) {
    const ReferenceConversion convert = make_conversion();
    auto convert_and_write = [&](Job& job) {
      ConvertChunk(job, convert);
      pending.AddReferences(job.output, job.ends);
      if (job.failure) std::rethrow_exception(job.failure);
    };
    for (const std::unique_ptr<Job>& job : read_ahead) convert_and_write(*job);
    Job job;
    while (cutter.Next(job.input)) convert_and_write(job);
    pending.Finish(trailer);
    return;
  }

  // 2. Otherwise this thread goes on reading while the others convert and
  //    write; it stops early when the writing has stopped on a failure.
  bool going = true;
  for (std::unique_ptr<Job>& job : read_ahead) going = going && pipeline->Add(std::move(job));
  while (going && !cutter.AtEnd()) {
    std::unique_ptr<Job> job = pipeline->Spare();
    if (!cutter.Next(job->input)) break;
    going = pipeline->Add(std::move(job));
  }
  pipeline->Drain();
  pending.Finish(trailer);
}

}  // namespace quillmark
