#include "ui/controls/media_player.h"

#include <windows.h>
#include <mmsystem.h>
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>

#include "controls/media_fixtures.h"
#include "support/blocking_disk.h"
#include "support/hard_names.h"
#include "support/scratch_folder.h"
#include "support/test_media.h"
#include "system/app_error.h"
#include "system/lazy_dll.h"

namespace efx::ui {
namespace {

using test::ScratchFolder;
using test::WriteBytes;

// The tests ask the media layer itself, loaded on first use as the player does.
LazyDllFunction<decltype(&mciSendCommandA)> send{L"winmm.dll", "mciSendCommandA"};

MCIERROR QueryStatus(unsigned device, DWORD item, DWORD_PTR& value) {
  MCI_STATUS_PARMS status{};
  status.dwItem = item;
  MCIERROR error =
      send(device, MCI_STATUS, MCI_STATUS_ITEM | MCI_WAIT, reinterpret_cast<DWORD_PTR>(&status));
  value = status.dwReturn;
  return error;
}

DWORD_PTR DeviceType(unsigned device) {
  MCI_GETDEVCAPS_PARMS caps{};
  caps.dwItem = MCI_GETDEVCAPS_DEVICE_TYPE;
  EXPECT_EQ(send(device, MCI_GETDEVCAPS, MCI_GETDEVCAPS_ITEM | MCI_WAIT,
                 reinterpret_cast<DWORD_PTR>(&caps)),
            0u);
  return caps.dwReturn;
}

DWORD OpenDeviceCount() {
  DWORD count = 0;
  MCI_SYSINFO_PARMSA info{};
  info.lpstrReturn = reinterpret_cast<char*>(&count);
  info.dwRetSize = sizeof count;
  EXPECT_EQ(send(MCI_ALL_DEVICE_ID, MCI_SYSINFO, MCI_SYSINFO_QUANTITY | MCI_SYSINFO_OPEN,
                 reinterpret_cast<DWORD_PTR>(&info)),
            0u);
  return count;
}

UINT WaveOutputCount() {
  static LazyDllFunction<decltype(&waveOutGetNumDevs)> count{L"winmm.dll", "waveOutGetNumDevs"};
  return count();
}

std::wstring LayerText(MCIERROR error) {
  static LazyDllFunction<decltype(&mciGetErrorStringA)> text{L"winmm.dll", "mciGetErrorStringA"};
  char ansi[256] = {};
  EXPECT_TRUE(text(error, ansi, sizeof ansi));
  wchar_t wide[256] = {};
  MultiByteToWideChar(CP_ACP, 0, ansi, -1, wide, 256);
  return wide;
}

std::wstring OpenError(MediaPlayer& player, const std::string& path) {
  try {
    player.OpenAndPlay(path);
  } catch (const AppError& error) {
    return error.Message();
  }
  ADD_FAILURE() << path << " opened";
  return L"";
}

// The made waves waiting in the temporary folder.
int MadeFilesInTemp() {
  wchar_t folder[MAX_PATH];
  GetTempPathW(MAX_PATH, folder);
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((std::wstring(folder) + L"efx*.tmp").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return 0;
  int count = 0;
  do ++count;
  while (FindNextFileW(search, &found));
  FindClose(search);
  return count;
}

// Handles this thread's messages, as the window's loop does, until the
// player has made its sound ready; false when it never does.
bool PumpUntilReady(const MediaPlayer& player) {
  for (ULONGLONG end = GetTickCount64() + 30000; GetTickCount64() < end; Sleep(5)) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    if (!player.IsPreparing()) return true;
  }
  return false;
}

// Handles the messages waiting on this thread, as the window's loop does.
void PumpMessages() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
}

// A message a worker posted to this thread is waiting, not yet handled.
bool PostedMessageWaits() {
  for (ULONGLONG end = GetTickCount64() + 30000; GetTickCount64() < end; Sleep(5)) {
    MSG msg;
    if (PeekMessageW(&msg, nullptr, WM_APP, 0xBFFF, PM_NOREMOVE | PM_QS_POSTMESSAGE)) return true;
  }
  return false;
}

// Counts the error reports this process shows, and answers each, for as long
// as it lives.
class ErrorReports {
 public:
  ErrorReports() : thread_([this] { Answer(); }) {}
  ~ErrorReports() {
    stop_ = true;
    thread_.join();
  }
  int Count() const { return count_; }
  std::wstring Last() const {
    std::lock_guard<std::mutex> hold(lock_);
    return last_;
  }

