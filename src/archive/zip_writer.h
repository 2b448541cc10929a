#pragma once
// Writing a zip front to back into a sink, every entry's content streamed
// from a source. OS-free.
//
// On a sink that can patch (a file on a disk, memory) each entry is read
// once: its CRC-32 is found as it is written, and its local header, written
// first, gets the real CRC and sizes afterwards, so that any reader, one that
// streams included, finds where it ends. Deflate runs at zlib's fastest level
// on blocks that two threads compress side by side.
//
// On a sink that cannot, a stored entry is read twice (its CRC first) and a
// deflated entry's local header says bit 3 and zeros, a data descriptor with
// the CRC and sizes following the data. The central directory always holds
// the real values.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "archive/byte_stream.h"
#include "archive/deflate_blocks.h"
#include "archive/zip_reader.h"

namespace efx {

enum class ZipMethod : std::uint16_t { Store = 0, Deflate = 8 };

struct ZipEntryInfo {
  std::string name;   // raw bytes, "/" between folders
  bool utf8 = false;  // sets bit 11; else readers take the name as the code page
  ZipMethod method = ZipMethod::Deflate;
  std::uint16_t dosTime = 0;       // as FileTimeToDosDateTime gives them
  std::uint16_t dosDate = 0x0021;  // 1980-01-01
  // Deflate only where it saves enough, judged on the first block; stored
  // otherwise (on a sink that can patch).
  bool deflateOnlyIfItPays = false;
};

class ZipWriter {
 public:
  // The sink must outlive the writer; the zip keeps within the limits that a
  // reader with them (ZipReader::Open) takes.
  explicit ZipWriter(ByteSink& sink, const ZipLimits& limits = {}) : sink_(sink), limits_(limits) {}

  // Writes one entry with the whole of data's content. ReadFailed,
  // WriteFailed, TooLarge for what would need zip64 (an entry or an offset of
  // 4 GiB, or 65535 entries) or sizes beyond the limits' total, and
  // TooManyEntries beyond their count. A refusal for the limits writes
  // nothing; after any other error the zip is unusable.
  ZipError Add(const ZipEntryInfo& info, ByteSource& data);
  // Writes the central directory and the end record.
  ZipError Finish();

 private:
  struct Written {
    ZipEntryInfo info;
    std::uint16_t flags;
    std::uint32_t crc;
    std::uint64_t packedSize, size, localOffset;
  };
  bool Put(std::string_view bytes);
  bool DeflatePays(std::string_view block);
  ZipError AddPatched(Written& entry, ByteSource& data);
  ZipError CopyBlocks(BlockReader& reader);
  ZipError DeflateBlocks(Written& entry, BlockReader& reader);
  ZipError AddStored(Written& entry, ByteSource& data);
  ZipError AddDeflated(Written& entry, ByteSource& data);

  ByteSink& sink_;
  ZipLimits limits_;
  std::uint64_t totalSize_ = 0;  // the entries' sizes together
  std::uint64_t offset_ = 0;
  std::vector<Written> written_;
  // Kept from entry to entry: fresh memory costs a page fault a page, and a
  // deflater its set-up.
  std::string block_, next_, ahead_, before_, out_, nextOut_;
  Deflater mine_, helpers_;
  BlockHelper helper_;  // last, so that its job ends before what it uses goes
};

}  // namespace efx
