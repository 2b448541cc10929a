/*
 * Compares files by volume serial number and file index, read through a handle that is closed
 * again at once.
 */
#include "system/file_identity.h"

namespace efx {

std::optional<FileIdentity> FileIdentityOf(const std::string& path) {
  HANDLE file = CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION info{};
  const BOOL known = GetFileInformationByHandle(file, &info);
  CloseHandle(file);
  if (!known) return std::nullopt;
  return FileIdentity{info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow};
}

bool IsSameFile(const std::string& a, const std::string& b) {
  const std::optional<FileIdentity> first = FileIdentityOf(a);
  // Without the first test, two paths that both fail to open would compare equal as two empty
  // optionals.
  return first && first == FileIdentityOf(b);
}

}  // namespace efx
