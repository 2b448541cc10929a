#pragma once
// An entry's content read once, a block at a time, with its CRC-32, and
// deflated in blocks that two threads compress side by side into one raw
// deflate stream, as pigz does. OS-free.
#include <zlib.h>

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "archive/byte_stream.h"

namespace efx {

inline constexpr std::size_t kBlockBytes = 1 << 20;

// A raw deflate stream at zlib's fastest level: what a pack deflates
// (bitmaps, wave files) shrinks nearly as much as at the default level, at
// several times the speed.
class Deflater {
 public:
  Deflater();
  ~Deflater();
  Deflater(const Deflater&) = delete;
  Deflater& operator=(const Deflater&) = delete;
  bool Ok() const { return ok_; }
  z_stream& Stream() { return stream_; }

 private:
  z_stream stream_{};
  bool ok_ = false;
};

// Blocks of at most kBlockBytes, as many as the two threads share evenly: an
// even number, so that the second thread is not idle while the first deflates
// a last block alone; a single block only up to this size.
inline constexpr std::size_t kLeastBlockBytes = 64 * 1024;

class BlockReader {
 public:
  explicit BlockReader(ByteSource& data);
  // The next block (empty at the end); false when a read fails.
  bool Next(std::string& block);
  bool AtEnd() const { return done_ == size_; }
  std::uint32_t Crc() const { return static_cast<std::uint32_t>(crc_); }

 private:
  ByteSource& data_;
  std::uint64_t size_;
  std::size_t blockBytes_;
  std::uint64_t done_ = 0;
  uLong crc_ = crc32(0, nullptr, 0);
};

// One block as a piece of a raw deflate stream: primed with the end of the
// block before it, ended on a byte boundary (a sync flush) unless it is the
// last, so that pieces made apart join into one stream. False when zlib
// fails.
bool DeflateBlock(Deflater& deflater, std::string_view before, std::string_view block, bool last,
                  std::string& out);

// A second thread kept from block to block and entry to entry, since a new
// thread for each block costs more than the block's wait for it. One job at
// a time; an exception in it is thrown again by Wait. Where no thread can be
// had, Start does the job itself.
class BlockHelper {
 public:
  BlockHelper() = default;
  ~BlockHelper();
  BlockHelper(const BlockHelper&) = delete;
  BlockHelper& operator=(const BlockHelper&) = delete;
  void Start(std::function<bool()> job);
  // The job's result.
  bool Wait();
  // Waits for the job, dropping its result and any exception.
  void Settle() noexcept;

 private:
  void Run();
  void RunHere(const std::function<bool()>& job);

  std::mutex mutex_;
  std::condition_variable changed_;
  std::function<bool()> job_;
  bool busy_ = false, result_ = false, stopping_ = false;
  std::exception_ptr failure_;
  std::thread thread_;
};

}  // namespace efx
