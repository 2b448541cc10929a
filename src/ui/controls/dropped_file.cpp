/*
 * Reads the first dropped item's path and drop point, releases the drop, then turns the path into
 * a DroppedFile unless it is empty or a folder.
 */
#include "ui/controls/dropped_file.h"

#include "system/lazy_dll.h"
#include "system/wide_path.h"

namespace efx::ui {
namespace {

constexpr wchar_t kShell32[] = L"shell32.dll";
// As the index, this asks DragQueryFileW for the number of files.
constexpr UINT kCountFiles = 0xFFFFFFFF;

// A path whose attributes cannot be read does not count as a folder.
bool IsFolder(const std::wstring& path) {
  DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

std::optional<DroppedFile> TakeDroppedFile(HDROP drop) {
  static LazyDllFunction<decltype(&DragQueryFileW)> queryFile{kShell32, "DragQueryFileW"};
  static LazyDllFunction<decltype(&DragQueryPoint)> queryPoint{kShell32, "DragQueryPoint"};
  static LazyDllFunction<decltype(&DragFinish)> finish{kShell32, "DragFinish"};
  std::wstring path;
  if (queryFile(drop, kCountFiles, nullptr, 0) > 0) {
    // The length comes without the NUL, which the copy needs room for: a path of 8 characters gets
    // 9, and the second resize cuts it back to 8.
    path.resize(queryFile(drop, 0, nullptr, 0) + 1);
    path.resize(queryFile(drop, 0, path.data(), static_cast<UINT>(path.size())));
  }
  POINT at{};
  bool inClientArea = queryPoint(drop, &at);
  // The handle is invalid from here on, so path and point are read before; every way out passes
  // this call.
  finish(drop);
  if (path.empty() || IsFolder(path)) return std::nullopt;
  DroppedFile dropped{AnsiPath(path), path, std::nullopt};
  if (inClientArea) dropped.clientPoint = at;
  return dropped;
}

}  // namespace efx::ui
