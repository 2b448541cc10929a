/*
 * Finds a zip's directory from the end of the file, turns it into a list of entries, and unpacks
 * one entry at a time into a sink. Open works from the outside in: the end record, its
 * plausibility, each directory record, then the room every entry has before the next, kept in
 * roomEnd. Extract relies on that roomEnd, so it takes entries from a successful Open; it compares
 * the local header, then copies or inflates through CheckedOutput, which counts and checksums on
 * the way. The first error ends either call and is returned as it is.
 */
#include "archive/zip_reader.h"

#include <zlib.h>

#include <algorithm>
#include <string_view>

#include "archive/zip_format.h"

namespace efx {
namespace {

using namespace zip;

// Records longer than this on average (name, extra field, comment) make a
// directory too big to read whole.
constexpr std::uint64_t kMaxRecordBytes = kCentralBytes + 4096;

struct EndRecord {
  std::uint64_t offset = 0;  // of the record itself
  std::uint16_t disk = 0, directoryDisk = 0, entriesHere = 0, entries = 0;
  std::uint32_t directorySize = 0, directoryOffset = 0;
};

// Sets out to exactly size bytes, replacing what it held; after a failure its content means
// nothing.
bool ReadBytes(ByteSource& source, std::uint64_t offset, std::size_t size, std::string& out) {
  out.resize(size);
  return source.ReadAt(offset, out.data(), size);
}

// The record is looked for from the end back, as far as the longest
// comment reaches; a comment must run exactly to the end of the file, so
// that "PK\5\6" inside a comment or inside content is not taken for it.
ZipError FindEndRecord(ByteSource& source, EndRecord& end, std::string& tail) {
  const std::uint64_t size = source.Size();
  if (size < kEndBytes) return ZipError::NotAZip;
  const std::size_t tailBytes =
      static_cast<std::size_t>(std::min<std::uint64_t>(size, kEndBytes + kMaxCommentBytes));
  const std::uint64_t tailStart = size - tailBytes;
  if (!ReadBytes(source, tailStart, tailBytes, tail)) return ZipError::ReadFailed;
  // The index is unsigned, so it is tested before it is lowered and the body still sees 0. For a
  // file of just 22 bytes it starts at 1 and the body runs once, with at = 0.
  for (std::size_t at = tailBytes - kEndBytes + 1; at-- > 0;) {
    if (Get32(tail, at) != kEndSignature) continue;
    // The comment's length is at byte 20 of the record. In a tail of 110 bytes, a record at 78
    // fits only with a 10-byte comment: 78 + 22 + 10 = 110.
    if (at + kEndBytes + Get16(tail, at + 20) != tailBytes) continue;
    end.offset = tailStart + at;
    end.disk = Get16(tail, at + 4);
    end.directoryDisk = Get16(tail, at + 6);
    end.entriesHere = Get16(tail, at + 8);
    end.entries = Get16(tail, at + 10);
    end.directorySize = Get32(tail, at + 12);
    end.directoryOffset = Get32(tail, at + 16);
    // A zip64 locator right before the end record means the values above
    // are placeholders.
    if (at >= kZip64LocatorBytes &&
        Get32(tail, at - kZip64LocatorBytes) == kZip64LocatorSignature) {
      return ZipError::Zip64;
    }
    return ZipError::None;
  }
  return ZipError::NotAZip;
}

ZipError CheckEndRecord(const EndRecord& end, const ZipLimits& limits) {
  // Placeholders are looked for before the values are used, so that a zip64 archive is reported as
  // such and not as having too many entries or an overlap.
  if (end.entries == 0xFFFF || end.directorySize == kNeedsZip64 ||
      end.directoryOffset == kNeedsZip64) {
    return ZipError::Zip64;
  }
  if (end.disk != 0 || end.directoryDisk != 0 || end.entriesHere != end.entries) {
    return ZipError::MultiDisk;
  }
  if (end.entries > limits.maxEntries) return ZipError::TooManyEntries;
  // Added in 64 bits, since two 32-bit values near their top would wrap around and pass for a
  // small end.
  const std::uint64_t directoryEnd = std::uint64_t{end.directoryOffset} + end.directorySize;
  if (directoryEnd > end.offset) return ZipError::Overlap;
  // Bytes between the directory and its end record, or a directory too big
  // for its entries, belong to no zip written in one piece.
  if (directoryEnd != end.offset || end.directorySize > end.entries * kMaxRecordBytes) {
    return ZipError::BadDirectory;
  }
  return ZipError::None;
}

// One record of the central directory at `at`, which moves past it.
ZipError ParseRecord(std::string_view directory, std::size_t& at, ZipEntry& entry) {
  // The caller keeps at no greater than the directory's size, so the subtraction cannot wrap. The
  // fixed part has to be there before the lengths inside it are read.
  if (directory.size() - at < kCentralBytes || Get32(directory, at) != kCentralSignature) {
    return ZipError::BadDirectory;
  }
  const std::size_t nameBytes = Get16(directory, at + 28);
  const std::size_t recordBytes =
      kCentralBytes + nameBytes + Get16(directory, at + 30) + Get16(directory, at + 32);
  // Name, extra field and comment must fit as well, or the name would be cut short and the next
  // record would start past the end.
  if (directory.size() - at < recordBytes) return ZipError::BadDirectory;
  entry.flags = Get16(directory, at + 8);
  entry.utf8 = (entry.flags & kUtf8Name) != 0;
  entry.method = Get16(directory, at + 10);
  entry.crc = Get32(directory, at + 16);
  entry.packedSize = Get32(directory, at + 20);
  entry.size = Get32(directory, at + 24);
  entry.localOffset = Get32(directory, at + 42);
  entry.name = directory.substr(at + kCentralBytes, nameBytes);
  const bool diskIsFirst = Get16(directory, at + 34) == 0;
  at += recordBytes;

  if (entry.packedSize == kNeedsZip64 || entry.size == kNeedsZip64 ||
      entry.localOffset == kNeedsZip64) {
    return ZipError::Zip64;
  }
  if (!diskIsFirst) return ZipError::MultiDisk;
  if (entry.flags & (kEncrypted | kStrongEncryption | kMaskedHeaders)) return ZipError::Encrypted;
  if (entry.method != kStored && entry.method != kDeflated) return ZipError::UnknownMethod;
  // Stored content is its own packed form, so two different sizes contradict each other.
  if (entry.method == kStored && entry.packedSize != entry.size) return ZipError::BadDirectory;
  return ZipError::None;
}

// The least room an entry takes before the next one: its local header with
// the central directory's name, and its data.
std::uint64_t LeastEnd(const ZipEntry& entry) {
  // The fields are 64 bits wide and hold values read from 32 bits, so this sum does not wrap. The
  // local extra field is left out, as its length is known only from the local header.
  return entry.localOffset + kLocalBytes + entry.name.size() + entry.packedSize;
}

// Entries may not share bytes, with one another or with the directory: an
// overlap lets a few bytes unpack many times over.
ZipError PlaceEntries(std::vector<ZipEntry>& entries, std::uint64_t directoryOffset,
                      std::uint64_t fileSize) {
  std::vector<ZipEntry*> byOffset;
  for (auto& entry : entries) byOffset.push_back(&entry);
  // Pointers are sorted and not the entries, which stay in the directory's order for Entries.
  std::sort(byOffset.begin(), byOffset.end(),
            [](const ZipEntry* a, const ZipEntry* b) { return a->localOffset < b->localOffset; });
  for (std::size_t i = 0; i < byOffset.size(); ++i) {
    const bool last = i + 1 == byOffset.size();
    byOffset[i]->roomEnd = last ? directoryOffset : byOffset[i + 1]->localOffset;
    if (LeastEnd(*byOffset[i]) > fileSize) return ZipError::OutsideFile;
    // An entry at 0 with a 5-byte name and 100 packed bytes ends at 135 at the least, so a next
    // one at 130 is refused. Of two entries at the same offset, the first has no room at all and
    // is refused too.
    if (LeastEnd(*byOffset[i]) > byOffset[i]->roomEnd) return ZipError::Overlap;
  }
  return ZipError::None;
}

// Owns zlib's inflate state, so that each way out of Inflate releases it. Negative window bits
// mean raw deflate, without zlib's own header and checksum, which is how a zip holds it.
class Inflater {
 public:
  Inflater() { ok_ = inflateInit2(&stream_, -MAX_WBITS) == Z_OK; }
  ~Inflater() {
    if (ok_) inflateEnd(&stream_);
  }
  Inflater(const Inflater&) = delete;
  Inflater& operator=(const Inflater&) = delete;
  bool Ok() const { return ok_; }
  z_stream& Stream() { return stream_; }

