#pragma once
// Plays a chosen sound once through the media control interface; one the
// system cannot play as it stands is made into a temporary wave file first.
// winmm is loaded on first use.
#include <optional>
#include <string>

#include "media/preview_file.h"

namespace efx::ui {

// The media layer's own description of an error, or "原因不明のｴﾗｰ".
std::wstring MediaErrorText(unsigned long error);

class MediaPlayer {
 public:
  MediaPlayer() = default;
  MediaPlayer(const MediaPlayer&) = delete;
  MediaPlayer& operator=(const MediaPlayer&) = delete;
  ~MediaPlayer();  // closes what is open

  // Closes what was open (stopping it), opens path with the device its
  // extension names (".wav" wave audio, ".mid" MIDI sequencer; a made wave
  // file as wave audio) and starts it playing; returns at once. Throws
  // AppError with the media layer's own description (or "原因不明のｴﾗｰ")
  // when the file cannot be opened; a sound that cannot be made into a wave
  // file is described as a damaged file.
  void OpenAndPlay(const std::string& ansiPath);
  bool IsOpen() const { return deviceId_ != 0; }
  // The open device, 0 when none.
  unsigned DeviceId() const { return deviceId_; }
  // The wave file made for the open sound; empty for none.
  const std::wstring& DecodedWave() const;

 private:
  void Close();
  unsigned deviceId_ = 0;
  std::optional<PreviewFile> preview_;
};

}  // namespace efx::ui
