// A picture of part of the screen saved as a bitmap, for a person to look at.
#pragma once
#include <windows.h>

#include <fstream>
#include <string>

namespace efx::test {

// Copies the pixels now on screen, so anything covering the rectangle is in the picture too. The
// file is its two headers, then the rows.
inline bool SaveScreenRect(const RECT& r, const std::string& path) {
  int w = r.right - r.left, h = r.bottom - r.top;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  BITMAPINFOHEADER info{};
  info.biSize = sizeof info;
  info.biWidth = w;
  // A positive height makes the rows run bottom to top, as the file stores them.
  info.biHeight = h;
  info.biPlanes = 1;
  info.biBitCount = 24;
  void* bits = nullptr;
  HBITMAP dib = CreateDIBSection(screen, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS,
                                 &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(memory, dib);
  BitBlt(memory, 0, 0, w, h, screen, r.left, r.top, SRCCOPY);
  // GDI may batch the copy; bits is read directly below, so it must be finished first.
  GdiFlush();
  // Rows are padded to 4 bytes: 101 pixels take 303, stored as 304.
  DWORD stride = (w * 3 + 3) & ~3u;
  BITMAPFILEHEADER file{0x4D42, static_cast<DWORD>(sizeof file + sizeof info + stride * h), 0, 0,
                        sizeof file + sizeof info};
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(&file), sizeof file);
  out.write(reinterpret_cast<const char*>(&info), sizeof info);
  out.write(static_cast<const char*>(bits), stride * h);
  // A bitmap still selected into a DC can't be deleted.
  SelectObject(memory, old);
  DeleteObject(dib);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return out.good();
}

}  // namespace efx::test
