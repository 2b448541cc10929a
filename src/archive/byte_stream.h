#pragma once
// The two ends a zip is read from and written to, so that the container
// stays OS-free and no file is ever held whole. OS-free.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace efx {

// Bytes read at any offset: the zip being read, or a file being packed.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual std::uint64_t Size() const = 0;
  // Fills out with the size bytes at offset; false when they cannot all be
  // had (past the end, a read error).
  virtual bool ReadAt(std::uint64_t offset, void* out, std::size_t size) = 0;
};

// Bytes written one after another: the zip being written, or an entry's
// content being taken out.
class ByteSink {
 public:
  virtual ~ByteSink() = default;
  // False when the bytes cannot all be taken; the writer then stops.
  virtual bool Write(const void* data, std::size_t size) = 0;
  // Whether bytes already written can be written again (a file on a disk,
  // memory), as a zip's local header is once its entry is known.
  virtual bool CanPatch() const { return false; }
  // Overwrites bytes at offset, counted from the first byte this sink took.
  virtual bool Patch(std::uint64_t /*offset*/, const void* /*data*/, std::size_t /*size*/) {
    return false;
  }
};

// A source over bytes already in memory (a set file, a test's zip), which
// must outlive it.
class MemorySource : public ByteSource {
 public:
  explicit MemorySource(std::string_view bytes) : bytes_(bytes) {}
  std::uint64_t Size() const override { return bytes_.size(); }
  bool ReadAt(std::uint64_t offset, void* out, std::size_t size) override {
    if (offset > bytes_.size() || size > bytes_.size() - offset) return false;
    if (size > 0) std::memcpy(out, bytes_.data() + offset, size);
    return true;
  }

 private:
  std::string_view bytes_;
};

// A sink that keeps what it is given, refusing anything beyond a limit.
class StringSink : public ByteSink {
 public:
  explicit StringSink(std::size_t limit = std::string().max_size()) : limit_(limit) {}
  bool Write(const void* data, std::size_t size) override {
    if (size > limit_ - bytes_.size()) return false;
    bytes_.append(static_cast<const char*>(data), size);
    return true;
  }
  bool CanPatch() const override { return true; }
  bool Patch(std::uint64_t offset, const void* data, std::size_t size) override {
    if (offset > bytes_.size() || size > bytes_.size() - offset) return false;
    if (size > 0) std::memcpy(bytes_.data() + offset, data, size);
    return true;
  }
  const std::string& Bytes() const { return bytes_; }

 private:
  std::size_t limit_;
  std::string bytes_;
};

}  // namespace efx
