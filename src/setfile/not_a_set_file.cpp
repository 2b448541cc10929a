// Set file room: reading the start of a file named as a set file, to tell whether it is one.
#include "setfile/not_a_set_file.h"

#include <windows.h>

#include <string>

#include "media/media_kind.h"
#include "setfile/set_file_sniff.h"

namespace efx {

bool IsPlainlyNotASetFile(const std::string& path) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  // A device could wait for ever on a read.
  if (GetFileType(file) != FILE_TYPE_DISK) {
    CloseHandle(file);
    return false;
  }
  std::string head(kSniffBytes, '\0');
  DWORD read = 0;
  const BOOL ok = ReadFile(file, head.data(), static_cast<DWORD>(head.size()), &read, nullptr);
  CloseHandle(file);
  if (!ok) return false;
  head.resize(read);
  return PlainlyNotText(head);
}

}  // namespace efx
