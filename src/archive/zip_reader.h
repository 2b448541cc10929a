#pragma once
// Reading a zip that came from outside, taking nothing on trust: the central
// directory is read whole and checked before any entry is, and an entry's
// content is streamed through inflate to a sink. Zip64 and archives split over
// several disks are refused: a pack is far below 4 GiB and one file. OS-free.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "archive/byte_stream.h"

namespace efx {

enum class ZipError {
  None,
  ReadFailed,          // the source could not give bytes it has
  NotAZip,             // no end-of-central-directory record
  Zip64,               // sizes, offsets or counts that need zip64
  MultiDisk,           // an archive split over several disks
  BadDirectory,        // the central directory is not well formed
  TooManyEntries,      // more entries than ZipLimits::maxEntries
  TooLarge,            // the declared unpacked sizes add up beyond the limit
  Overlap,             // entries overlap one another or the central directory
  Encrypted,           // an entry is encrypted
  UnknownMethod,       // neither stored (0) nor deflated (8)
  LocalHeaderDiffers,  // the local header disagrees with the central directory
  OutsideFile,         // an entry's data runs past the file, or into the next entry
  BadData,             // the deflate stream is damaged or ends early
  TooLong,             // more content than declared: stopped there (a bomb)
  TooShort,            // less content than declared
  BadCrc,              // the content's CRC-32 is not the declared one
  WriteFailed,         // the sink refused the bytes
};

// What a pack can ever need, well above it.
struct ZipLimits {
  std::size_t maxEntries = 4096;
  std::uint64_t maxTotalSize = std::uint64_t{4} << 30;  // declared unpacked bytes
};

struct ZipEntry {
  std::string name;   // the raw bytes: UTF-8 if utf8, else code page 932
  bool utf8 = false;  // general-purpose bit 11
  std::uint16_t flags = 0;
  std::uint16_t method = 0;  // 0 stored, 8 deflated
  std::uint32_t crc = 0;
  std::uint64_t packedSize = 0;
  std::uint64_t size = 0;
  std::uint64_t localOffset = 0;  // of the local header
  std::uint64_t roomEnd = 0;      // the next entry's or the directory's offset
};

class ZipReader {
 public:
  // The source must outlive the reader.
  explicit ZipReader(ByteSource& source) : source_(source) {}

  // Reads and checks the central directory: everything but the local headers
  // and the content. Any encrypted entry, or any of an unknown method,
  // refuses the whole zip.
  ZipError Open(const ZipLimits& limits = {});
  // In the central directory's order, once Open succeeded.
  const std::vector<ZipEntry>& Entries() const { return entries_; }

  // Checks the entry's local header against the central directory and
  // streams its content into sink, never more than its declared size, and
  // checks its size and CRC-32. On an error the sink has had part of it.
  ZipError Extract(const ZipEntry& entry, ByteSink& sink);

 private:
  ZipError ReadDirectory(std::uint64_t offset, std::uint64_t size, std::size_t count,
                         const ZipLimits& limits);
  ZipError CheckLocalHeader(const ZipEntry& entry, std::uint64_t& dataOffset);

  ByteSource& source_;
  std::vector<ZipEntry> entries_;
};

}  // namespace efx
