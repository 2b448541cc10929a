#pragma once
// How large a picture or sound from someone else may be for what it is, told
// by its first bytes before any of it is written: a bitmap or a wave file is
// copied to the drill as it stands, so it may hold no more than its own
// header says; a compressed one is bounded as such files are. OS-free.
#include <cstdint>
#include <string_view>

namespace efx {

// What a picture or sound that the drill could use is never larger than.
inline constexpr std::uint64_t kMostCompressedMediaBytes = std::uint64_t{256} << 20;
inline constexpr std::uint64_t kMostWaveBytes = std::uint64_t{256} << 20;
// A file of no kind the program knows (a MIDI tune, a cursor): small.
inline constexpr std::uint64_t kMostOtherMediaBytes = std::uint64_t{16} << 20;

// Whether a file of `size` bytes that begins with head (its first kSniffBytes,
// or all of a shorter one) has a size such a file can have. A picture field's
// file is judged as a picture, a sound field's as a sound.
bool HasSizeOfItsKind(std::string_view head, std::uint64_t size, bool picture);

}  // namespace efx
