#include "startup/last_file_record.h"

#include <windows.h>

#include <array>

#include "model/ansi_path.h"
#include "model/ansi_text.h"
#include "model/app_error.h"
#include "model/set_file.h"
#include "startup/startup.h"

namespace efx {
namespace {

constexpr const char* kSection = "TEACHERFILE";
constexpr const char* kKey = "teachername";

std::string RecordPath() {
  return PathInFolder(StartDir, "teacher.ini");
}

// Run as root, Wine would rewrite a read-only file that Windows refuses.
bool IsReadOnlyFile(const std::string& path) {
  DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
}

std::string ReadValue(const std::string& path) {
  std::array<char, 1024> buffer{};
  DWORD length = GetPrivateProfileStringA(kSection, kKey, "", buffer.data(),
                                          static_cast<DWORD>(buffer.size()), path.c_str());
  return std::string(buffer.data(), length);
}

// The profile service may report success although its own writes failed (a
// full disk): drop its cached copy and read the file again.
bool RecordOnDiskHolds(const std::string& path, const std::string& value) {
  WritePrivateProfileStringA(nullptr, nullptr, nullptr, path.c_str());
  return ReadValue(path) == value;
}

}  // namespace

std::string ReadLastFileRecord() {
  return ReadValue(RecordPath());
}

void WriteLastFileRecord() {
  const std::string path = RecordPath();
  if (IsReadOnlyFile(path) ||
      !WritePrivateProfileStringA(kSection, kKey, SetFileName.c_str(), path.c_str()) ||
      !RecordOnDiskHolds(path, SetFileName)) {
    throw AppError(AnsiToWide(path) + L" に書き込めません");
  }
}

}  // namespace efx