 private:
  void Answer() {
    for (; !stop_; Sleep(10)) {
      HWND box = FindWindowW(L"#32770", nullptr);
      DWORD pid = 0;
      if (box) GetWindowThreadProcessId(box, &pid);
      if (!box || pid != GetCurrentProcessId() || !IsWindowVisible(box)) continue;
      wchar_t shown[512] = {};
      GetWindowTextW(GetDlgItem(box, 0xFFFF), shown, 512);
      {
        std::lock_guard<std::mutex> hold(lock_);
        last_ = shown;
      }
      ++count_;
      PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
      while (IsWindow(box) && !stop_) Sleep(10);
    }
  }

  std::atomic<bool> stop_{false};
  std::atomic<int> count_{0};
  mutable std::mutex lock_;
  std::wstring last_;
  std::thread thread_;
};

// A named pipe whose server never writes: a read of it waits until it goes.
class SilentPipe {
 public:
  SilentPipe()
      : name_("\\\\.\\pipe\\efx_silent_" + std::to_string(GetCurrentProcessId())),
        pipe_(CreateNamedPipeA(name_.c_str(), PIPE_ACCESS_OUTBOUND, PIPE_TYPE_BYTE | PIPE_WAIT,
                               PIPE_UNLIMITED_INSTANCES, 4096, 4096, 0, nullptr)) {}
  ~SilentPipe() {
    if (pipe_ != INVALID_HANDLE_VALUE) CloseHandle(pipe_);
  }
  SilentPipe(const SilentPipe&) = delete;
  SilentPipe& operator=(const SilentPipe&) = delete;
  bool Made() const { return pipe_ != INVALID_HANDLE_VALUE; }
  const std::string& Name() const { return name_; }

 private:
  std::string name_;
  HANDLE pipe_;
};

class MediaPlayerTest : public testing::Test {
 protected:
  std::string Make(const std::string& name, const std::string& bytes) {
    std::string path = folder_.Dir() + name;
    WriteBytes(path, bytes);
    return path;
  }

