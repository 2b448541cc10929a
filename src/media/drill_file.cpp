#include "media/drill_file.h"

#include <windows.h>

#include "media/bitmap_writer.h"
#include "media/media_file.h"
#include "media/media_kind.h"
#include "media/wave_writer.h"

namespace efx {
namespace {

// Not every system gives a copy onto an existing file the source's attributes.
bool CopyWithAttributes(const std::string& source, const std::string& path) {
  if (!CopyFileA(source.c_str(), path.c_str(), FALSE)) return false;
  const DWORD attributes = GetFileAttributesA(source.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && SetFileAttributesA(path.c_str(), attributes);
}

}  // namespace

bool NeedsTurning(const std::string& source, DrillMedia media) {
  const MediaKind kind = SniffFile(source);
  return media == DrillMedia::Picture ? IsConvertiblePicture(kind) : kind == MediaKind::Mp3;
}

bool WriteDrillFile(const std::string& source, const std::string& path, DrillMedia media) {
  if (!NeedsTurning(source, media)) return CopyWithAttributes(source, path);
  return media == DrillMedia::Picture ? WriteBitmapFrom(source, path) : WriteWaveFrom(source, path);
}

}  // namespace efx