 private:
  z_stream stream_{};
  bool ok_ = false;
};

// Counts and checks the content as it goes to the sink.
class CheckedOutput {
 public:
  CheckedOutput(const ZipEntry& entry, ByteSink& sink) : entry_(entry), sink_(sink) {}
  ZipError Take(const unsigned char* data, std::size_t size) {
    // written_ never passes the declared size, so the subtraction cannot wrap. With 100 bytes
    // declared and 90 written, a piece of 20 exceeds the 10 left, and none of it reaches the sink.
    if (size > entry_.size - written_) return ZipError::TooLong;
    crc_ = crc32(crc_, data, static_cast<uInt>(size));
    written_ += size;
    return size == 0 || sink_.Write(data, size) ? ZipError::None : ZipError::WriteFailed;
  }
  // Called once all content has been taken. The size is compared first, so content cut short is
  // reported as TooShort and not as a bad checksum.
  ZipError Finish() const {
    if (written_ != entry_.size) return ZipError::TooShort;
    return crc_ == entry_.crc ? ZipError::None : ZipError::BadCrc;
  }

 private:
  const ZipEntry& entry_;
  ByteSink& sink_;
  std::uint64_t written_ = 0;
  uLong crc_ = crc32(0, nullptr, 0);
};

ZipError CopyStored(ByteSource& source, std::uint64_t offset, const ZipEntry& entry,
                    CheckedOutput& output) {
  std::string chunk;
  // An entry of no bytes skips the loop and goes straight to Finish, which still compares its CRC.
  for (std::uint64_t done = 0; done < entry.packedSize;) {
    const auto size =
        static_cast<std::size_t>(std::min<std::uint64_t>(kChunkBytes, entry.packedSize - done));
    if (!ReadBytes(source, offset + done, size, chunk)) return ZipError::ReadFailed;
    if (ZipError error = output.Take(reinterpret_cast<const unsigned char*>(chunk.data()), size);
        error != ZipError::None) {
      return error;
    }
    done += size;
  }
  return output.Finish();
}

ZipError Inflate(ByteSource& source, std::uint64_t offset, const ZipEntry& entry,
                 CheckedOutput& output) {
  Inflater inflater;
  if (!inflater.Ok()) return ZipError::BadData;
  z_stream& stream = inflater.Stream();
  std::string in;
  std::string out(kChunkBytes, '\0');
  std::uint64_t fed = 0;
  for (;;) {
    // zlib reads straight from in, so it is refilled only when its last byte has been used;
    // resizing it earlier would lose input.
    if (stream.avail_in == 0 && fed < entry.packedSize) {
      const auto size =
          static_cast<std::size_t>(std::min<std::uint64_t>(kChunkBytes, entry.packedSize - fed));
      if (!ReadBytes(source, offset + fed, size, in)) return ZipError::ReadFailed;
      fed += size;
      stream.next_in = reinterpret_cast<Bytef*>(in.data());
      stream.avail_in = static_cast<uInt>(size);
    }
    // The whole of out is offered again each time round, as Take has already passed on what the
    // last round produced.
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const int result = inflate(&stream, Z_NO_FLUSH);
    // Z_BUF_ERROR only says that this call could make no progress, so it is not yet damage: the
    // next round may bring more input.
    if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR) return ZipError::BadData;
    const std::size_t produced = out.size() - stream.avail_out;
    if (ZipError error = output.Take(reinterpret_cast<const unsigned char*>(out.data()), produced);
        error != ZipError::None) {
      return error;
    }
    if (result == Z_STREAM_END) break;
    // All of the packed bytes given and the stream not at its end.
    if (result == Z_BUF_ERROR && stream.avail_in == 0 && fed == entry.packedSize) {
      return ZipError::BadData;
    }
  }
  // The stream must take up exactly the packed size.
  if (stream.avail_in != 0 || fed != entry.packedSize) return ZipError::BadData;
  return output.Finish();
}

}  // namespace

