#include "media/media_foundation_decoder.h"

#include <windows.h>
#include <mfapi.h>
#include <mfidl.h>
#include <mfreadwrite.h>
#include <tlhelp32.h>

#include <algorithm>
#include <optional>
#include <thread>
#include <vector>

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
// The framework's threads end within milliseconds of its shutdown; this only
// bounds the wait should one of them belong to something else.
constexpr DWORD kThreadsEndWithinMs = 1000;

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
  T** Out() { return &p_; }
  T* operator->() const { return p_; }
  T* Get() const { return p_; }

 private:
  T* p_ = nullptr;
};

std::vector<DWORD> ProcessThreads() {
  std::vector<DWORD> ids;
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return ids;
  THREADENTRY32 entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
    if (entry.th32OwnerProcessID == GetCurrentProcessId()) ids.push_back(entry.th32ThreadID);
  }
  CloseHandle(snapshot);
  return ids;
}

// Waits for the threads started since before was taken.
void WaitForThreadsSince(const std::vector<DWORD>& before) {
  const DWORD deadline = GetTickCount() + kThreadsEndWithinMs;
  for (DWORD id : ProcessThreads()) {
    if (std::find(before.begin(), before.end(), id) != before.end()) continue;
    HANDLE thread = OpenThread(SYNCHRONIZE, FALSE, id);
    if (!thread) continue;
    const auto left = static_cast<LONG>(deadline - GetTickCount());
    WaitForSingleObject(thread, left > 0 ? static_cast<DWORD>(left) : 0);
    CloseHandle(thread);
  }
}

// Asks for 16-bit PCM of the first sound stream; the rate and channels it
// then comes at.
std::optional<PcmFormat> AskForPcm(IMFSourceReader* reader) {
  static Dll<decltype(&MFCreateMediaType)> createType{kMfplat, "MFCreateMediaType"};
  Held<IMFMediaType> wanted, given;
  UINT32 rate = 0, channels = 0, bits = 0;
  if (FAILED(createType(wanted.Out())) ||
      FAILED(wanted->SetGUID(MF_MT_MAJOR_TYPE, MFMediaType_Audio)) ||
      FAILED(wanted->SetGUID(MF_MT_SUBTYPE, MFAudioFormat_PCM)) ||
      FAILED(wanted->SetUINT32(MF_MT_AUDIO_BITS_PER_SAMPLE, kPcmBits)) ||
      FAILED(reader->SetStreamSelection(static_cast<DWORD>(MF_SOURCE_READER_ALL_STREAMS), FALSE)) ||
      FAILED(reader->SetStreamSelection(kAudio, TRUE)) ||
      FAILED(reader->SetCurrentMediaType(kAudio, nullptr, wanted.Get())) ||
      FAILED(reader->GetCurrentMediaType(kAudio, given.Out())) ||
      FAILED(given->GetUINT32(MF_MT_AUDIO_SAMPLES_PER_SECOND, &rate)) ||
      FAILED(given->GetUINT32(MF_MT_AUDIO_NUM_CHANNELS, &channels)) ||
      FAILED(given->GetUINT32(MF_MT_AUDIO_BITS_PER_SAMPLE, &bits)) || bits != kPcmBits ||
      rate == 0 || channels == 0) {
    return std::nullopt;
  }
  return PcmFormat{static_cast<int>(rate), static_cast<int>(channels)};
}

bool AppendSample(IMFSample* sample, WaveFile& wave) {
  Held<IMFMediaBuffer> buffer;
  BYTE* data = nullptr;
  DWORD length = 0;
  if (FAILED(sample->ConvertToContiguousBuffer(buffer.Out())) ||
      FAILED(buffer->Lock(&data, nullptr, &length))) {
    return false;
  }
  const bool written = wave.Append({reinterpret_cast<const char*>(data), length});
  buffer->Unlock();
  return written;
}

// Every object of the framework is released when this returns.
bool Decode(const std::wstring& source, const std::string& destPath, std::stop_token stop) {
  static Dll<decltype(&MFCreateSourceReaderFromURL)> openReader{kMfreadwrite,
                                                                "MFCreateSourceReaderFromURL"};
  Held<IMFSourceReader> reader;
  if (FAILED(openReader(source.c_str(), nullptr, reader.Out()))) return false;
  const std::optional<PcmFormat> format = AskForPcm(reader.Get());
  if (!format) return false;
  WaveFile wave(destPath, *format);
  for (bool ended = !wave.IsOpen(); !ended;) {
    DWORD flags = 0;
    Held<IMFSample> sample;
    if (stop.stop_requested() ||
        FAILED(reader->ReadSample(kAudio, 0, nullptr, &flags, nullptr, sample.Out())) ||
        (flags & (MF_SOURCE_READERF_ERROR | MF_SOURCE_READERF_CURRENTMEDIATYPECHANGED)) ||
        (sample.Get() && !AppendSample(sample.Get(), wave))) {
      return false;
    }
    ended = (flags & MF_SOURCE_READERF_ENDOFSTREAM) != 0;
  }
  return wave.Finish();
}

// COM and the framework, started and shut down on the calling thread.
bool ConvertOnThisThread(const std::wstring& source, const std::string& destPath,
                         std::stop_token stop) {
  static Dll<decltype(&CoInitializeEx)> startCom{kOle32, "CoInitializeEx"};
  static Dll<decltype(&CoUninitialize)> endCom{kOle32, "CoUninitialize"};
  static Dll<decltype(&MFStartup)> startup{kMfplat, "MFStartup"};
  static Dll<decltype(&MFShutdown)> shutdown{kMfplat, "MFShutdown"};
  if (FAILED(startCom(nullptr, COINIT_MULTITHREADED))) return false;
  bool written = false;
  if (SUCCEEDED(startup(MF_VERSION, MFSTARTUP_NOSOCKET))) {
    written = Decode(source, destPath, stop);
    shutdown();
  }
  endCom();
  return written;
}

}  // namespace

bool WriteWaveByMediaFoundation(const std::string& source, const std::string& destPath,
                                std::stop_token stop) {
  const std::wstring wideSource = AnsiToWide(source);
  const std::vector<DWORD> before = ProcessThreads();
  bool written = false;
  std::thread converter([&]() noexcept {
    try {
      written = ConvertOnThisThread(wideSource, destPath, stop);
    } catch (...) {
      written = false;  // a system without the framework (N editions) or out of memory
    }
  });
  converter.join();
  WaitForThreadsSince(before);
  return written;
}

}  // namespace efx
