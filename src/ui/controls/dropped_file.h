#pragma once
// Files dropped from Explorer onto a window that accepts them. shell32 is
// loaded on first use so that start-up does not pay for it.
#include <windows.h>

#include <optional>
#include <string>

namespace efx::ui {

struct DroppedFile {
  std::string path;    // full path in the ANSI code page, as the dialogs give it
  std::wstring named;  // the same as it is named
  // Where it was dropped in the window's client area; nothing on the frame.
  std::optional<POINT> clientPoint;
};

// The first of the dropped items when it is a file; nothing for a folder.
// Releases the drop.
std::optional<DroppedFile> TakeDroppedFile(HDROP drop);

}  // namespace efx::ui
