/*
 * Decodes a sound with Media Foundation's source reader and writes it as a 16-bit PCM wave.
 * WriteWaveByMediaFoundation runs the conversion on a new thread, which starts COM and the
 * framework, opens the source and copies sample after sample into the wave. The caller meanwhile
 * waits on a SilenceWatch shared with that thread, which reports to it through Progress and End.
 * WithMediaFoundation gives other work the same surroundings but waits for it without a limit.
 * Framework objects must be released before the framework is shut down, so they live in holders
 * inside the work itself.
 */
#include "media/media_foundation_decoder.h"

#include <windows.h>
#include <mfapi.h>
#include <mfidl.h>
#include <mfreadwrite.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "media/framework_threads.h"
#include "media/silence_watch.h"
#include "media/wave_file.h"
#include "system/ansi_text.h"
#include "system/lazy_dll.h"

namespace efx {
namespace {

constexpr wchar_t kMfplat[] = L"mfplat.dll";
constexpr wchar_t kMfreadwrite[] = L"mfreadwrite.dll";
constexpr wchar_t kOle32[] = L"ole32.dll";
constexpr DWORD kAudio = static_cast<DWORD>(MF_SOURCE_READER_FIRST_AUDIO_STREAM);
constexpr UINT32 kPcmBits = 16;

template <typename Fn>
using Dll = LazyDllFunction<Fn>;

// Releases the interface it holds.
template <class T>
class Held {
 public:
  Held() = default;
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;
  ~Held() {
    if (p_) p_->Release();
  }
  // For an empty holder only: the slot is overwritten without releasing what it held.
  T** Out() { return &p_; }
  T* operator->() const { return p_; }
  T* Get() const { return p_; }

