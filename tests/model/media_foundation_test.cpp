// A new format announced in the middle of a sound, as Windows' AAC decoder
// announces the real rate and channels of some HE-AAC files with their first
// samples. Wine's framework never announces one, so a reader over the real
// one does: its format reads as the AAC core's, half the rate, until it
// announces the real one with a sample.
#include <windows.h>
#include <mfapi.h>
#include <mfidl.h>
#include <mfreadwrite.h>
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <semaphore>
#include <stop_token>
#include <thread>
#include <string>
#include <vector>

#include "media/media_foundation_decoder.h"
#include "media/silence_watch.h"
#include "support/blocking_disk.h"
#include "support/scratch_folder.h"
#include "support/test_media.h"
#include "system/ansi_text.h"
#include "system/lazy_dll.h"

namespace efx::test {
namespace {

LazyDllFunction<decltype(&MFCreateMediaType)> createType{L"mfplat.dll", "MFCreateMediaType"};
LazyDllFunction<decltype(&MFCreateSourceReaderFromURL)> openReader{L"mfreadwrite.dll",
                                                                   "MFCreateSourceReaderFromURL"};

// Lives on the test's stack; every call but two goes to the real reader.
class AnnouncingReader : public IMFSourceReader {
 public:
  AnnouncingReader(IMFSourceReader* real, int announceWithSample)
      : real_(real), announceWith_(announceWithSample) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    *out = iid == __uuidof(IUnknown) || iid == __uuidof(IMFSourceReader) ? this : nullptr;
    return *out ? S_OK : E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }

  HRESULT STDMETHODCALLTYPE GetCurrentMediaType(DWORD stream, IMFMediaType** type) override {
    HRESULT result = real_->GetCurrentMediaType(stream, type);
    if (FAILED(result) || announced_) return result;
    IMFMediaType* core = nullptr;
    UINT32 rate = 0, bytesPerSecond = 0;
    if (FAILED(createType(&core)) || FAILED((*type)->CopyAllItems(core)) ||
        FAILED(core->GetUINT32(MF_MT_AUDIO_SAMPLES_PER_SECOND, &rate)) ||
        FAILED(core->SetUINT32(MF_MT_AUDIO_SAMPLES_PER_SECOND, rate / 2))) {
      result = E_FAIL;
    } else if (SUCCEEDED(core->GetUINT32(MF_MT_AUDIO_AVG_BYTES_PER_SECOND, &bytesPerSecond))) {
      core->SetUINT32(MF_MT_AUDIO_AVG_BYTES_PER_SECOND, bytesPerSecond / 2);
    }
    (*type)->Release();
    *type = core;
    return result;
  }
  HRESULT STDMETHODCALLTYPE ReadSample(DWORD stream, DWORD control, DWORD* index, DWORD* flags,
                                       LONGLONG* time, IMFSample** sample) override {
    HRESULT result = real_->ReadSample(stream, control, index, flags, time, sample);
    if (SUCCEEDED(result) && *sample && ++samples_ == announceWith_) {
      *flags |= MF_SOURCE_READERF_CURRENTMEDIATYPECHANGED;
      announced_ = true;
    }
    return result;
  }

  HRESULT STDMETHODCALLTYPE GetStreamSelection(DWORD stream, BOOL* selected) override {
    return real_->GetStreamSelection(stream, selected);
  }
  HRESULT STDMETHODCALLTYPE SetStreamSelection(DWORD stream, BOOL selected) override {
    return real_->SetStreamSelection(stream, selected);
  }
  HRESULT STDMETHODCALLTYPE GetNativeMediaType(DWORD stream, DWORD index,
                                               IMFMediaType** type) override {
    return real_->GetNativeMediaType(stream, index, type);
  }
  HRESULT STDMETHODCALLTYPE SetCurrentMediaType(DWORD stream, DWORD* reserved,
                                                IMFMediaType* type) override {
    return real_->SetCurrentMediaType(stream, reserved, type);
  }
  HRESULT STDMETHODCALLTYPE SetCurrentPosition(REFGUID format, REFPROPVARIANT at) override {
    return real_->SetCurrentPosition(format, at);
  }
  HRESULT STDMETHODCALLTYPE Flush(DWORD stream) override { return real_->Flush(stream); }
  HRESULT STDMETHODCALLTYPE GetServiceForStream(DWORD stream, REFGUID service, REFIID iid,
                                                void** out) override {
    return real_->GetServiceForStream(stream, service, iid, out);
  }
  HRESULT STDMETHODCALLTYPE GetPresentationAttribute(DWORD stream, REFGUID attribute,
                                                     PROPVARIANT* value) override {
    return real_->GetPresentationAttribute(stream, attribute, value);
  }

