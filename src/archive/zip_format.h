/*
 * Gives names to the numbers in zip records and moves 16 and 32-bit fields between integers and
 * bytes, lowest byte first whatever the machine's own order. Reading takes a position in a buffer,
 * while writing appends, so a record is built by putting its fields in order.
 */
#pragma once
// The fixed parts of the zip format both ends share: signatures, record
// sizes, flags, little-endian fields. OS-free.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace efx::zip {

inline constexpr std::uint32_t kLocalSignature = 0x04034B50;    // "PK\3\4"
inline constexpr std::uint32_t kCentralSignature = 0x02014B50;  // "PK\1\2"
inline constexpr std::uint32_t kEndSignature = 0x06054B50;      // "PK\5\6"
inline constexpr std::uint32_t kZip64LocatorSignature = 0x07064B50;
inline constexpr std::uint32_t kDescriptorSignature = 0x08074B50;

inline constexpr std::size_t kLocalBytes = 30;
inline constexpr std::size_t kCentralBytes = 46;
inline constexpr std::size_t kEndBytes = 22;
inline constexpr std::size_t kZip64LocatorBytes = 20;
inline constexpr std::size_t kMaxCommentBytes = 0xFFFF;

inline constexpr std::uint16_t kEncrypted = 1 << 0;
inline constexpr std::uint16_t kHasDescriptor = 1 << 3;
inline constexpr std::uint16_t kStrongEncryption = 1 << 6;
inline constexpr std::uint16_t kUtf8Name = 1 << 11;
inline constexpr std::uint16_t kMaskedHeaders = 1 << 13;

inline constexpr std::uint16_t kStored = 0;
inline constexpr std::uint16_t kDeflated = 8;
// A 32-bit size or offset with all bits set is a placeholder for a value kept in a zip64 record.
inline constexpr std::uint32_t kNeedsZip64 = 0xFFFFFFFF;

// Chunks that content is streamed in.
inline constexpr std::size_t kChunkBytes = 64 * 1024;

// Goes from the highest byte down, shifting as it goes: 50 4B read as two bytes gives 0x4B50. The
// caller makes sure that at + size lies within bytes, as nothing here checks it.
inline std::uint32_t Get(std::string_view bytes, std::size_t at, int size) {
  std::uint32_t value = 0;
  for (int i = size - 1; i >= 0; --i)
    value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
  return value;
}
inline std::uint16_t Get16(std::string_view bytes, std::size_t at) {
  return static_cast<std::uint16_t>(Get(bytes, at, 2));
}
inline std::uint32_t Get32(std::string_view bytes, std::size_t at) {
  return Get(bytes, at, 4);
}

inline void Put16(std::string& out, std::uint32_t value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>(value >> 8 & 0xFF);
}
// The low half goes first, so 0x04034B50 is written as 50 4B 03 04.
inline void Put32(std::string& out, std::uint32_t value) {
  Put16(out, value & 0xFFFF);
  Put16(out, value >> 16);
}

}  // namespace efx::zip