 private:
  T* p_ = nullptr;
};

// The first sound stream alone.
bool SelectFirstAudio(IMFSourceReader* reader) {
  // All streams are switched off first, since a reader can start with others, such as video,
  // selected too.
  return SUCCEEDED(
             reader->SetStreamSelection(static_cast<DWORD>(MF_SOURCE_READER_ALL_STREAMS), FALSE)) &&
         SUCCEEDED(reader->SetStreamSelection(kAudio, TRUE));
}

// Rate and channels are left out of the wanted type, so the source's own are kept; CurrentPcm has
// to be asked afterwards what they are.
bool AskForPcm(IMFSourceReader* reader) {
  static Dll<decltype(&MFCreateMediaType)> createType{kMfplat, "MFCreateMediaType"};
  Held<IMFMediaType> wanted;
  return SUCCEEDED(createType(wanted.Out())) &&
         SUCCEEDED(wanted->SetGUID(MF_MT_MAJOR_TYPE, MFMediaType_Audio)) &&
         SUCCEEDED(wanted->SetGUID(MF_MT_SUBTYPE, MFAudioFormat_PCM)) &&
         SUCCEEDED(wanted->SetUINT32(MF_MT_AUDIO_BITS_PER_SAMPLE, kPcmBits)) &&
         SUCCEEDED(reader->SetCurrentMediaType(kAudio, nullptr, wanted.Get()));
}

// The rate and channels of the 16-bit PCM the reader gives now; nothing when
// it gives something else.
std::optional<PcmFormat> CurrentPcm(IMFSourceReader* reader) {
  Held<IMFMediaType> given;
  GUID subtype{};
  UINT32 rate = 0, channels = 0, bits = 0;
  // A zero rate or channel count is refused here, before a wave is made from it.
  if (FAILED(reader->GetCurrentMediaType(kAudio, given.Out())) ||
      FAILED(given->GetGUID(MF_MT_SUBTYPE, &subtype)) || subtype != MFAudioFormat_PCM ||
      FAILED(given->GetUINT32(MF_MT_AUDIO_SAMPLES_PER_SECOND, &rate)) ||
      FAILED(given->GetUINT32(MF_MT_AUDIO_NUM_CHANNELS, &channels)) ||
      FAILED(given->GetUINT32(MF_MT_AUDIO_BITS_PER_SAMPLE, &bits)) || bits != kPcmBits ||
      rate == 0 || channels == 0) {
    return std::nullopt;
  }
  return PcmFormat{static_cast<int>(rate), static_cast<int>(channels)};
}

// After a change of format the decoder may give other than what was asked
// for: asked again.
std::optional<PcmFormat> PcmNow(IMFSourceReader* reader) {
  if (std::optional<PcmFormat> format = CurrentPcm(reader)) return format;
  return AskForPcm(reader) ? CurrentPcm(reader) : std::nullopt;
}

bool AppendSample(IMFSample* sample, WaveFile& wave) {
  Held<IMFMediaBuffer> buffer;
  BYTE* data = nullptr;
  DWORD length = 0;
  if (FAILED(sample->ConvertToContiguousBuffer(buffer.Out())) ||
      FAILED(buffer->Lock(&data, nullptr, &length))) {
    return false;
  }
  // data points into the buffer and holds only while it is locked, so the write comes before
  // Unlock. Its result is kept aside so that a failed write unlocks too.
  const bool written = wave.Append({reinterpret_cast<const char*>(data), length});
  buffer->Unlock();
  return written;
}

// Windows' AAC decoder tells the real rate and channels of some HE-AAC files
// only with their first samples. A change once sound is written would make
// a wave of two formats.
bool TakeNewFormat(IMFSourceReader* reader, std::optional<WaveFile>& wave,
                   const std::string& destPath) {
  if (wave->DataBytes() != 0) return false;
  const std::optional<PcmFormat> format = PcmNow(reader);
  if (!format) return false;
  // The first wave is destroyed before another is opened at the same path. It holds no sound yet,
  // so none is lost.
  wave.reset();
  wave.emplace(destPath, *format);
  return wave->IsOpen();
}

// Every object of the framework is released when this returns.
bool Decode(const std::wstring& source, const std::string& destPath, SilenceWatch& conversion) {
  static Dll<decltype(&MFCreateSourceReaderFromURL)> openReader{kMfreadwrite,
                                                                "MFCreateSourceReaderFromURL"};
  Held<IMFSourceReader> reader;
  // Opening is the first call that may hang. A false answer from Progress ends the work here,
  // before destPath is touched.
  if (FAILED(openReader(source.c_str(), nullptr, reader.Out())) || !conversion.Progress()) {
    return false;
  }
  return WriteWaveFromReader(reader.Get(), destPath, conversion.Token(),
                             [&] { return conversion.Progress(); });
}

// COM and the framework, started and shut down on the calling thread.
bool RunOnThisThread(const std::function<bool()>& work) {
  static Dll<decltype(&CoInitializeEx)> startCom{kOle32, "CoInitializeEx"};
  static Dll<decltype(&CoUninitialize)> endCom{kOle32, "CoUninitialize"};
  static Dll<decltype(&MFStartup)> startup{kMfplat, "MFStartup"};
  static Dll<decltype(&MFShutdown)> shutdown{kMfplat, "MFShutdown"};
  // A success here, S_FALSE included, has to be matched by CoUninitialize, which is why endCom
  // runs even when the framework does not start.
  if (FAILED(startCom(nullptr, COINIT_MULTITHREADED))) return false;
  bool done = false;
  if (SUCCEEDED(startup(MF_VERSION, MFSTARTUP_NOSOCKET))) {
    // By its return work must have released its framework objects, because the shutdown follows at
    // once.
    done = work();
    shutdown();
  }
  endCom();
  return done;
}

// An exception that left a thread's function would end the process, so here it becomes a plain
// failure.
bool RunGuarded(const std::function<bool()>& work) noexcept {
  try {
    return RunOnThisThread(work);
  } catch (...) {
    return false;  // a system without the framework (N editions) or out of memory
  }
}

}  // namespace

bool WriteWaveFromReader(IMFSourceReader* reader, const std::string& destPath, std::stop_token stop,
                         const std::function<bool()>& progress) {
  if (!SelectFirstAudio(reader) || !AskForPcm(reader)) return false;
  const std::optional<PcmFormat> format = CurrentPcm(reader);
  if (!format || (progress && !progress())) return false;
  std::optional<WaveFile> wave(std::in_place, destPath, *format);
  // A wave that did not open skips the loop and leaves the verdict to Finish.
  for (bool ended = !wave->IsOpen(); !ended;) {
    DWORD flags = 0;
    Held<IMFSample> sample;
    // The order of these tests matters. A change of format is taken before the sample that came
    // with it is appended, so that sample lands in the new wave. A successful read may bring no
    // sample, for instance at the end of the stream, and that is no error. ReadSample blocks, so a
    // stop request is seen only between samples.
    if (stop.stop_requested() ||
        FAILED(reader->ReadSample(kAudio, 0, nullptr, &flags, nullptr, sample.Out())) ||
        (flags & MF_SOURCE_READERF_ERROR) || (progress && !progress()) ||
        ((flags & MF_SOURCE_READERF_CURRENTMEDIATYPECHANGED) &&
         !TakeNewFormat(reader, wave, destPath)) ||
        (sample.Get() && !AppendSample(sample.Get(), *wave))) {
      return false;
    }
    // Looked at after the append, so that a sample arriving together with the end mark is still
    // written.
    ended = (flags & MF_SOURCE_READERF_ENDOFSTREAM) != 0;
  }
  // Progress is asked once more before Finish, so that a conversion stopped by now does not
  // complete its file.
  return (!progress || progress()) && wave->Finish();
}

bool WithMediaFoundation(const std::function<bool()>& work) {
  FrameworkThreads threads;
  bool done = false;
  // Capturing by reference is fine here, as the join below always comes before the locals go.
  std::thread converter([&]() noexcept { done = RunGuarded(work); });
  converter.join();
  return done;
}

bool WriteWaveByMediaFoundation(const std::string& source, const std::string& destPath,
                                std::stop_token stop, std::chrono::milliseconds silenceLimit) {
  if (stop.stop_requested()) return false;
  // Shared, because a detached converter outlives this call and still uses it. For the same reason
  // the thread's function holds its own copies of the source and destination paths.
  auto conversion = std::make_shared<SilenceWatch>(stop);
  // Made before the converter starts, so that the converter and the framework's own threads count
  // as started since.
  FrameworkThreads threads;
  std::thread converter([conversion, wideSource = AnsiToWide(source), destPath]() noexcept {
    conversion->End(RunGuarded([&] { return Decode(wideSource, destPath, *conversion); }));
  });
  // Nothing means the wait was given up; a value is the result the converter passed to End.
  const std::optional<bool> written = conversion->Wait(silenceLimit);
  if (written) {
    converter.join();
  } else {
    converter.detach();  // it ends, if ever, writing nothing
  }
  return written.value_or(false);
}

}  // namespace efx
