#include "ui/controls/media_player.h"

#include <mmsystem.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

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
// What a dropped preparation past its content check needs to end (the media
// framework's shutdown among it); one held longer is left to the end of the
// process, as is one still in its check: that reads a share and has started
// nothing.
constexpr std::chrono::milliseconds kDroppedEndWithin{1000};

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

// A local disk answers at once. A share (a network drive, a \\server name),
// a removable disk or a device may answer in seconds or never.
bool OnLocalDisk(const std::string& path) {
  if (path.size() < 3 || !std::isalpha(static_cast<unsigned char>(path[0])) || path[1] != ':' ||
      path[2] != '\\') {
    return false;
  }
  const UINT type = GetDriveTypeA(path.substr(0, 3).c_str());
  return type == DRIVE_FIXED || type == DRIVE_RAMDISK;
}

HWND CreateNotifyWindow(MediaPlayer* player, WNDPROC procedure) {
  RegisterClassOnce(kNotifyClass, procedure, nullptr);
  return CreateWindowExW(0, kNotifyClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                         GetModuleHandleW(nullptr), player);
}

}  // namespace

// Shared by the window and the worker; the worker keeps it for as long as it
// runs, so a dropped one ends in the background and frees what it made.
struct MediaPlayer::Preparation {
  Preparation(std::string path, WPARAM id) : source(std::move(path)), number(id) {}

  // Whether the source must be turned, once its content is known; nothing
  // when that failed.
  std::optional<bool> WaitUntilChecked() {
    std::unique_lock<std::mutex> hold(lock);
    changed.wait(hold, [&] { return turned.has_value() || ended; });
    return turned;
  }
  bool WaitUntilEnded(std::chrono::steady_clock::time_point until) {
    std::unique_lock<std::mutex> hold(lock);
    return changed.wait_until(hold, until, [&] { return ended; });
  }
  bool Ended() {
    std::lock_guard<std::mutex> hold(lock);
    return ended;
  }
  bool Checked() {
    std::lock_guard<std::mutex> hold(lock);
    return turned.has_value() || ended;
  }
  std::optional<PreviewFile> TakeResult() {
    std::lock_guard<std::mutex> hold(lock);
    return std::exchange(result, std::nullopt);
  }
  template <typename Change>
  void Tell(Change change) {
    {
      std::lock_guard<std::mutex> hold(lock);
      change();
    }
    changed.notify_all();
  }

  const std::string source;
  const WPARAM number;
  std::stop_source stop;
  std::mutex lock;
  std::condition_variable changed;
  std::optional<bool> turned;
  std::optional<PreviewFile> result;  // nothing when not made
  bool ended = false;
};

// Any failure, out of memory included, is a sound not made. A dropped one
// removes what it made itself.
void MediaPlayer::MakeReady(const std::shared_ptr<Preparation>& preparation, HWND notify) noexcept {
  Preparation& p = *preparation;
  std::optional<PreviewFile> made;
  try {
    const bool turned = NeedsTurning(p.source, DrillMedia::Sound);
    p.Tell([&] { p.turned = turned; });
    if (!turned) {
      made = PreviewFile::Source(p.source);
    } else if (!p.stop.stop_requested()) {
      made = PreviewFile::Turned(p.source, DrillMedia::Sound, p.stop.get_token());
    }
  } catch (...) {
    made.reset();
  }
  if (p.stop.stop_requested()) made.reset();
  p.Tell([&] {
    p.result = std::move(made);
    p.ended = true;
  });
  if (!p.stop.stop_requested()) PostMessageW(notify, kSoundReady, p.number, 0);
}

std::wstring MediaErrorText(unsigned long error) {
  static LazyDllFunction<decltype(&mciGetErrorStringA)> errorString{kWinmm, "mciGetErrorStringA"};
  char text[256] = {};
  if (!errorString(error, text, sizeof text) || text[0] == '\0') return L"原因不明のｴﾗｰ";
  return AnsiToWide(text);
}

MediaPlayer::MediaPlayer() = default;

MediaPlayer::~MediaPlayer() {
  Close();
  const auto until = std::chrono::steady_clock::now() + kDroppedEndWithin;
  for (const std::shared_ptr<Preparation>& dropped : dropped_) {
    if (dropped->Checked()) dropped->WaitUntilEnded(until);
  }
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

// A file on a local disk is checked before this returns: a wave or MIDI file
// there plays, or is reported, at once, as always. The window hears of one
// on a share when it is checked.
void MediaPlayer::OpenAndPlay(const std::string& ansiPath) {
  Close();
  std::shared_ptr<Preparation> preparation = Prepare(ansiPath);
  if (OnLocalDisk(ansiPath) && preparation->WaitUntilChecked() == false) {
    Drop(std::move(preparation));
    return Play(PreviewFile::Source(ansiPath), DeviceTypeFor(ansiPath));
  }
  preparing_ = std::move(preparation);
}

// Each preparation is numbered: a ready message of one already dropped finds
// another number, or none, and is ignored.
std::shared_ptr<MediaPlayer::Preparation> MediaPlayer::Prepare(const std::string& ansiPath) {
  if (!notify_) notify_ = CreateNotifyWindow(this, NotifyProcedure);
  if (!notify_) throw AppError(MediaErrorText(MCIERR_OUT_OF_MEMORY));
  auto preparation = std::make_shared<Preparation>(ansiPath, ++lastPreparation_);
  try {
    std::thread([preparation, notify = notify_] { MakeReady(preparation, notify); }).detach();
  } catch (const std::system_error&) {
    throw AppError(MediaErrorText(MCIERR_OUT_OF_MEMORY));
  }
  return preparation;
}

void MediaPlayer::Drop(std::shared_ptr<Preparation> preparation) {
  preparation->stop.request_stop();
  std::erase_if(dropped_, [](const std::shared_ptr<Preparation>& p) { return p->Ended(); });
  dropped_.push_back(std::move(preparation));
}

void MediaPlayer::PlayPrepared(WPARAM preparation) {
  if (!preparing_ || preparation != preparing_->number) return;
  const std::shared_ptr<Preparation> ready = std::exchange(preparing_, nullptr);
  std::optional<PreviewFile> made = ready->TakeResult();
  if (!made) throw AppError(MediaErrorText(MCIERR_INVALID_FILE));
  const char* device = made->MadeFile().empty() ? DeviceTypeFor(ready->source) : "waveaudio";
  Play(std::move(*made), device);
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
  if (preparing_) Drop(std::exchange(preparing_, nullptr));
  if (deviceId_ != 0) SendMci(deviceId_, MCI_CLOSE, MCI_WAIT, nullptr);
  deviceId_ = 0;
  preview_.reset();
}

const std::wstring& MediaPlayer::DecodedWave() const {
  static const std::wstring none;
  return preview_ ? preview_->MadeFile() : none;
}

}  // namespace efx::ui
