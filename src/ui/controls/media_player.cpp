#include "ui/controls/media_player.h"

#include <windows.h>
#include <mmsystem.h>

#include <algorithm>
#include <cctype>

#include "system/ansi_path.h"
#include "system/ansi_text.h"
#include "system/app_error.h"
#include "system/lazy_dll.h"

namespace efx::ui {
namespace {

constexpr wchar_t kWinmm[] = L"winmm.dll";

MCIERROR SendMci(MCIDEVICEID device, UINT command, DWORD_PTR flags, void* parameters) {
  static LazyDllFunction<decltype(&mciSendCommandA)> send{kWinmm, "mciSendCommandA"};
  return send(device, command, flags, reinterpret_cast<DWORD_PTR>(parameters));
}

// The extension as the system reads the name: a "." after a lead byte is
// part of that character, no dot.
bool HasExtension(const std::string& path, std::string_view wanted) {
  std::string_view extension = ExtensionOf(path);
  return extension.size() == wanted.size() &&
         std::equal(wanted.begin(), wanted.end(), extension.begin(), [](char a, char b) {
           return a == std::tolower(static_cast<unsigned char>(b));
         });
}

// Nothing lets the media layer choose by itself.
const char* DeviceTypeFor(const std::string& path) {
  if (HasExtension(path, ".wav")) return "waveaudio";
  if (HasExtension(path, ".mid")) return "sequencer";
  return nullptr;
}

}  // namespace

std::wstring MediaErrorText(unsigned long error) {
  static LazyDllFunction<decltype(&mciGetErrorStringA)> errorString{kWinmm, "mciGetErrorStringA"};
  char text[256] = {};
  if (!errorString(error, text, sizeof text) || text[0] == '\0') return L"原因不明のｴﾗｰ";
  return AnsiToWide(text);
}

MediaPlayer::~MediaPlayer() {
  Close();
}

// A sound the system cannot play as it stands is played from the wave file
// applying the set would write; one that cannot be made is reported as the
// media layer reports a damaged wave file.
void MediaPlayer::OpenAndPlay(const std::string& ansiPath) {
  Close();
  preview_ = PreviewFile::For(ansiPath, DrillMedia::Sound);
  if (!preview_) throw AppError(MediaErrorText(MCIERR_INVALID_FILE));
  const bool made = !preview_->MadeFile().empty();
  MCI_OPEN_PARMSA open{};
  open.lpstrElementName = preview_->Path().c_str();
  open.lpstrDeviceType = made ? "waveaudio" : DeviceTypeFor(ansiPath);
  DWORD flags = MCI_OPEN_ELEMENT | MCI_WAIT | (open.lpstrDeviceType ? MCI_OPEN_TYPE : 0);
  if (MCIERROR error = SendMci(0, MCI_OPEN, flags, &open)) {
    preview_.reset();
    throw AppError(MediaErrorText(error));
  }
  deviceId_ = open.wDeviceID;
  // Played in the background; a sound that does not play is not reported.
  MCI_PLAY_PARMS play{};
  SendMci(deviceId_, MCI_PLAY, MCI_FROM, &play);
}

// Closing also stops a sound still playing.
void MediaPlayer::Close() {
  if (deviceId_ != 0) SendMci(deviceId_, MCI_CLOSE, MCI_WAIT, nullptr);
  deviceId_ = 0;
  preview_.reset();
}

const std::wstring& MediaPlayer::DecodedWave() const {
  static const std::wstring none;
  return preview_ ? preview_->MadeFile() : none;
}

}  // namespace efx::ui
