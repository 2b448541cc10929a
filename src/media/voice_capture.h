#pragma once
// Recording from the PC's microphone through waveIn (Media Foundation's
// capture is not there under Wine): 44.1 kHz 16-bit mono into memory, read
// by polling from the window's timer, with a watch for a device that stops
// delivering. winmm is loaded on first use.
#include <windows.h>

#include <array>
#include <cstdint>
#include <vector>

namespace efx {

inline constexpr int kCaptureRate = 44100;
// A device that delivers nothing for this long has gone away: waveIn's
// buffers then simply stop, with no error of their own.
inline constexpr DWORD kCaptureSilentLimitMs = 1500;

enum class CaptureState { Recording, Stopped, DeviceGone };

class VoiceCapture {
 public:
  VoiceCapture() = default;
  ~VoiceCapture();
  VoiceCapture(const VoiceCapture&) = delete;
  VoiceCapture& operator=(const VoiceCapture&) = delete;

  // Whether the system names any recording device.
  static bool AnyDevice();
  // Starts a new take, dropping the last; false when no device opens.
  bool Start(std::size_t maxSamples);
  // Takes in what the device delivered. Stopped once the take is full;
  // DeviceGone when it delivered nothing for the limit (the take so far is kept).
  CaptureState Poll();
  void Stop();
  bool Recording() const { return device_ != nullptr; }

  const std::vector<std::int16_t>& Samples() const { return samples_; }
  // Level in dBFS of the newest 50 ms; -100 for silence.
  double Level() const;

 private:
  static constexpr std::size_t kBufferSamples = kCaptureRate / 20;
  static constexpr std::size_t kBufferCount = 8;
  struct Buffer {
    WAVEHDR header{};
    std::array<std::int16_t, kBufferSamples> data{};
  };
  void Close();

  HWAVEIN device_ = nullptr;
  std::vector<Buffer> buffers_;
  std::size_t next_ = 0;
  std::size_t maxSamples_ = 0;
  ULONGLONG lastDelivery_ = 0;
  std::vector<std::int16_t> samples_;
};

}  // namespace efx
