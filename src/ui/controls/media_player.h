#pragma once
// Plays a chosen sound once through the media control interface; one the
// system cannot play as it stands is made into a temporary wave file first,
// on a thread of its own, and played when it is ready. The file's content is
// checked on that thread too, so a file on a share that answers slowly holds
// neither the window nor its end. winmm is loaded on first use.
#include <windows.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "media/preview_file.h"

namespace efx::ui {

// The media layer's own description of an error, or "原因不明のｴﾗｰ".
std::wstring MediaErrorText(unsigned long error);

class MediaPlayer {
 public:
  MediaPlayer();
  MediaPlayer(const MediaPlayer&) = delete;
  MediaPlayer& operator=(const MediaPlayer&) = delete;
  // Closes what is open and drops a sound being made ready; waits up to a
  // second for the dropped ones to end (one held in a read is left).
  ~MediaPlayer();

  // Closes what was open (stopping it) or drops what was being made ready:
  // a dropped one ends in the background. A sound the system plays as it
  // stands is opened with the device its extension names (".wav" wave
  // audio, ".mid" MIDI sequencer) and started; one that must be turned is
  // made into a wave file meanwhile and played as wave audio once ready,
  // while the window goes on answering. Throws AppError with the media
  // layer's own description (or "原因不明のｴﾗｰ") when the file cannot be
  // opened; a sound that cannot be made into a wave file, or any sound on a
  // share, a removable disk or a device (whose content may take seconds to
  // check), is opened or reported when that is known.
  void OpenAndPlay(const std::string& ansiPath);
  bool IsOpen() const { return deviceId_ != 0; }
  // A sound is being made ready to play.
  bool IsPreparing() const { return preparing_ != nullptr; }
  // The open device, 0 when none.
  unsigned DeviceId() const { return deviceId_; }
  // The wave file made for the open sound; empty for none.
  const std::wstring& DecodedWave() const;

 private:
  struct Preparation;
  static LRESULT CALLBACK NotifyProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  static void MakeReady(const std::shared_ptr<Preparation>& preparation, HWND notify) noexcept;
  void Close();
  std::shared_ptr<Preparation> Prepare(const std::string& ansiPath);
  void Drop(std::shared_ptr<Preparation> preparation);
  void PlayPrepared(WPARAM preparation);
  void Play(PreviewFile preview, const char* deviceType);
  HWND notify_ = nullptr;  // told by the worker that a sound is ready; made on first need
  std::shared_ptr<Preparation> preparing_;
  std::vector<std::shared_ptr<Preparation>> dropped_;  // perhaps still ending
  WPARAM lastPreparation_ = 0;
  unsigned deviceId_ = 0;
  std::optional<PreviewFile> preview_;
};

}  // namespace efx::ui
