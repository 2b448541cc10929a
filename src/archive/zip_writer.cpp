#include "archive/zip_writer.h"

#include <zlib.h>

#include <algorithm>

#include "archive/deflate_blocks.h"
#include "archive/zip_format.h"

namespace efx {
namespace {

using namespace zip;

// Host 0 (MS-DOS, Windows) in the high byte: Explorer then reads a name
// without bit 11 in the PC's code page. Format version 2.0.
constexpr std::uint16_t kMadeBy = 20;
constexpr std::uint16_t kNeedsStored = 10;
constexpr std::uint16_t kNeedsDeflated = 20;
constexpr std::size_t kMaxEntries = 0xFFFF;

std::uint16_t NeededVersion(const ZipEntryInfo& info) {
  return info.method == ZipMethod::Store ? kNeedsStored : kNeedsDeflated;
}

bool Fits32(std::uint64_t value) {
  return value < kNeedsZip64;
}

// Reads the whole source chunk by chunk; false when a read fails.
template <typename Use>
bool EachChunk(ByteSource& data, std::string& chunk, Use use) {
  const std::uint64_t size = data.Size();
  for (std::uint64_t done = 0; done < size;) {
    const auto part = static_cast<std::size_t>(std::min<std::uint64_t>(kChunkBytes, size - done));
    chunk.resize(part);
    if (!data.ReadAt(done, chunk.data(), part) || !use(chunk)) return false;
    done += part;
  }
  return true;
}

uLong Crc(uLong crc, const std::string& bytes) {
  return crc32(crc, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size()));
}

}  // namespace

bool ZipWriter::Put(std::string_view bytes) {
  if (!bytes.empty() && !sink_.Write(bytes.data(), bytes.size())) return false;
  offset_ += bytes.size();
  return true;
}

ZipError ZipWriter::Add(const ZipEntryInfo& info, ByteSource& data) {
  if (written_.size() == kMaxEntries || !Fits32(offset_) || !Fits32(data.Size()) ||
      info.name.size() > 0xFFFF) {
    return ZipError::TooLarge;
  }
  // What the reader would refuse is never written.
  if (written_.size() >= limits_.maxEntries) return ZipError::TooManyEntries;
  if (data.Size() > limits_.maxTotalSize - std::min(limits_.maxTotalSize, totalSize_)) {
    return ZipError::TooLarge;
  }
  totalSize_ += data.Size();
  Written entry{info, info.utf8 ? kUtf8Name : std::uint16_t{0}, 0, 0, data.Size(), offset_};
  ZipError error = ZipError::None;
  if (sink_.CanPatch()) {
    error = AddPatched(entry, data);
  } else if (info.method == ZipMethod::Store) {
    error = AddStored(entry, data);
  } else {
    entry.flags |= kHasDescriptor;
    entry.info.deflateOnlyIfItPays = false;
    error = AddDeflated(entry, data);
  }
  if (error == ZipError::None) written_.push_back(entry);
  return error;
}

namespace {

// The fields the local header and the central record share, from "version
// needed" on to the name's length.
std::string SharedFields(const ZipEntryInfo& info, std::uint16_t flags, std::uint32_t crc,
                         std::uint64_t packedSize, std::uint64_t size) {
  std::string out;
  Put16(out, NeededVersion(info));
  Put16(out, flags);
  Put16(out, static_cast<std::uint16_t>(info.method));
  Put16(out, info.dosTime);
  Put16(out, info.dosDate);
  Put32(out, crc);
  Put32(out, static_cast<std::uint32_t>(packedSize));
  Put32(out, static_cast<std::uint32_t>(size));
  Put16(out, static_cast<std::uint32_t>(info.name.size()));
  return out;
}

std::string LocalHeader(const ZipEntryInfo& info, std::uint16_t flags, std::uint32_t crc,
                        std::uint64_t packedSize, std::uint64_t size) {
  std::string out;
  Put32(out, kLocalSignature);
  out += SharedFields(info, flags, crc, packedSize, size);
  Put16(out, 0);  // extra field
  return out + info.name;
}

}  // namespace

