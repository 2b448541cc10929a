#pragma once
// Binary fixtures written byte by byte.
#include <initializer_list>
#include <string>

namespace efx::test {

inline std::string Bytes(std::initializer_list<int> values) {
  std::string bytes;
  for (int v : values) bytes += static_cast<char>(v);
  return bytes;
}

}  // namespace efx::test
