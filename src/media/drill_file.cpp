/*
 * Sniffs the source's content, then either converts it for the drill or copies it unchanged.
 * NeedsTurning and WriteDrillFile decide through the same test, so they agree as long as the file
 * does not change in between.
 */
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
  // FALSE lets the copy replace an existing file.
  if (!CopyFileA(source.c_str(), path.c_str(), FALSE)) return false;
  const DWORD attributes = GetFileAttributesA(source.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && SetFileAttributesA(path.c_str(), attributes);
}

bool Turns(MediaKind kind, DrillMedia media) {
  return media == DrillMedia::Picture ? IsConvertiblePicture(kind) : IsConvertibleSound(kind);
}

}  // namespace

bool NeedsTurning(const std::string& source, DrillMedia media) {
  return Turns(SniffFile(source), media);
}

bool WriteDrillFile(const std::string& source, const std::string& path, DrillMedia media,
                    std::stop_token stop) {
  const MediaKind kind = SniffFile(source);
  if (!Turns(kind, media)) return CopyWithAttributes(source, path);
  if (media == DrillMedia::Picture) return WriteBitmapFrom(source, path);
  // Only this branch takes the stop token; a copy or a picture, once begun, runs to its end.
  return WriteWaveFrom(source, kind, path, stop);
}

}  // namespace efx