namespace {

constexpr std::size_t kLocalCrcAt = 14;
// Deflate that saves less than this share of a block is not worth its time.
constexpr std::size_t kPaysPercent = 10;

// The helper is done with the writer's buffers whichever way the caller
// leaves, a thrown read or write error included.
struct HelperDone {
  BlockHelper& helper;
  ~HelperDone() { helper.Settle(); }
};

// Tried on a sample of the first block, a photo's deflate costs little.
constexpr std::size_t kSampleBytes = 64 * 1024;

}  // namespace

bool ZipWriter::DeflatePays(std::string_view block) {
  const std::string_view sample = block.substr(0, kSampleBytes);
  return DeflateBlock(mine_, {}, sample, true, out_) &&
         out_.size() * 100 <= sample.size() * (100 - kPaysPercent);
}

// The first block decides the method where the caller leaves it to the data.
ZipError ZipWriter::AddPatched(Written& entry, ByteSource& data) {
  BlockReader reader(data);
  if (!reader.Next(block_)) return ZipError::ReadFailed;
  if (entry.info.deflateOnlyIfItPays && !DeflatePays(block_)) {
    entry.info.method = ZipMethod::Store;
  }
  const bool stored = entry.info.method == ZipMethod::Store;
  entry.packedSize = stored ? entry.size : 0;
  if (!Put(LocalHeader(entry.info, entry.flags, 0, entry.packedSize, entry.size))) {
    return ZipError::WriteFailed;
  }
  const ZipError error = stored ? CopyBlocks(reader) : DeflateBlocks(entry, reader);
  if (error != ZipError::None) return error;
  if (!Fits32(entry.packedSize)) return ZipError::TooLarge;
  entry.crc = reader.Crc();
  std::string values;
  Put32(values, entry.crc);
  Put32(values, static_cast<std::uint32_t>(entry.packedSize));
  Put32(values, static_cast<std::uint32_t>(entry.size));
  return sink_.Patch(entry.localOffset + kLocalCrcAt, values.data(), values.size())
             ? ZipError::None
             : ZipError::WriteFailed;
}

ZipError ZipWriter::CopyBlocks(BlockReader& reader) {
  for (;;) {
    if (!Put(block_)) return ZipError::WriteFailed;
    if (reader.AtEnd()) return ZipError::None;
    if (!reader.Next(block_)) return ZipError::ReadFailed;
  }
}

// Two blocks at a time from the first, block_, on: the second on the helper
// thread, while this one deflates the first, writes it and reads the block
// after the pair.
ZipError ZipWriter::DeflateBlocks(Written& entry, BlockReader& reader) {
  const HelperDone done{helper_};
  before_.clear();
  for (;;) {
    const bool lastHere = reader.AtEnd();
    if (!lastHere) {
      if (!reader.Next(next_)) return ZipError::ReadFailed;
      helper_.Start([this, last = reader.AtEnd()] {
        return DeflateBlock(helpers_, block_, next_, last, nextOut_);
      });
    }
    if (!DeflateBlock(mine_, before_, block_, lastHere, out_) || !Put(out_)) {
      return ZipError::WriteFailed;
    }
    entry.packedSize += out_.size();
    if (lastHere) return ZipError::None;
    const bool more = !reader.AtEnd();
    if (more && !reader.Next(ahead_)) return ZipError::ReadFailed;
    if (!helper_.Wait() || !Put(nextOut_)) return ZipError::WriteFailed;
    entry.packedSize += nextOut_.size();
    if (!more) return ZipError::None;
    before_.swap(next_);
    block_.swap(ahead_);
  }
}