  ScratchFolder folder_;
};

TEST_F(MediaPlayerTest, PlaysAWaveFileInTheBackground) {
  MediaPlayer player;
  player.OpenAndPlay(Make("long.wav", test::WaveBytes(5000)));
  ASSERT_TRUE(player.IsOpen());
  DWORD_PTR mode = 0;
  ASSERT_EQ(QueryStatus(player.DeviceId(), MCI_STATUS_MODE, mode), 0u);
  // Without a wave output the play fails in the background, unreported.
  EXPECT_EQ(mode, WaveOutputCount() > 0 ? MCI_MODE_PLAY : MCI_MODE_STOP);
  EXPECT_EQ(DeviceType(player.DeviceId()), MCI_DEVTYPE_WAVEFORM_AUDIO);
}

TEST_F(MediaPlayerTest, OpeningTheNextSoundClosesTheFirst) {
  MediaPlayer player;
  player.OpenAndPlay(Make("first.wav", test::WaveBytes(5000)));
  player.OpenAndPlay(Make("second.mid", test::MidiBytes()));
  EXPECT_EQ(OpenDeviceCount(), 1u);
  EXPECT_EQ(DeviceType(player.DeviceId()), MCI_DEVTYPE_SEQUENCER);
}

TEST_F(MediaPlayerTest, DestroyingThePlayerClosesItsSound) {
  {
    MediaPlayer player;
    player.OpenAndPlay(Make("long.wav", test::WaveBytes(5000)));
    ASSERT_EQ(OpenDeviceCount(), 1u);
  }
  EXPECT_EQ(OpenDeviceCount(), 0u);
}

struct DeviceCase {
  const char* name;
  bool midi;
  DWORD_PTR type;
};

void PrintTo(const DeviceCase& c, std::ostream* os) {
  *os << c.name;
}

class MediaDeviceTest : public MediaPlayerTest, public testing::WithParamInterface<DeviceCase> {};

TEST_P(MediaDeviceTest, ChoosesTheDeviceByExtension) {
  MediaPlayer player;
  std::string bytes = GetParam().midi ? test::MidiBytes() : test::WaveBytes(300);
  player.OpenAndPlay(Make(GetParam().name, bytes));
  EXPECT_EQ(DeviceType(player.DeviceId()), GetParam().type);
}

INSTANTIATE_TEST_SUITE_P(Extensions, MediaDeviceTest,
                         testing::Values(DeviceCase{"tune.mid", true, MCI_DEVTYPE_SEQUENCER},
                                         DeviceCase{"TUNE.MID", true, MCI_DEVTYPE_SEQUENCER},
                                         DeviceCase{"chime.WAV", false,
                                                    MCI_DEVTYPE_WAVEFORM_AUDIO}));

class MediaHardNameTest : public MediaPlayerTest,
                          public testing::WithParamInterface<test::HardName> {};

TEST_P(MediaHardNameTest, ChoosesTheDeviceByTheExtensionAfterTheName) {
  ASSERT_EQ(GetACP(), 932u);
  MediaPlayer player;
  const std::string name = GetParam().bytes;
  player.OpenAndPlay(Make(name + ".wav", test::WaveBytes(300)));
  EXPECT_EQ(DeviceType(player.DeviceId()), MCI_DEVTYPE_WAVEFORM_AUDIO);
  player.OpenAndPlay(Make(name + ".MID", test::MidiBytes()));
  EXPECT_EQ(DeviceType(player.DeviceId()), MCI_DEVTYPE_SEQUENCER);
}

INSTANTIATE_TEST_SUITE_P(Names, MediaHardNameTest, testing::ValuesIn(test::kHardNames),
                         test::HardNameLabel);

// "\xe9." is one character to the system: "caf\xe9.wav" names the file
// "caf・wav", which has no extension, so it is no wave file to open.
TEST_F(MediaPlayerTest, ADotAfterALeadByteIsNoExtension) {
  ASSERT_EQ(GetACP(), 932u);
  const std::string dir = folder_.Dir();
  const std::wstring wide = std::wstring(dir.begin(), dir.end()) + L"caf\x30fbwav";
  HANDLE file = CreateFileW(wide.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  const std::string wave = test::WaveBytes(300);
  DWORD written = 0;
  WriteFile(file, wave.data(), static_cast<DWORD>(wave.size()), &written, nullptr);
  CloseHandle(file);
  MediaPlayer player;
  EXPECT_EQ(OpenError(player, dir + "caf\xe9.wav"), LayerText(MCIERR_EXTENSION_NOT_FOUND));
  EXPECT_FALSE(player.IsOpen());
}

TEST_F(MediaPlayerTest, AFileThatCannotBeOpenedGivesTheLayersOwnText) {
  MediaPlayer player;
  std::string damaged = Make("damaged.wav", "RIFF\x10\0\0\0junkjunkjunkjunk");
  EXPECT_EQ(OpenError(player, damaged), LayerText(MCIERR_INVALID_FILE));
  EXPECT_FALSE(player.IsOpen());
  EXPECT_EQ(OpenError(player, folder_.Dir() + "missing.wav"), LayerText(MCIERR_FILE_NOT_FOUND));
}

TEST_F(MediaPlayerTest, AFailedOpenStillClosesWhatWasPlaying) {
  MediaPlayer player;
  player.OpenAndPlay(Make("long.wav", test::WaveBytes(5000)));
  OpenError(player, folder_.Dir() + "missing.wav");
  EXPECT_EQ(OpenDeviceCount(), 0u);
  EXPECT_FALSE(player.IsOpen());
}

TEST(MediaErrorText, IsTheLayersTextInTheAnsiCodePageOrAnUnknownErrorText) {
  std::wstring text = MediaErrorText(MCIERR_FILE_NOT_FOUND);
  EXPECT_EQ(text, LayerText(MCIERR_FILE_NOT_FOUND));
  if (GetACP() == 932) {
    EXPECT_NE(text.find_first_of(L"\x30a1\x30a2\x30a4\x30d5\x30e1\x30eb\x304c\x3042\x3093"),
              std::wstring::npos)
        << "expected Japanese";
  }
  EXPECT_EQ(MediaErrorText(0xFFFF), L"原因不明のｴﾗｰ");
}

}  // namespace
}  // namespace efx::ui

