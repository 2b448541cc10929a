#include "model/apply_set.h"

#include <windows.h>

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "model/ansi_path.h"
#include "model/bitmap_writer.h"
#include "model/effect_set.h"
#include "model/media_file.h"
#include "model/wave_writer.h"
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

// Deletes the file, read-only or not.
void Remove(const char* path) {
  SetFileAttributesA(path, FILE_ATTRIBUTE_NORMAL);
  DeleteFileA(path);
}

// A read-only copy of a read-only source would otherwise refuse every later
// replace; a replace that fails gives the attribute back.
bool ReplaceWith(const char* temp, const std::string& destination) {
  DWORD attributes = GetFileAttributesA(destination.c_str());
  bool readOnly =
      attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
  if (readOnly) {
    SetFileAttributesA(destination.c_str(),
                       attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
  }
  if (MoveFileExA(temp, destination.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return true;
  }
  if (readOnly) SetFileAttributesA(destination.c_str(), attributes);
  return false;
}

bool IsPicture(Field source) {
  return source == Field::CorrectImage || source == Field::WrongImage ||
         source == Field::NormalImage;
}

// Decided by content, not name: pictures and sounds in a form the drill cannot
// read are turned into a bitmap or a wave file; everything else is copied
// byte for byte, with its attributes and time of last writing.
bool WriteSource(const std::string& source, const char* temp, Field field) {
  const MediaKind kind = SniffFile(source);
  if (IsPicture(field) && IsConvertiblePicture(kind)) return WriteBitmapFrom(source, temp);
  if (!IsPicture(field) && kind == MediaKind::Mp3) return WriteWaveFrom(source, temp);
  return CopyFileA(source.c_str(), temp, TRUE);
}

// The copy is made beside the destination and put in its place only when
// whole, so a full disk or a destination in use keeps the old file. The
// temporary name ("~XXXX.tmp", 9 bytes) is no longer than any fixed name, so
// it stays within the destination's 200 bytes.
void ReplaceWithCopy(const std::string& source, const std::string& destination, Field field) {
  char temp[MAX_PATH];
  if (GetTempFileNameA(StartDir.c_str(), "~", 0, temp) == 0) return;
  // Copied onto an existing file, the source's attributes would not come along.
  DeleteFileA(temp);
  if (!WriteSource(source, temp, field)) {
    // Another program took the name meanwhile: the file is not ours to delete.
    if (GetLastError() != ERROR_FILE_EXISTS) Remove(temp);
    return;
  }
  if (!ReplaceWith(temp, destination)) Remove(temp);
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
  ReplaceWithCopy(source, destination, row.source);
}

}  // namespace

void ApplyCurrentSet() {
  const EffectSet& set = SetAt(CurrentSet);
  for (const ApplyRow& row : kApplyRows) ApplyRowOf(set, row);
}

}  // namespace efx
