// Recorded takes written beside the set file.
#include "model/recorded_sound.h"

#include <windows.h>

#include "media/wave_file.h"
#include "model/field_file.h"
#include "model/start_dir.h"
#include "system/ansi_path.h"
#include "system/wide_path.h"

namespace efx {
namespace {

std::string Cp932(const wchar_t* text) {
  return AnsiWithStandIns(text);
}

std::string RowWord(Field field) {
  return Cp932(field == Field::WrongSound ? L"誤答音" : L"正解音");
}

// A pack's set file lies in the folder it was unpacked into, which is no
// place of the teacher's: its takes go beside the drill's folder.
std::string BaseFolder() {
  return !SetFileFolder.empty() && PackTopFolder.empty() ? SetFileFolder : StartDir;
}

bool Exists(const std::string& path) {
  return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace

std::string RecordingFolderName() {
  return Cp932(L"録音");
}

RecordingPlace PlaceForRecording(int set, Field field) {
  const std::string stem = Cp932(L"セット") + std::to_string(set) + "_" + RowWord(field);
  const std::string base = BaseFolder();
  for (int n = 1;; ++n) {
    std::string name = stem;
    if (n > 1) {
      name += '-';
      name += std::to_string(n);
    }
    name += ".wav";
    const std::string relative = PathInFolder(RecordingFolderName(), name);
    const std::string path = PathInFolder(base, relative);
    if (!Exists(path) && !Exists(PathInFolder(StartDir, relative))) return {relative, path};
  }
}

std::optional<RecordingPlace> SaveRecording(int set, Field field,
                                            std::span<const std::int16_t> samples, int rate) {
  const std::string folder = PathInFolder(BaseFolder(), RecordingFolderName());
  const bool madeFolder = CreateDirectoryA(folder.c_str(), nullptr) != 0;
  if (!madeFolder && GetLastError() != ERROR_ALREADY_EXISTS) return std::nullopt;
  const RecordingPlace place = PlaceForRecording(set, field);
  // Claimed first, so that no file that stood there is ever replaced.
  HANDLE claim = CreateFileA(place.path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
  bool written = false;
  if (claim != INVALID_HANDLE_VALUE) {
    CloseHandle(claim);
    WaveFile wave(place.path, {rate, 1});
    written = wave.IsOpen() &&
              wave.Append({reinterpret_cast<const char*>(samples.data()), samples.size_bytes()}) &&
              wave.Finish();
    if (!written) DeleteFileA(place.path.c_str());
  }
  if (!written && madeFolder) RemoveDirectoryA(folder.c_str());
  if (!written) return std::nullopt;
  return place;
}

}  // namespace efx
