#pragma once
// Zips made in memory by the core's own writer, their fields read and
// changed in place, and what taking them apart ends in. OS-free.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "archive/byte_stream.h"
#include "archive/zip_name.h"
#include "archive/zip_reader.h"
#include "archive/zip_writer.h"

namespace efx {

inline const char* ErrorName(ZipError error) {
  constexpr const char* kNames[] = {
      "None",           "ReadFailed", "NotAZip", "Zip64",     "MultiDisk",     "BadDirectory",
      "TooManyEntries", "TooLarge",   "Overlap", "Encrypted", "UnknownMethod", "LocalHeaderDiffers",
      "OutsideFile",    "BadData",    "TooLong", "TooShort",  "BadCrc",        "WriteFailed"};
  return kNames[static_cast<int>(error)];
}

inline void PrintTo(ZipError error, std::ostream* os) {
  *os << ErrorName(error);
}

namespace test {

struct ZipItem {
  std::string name;
  std::string content;
  ZipMethod method = ZipMethod::Deflate;
  bool utf8 = false;
  bool deflateOnlyIfItPays = false;
};

// Memory that, as a pipe, cannot be written again.
class StreamSink : public ByteSink {
 public:
  bool Write(const void* data, std::size_t size) override { return bytes_.Write(data, size); }
  const std::string& Bytes() const { return bytes_.Bytes(); }

 private:
  StringSink bytes_;
};

template <class Sink = StringSink>
std::string ZipOf(const std::vector<ZipItem>& items) {
  Sink sink;
  ZipWriter writer(sink);
  for (const auto& item : items) {
    MemorySource content(item.content);
    ZipEntryInfo info{item.name, item.utf8, item.method};
    info.deflateOnlyIfItPays = item.deflateOnlyIfItPays;
    EXPECT_EQ(writer.Add(info, content), ZipError::None);
  }
  EXPECT_EQ(writer.Finish(), ZipError::None);
  return sink.Bytes();
}

inline std::uint32_t Field(const std::string& zip, std::size_t at, int size) {
  std::uint32_t value = 0;
  for (int i = size - 1; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(zip[at + i]);
  return value;
}

inline void SetField(std::string& zip, std::size_t at, int size, std::uint32_t value) {
  for (int i = 0; i < size; ++i) zip[at + i] = static_cast<char>(value >> (8 * i) & 0xFF);
}

// Where the end record and the first central record start.
inline std::size_t EndOffset(const std::string& zip) {
  return zip.rfind("PK\5\6");
}
inline std::size_t CentralOffset(const std::string& zip) {
  return Field(zip, EndOffset(zip) + 16, 4);
}

// Offsets inside the records.
namespace local {
inline constexpr std::size_t kFlags = 6, kMethod = 8, kCrc = 14, kPackedSize = 18, kSize = 22,
                             kNameBytes = 26, kExtraBytes = 28, kName = 30;
}
namespace central {
inline constexpr std::size_t kMadeBy = 4, kFlags = 8, kMethod = 10, kCrc = 16, kPackedSize = 20,
                             kSize = 24, kNameBytes = 28, kDisk = 34, kLocalOffset = 42, kName = 46;
}
namespace end {
inline constexpr std::size_t kDisk = 4, kEntriesHere = 8, kEntries = 10, kDirectorySize = 12,
                             kDirectoryOffset = 16;
}

// Opens the zip and takes every entry out whose name is safe, stopping at the
// first refusal: its name, or "UnsafeName".
inline std::string Verdict(const std::string& zip, const ZipLimits& limits = {}) {
  MemorySource source(zip);
  ZipReader reader(source);
  if (ZipError error = reader.Open(limits); error != ZipError::None) return ErrorName(error);
  for (const auto& entry : reader.Entries()) {
    if (!SafeEntryPath(entry.name, entry.utf8)) return "UnsafeName";
    StringSink sink;
    if (ZipError error = reader.Extract(entry, sink); error != ZipError::None) {
      return ErrorName(error);
    }
  }
  return "None";
}

}  // namespace test
}  // namespace efx