// The first read finds the CRC, the second copies; a source that changed
// in between is a failed read.
ZipError ZipWriter::AddStored(Written& entry, ByteSource& data) {
  std::string chunk;
  uLong crc = crc32(0, nullptr, 0);
  if (!EachChunk(data, chunk,
                 [&](const std::string& bytes) { return crc = Crc(crc, bytes), true; })) {
    return ZipError::ReadFailed;
  }
  entry.crc = static_cast<std::uint32_t>(crc);
  entry.packedSize = entry.size;
  if (!Put(LocalHeader(entry.info, entry.flags, entry.crc, entry.size, entry.size))) {
    return ZipError::WriteFailed;
  }
  uLong again = crc32(0, nullptr, 0);
  bool written = true;
  const bool read = EachChunk(data, chunk, [&](const std::string& bytes) {
    again = Crc(again, bytes);
    return written = Put(bytes);
  });
  if (!written) return ZipError::WriteFailed;
  return read && again == crc ? ZipError::None : ZipError::ReadFailed;
}

ZipError ZipWriter::AddDeflated(Written& entry, ByteSource& data) {
  if (!Put(LocalHeader(entry.info, entry.flags, 0, 0, 0))) return ZipError::WriteFailed;
  Deflater deflater;
  if (!deflater.Ok()) return ZipError::WriteFailed;
  z_stream& stream = deflater.Stream();
  std::string out(kChunkBytes, '\0');
  uLong crc = crc32(0, nullptr, 0);
  bool written = true;
  // Compresses what the stream holds; with finish, to the stream's end.
  const auto drain = [&](int flush) {
    int result = Z_OK;
    do {
      stream.next_out = reinterpret_cast<Bytef*>(out.data());
      stream.avail_out = static_cast<uInt>(out.size());
      result = deflate(&stream, flush);
      const std::size_t produced = out.size() - stream.avail_out;
      entry.packedSize += produced;
      if (!Put(std::string_view(out.data(), produced))) return written = false;
    } while (stream.avail_out == 0 || (flush == Z_FINISH && result != Z_STREAM_END));
    return true;
  };
  std::string chunk;
  const bool read = EachChunk(data, chunk, [&](std::string& bytes) {
    crc = Crc(crc, bytes);
    stream.next_in = reinterpret_cast<Bytef*>(bytes.data());
    stream.avail_in = static_cast<uInt>(bytes.size());
    return drain(Z_NO_FLUSH);
  });
  if (!written) return ZipError::WriteFailed;
  if (!read) return ZipError::ReadFailed;
  if (!drain(Z_FINISH)) return ZipError::WriteFailed;
  if (!Fits32(entry.packedSize)) return ZipError::TooLarge;
  entry.crc = static_cast<std::uint32_t>(crc);
  std::string descriptor;
  Put32(descriptor, kDescriptorSignature);
  Put32(descriptor, entry.crc);
  Put32(descriptor, static_cast<std::uint32_t>(entry.packedSize));
  Put32(descriptor, static_cast<std::uint32_t>(entry.size));
  return Put(descriptor) ? ZipError::None : ZipError::WriteFailed;
}

ZipError ZipWriter::Finish() {
  const std::uint64_t directoryOffset = offset_;
  for (const Written& entry : written_) {
    std::string record;
    Put32(record, kCentralSignature);
    Put16(record, kMadeBy);
    record += SharedFields(entry.info, entry.flags, entry.crc, entry.packedSize, entry.size);
    Put16(record, 0);  // extra field
    Put16(record, 0);  // comment
    Put16(record, 0);  // disk
    Put16(record, 0);  // internal attributes
    Put32(record, 0);  // external attributes
    Put32(record, static_cast<std::uint32_t>(entry.localOffset));
    if (!Put(record + entry.info.name)) return ZipError::WriteFailed;
  }
  const std::uint64_t directorySize = offset_ - directoryOffset;
  if (!Fits32(offset_)) return ZipError::TooLarge;
  std::string end;
  Put32(end, kEndSignature);
  Put16(end, 0);  // this disk
  Put16(end, 0);  // the directory's disk
  Put16(end, static_cast<std::uint32_t>(written_.size()));
  Put16(end, static_cast<std::uint32_t>(written_.size()));
  Put32(end, static_cast<std::uint32_t>(directorySize));
  Put32(end, static_cast<std::uint32_t>(directoryOffset));
  Put16(end, 0);  // comment
  return Put(end) ? ZipError::None : ZipError::WriteFailed;
}

}  // namespace efx
