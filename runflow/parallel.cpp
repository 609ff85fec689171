#include "runflow/parallel.h"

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

#include "runflow/chunking.h"
#include "runflow/platform.h"

namespace quillmark {

namespace {

constexpr std::size_t kFlushSize = 64 * 1024;
constexpr std::size_t kChunksOnOneThread = 4;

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
        bytes_.append(chunk.substr(from, end - from));
        Flush();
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

// Threads that convert queued jobs in the order they were queued. The caller
// converts a job itself when it needs it and no thread has taken it (also
// when no thread could be started at all).
class ConversionPool {
 public:
  ConversionPool(int threads, const ConversionFactory& make_conversion) : own_(make_conversion()) {
    std::vector<ReferenceConversion> conversions;
    for (int i = 0; i < threads; ++i) conversions.push_back(make_conversion());
    for (ReferenceConversion& convert : conversions) {
      try {
        threads_.emplace_back([this, convert = std::move(convert)] { Work(convert); });
      } catch (const std::system_error&) {
        break;  // the threads started so far, and the caller, do the work
      }
    }
  }

  ~ConversionPool() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    work_ready_.notify_all();
    for (std::thread& thread : threads_) thread.join();
  }

  ConversionPool(const ConversionPool&) = delete;
  ConversionPool& operator=(const ConversionPool&) = delete;

  void Submit(Job& job) {
    {
      std::lock_guard lock(mutex_);
      job.state = Job::State::kQueued;
      queue_.push_back(&job);
    }
    work_ready_.notify_one();
  }

  // Returns once `job` is converted.
  void Finish(Job& job) {
    std::unique_lock lock(mutex_);
    if (job.state == Job::State::kQueued) {
      queue_.erase(std::find(queue_.begin(), queue_.end(), &job));
      job.state = Job::State::kTaken;
      lock.unlock();
      ConvertChunk(job, own_);
      return;
    }
    job_done_.wait(lock, [&job] { return job.state == Job::State::kDone; });
  }

 private:
  void Work(const ReferenceConversion& convert) {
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
      job_done_.notify_all();
    }
  }

  ReferenceConversion own_;
  std::mutex mutex_;
  std::condition_variable work_ready_;
  std::condition_variable job_done_;
  std::deque<Job*> queue_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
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

  ChunkCutter cutter(source, options.chunk_size);
  PendingOutput pending(output, header);
  std::deque<std::unique_ptr<Job>> in_flight;  // in source order
  std::vector<std::unique_ptr<Job>> spare;     // finished jobs, their buffers kept
  // Adds the next chunk to in_flight; false at the end of the input.
  auto read_chunk = [&] {
    if (cutter.AtEnd()) return false;
    std::unique_ptr<Job> job;
    if (spare.empty()) {
      job = std::make_unique<Job>();
    } else {
      job = std::move(spare.back());
      spare.pop_back();
    }
    if (!cutter.Next(job->input)) {
      spare.push_back(std::move(job));
      return false;
    }
    in_flight.push_back(std::move(job));
    return true;
  };
  // Writes the oldest job's references, or throws what the sequential run
  // throws there.
  auto write_oldest = [&] {
    Job& job = *in_flight.front();
    pending.AddReferences(job.output, job.ends);
    if (job.failure) std::rethrow_exception(job.failure);
    spare.push_back(std::move(in_flight.front()));
    in_flight.pop_front();
  };

  // 1. A small input is converted on this thread.
  while (in_flight.size() < kChunksOnOneThread && read_chunk()) {
  }
  if (cutter.AtEnd()) {
    const ReferenceConversion convert = make_conversion();
    while (!in_flight.empty()) {
      ConvertChunk(*in_flight.front(), convert);
      write_oldest();
    }
    pending.Finish(trailer);
    return;
  }

  // 2. Otherwise the threads convert while this one keeps up to twice their
  //    number of chunks read ahead and writes the oldest as it is done. The
  //    pool is destroyed (its threads stopped) before the jobs it works on.
  const std::size_t max_in_flight =
      std::max(kChunksOnOneThread, static_cast<std::size_t>(threads) + 4);
  ConversionPool pool(threads, make_conversion);
  for (const std::unique_ptr<Job>& job : in_flight) pool.Submit(*job);
  for (;;) {
    while (in_flight.size() < max_in_flight && read_chunk()) pool.Submit(*in_flight.back());
    if (in_flight.empty()) break;
    pool.Finish(*in_flight.front());
    write_oldest();
  }
  pending.Finish(trailer);
}

}  // namespace quillmark
