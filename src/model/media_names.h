#pragma once
// Names for copies of a teacher's pictures and sounds gathered in one folder
// (a pack's, or one beside a set file): each keeps its own.
#include <set>
#include <string>
#include <string_view>

namespace efx {

class MediaNames {
 public:
  // The file's own name (ANSI, as the set file that names the copy), cut
  // between characters when long; "file" for one that could not be an
  // entry's in a zip (a device's: CON, NUL...). A number keeps two different
  // files of one name apart, whatever the case.
  std::string For(std::string_view source);

 private:
  std::set<std::wstring> used_;
};

}  // namespace efx
