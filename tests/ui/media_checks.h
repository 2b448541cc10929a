#pragma once
// What the media layer itself says: the device a sound was opened with, what
// it is doing, and its complaint about a file.
#include <windows.h>
#include <mmsystem.h>

#include <string>

#include "form_actions.h"

namespace efx::test {

inline MCIERROR Mci(MCIDEVICEID device, UINT command, DWORD_PTR flags, void* parameters) {
  return mciSendCommandA(device, command, flags, reinterpret_cast<DWORD_PTR>(parameters));
}

inline DWORD DeviceType(unsigned device) {
  MCI_GETDEVCAPS_PARMS caps{};
  caps.dwItem = MCI_GETDEVCAPS_DEVICE_TYPE;
  Mci(device, MCI_GETDEVCAPS, MCI_GETDEVCAPS_ITEM | MCI_WAIT, &caps);
  return caps.dwReturn;
}

// The file the player has open.
inline std::string PlayerFile(unsigned device) {
  char file[MAX_PATH * 2] = {};
  MCI_INFO_PARMSA info{};
  info.lpstrReturn = file;
  info.dwRetSize = sizeof file;
  Mci(device, MCI_INFO, MCI_INFO_FILE | MCI_WAIT, &info);
  return file;
}

inline DWORD_PTR PlayerStatus(unsigned device, DWORD item) {
  MCI_STATUS_PARMS status{};
  status.dwItem = item;
  Mci(device, MCI_STATUS, MCI_STATUS_ITEM | MCI_WAIT, &status);
  return status.dwReturn;
}

inline DWORD PlayerMode(unsigned device) {
  return static_cast<DWORD>(PlayerStatus(device, MCI_STATUS_MODE));
}

inline DWORD PlayerLengthMs(unsigned device) {
  MCI_SET_PARMS format{};
  format.dwTimeFormat = MCI_FORMAT_MILLISECONDS;
  Mci(device, MCI_SET, MCI_SET_TIME_FORMAT | MCI_WAIT, &format);
  return static_cast<DWORD>(PlayerStatus(device, MCI_STATUS_LENGTH));
}

// What the media layer itself says about opening path; empty when it opens.
inline std::wstring MediaLayerComplaint(const std::string& path) {
  MCI_OPEN_PARMSA open{};
  open.lpstrElementName = path.c_str();
  open.lpstrDeviceType = "waveaudio";
  MCIERROR error = Mci(0, MCI_OPEN, MCI_OPEN_ELEMENT | MCI_OPEN_TYPE | MCI_WAIT, &open);
  if (error == 0) {
    Mci(open.wDeviceID, MCI_CLOSE, MCI_WAIT, nullptr);
    return L"";
  }
  char text[256] = {};
  mciGetErrorStringA(error, text, sizeof text);
  return Wide(text);
}

}  // namespace efx::test
