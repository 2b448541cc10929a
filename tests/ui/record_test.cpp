// Recording a sound row through the real window from the suite's own sound
// server: a tone played into its sink is what the microphone hears. The
// files are checked by sox and ffmpeg, not by the code that wrote them.
#include <windows.h>
#include <commctrl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <thread>

#include "form_actions.h"
#include "media/voice_take.h"
#include "model/recorded_sound.h"
#include "screen_picture.h"
#include "support/hard_names.h"
#include "support/unix_script.h"
#include "ui/controls/file_dialog.h"
#include "ui/record_window.h"

namespace efx::test {
namespace {

const std::wstring kCorrectCaption = std::wstring(ui::kRecordCaptionStart) + L"正解音";

// A mono tone of level (0 to 1) after a pause, played into the server's sink.
std::string PlayTone(double pauseSeconds, double level) {
  char line[256];
  std::snprintf(line, sizeof line,
                "sox -n -r 44100 -c 1 -b 16 pause.wav trim 0 %.3f\n"
                "sox -n -r 44100 -c 1 -b 16 tone.wav synth 1.0 sine 1000 vol %.4f\n"
                "sox pause.wav tone.wav played.wav\n"
                "paplay played.wav\n",
                pauseSeconds, level);
  return line;
}

// What sox and ffmpeg say of a wave file: its rough frequency, loudness,
// the silence before its first sound and its length.
struct Heard {
  double hz, lufs, leadingSeconds, seconds;
};

Heard Hear(const std::string& folder, const std::string& wave) {
  CopyFileA(wave.c_str(), PathInFolder(folder, "heard.wav").c_str(), FALSE);
  const std::optional<std::string> out = RunUnixScript(
      folder,
      "echo freq $(sox heard.wav -n stat 2>&1 | grep 'Rough' | awk '{print $3}')\n"
      "echo length $(soxi -D heard.wav)\n"
      "ffmpeg -nostdin -hide_banner -i heard.wav -af ebur128 -f null - 2>&1 | grep 'I:' | tail -1\n"
      "ffmpeg -nostdin -hide_banner -i heard.wav -af silencedetect=n=-40dB:d=0.002 -f null - 2>&1 "
      "| grep -m2 -E -o 'silence_(start|end): [-0-9.e]+'\n"
      "");
  EXPECT_TRUE(out) << "sox and ffmpeg did not answer";
  const std::string text = out.value_or("");
  Heard heard{NumberAfter(text, "freq "), NumberAfter(text, "I:"), 0.0,
              NumberAfter(text, "length ")};
  // A silence found only later in the file is no leading one.
  const std::size_t start = text.find("silence_start: ");
  const bool leading =
      start != std::string::npos && std::strtod(text.c_str() + start + 15, nullptr) < 0.001;
  heard.leadingSeconds = leading ? NumberAfter(text, "silence_end: ") : 0.0;
  std::printf("sox/ffmpeg:\n%s\n", text.c_str());
  return heard;
}

// Plays the person at the recording window on its own thread: the window is
// modal, and the key that opens it returns only when it closes.
class RecordingDriver {
 public:
  RecordingDriver(std::wstring caption, std::function<void(HWND)> steps)
      : thread_([this, caption, steps] {
          HWND window = nullptr;
          if (!WaitUntil([&] { return (window = FindBox(caption.c_str())) != nullptr; })) return;
          steps(window);
          closed_ = WaitUntil([&] { return !IsWindow(window); });
        }) {}
  ~RecordingDriver() { Finish(); }
  bool Finish() {
    if (thread_.joinable()) thread_.join();
    return closed_;
  }

