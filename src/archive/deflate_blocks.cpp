/*
 * Splits content into blocks, checksums them in reading order and compresses each into a piece of
 * one raw deflate stream. DeflateBlock resets its Deflater first, so a piece depends only on its
 * block and the text before it, but two threads at work together need a Deflater each. BlockHelper
 * runs a job on its own thread: Start sets busy_ under the mutex, Run clears it along with storing
 * the result, and Wait or Settle has to come before the next Start.
 */
#include "archive/deflate_blocks.h"

#include <algorithm>
#include <utility>

#include "archive/thread_start.h"

namespace efx {
namespace {

constexpr std::size_t kWindowBytes = 32 * 1024;

Bytef* BytesOf(std::string_view text) {
  return reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
}

// 2.5 MiB needs three blocks, made four of 640 KiB each. 100 KiB would give two of 50 KiB, which
// the floor raises to 64 KiB, so they come out as 64 and 36 KiB.
std::size_t EvenBlockBytes(std::uint64_t size) {
  std::uint64_t blocks = std::max<std::uint64_t>(1, (size + kBlockBytes - 1) / kBlockBytes);
  blocks += blocks % 2;
  return static_cast<std::size_t>(
      std::max<std::uint64_t>(kLeastBlockBytes, (size + blocks - 1) / blocks));
}

}  // namespace

Deflater::Deflater() {
  ok_ = deflateInit2(&stream_, Z_BEST_SPEED, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) == Z_OK;
}

Deflater::~Deflater() {
  if (ok_) deflateEnd(&stream_);
}

BlockReader::BlockReader(ByteSource& data)
    : data_(data), size_(data.Size()), blockBytes_(EvenBlockBytes(size_)) {}

bool BlockReader::Next(std::string& block) {
  const auto part = static_cast<std::size_t>(std::min<std::uint64_t>(blockBytes_, size_ - done_));
  block.resize(part);
  if (part > 0 && !data_.ReadAt(done_, block.data(), part)) return false;
  crc_ = crc32(crc_, BytesOf(block), static_cast<uInt>(part));
  done_ += part;
  return true;
}

bool DeflateBlock(Deflater& deflater, std::string_view before, std::string_view block, bool last,
                  std::string& out) {
  z_stream& stream = deflater.Stream();
  if (!deflater.Ok() || deflateReset(&stream) != Z_OK) return false;
  // Deflate refers back at most 32 KiB, so anything earlier in the previous block would be no use
  // as a dictionary.
  const std::string_view window =
      before.substr(before.size() - std::min(before.size(), kWindowBytes));
  if (!window.empty() &&
      deflateSetDictionary(&stream, BytesOf(window), static_cast<uInt>(window.size())) != Z_OK) {
    return false;
  }
  stream.next_in = BytesOf(block);
  stream.avail_in = static_cast<uInt>(block.size());
  out.resize(deflateBound(&stream, static_cast<uLong>(block.size())) + 16);
  std::size_t produced = 0;
  const int flush = last ? Z_FINISH : Z_SYNC_FLUSH;
  for (;;) {
    stream.next_out = reinterpret_cast<Bytef*>(out.data() + produced);
    stream.avail_out = static_cast<uInt>(out.size() - produced);
    const int result = deflate(&stream, flush);
    produced = out.size() - stream.avail_out;
    if (result == Z_STREAM_ERROR) return false;
    // Room left over shows that zlib has nothing more to flush. A full buffer may leave bytes
    // pending, so it is doubled and deflate is called again with the same flush.
    if (stream.avail_out > 0 && (!last || result == Z_STREAM_END)) break;
    if (stream.avail_out > 0) return false;  // no way on
    out.resize(out.size() * 2);
  }
  out.resize(produced);
  return true;
}

BlockHelper::~BlockHelper() {
  if (!thread_.joinable()) return;
  {
    std::unique_lock lock(mutex_);
    // Run looks at stopping_ before it takes a job, so setting the flag while busy_ is set could
    // drop a job not yet begun.
    changed_.wait(lock, [&] { return !busy_; });
    stopping_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

void BlockHelper::Start(std::function<bool()> job) {
  if (!thread_.joinable()) {
    try {
      thread_ = StartThread([this] { Run(); });
    } catch (...) {
      // No thread to be had: the job is done here and Wait finds it done.
      RunHere(job);
      return;
    }
  }
  {
    std::lock_guard lock(mutex_);
    job_ = std::move(job);
    busy_ = true;
  }
  changed_.notify_all();
}

void BlockHelper::RunHere(const std::function<bool()>& job) {
  bool result = false;
  std::exception_ptr failure;
  try {
    result = job();
  } catch (...) {
    failure = std::current_exception();
  }
  std::lock_guard lock(mutex_);
  result_ = result;
  failure_ = failure;
}

bool BlockHelper::Wait() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return !busy_; });
  // Cleared as it is thrown, so a second Wait does not throw it again.
  if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
  return result_;
}

void BlockHelper::Settle() noexcept {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return !busy_; });
  failure_ = nullptr;
}

void BlockHelper::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [&] { return busy_ || stopping_; });
    if (stopping_) return;
    // The job runs unlocked, so that Wait and Settle can take the mutex and sleep until busy_ is
    // cleared.
    lock.unlock();
    bool result = false;
    std::exception_ptr failure;
    try {
      result = job_();
    } catch (...) {
      failure = std::current_exception();
    }
    lock.lock();
    result_ = result;
    failure_ = failure;
    busy_ = false;
    changed_.notify_all();
  }
}

}  // namespace efx
