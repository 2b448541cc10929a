// Recording a take through waveIn.
#include "media/voice_capture.h"

#include <mmsystem.h>

#include <algorithm>
#include <cmath>

#include "system/lazy_dll.h"

namespace efx {
namespace {

constexpr wchar_t kWinmm[] = L"winmm.dll";

// decltype takes each signature from the Windows header, so the name in quotes is the one part the
// compiler cannot check.
LazyDllFunction<decltype(&waveInGetNumDevs)> getNumDevs{kWinmm, "waveInGetNumDevs"};
LazyDllFunction<decltype(&waveInOpen)> waveOpen{kWinmm, "waveInOpen"};
LazyDllFunction<decltype(&waveInPrepareHeader)> prepare{kWinmm, "waveInPrepareHeader"};
LazyDllFunction<decltype(&waveInUnprepareHeader)> unprepare{kWinmm, "waveInUnprepareHeader"};
LazyDllFunction<decltype(&waveInAddBuffer)> addBuffer{kWinmm, "waveInAddBuffer"};
LazyDllFunction<decltype(&waveInStart)> waveStart{kWinmm, "waveInStart"};
LazyDllFunction<decltype(&waveInReset)> waveReset{kWinmm, "waveInReset"};
LazyDllFunction<decltype(&waveInClose)> waveClose{kWinmm, "waveInClose"};

}  // namespace

VoiceCapture::~VoiceCapture() {
  Close();
}

bool VoiceCapture::AnyDevice() {
  return getNumDevs() > 0;
}

bool VoiceCapture::Start(std::size_t maxSamples) {
  Close();
  samples_.clear();
  maxSamples_ = maxSamples;
  WAVEFORMATEX format{};
  format.wFormatTag = WAVE_FORMAT_PCM;
  format.nChannels = 1;
  format.nSamplesPerSec = kCaptureRate;
  format.wBitsPerSample = 16;
  format.nBlockAlign = 2;
  format.nAvgBytesPerSec = kCaptureRate * 2;
  HWAVEIN device = nullptr;
  // With CALLBACK_NULL the device sends no notice of a full buffer; Poll has to look at the header
  // flags.
  if (waveOpen(&device, WAVE_MAPPER, &format, 0, 0, CALLBACK_NULL) != MMSYSERR_NOERROR)
    return false;
  device_ = device;
  // Eight buffers of 2205 samples hold 400 ms, the longest gap between polls before sound is lost.
  // The vector must not be resized while the device is open, because the driver keeps pointers to
  // the headers and data.
  buffers_ = std::vector<Buffer>(kBufferCount);
  for (Buffer& buffer : buffers_) {
    buffer.header.lpData = reinterpret_cast<LPSTR>(buffer.data.data());
    buffer.header.dwBufferLength = static_cast<DWORD>(sizeof buffer.data);
    if (prepare(device_, &buffer.header, sizeof(WAVEHDR)) != MMSYSERR_NOERROR ||
        addBuffer(device_, &buffer.header, sizeof(WAVEHDR)) != MMSYSERR_NOERROR) {
      Close();
      return false;
    }
  }
  next_ = 0;
  if (waveStart(device_) != MMSYSERR_NOERROR) {
    Close();
    return false;
  }
  // The silence clock starts here, so a slow opening of the device does not count against it.
  lastDelivery_ = GetTickCount64();
  return true;
}

CaptureState VoiceCapture::Poll() {
  if (!device_) return CaptureState::Stopped;
  // The driver fills the buffers in the order they were given.
  while (buffers_[next_].header.dwFlags & WHDR_DONE) {
    WAVEHDR& header = buffers_[next_].header;
    const std::size_t count = header.dwBytesRecorded / sizeof(std::int16_t);
    // Cannot wrap below zero: both places that add samples cap the count at this room.
    const std::size_t room = maxSamples_ - samples_.size();
    const auto* data = buffers_[next_].data.data();
    samples_.insert(samples_.end(), data, data + std::min(count, room));
    // A buffer handed back empty is no sign of life, so it leaves the clock alone.
    if (count > 0) lastDelivery_ = GetTickCount64();
    if (samples_.size() >= maxSamples_) {
      Stop();
      return CaptureState::Stopped;
    }
    header.dwFlags &= ~WHDR_DONE;
    header.dwBytesRecorded = 0;
    // The emptied buffer joins the end of the driver's queue, so after the step next_ again names
    // the oldest one.
    addBuffer(device_, &header, sizeof(WAVEHDR));
    next_ = (next_ + 1) % buffers_.size();
  }
  if (GetTickCount64() - lastDelivery_ > kCaptureSilentLimitMs) {
    Close();
    return CaptureState::DeviceGone;
  }
  return CaptureState::Recording;
}

// What the device holds in a part-filled buffer comes back with the reset.
void VoiceCapture::Stop() {
  if (!device_) return;
  waveReset(device_);
  // Starts at the oldest buffer to keep the sound in order: with next_ at 6 the visit runs 6, 7, 0
  // and on to 5. After a full take from Poll the room is 0 and nothing is added twice.
  for (std::size_t i = 0; i < buffers_.size(); ++i) {
    const WAVEHDR& header = buffers_[(next_ + i) % buffers_.size()].header;
    if (!(header.dwFlags & WHDR_DONE)) continue;
    const std::size_t count = std::min<std::size_t>(header.dwBytesRecorded / sizeof(std::int16_t),
                                                    maxSamples_ - samples_.size());
    const auto* data = reinterpret_cast<const std::int16_t*>(header.lpData);
    samples_.insert(samples_.end(), data, data + count);
  }
  Close();
}

void VoiceCapture::Close() {
  if (!device_) return;
  // The reset makes the driver give up its queued buffers; unpreparing or closing fails while it
  // still holds them. The memory goes last. Start may come here with some headers unprepared, for
  // which waveInUnprepareHeader does nothing.
  waveReset(device_);
  for (Buffer& buffer : buffers_) unprepare(device_, &buffer.header, sizeof(WAVEHDR));
  waveClose(device_);
  device_ = nullptr;
  buffers_.clear();
}

// Root mean square of the last 2205 samples, or of all when there are fewer. Samples all at 16384
// give 10 * log10(0.25), about -6 dBFS.
double VoiceCapture::Level() const {
  const std::size_t count = std::min(samples_.size(), kBufferSamples);
  if (count == 0) return -100.0;
  double sum = 0;
  for (std::size_t i = samples_.size() - count; i < samples_.size(); ++i) {
    const double x = samples_[i] / 32768.0;
    sum += x * x;
  }
  return sum > 0 ? std::max(-100.0, 10.0 * std::log10(sum / count)) : -100.0;
}

}  // namespace efx