 private:
  bool closed_ = false;
  std::thread thread_;
};

void Click(HWND window, int id) {
  PostMessageW(window, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(window, id)));
}

bool TakeReady(HWND window) {
  return WaitUntil([&] { return IsWindowEnabled(GetDlgItem(window, IDOK)) != FALSE; });
}

class VoiceRecordingTest : public FormTest {
 protected:
  // Ctrl+R, as the keyboard gives it, in the box.
  void PressCtrlR(const char* box) {
    SetFocus(C(box));
    INPUT keys[4] = {};
    for (INPUT& key : keys) key.type = INPUT_KEYBOARD;
    keys[0].ki.wVk = keys[3].ki.wVk = VK_CONTROL;
    keys[1].ki.wVk = keys[2].ki.wVk = 'R';
    keys[2].ki.dwFlags = keys[3].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(4, keys, sizeof(INPUT));
    Pump(Form(), 100);
  }
  // Records the tone and uses it; the row's file afterwards.
  void RecordTone(double level) {
    RecordingDriver driver(kCorrectCaption, [&](HWND window) {
      Click(window, ui::kRecordButtonId);
      EXPECT_TRUE(RunUnixScript(folder_.Path(), PlayTone(0.6, level)));
      Sleep(300);
      Click(window, ui::kRecordButtonId);
      ASSERT_TRUE(TakeReady(window)) << "no take";
      Click(window, IDOK);
    });
    PressCtrlR("Edit4");
    EXPECT_TRUE(driver.Finish()) << "the recording window did not close";
    Pump(Form(), 50);
  }
};

// The server must answer: the suite's script starts it.
TEST_F(VoiceRecordingTest, SoundServerAnswers) {
  const auto out = RunUnixScript(folder_.Path(), "pactl info");
  ASSERT_TRUE(out);
  EXPECT_NE(out->find(".monitor"), std::string::npos) << "[" << *out << "]";
}

// A quiet take and a loud one, each used into set 3's 正解音 of a set file
// in a hard-named folder: each becomes a new file beside the set file, the
// tone cut to its start and evened, the row names it, and applying the set
// makes maru1.wav that recording, in the window and by /apply of the saved
// set file; a pack saved then carries it.
TEST_F(VoiceRecordingTest, AToneRecordedAndUsedIsTheRowsFileTrimmedAndEvened) {
  const std::string setFolder = PathInFolder(folder_.Path(), kHardNames[0].bytes);
  CreateDirectoryA(setFolder.c_str(), nullptr);
  const std::string setFile = PathInFolder(setFolder, "3nen.nam");
  std::string emptySets;
  for (int line = 0; line < kSetCount * kFieldCount; ++line) emptySets += "\r\n";
  WriteBytes(setFile, emptySets);
  Open();
  DropOnForm(Form(), setFile);
  Pump(Form(), 50);
  SetWindowTextW(C("SpinEdit1"), L"3");
  Pump(Form(), 20);
  const std::string recordings = PathInFolder(setFolder, RecordingFolderName());
  struct Case {
    const char* what;
    double level;
    const char* name;
  };
  const std::string quietName = Ansi(L"セット3_正解音.wav"),
                    loudName = Ansi(L"セット3_正解音-2.wav");
  for (const Case c :
       {Case{"quiet", 0.01, quietName.c_str()}, Case{"loud", 0.7, loudName.c_str()}}) {
    RecordTone(c.level);
    const std::string field = RecordingFolderName() + "\\" + c.name;
    EXPECT_EQ(FieldBox(*form_, 2), field) << c.what;
    EXPECT_EQ(std::string(SetAt(3)[Field::CorrectSound].View()), field) << c.what;
    const std::string file = PathInFolder(recordings, c.name);
    ASSERT_TRUE(FileExists(file)) << c.what;
    const Heard heard = Hear(folder_.Path(), file);
    EXPECT_NEAR(heard.hz, 1000.0, 20.0) << c.what;
    EXPECT_NEAR(heard.lufs, kTakeLoudnessLufs, 1.0) << c.what;
    EXPECT_LE(heard.leadingSeconds, 0.020) << c.what;
    EXPECT_GT(heard.seconds, 0.99) << c.what;
    EXPECT_LT(heard.seconds, 1.10) << c.what << ": the silence after it cut";
    std::printf(
        "%s take (sine at %.3f of full scale after 0.6 s): %.1f LUFS, %.1f ms before the "
        "tone, %.3f s\n",
        c.what, c.level, heard.lufs, heard.leadingSeconds * 1000, heard.seconds);
  }
  PressGlyph(C("SpeedButton1"));
  Pump(Form(), 100);
  EXPECT_EQ(ReadBytes(folder_.Dir() + "maru1.wav"), ReadBytes(PathInFolder(recordings, loudName)));
  // Saved, the set file names it; /apply of set 3 from another folder makes
  // that recording maru1.wav there.
  PressAndChoose(C("Button10"), setFile);
  Pump(Form(), 50);
  const std::string room = PathInFolder(folder_.Path(), "room");
  CreateDirectoryA(room.c_str(), nullptr);
  std::wstring command =
      L"\"" + Wide(InBuildDir("efxtune.exe")) + L"\" /apply 3 \"" + Wide(setFile) + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  ASSERT_TRUE(CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                             Wide(room).c_str(), &startup, &process));
  EXPECT_EQ(WaitForSingleObject(process.hProcess, 60000), WAIT_OBJECT_0);
  DWORD exitCode = 99;
  GetExitCodeProcess(process.hProcess, &exitCode);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  EXPECT_EQ(exitCode, 0u);
  EXPECT_EQ(ReadBytes(PathInFolder(room, "maru1.wav")),
            ReadBytes(PathInFolder(recordings, loudName)));
  // Saved as a pack, it travels with the set.
  PressAndChoose(C("Button10"), PathInFolder(folder_.Path(), "travel.zip"));
  Pump(Form(), 50);
  CopyFileA(PathInFolder(recordings, loudName).c_str(),
            PathInFolder(folder_.Path(), "used.wav").c_str(), FALSE);
  const auto packed = RunUnixScript(
      folder_.Path(),
      "unzip -p travel.zip '*.wav' | md5sum | cut -c1-32\nmd5sum used.wav | cut -c1-32");
  ASSERT_TRUE(packed);
  ASSERT_EQ(packed->size(), 66u) << *packed;
  EXPECT_EQ(packed->substr(0, 32), packed->substr(33, 32)) << *packed;
}

