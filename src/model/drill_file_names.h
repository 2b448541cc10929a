#pragma once
// The five files applying a set writes into StartDir, which the drill reads.
#include <array>

namespace efx {

inline constexpr std::array<const char*, 5> kDrillFileNames = {
    "maru1.bmp", "maru1.wav", "batu1.bmp", "batu1.wav", "mascot.bmp"};

}  // namespace efx