ZipError ZipReader::Open(const ZipLimits& limits) {
  // Cleared first and again on failure, so Entries is empty unless the whole directory passed.
  // References to entries from an earlier Open end here.
  entries_.clear();
  EndRecord end;
  std::string bytes;
  if (ZipError error = FindEndRecord(source_, end, bytes); error != ZipError::None) return error;
  if (ZipError error = CheckEndRecord(end, limits); error != ZipError::None) return error;
  ZipError error = ReadDirectory(end.directoryOffset, end.directorySize, end.entries, limits);
  if (error != ZipError::None) entries_.clear();
  return error;
}

ZipError ZipReader::ReadDirectory(std::uint64_t offset, std::uint64_t size, std::size_t count,
                                  const ZipLimits& limits) {
  std::string directory;
  if (!ReadBytes(source_, offset, static_cast<std::size_t>(size), directory)) {
    return ZipError::ReadFailed;
  }
  // count has passed maxEntries by now, so a forged number cannot ask for more than the limit's
  // worth of entries.
  entries_.resize(count);
  std::size_t at = 0;
  std::uint64_t total = 0;
  for (auto& entry : entries_) {
    if (ZipError error = ParseRecord(directory, at, entry); error != ZipError::None) return error;
    // Each size is below 4 GiB and there are fewer than 65535 of them, so total cannot wrap. Under
    // the default limit of 4 GiB, two entries of 3 GiB each are refused at the second.
    total += entry.size;
    if (total > limits.maxTotalSize) return ZipError::TooLarge;
  }
  // The records must use up the directory exactly; bytes left over mean that its size and its
  // count disagree.
  if (at != directory.size()) return ZipError::BadDirectory;
  return PlaceEntries(entries_, offset, source_.Size());
}