// The server's sink, and with it the only source, taken away for a while;
// put back however the test ends.
class SinkAway {
 public:
  explicit SinkAway(std::string folder) : folder_(std::move(folder)) {}
  void Remove() { RunUnixScript(folder_, "pactl unload-module module-null-sink"); }
  ~SinkAway() {
    RunUnixScript(folder_,
                  "pactl list short modules | grep -q module-null-sink || "
                  "pactl load-module module-null-sink sink_name=efx rate=44100 channels=2 "
                  "norewinds=1\npactl set-default-sink efx\npactl set-default-source efx.monitor");
  }

 private:
  std::string folder_;
};

// No source at all: the box says so, at once or at the press of 録音 in the
// window (where the system still names a device), and nothing is written.
TEST_F(VoiceRecordingTest, NoDeviceIsToldAndNothingIsWritten) {
  SinkAway away(folder_.Path());
  away.Remove();
  Open();
  std::wstring seen;
  std::thread person([&] {
    HWND box = nullptr, window = nullptr;
    WaitUntil([&] {
      box = FindBox(kAppTitle);
      window = FindBox(kCorrectCaption.c_str());
      return box || window;
    });
    if (window && !box) {
      Click(window, ui::kRecordButtonId);
      WaitUntil([&] { return (box = FindBox(kAppTitle)) != nullptr; }, 5000);
    }
    if (box) {
      seen = TextOf(GetDlgItem(box, 0xFFFF));
      PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
      WaitUntil([&] { return !IsWindow(box); });
    }
    if (window) Click(window, IDCANCEL);
    std::printf("the box came %s\n", window ? "at the press of the record button" : "at once");
  });
  PressCtrlR("Edit4");
  person.join();
  EXPECT_EQ(seen, ui::kNoRecordingDevice);
  EXPECT_EQ(FieldBox(*form_, 2), std::string(SetAt(1)[Field::CorrectSound].View()));
  EXPECT_FALSE(FileExists(PathInFolder(folder_.Path(), RecordingFolderName())));
}