 private:
  IMFSourceReader* real_;
  int announceWith_;
  int samples_ = 0;
  bool announced_ = false;
};

// voice.m4a written through a reader that announces the real format with
// the given sample.
bool Convert(int announceWithSample, const std::string& destPath) {
  const std::wstring source = AnsiToWide(TestMedia("voice.m4a"));
  return WithMediaFoundation([&] {
    IMFSourceReader* real = nullptr;
    if (FAILED(openReader(source.c_str(), nullptr, &real))) return false;
    AnnouncingReader announcing(real, announceWithSample);
    const bool written = WriteWaveFromReader(&announcing, destPath);
    real->Release();
    return written;
  });
}

TEST(MediaFoundationFormatChange, IsTakenBeforeAnySoundIsWrittenAndFailsTheSoundAfter) {
  ScratchFolder folder;
  const std::string dest = folder.Dir() + "voice.wav";

  ASSERT_TRUE(Convert(1, dest)) << "the new format with the first sample";
  std::optional<Wave> wave = Wave::Read(dest);
  ASSERT_TRUE(wave);
  EXPECT_EQ(wave->rate, 44100);
  EXPECT_EQ(wave->channels, 2);
  EXPECT_NEAR(static_cast<int>(wave->Samples()), 88200, 1024);
  EXPECT_GT(wave->loudest, 8000);

  EXPECT_FALSE(Convert(2, dest)) << "a new format after sound was written";
  EXPECT_EQ(GetFileAttributesA(dest.c_str()), INVALID_FILE_ATTRIBUTES) << "a file was left";
}

// A sound whose every read waits, as on a share that stopped answering (and
// as Wine's framework never ends opening some damaged files): the conversion
// is given up, and its thread, once the read goes on, writes nothing. The
// framework is started once first, so that the held conversion reaches its
// read well within a short limit.
TEST(MediaFoundationSilence, AConversionTheFrameworkSaysNothingOfIsGivenUpAndWritesNothing) {
  BlockingDisk disk;
  ASSERT_FALSE(disk.Root().empty()) << "scripts/test.sh provides EFX_BLOCKING_DISK";
  const std::string name = disk.NewBlockedName();
  ScratchFolder folder;
  ASSERT_TRUE(WriteWaveByMediaFoundation(TestMedia("voice.m4a"), folder.Dir() + "first.wav"));
  ASSERT_TRUE(DeleteFileA((folder.Dir() + "first.wav").c_str()));
  const std::string dest = folder.Dir() + "voice.wav";

  constexpr auto kLimit = std::chrono::milliseconds(500);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(WriteWaveByMediaFoundation(disk.Held(name, "voice.m4a"), dest, {}, kLimit));
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_GE(waited, kLimit) << "given up before the framework fell silent for the limit";
  EXPECT_LT(waited, 10 * kLimit);
  EXPECT_GE(disk.State().reading, 1) << "the framework did not read the held file";

  disk.Release(name);
  EXPECT_TRUE(BlockingDisk::WaitUntil([&] { return disk.State().reading == 0; }));
  ASSERT_TRUE(WriteWaveByMediaFoundation(TestMedia("voice.m4a"), folder.Dir() + "next.wav"))
      << "the framework still converts";
  EXPECT_EQ(FilesIn(folder.Dir()), std::vector<std::string>{"next.wav"});
}

// Each step of a converter starts the limit again: one that keeps moving is
// waited for past the limit, one that falls silent is given up at the limit
// and told so at its next step, which must then write nothing.
TEST(MediaFoundationSilence, ProgressRestartsTheWaitAndSilenceGivesUp) {
  using namespace std::chrono_literals;
  constexpr auto kLimit = 250ms;
  for (bool moving : {true, false}) {
    SCOPED_TRACE(moving ? "moving" : "silent");
    SilenceWatch watch({});
    std::binary_semaphore resume(0);
    bool lastStep = true;
    const auto start = std::chrono::steady_clock::now();
    std::thread converter([&] {
      if (moving) {
        while (std::chrono::steady_clock::now() - start < 2.5 * kLimit) {
          std::this_thread::sleep_for(5ms);
          lastStep = watch.Progress();
        }
      } else {
        resume.acquire();
        lastStep = watch.Progress();
      }
      watch.End(true);
    });
    const std::optional<bool> written = watch.Wait(kLimit);
    const auto waited = std::chrono::steady_clock::now() - start;
    resume.release();
    converter.join();
    if (moving) {
      EXPECT_EQ(written, std::optional<bool>(true));
      EXPECT_GE(waited, 2.5 * kLimit);
      EXPECT_TRUE(lastStep);
      EXPECT_FALSE(watch.Token().stop_requested());
    } else {
      EXPECT_EQ(written, std::nullopt);
      EXPECT_GE(waited, kLimit);
      EXPECT_LT(waited, 8 * kLimit);
      EXPECT_FALSE(lastStep) << "a step after the give-up was let through";
      EXPECT_TRUE(watch.Token().stop_requested());
    }
  }
}

// The caller's own stop reaches the converter.
TEST(MediaFoundationSilence, TheCallersStopReachesTheConverter) {
  std::stop_source caller;
  SilenceWatch watch(caller.get_token());
  EXPECT_TRUE(watch.Progress());
  caller.request_stop();
  EXPECT_TRUE(watch.Token().stop_requested());
  EXPECT_FALSE(watch.Progress());
}

}  // namespace
}  // namespace efx::test