ZipError ZipReader::CheckLocalHeader(const ZipEntry& entry, std::uint64_t& dataOffset) {
  const std::size_t headerBytes = kLocalBytes + entry.name.size();
  if (entry.localOffset + headerBytes > entry.roomEnd) return ZipError::OutsideFile;
  std::string header;
  if (!ReadBytes(source_, entry.localOffset, headerBytes, header)) return ZipError::ReadFailed;
  // The encryption bit is compared because Open has seen only the central flags: an entry plain
  // there but encrypted here is refused. The descriptor bit has to match since it decides whether
  // zeros are accepted below.
  const std::uint16_t flags = Get16(header, 6);
  const bool sameHead =
      Get32(header, 0) == kLocalSignature &&
      (flags & (kEncrypted | kHasDescriptor)) == (entry.flags & (kEncrypted | kHasDescriptor)) &&
      Get16(header, 8) == entry.method && Get16(header, 26) == entry.name.size() &&
      std::string_view(header).substr(kLocalBytes) == entry.name;
  // With a data descriptor, the local header may say zeros instead.
  const auto agrees = [&](std::size_t at, std::uint64_t central) {
    const std::uint32_t local = Get32(header, at);
    return local == central || (local == 0 && (flags & kHasDescriptor));
  };
  if (!sameHead || !agrees(14, entry.crc) || !agrees(18, entry.packedSize) ||
      !agrees(22, entry.size)) {
    return ZipError::LocalHeaderDiffers;
  }
  // The extra field's length is taken from the local header, as it may differ from the central
  // one. At offset 0, a 5-byte name and 8 extra bytes put the data at 43. The room is then checked
  // again, because PlaceEntries could not count those bytes.
  dataOffset = entry.localOffset + headerBytes + Get16(header, 28);
  if (dataOffset + entry.packedSize > entry.roomEnd) return ZipError::OutsideFile;
  return ZipError::None;
}

// Changes nothing in the reader, so entries can be taken in any order and more than once. The
// header is checked before the sink gets its first byte.
ZipError ZipReader::Extract(const ZipEntry& entry, ByteSink& sink) {
  std::uint64_t dataOffset = 0;
  if (ZipError error = CheckLocalHeader(entry, dataOffset); error != ZipError::None) return error;
  CheckedOutput output(entry, sink);
  if (entry.method == kStored) return CopyStored(source_, dataOffset, entry, output);
  return Inflate(source_, dataOffset, entry, output);
}

}  // namespace efx
