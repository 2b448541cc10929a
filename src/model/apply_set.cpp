#include "model/apply_set.h"

#include <windows.h>

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "model/ansi_path.h"
#include "model/effect_set.h"
#include "startup/startup.h"

namespace efx {
namespace {

// The drill program reads these names; the order is the order of copying.
struct ApplyRow {
  Field source;
  const char* destination;
};
constexpr std::array<ApplyRow, 5> kApplyRows = {{
    {Field::CorrectImage, "maru1.bmp"},
    {Field::CorrectSound, "maru1.wav"},
    {Field::WrongImage, "batu1.bmp"},
    {Field::WrongSound, "batu1.wav"},
    {Field::NormalImage, "mascot.bmp"},
}};

constexpr std::size_t kMaxPathBytes = 200;

struct FileIdentity {
  DWORD volume;
  DWORD indexHigh;
  DWORD indexLow;
  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// Opens with the given access; empty when the file cannot be opened so.
std::optional<FileIdentity> IdentityOf(const std::string& path, DWORD access) {
  HANDLE file =
      CreateFileA(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION info{};
  BOOL known = GetFileInformationByHandle(file, &info);
  CloseHandle(file);
  if (!known) return std::nullopt;
  return FileIdentity{info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow};
}

// Bare names such as the built-in defaults belong to StartDir: the file
// dialogs move the working directory.
std::string SourcePath(std::string_view field) {
  return IsRelativePath(field) ? PathInFolder(StartDir, field) : std::string(field);
}

// A read-only copy of a read-only source would otherwise refuse every later delete.
void ClearReadOnly(const std::string& path) {
  DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) {
    SetFileAttributesA(path.c_str(), attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
  }
}

// Outcomes are not reported: a destination in use simply keeps its content.
void ApplyRowOf(const EffectSet& set, const ApplyRow& row) {
  const std::string_view field = set[row.source].View();
  if (field.empty()) return;
  const std::string source = SourcePath(field);
  const std::string destination = PathInFolder(StartDir, row.destination);
  if (source.size() > kMaxPathBytes || destination.size() > kMaxPathBytes) return;
  std::optional<FileIdentity> sourceId = IdentityOf(source, GENERIC_READ);
  if (!sourceId || sourceId == IdentityOf(destination, 0)) return;
  ClearReadOnly(destination);
  DeleteFileA(destination.c_str());
  CopyFileA(source.c_str(), destination.c_str(), FALSE);
}

}  // namespace

void ApplyCurrentSet() {
  const EffectSet& set = SetAt(CurrentSet);
  for (const ApplyRow& row : kApplyRows) ApplyRowOf(set, row);
}

}  // namespace efx
