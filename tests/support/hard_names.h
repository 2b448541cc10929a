#pragma once
// Names that a byte-by-byte scan of an ANSI path splits in the middle of a
// character under code page 932, spelled as the bytes the system holds them
// in. Every test that touches a path runs them.
#include <windows.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <ostream>
#include <string>

namespace efx::test {

struct HardName {
  const char* label;  // ASCII, for test names
  const char* bytes;  // code page 932
};

inline void PrintTo(const HardName& name, std::ostream* os) {
  *os << name.label;
}

// The second byte of ソ 表 能 予 十 申 is "\" (0x5C), of ポ 掛 "|" (0x7C).
inline constexpr HardName kHardNames[] = {
    {"Sofuto", "\x83\x5c\x83\x74\x83\x67"},              // ソフト
    {"Yoteihyou", "\x97\x5c\x92\xe8\x95\x5c"},           // 予定表
    {"Nouryokujuu", "\x94\x5c\x97\xcd\x8f\x5c"},         // 能力十
    {"ShinAlone", "\x90\x5c"},                           // 申
    {"EndsInHyou", "\x8c\xf8\x89\xca\x95\x5c"},          // 効果表
    {"HyouSo", "\x95\x5c\x83\x5c"},                      // 表ソ
    {"HalfWidthKana", "\xb6\xde\xaf\xba\xb3"},           // ｶﾞｯｺｳ
    {"Pointo", "\x83\x7c\x83\x43\x83\x93\x83\x67"},      // ポイント
    {"Kakezan", "\x8a\x7c\x82\xaf\x8e\x5a"},             // 掛け算
    {"WithSpace", "\x83\x5c\x83\x74\x83\x67 \x95\x5c"},  // ソフト 表
};

inline constexpr const char* kHyouSo = "\x95\x5c\x83\x5c";  // 表ソ, as a folder

inline std::string HardNameLabel(const ::testing::TestParamInfo<HardName>& info) {
  return info.param.label;
}

// base\表ソ\ソフト 能力aa…a表<ext>, exactly 200 bytes, the folder 表ソ made:
// double-byte names with a "\" second byte, a space, and the most bytes a
// set's file may have when applied.
inline std::string MixedPath200(const std::string& base, const std::string& ext) {
  const std::string folder = base + "\\" + kHyouSo;
  CreateDirectoryA(folder.c_str(), nullptr);
  const std::string head = folder + "\\\x83\x5c\x83\x74\x83\x67 \x94\x5c\x97\xcd";
  const std::string tail = std::string("\x95\x5c") + ext;
  EXPECT_LT(head.size() + tail.size(), 200u) << "the base folder is too long: " << base;
  return head + std::string(200 - head.size() - tail.size(), 'a') + tail;
}

// A folder under base of exactly `bytes` bytes with its final "\", made of
// names of 表 (whose second byte is "\"), each made on the way.
inline std::string DeepFolder(std::string folder, std::size_t bytes) {
  constexpr std::size_t kLongestName = 100;
  EXPECT_LT(folder.size() + 2, bytes) << "the base folder is too long: " << folder;
  while (folder.size() + 2 < bytes) {
    const std::size_t room = bytes - folder.size() - 2;
    const std::size_t take = room <= kLongestName ? room : std::min(kLongestName, room - 2);
    std::string name;
    while (name.size() + 2 <= take) name += "\x95\x5c";
    name.resize(take, 'a');
    folder += "\\" + name;
    CreateDirectoryA(folder.c_str(), nullptr);
  }
  return folder + "\\";
}

}  // namespace efx::test