namespace efx::ui {
namespace {

struct TurnedCase {
  const char* name;
  int lengthMs;
};

// The sound is made ready on a thread of its own: the call returns at once
// and the sound plays, as wave audio, when the window's loop hears it is ready.
TEST_F(MediaPlayerTest, ATurnedSoundIsMadeReadyMeanwhileAndThenPlayed) {
  const int before = MadeFilesInTemp();
  for (const TurnedCase& c : {TurnedCase{"stereo.mp3", 2000}, TurnedCase{"voice.m4a", 2000},
                              TurnedCase{"rip.wma", 1000}, TurnedCase{"tone.flac", 1500}}) {
    SCOPED_TRACE(c.name);
    MediaPlayer player;
    player.OpenAndPlay(test::TestMedia(c.name));
    EXPECT_TRUE(player.IsPreparing());
    EXPECT_FALSE(player.IsOpen());
    ASSERT_TRUE(PumpUntilReady(player));
    ASSERT_TRUE(player.IsOpen());
    EXPECT_EQ(DeviceType(player.DeviceId()), MCI_DEVTYPE_WAVEFORM_AUDIO);
    DWORD_PTR length = 0;
    ASSERT_EQ(QueryStatus(player.DeviceId(), MCI_STATUS_LENGTH, length), 0u);
    EXPECT_NEAR(static_cast<int>(length), c.lengthMs, 60);
    EXPECT_FALSE(player.DecodedWave().empty());
  }
  EXPECT_EQ(MadeFilesInTemp(), before);
}

TEST_F(MediaPlayerTest, ANewerSoundOrTheEndDropsOneBeingMadeReadyAndItsFile) {
  const int before = MadeFilesInTemp();
  {
    MediaPlayer player;
    player.OpenAndPlay(test::TestMedia("joined.mp3"));
    player.OpenAndPlay(Make("next.wav", test::WaveBytes(500)));
    EXPECT_FALSE(player.IsPreparing());
    ASSERT_TRUE(player.IsOpen());
    const unsigned device = player.DeviceId();
    PumpUntilReady(player);
    Sleep(200);
    PumpUntilReady(player);  // a ready message of the dropped one would arrive now
    EXPECT_EQ(player.DeviceId(), device) << "the wave plays on";
    EXPECT_TRUE(player.DecodedWave().empty());
    player.OpenAndPlay(test::TestMedia("tone.flac"));
  }  // ended while the FLAC is made ready
  EXPECT_EQ(MadeFilesInTemp(), before);
}

// The WMA is ready, its message waiting, when a newer sound drops it: the
// message must not take the newer one, still being made ready, for it.
TEST_F(MediaPlayerTest, TheNewerSoundPlaysNotADroppedOneThatWasReadyFirst) {
  test::BlockingDisk disk;
  ASSERT_FALSE(disk.Root().empty()) << "scripts/test.sh provides EFX_BLOCKING_DISK";
  const std::string name = disk.NewBlockedName();
  ErrorReports reports;
  MediaPlayer player;
  player.OpenAndPlay(test::TestMedia("rip.wma"));
  ASSERT_TRUE(PostedMessageWaits()) << "the WMA was never made ready";
  player.OpenAndPlay(disk.Held(name, "stereo.mp3"));
  ASSERT_TRUE(test::BlockingDisk::WaitUntil([&] { return disk.State().reading == 1; }));
  PumpMessages();  // the WMA's message
  EXPECT_TRUE(player.IsPreparing()) << "the newer sound was taken for ready";
  EXPECT_FALSE(player.IsOpen());
  disk.Release(name);
  ASSERT_TRUE(PumpUntilReady(player));
  ASSERT_TRUE(player.IsOpen());
  DWORD_PTR length = 0;
  ASSERT_EQ(QueryStatus(player.DeviceId(), MCI_STATUS_LENGTH, length), 0u);
  EXPECT_NEAR(static_cast<int>(length), 2000, 60) << "the newer sound, not the WMA";
  EXPECT_EQ(reports.Count(), 0) << reports.Last();
}

// A sound on a share that stopped answering: its content check waits in a
// read on the worker's thread; a newer sound and the player's end go on
// while that read still waits, and the dropped one ends once it comes back.
TEST_F(MediaPlayerTest, ASoundHeldInAReadHoldsNeitherANewerSoundNorTheEnd) {
  test::BlockingDisk disk;
  ASSERT_FALSE(disk.Root().empty()) << "scripts/test.sh provides EFX_BLOCKING_DISK";
  const std::string name = disk.NewBlockedName();
  const test::BlockingDiskState before = disk.State();
  const int made = MadeFilesInTemp();
  {
    MediaPlayer player;
    player.OpenAndPlay(disk.Held(name, "stereo.mp3"));
    EXPECT_TRUE(player.IsPreparing());
    ASSERT_TRUE(test::BlockingDisk::WaitUntil([&] { return disk.State().reading == 1; }))
        << "no read waits";
    player.OpenAndPlay(Make("next.wav", test::WaveBytes(500)));
    EXPECT_EQ(disk.State().reading, 1) << "the newer sound waited for the read";
    EXPECT_TRUE(player.IsOpen());
    EXPECT_EQ(DeviceType(player.DeviceId()), MCI_DEVTYPE_WAVEFORM_AUDIO);
    player.OpenAndPlay(disk.Held(name, "voice.m4a"));
    ASSERT_TRUE(test::BlockingDisk::WaitUntil([&] { return disk.State().reading == 2; }));
  }
  EXPECT_EQ(disk.State().reading, 2) << "the end waited for the reads";
  disk.Release(name);
  EXPECT_TRUE(test::BlockingDisk::WaitUntil([&] {
    const test::BlockingDiskState now = disk.State();
    return now.reading == 0 && now.opened >= before.opened + 2 && now.closed == now.opened;
  })) << "a dropped one did not end";
  EXPECT_EQ(MadeFilesInTemp(), made);
}

// An MP4 whose boxes are not all there, an ASF whose header objects are not
// and an Ogg whose first pages are not are refused before the media
// framework; a damaged FLAC reaches it and fails there.
TEST_F(MediaPlayerTest, ATurnedSoundThatCannotBeMadeIsReportedWhenThatIsKnown) {
  for (const char* name : {"damaged.m4a", "damaged.wma", "damaged.flac", "damaged.ogg"}) {
    SCOPED_TRACE(name);
    MediaPlayer player;
    ErrorReports reports;
    player.OpenAndPlay(test::TestMedia(name));
    EXPECT_TRUE(player.IsPreparing()) << "nothing is reported yet";
    // The report comes from the window's procedure, where every error ends.
    EXPECT_TRUE(PumpUntilReady(player));
    EXPECT_TRUE(test::BlockingDisk::WaitUntil([&] { return reports.Count() > 0; }));
    EXPECT_EQ(reports.Count(), 1);
    EXPECT_NE(reports.Last().find(LayerText(MCIERR_INVALID_FILE)), std::wstring::npos);
    EXPECT_FALSE(player.IsOpen());
  }
}

// A serial port, the console, the null device or a pipe whose server never
// writes, in a sound field: the content check reads disk files only, so
// nothing waits for input.
TEST_F(MediaPlayerTest, ADeviceNameIsNeverReadAsASound) {
  SilentPipe pipe;
  ASSERT_TRUE(pipe.Made());
  ErrorReports reports;
  for (const std::string& device : {pipe.Name(), folder_.Dir() + "COM1", folder_.Dir() + "CON",
                                    folder_.Dir() + "NUL", folder_.Dir() + "AUX"}) {
    SCOPED_TRACE(device);
    MediaPlayer player;
    try {
      player.OpenAndPlay(device);
    } catch (const AppError&) {
    }
    EXPECT_TRUE(PumpUntilReady(player)) << "the content check waits for input";
  }
}

}  // namespace
}  // namespace efx::ui
