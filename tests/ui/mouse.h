/*
 * Turns screen pixels into absolute mouse events and queues them with SendInput, so they go to
 * whatever window lies at the point and take effect once its thread reads its messages.
 */
#pragma once
// The mouse as a person moves it: input through the system's queue.
#include <windows.h>

namespace efx::test {

inline INPUT MouseInput(POINT at, DWORD flags) {
  int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
  INPUT input{};
  input.type = INPUT_MOUSE;
  // Absolute positions run from 0 to 65535 across the primary screen; half the width rounds the
  // division. At 1920 pixels, x = 960 gives 62915520 / 1920 = 32768.
  input.mi.dx = (at.x * 65536 + w / 2) / w;
  input.mi.dy = (at.y * 65536 + h / 2) / h;
  input.mi.dwFlags = flags | MOUSEEVENTF_ABSOLUTE;
  return input;
}

inline POINT CentreOf(HWND control) {
  RECT r;
  GetWindowRect(control, &r);
  return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

inline void MoveMouse(POINT at) {
  INPUT input = MouseInput(at, MOUSEEVENTF_MOVE);
  SendInput(1, &input, sizeof input);
}

inline void Click(POINT down, POINT up) {
  INPUT input[3] = {MouseInput(down, MOUSEEVENTF_MOVE), MouseInput(down, MOUSEEVENTF_LEFTDOWN),
                    MouseInput(up, MOUSEEVENTF_MOVE)};
  SendInput(3, input, sizeof(INPUT));
  INPUT release = MouseInput(up, MOUSEEVENTF_LEFTUP);
  SendInput(1, &release, sizeof release);
}

// Two clicks within the system's double-click time and distance.
inline void DoubleClick(POINT at) {
  // One SendInput call keeps other input from coming between the two clicks.
  INPUT input[5] = {MouseInput(at, MOUSEEVENTF_MOVE), MouseInput(at, MOUSEEVENTF_LEFTDOWN),
                    MouseInput(at, MOUSEEVENTF_LEFTUP), MouseInput(at, MOUSEEVENTF_LEFTDOWN),
                    MouseInput(at, MOUSEEVENTF_LEFTUP)};
  SendInput(5, input, sizeof(INPUT));
}

}  // namespace efx::test
