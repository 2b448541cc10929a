#include "ui/controls/media_player.h"

#include <windows.h>
#include <mmsystem.h>

#include <algorithm>
#include <cctype>

#include "model/ansi_path.h"
#include "model/ansi_text.h"
#include "model/app_error.h"
#include "model/media_file.h"
#include "model/wave_writer.h"
#include "system/lazy_dll.h"
#include "ui/controls/file_dialog.h"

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

// The MP3 decoded into a wave file in the temporary folder; reported as the
// media layer reports a damaged wave file when it cannot be decoded.
std::wstring DecodeToWave(const std::string& mp3) {
  wchar_t folder[MAX_PATH], file[MAX_PATH];
  if (GetTempPathW(MAX_PATH, folder) == 0 || GetTempFileNameW(folder, L"efx", 0, file) == 0) {
    throw AppError(MediaErrorText(MCIERR_INVALID_FILE));
  }
  if (!WriteWaveFrom(mp3, AnsiPath(file))) {
    DeleteFileW(file);
    throw AppError(MediaErrorText(MCIERR_INVALID_FILE));
  }
  return file;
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

// An MP3, whatever its name, is played from a wave file decoded from it.
void MediaPlayer::OpenAndPlay(const std::string& ansiPath) {
  Close();
  const bool mp3 = SniffFile(ansiPath) == MediaKind::Mp3;
  if (mp3) decodedWave_ = DecodeToWave(ansiPath);
  const std::string playable = mp3 ? AnsiPath(decodedWave_) : ansiPath;
  MCI_OPEN_PARMSA open{};
  open.lpstrElementName = playable.c_str();
  open.lpstrDeviceType = mp3 ? "waveaudio" : DeviceTypeFor(ansiPath);
  DWORD flags = MCI_OPEN_ELEMENT | MCI_WAIT | (open.lpstrDeviceType ? MCI_OPEN_TYPE : 0);
  if (MCIERROR error = SendMci(0, MCI_OPEN, flags, &open)) {
    RemoveDecodedWave();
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
  RemoveDecodedWave();
}

void MediaPlayer::RemoveDecodedWave() {
  if (!decodedWave_.empty()) DeleteFileW(decodedWave_.c_str());
  decodedWave_.clear();
}

}  // namespace efx::ui