// A take heard on the meter, listened to and cancelled: the row and the folders are as
// they were. The window with its take is kept as a picture.
TEST_F(VoiceRecordingTest, CancelWritesNothing) {
  Open();
  const std::string before(SetAt(1)[Field::CorrectSound].View());
  const std::vector<std::string> files = FilesIn(folder_.Path());
  RecordingDriver driver(kCorrectCaption, [&](HWND window) {
    Click(window, ui::kRecordButtonId);
    // The meter moves with a steady tone and falls back once it stops.
    EXPECT_TRUE(RunUnixScript(folder_.Path(),
                              "pactl load-module module-sine sink=efx frequency=1000 >sine.id"));
    EXPECT_TRUE(WaitUntil(
        [&] { return SendMessageW(GetDlgItem(window, ui::kMeterId), PBM_GETPOS, 0, 0) > 0; }, 5000))
        << "the meter stood still";
    EXPECT_TRUE(RunUnixScript(folder_.Path(), "pactl unload-module $(cat sine.id)"));
    EXPECT_TRUE(WaitUntil(
        [&] { return SendMessageW(GetDlgItem(window, ui::kMeterId), PBM_GETPOS, 0, 0) == 0; },
        5000))
        << "the meter did not fall back";
    Click(window, ui::kRecordButtonId);
    ASSERT_TRUE(TakeReady(window));
    Click(window, ui::kListenButtonId);
    Sleep(400);
    const std::string dir = InBuildDir("screenshots");
    CreateDirectoryA(dir.c_str(), nullptr);
    RECT r;
    GetWindowRect(window, &r);
    EXPECT_TRUE(SaveScreenRect(r, dir + "\\record_window.bmp"));
    PostMessageW(window, WM_KEYDOWN, VK_ESCAPE, 0);
    Click(window, IDCANCEL);
  });
  PressCtrlR("Edit4");
  EXPECT_TRUE(driver.Finish());
  Pump(Form(), 50);
  EXPECT_EQ(std::string(SetAt(1)[Field::CorrectSound].View()), before);
  EXPECT_EQ(FieldBox(*form_, 2), before);
  std::vector<std::string> after = FilesIn(folder_.Path());
  std::erase_if(after, [](const std::string& name) {
    return name.rfind("script", 0) == 0 || name == "sine.id";
  });
  std::erase_if(after,
                [](const std::string& name) { return name.find(".wav") != std::string::npos; });
  EXPECT_EQ(after, files);
}

// The source goes away while a tone is heard: the box says the device
// stopped answering and that what was heard is kept; used, it is the file.
TEST_F(VoiceRecordingTest, ADeviceThatGoesAwayKeepsWhatWasHeard) {
  Open();
  SinkAway away(folder_.Path());
  SeenBox seen;
  RecordingDriver driver(kCorrectCaption, [&](HWND window) {
    BoxAnswerer box(kAppTitle, [&](HWND b) {
      seen.text = TextOf(GetDlgItem(b, 0xFFFF));
      PostMessageW(b, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    });
    Click(window, ui::kRecordButtonId);
    EXPECT_TRUE(RunUnixScript(folder_.Path(), PlayTone(0.2, 0.3)));
    away.Remove();
    EXPECT_TRUE(box.Finish()) << "no box";
    ASSERT_TRUE(TakeReady(window));
    Click(window, IDOK);
  });
  PressCtrlR("Edit4");
  EXPECT_TRUE(driver.Finish());
  Pump(Form(), 50);
  EXPECT_EQ(seen.text, std::wstring(ui::kRecordingDeviceGone) + L"\n\n" + ui::kRecordingKept);
  const std::string name = Ansi(L"セット1_正解音.wav");
  EXPECT_EQ(std::string(SetAt(1)[Field::CorrectSound].View()), RecordingFolderName() + "\\" + name);
  const Heard heard =
      Hear(folder_.Path(), PathInFolder(PathInFolder(folder_.Path(), RecordingFolderName()), name));
  EXPECT_NEAR(heard.hz, 1000.0, 20.0);
  EXPECT_GT(heard.seconds, 0.99);
}

// The sound dialog's button asks for a recording in its place: the recording
// window opens for the browse button's row, and the take used is the row's.
TEST_F(VoiceRecordingTest, TheSoundDialogsButtonRecordsIntoItsRow) {
  Open();
  const std::wstring wrongCaption = std::wstring(ui::kRecordCaptionStart) + L"誤答音";
  RecordingDriver recorder(wrongCaption, [&](HWND window) {
    Click(window, ui::kRecordButtonId);
    EXPECT_TRUE(RunUnixScript(folder_.Path(), PlayTone(0.2, 0.3)));
    Click(window, ui::kRecordButtonId);
    ASSERT_TRUE(TakeReady(window));
    Click(window, IDOK);
  });
  PressWithDialog(C("Button8"), [](HWND dialog) {
    HWND button = FindControl(dialog, ui::kRecordChoiceId);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(ControlText(button), ui::kRecordChoiceText);
    PostMessageW(GetParent(button), WM_COMMAND, MAKEWPARAM(ui::kRecordChoiceId, BN_CLICKED),
                 reinterpret_cast<LPARAM>(button));
  });
  EXPECT_TRUE(recorder.Finish()) << "no recording window";
  EXPECT_EQ(std::string(SetAt(1)[Field::WrongSound].View()),
            RecordingFolderName() + "\\" + Ansi(L"セット1_誤答音.wav"));
  EXPECT_EQ(FieldBox(*form_, 4), std::string(SetAt(1)[Field::WrongSound].View()));
}

}  // namespace
}  // namespace efx::test
