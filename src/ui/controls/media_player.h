#pragma once
// Plays a chosen sound once through the media control interface; an MP3 is
// decoded into a temporary wave file first. winmm is loaded on first use.
#include <string>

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
  // extension names (".wav" wave audio, ".mid" MIDI sequencer; an MP3 by its
  // content as wave audio) and starts it playing; returns at once. Throws
  // AppError with the media layer's own description (or "原因不明のｴﾗｰ")
  // when the file cannot be opened; an MP3 that cannot be decoded is
  // described as a damaged file.
  void OpenAndPlay(const std::string& ansiPath);
  bool IsOpen() const { return deviceId_ != 0; }
  // The open device, 0 when none.
  unsigned DeviceId() const { return deviceId_; }
  // The wave file decoded from the open MP3; empty for none.
  const std::wstring& DecodedWave() const { return decodedWave_; }

 private:
  void Close();
  void RemoveDecodedWave();
  unsigned deviceId_ = 0;
  std::wstring decodedWave_;
};

}  // namespace efx::ui
