// Set file room: the set file as code-page-932 bytes, 126 lines, read and written.
#pragma once
// The set file as bytes: 126 lines, field n mod 6 of set n div 6. OS-free.
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "model/effect_set.h"

namespace efx {

constexpr int kSetFileLines = kSetCount * kFieldCount;  // 126

// Reads a set file fed in chunks of any size, through no buffer of its own
// beyond one field, so memory does not grow with the file.
class SetFileReader {
 public:
  explicit SetFileReader(SetTableArray& table);

  // Returns false once reading has ended (a 0x1A byte, or 126 lines read);
  // further bytes are not looked at.
  bool Feed(std::string_view chunk);
  // The end of the file: the field being read keeps what it has, every later
  // field becomes empty.
  void Finish();

 private:
  void SkipLfAfterCr(std::string_view& text);
  void ReadLines(std::string_view text);
  void Append(std::string_view bytes);
  void EndLine();
  void EndAll();
  FieldText& FieldAt(int line);

  SetTableArray& table_;
  int line_ = 0;
  std::array<char, FieldText::kMaxBytes> field_{};
  std::size_t fieldSize_ = 0;
  bool afterCr_ = false;
  bool ended_ = false;
};

std::string EncodeSetFile(const SetTableArray& table);

}  // namespace efx
