#include "ui/controls/media_player.h"

#include <mmsystem.h>

#include <algorithm>
#include <cctype>
#include <thread>

#include "system/ansi_path.h"
#include "system/ansi_text.h"
#include "system/app_error.h"
#include "system/lazy_dll.h"
#include "ui/controls/error_report.h"
#include "ui/controls/window.h"

namespace efx::ui {
namespace {

constexpr wchar_t kWinmm[] = L"winmm.dll";
constexpr wchar_t kNotifyClass[] = L"EfxMediaPlayerNotify";
constexpr UINT kSoundReady = WM_APP + 1;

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

HWND CreateNotifyWindow(MediaPlayer* player, WNDPROC procedure) {
  RegisterClassOnce(kNotifyClass, procedure, nullptr);
  return CreateWindowExW(0, kNotifyClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                         GetModuleHandleW(nullptr), player);
}

}  // namespace

// The worker owns nothing the window's thread frees: the result lives here
// and the thread is joined (asked to stop first) before this goes.
struct MediaPlayer::Preparation {
  std::optional<PreviewFile> result;
  std::jthread worker;
};

std::wstring MediaErrorText(unsigned long error) {
  static LazyDllFunction<decltype(&mciGetErrorStringA)> errorString{kWinmm, "mciGetErrorStringA"};
  char text[256] = {};
  if (!errorString(error, text, sizeof text) || text[0] == '\0') return L"原因不明のｴﾗｰ";
  return AnsiToWide(text);
}

MediaPlayer::MediaPlayer() = default;

MediaPlayer::~MediaPlayer() {
  Close();
  if (notify_) DestroyWindow(notify_);
}

LRESULT CALLBACK MediaPlayer::NotifyProcedure(HWND window, UINT message, WPARAM wParam,
                                              LPARAM lParam) {
  if (message == WM_NCCREATE) BindObject(window, lParam);
  if (message != kSoundReady) return DefWindowProcW(window, message, wParam, lParam);
  return Guarded(
      [&] {
        ObjectOf<MediaPlayer>(window)->PlayPrepared(wParam);
        return LRESULT{0};
      },
      0);
}

void MediaPlayer::OpenAndPlay(const std::string& ansiPath) {
  Close();
  if (NeedsTurning(ansiPath, DrillMedia::Sound)) return Prepare(ansiPath);
  Play(*PreviewFile::For(ansiPath, DrillMedia::Sound), DeviceTypeFor(ansiPath));
}

// Each preparation is numbered: a ready message of one already dropped finds
// another number, or none, and is ignored.
void MediaPlayer::Prepare(const std::string& ansiPath) {
  if (!notify_) notify_ = CreateNotifyWindow(this, NotifyProcedure);
  if (!notify_) throw AppError(MediaErrorText(MCIERR_OUT_OF_MEMORY));
  auto preparation = std::make_unique<Preparation>();
  const WPARAM number = ++lastPreparation_;
  std::optional<PreviewFile>& result = preparation->result;
  preparation->worker =
      std::jthread([&result, ansiPath, notify = notify_, number](std::stop_token stop) noexcept {
        try {
          result = PreviewFile::For(ansiPath, DrillMedia::Sound, stop);
        } catch (...) {
          result.reset();  // out of memory or threads: reported as a sound not made
        }
        if (!stop.stop_requested()) PostMessageW(notify, kSoundReady, number, 0);
      });
  preparing_ = std::move(preparation);
}

void MediaPlayer::PlayPrepared(WPARAM preparation) {
  if (!preparing_ || preparation != lastPreparation_) return;
  preparing_->worker.join();
  std::optional<PreviewFile> made = std::move(preparing_->result);
  preparing_.reset();
  if (!made) throw AppError(MediaErrorText(MCIERR_INVALID_FILE));
  Play(std::move(*made), "waveaudio");
}

void MediaPlayer::Play(PreviewFile preview, const char* deviceType) {
  preview_ = std::move(preview);
  MCI_OPEN_PARMSA open{};
  open.lpstrElementName = preview_->Path().c_str();
  open.lpstrDeviceType = deviceType;
  DWORD flags = MCI_OPEN_ELEMENT | MCI_WAIT | (deviceType ? MCI_OPEN_TYPE : 0);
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
  preparing_.reset();
  if (deviceId_ != 0) SendMci(deviceId_, MCI_CLOSE, MCI_WAIT, nullptr);
  deviceId_ = 0;
  preview_.reset();
}

const std::wstring& MediaPlayer::DecodedWave() const {
  static const std::wstring none;
  return preview_ ? preview_->MadeFile() : none;
}

}  // namespace efx::ui
