// Recording a sound row through the real window from the suite's own sound
// server: a tone played into its sink is what the microphone hears. The
// files are checked by sox and ffmpeg, not by the code that wrote them.
#include <windows.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <thread>

#include "form_actions.h"
#include "media/voice_take.h"
#include "model/recorded_sound.h"
#include "support/hard_names.h"
#include "support/unix_script.h"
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
// makes maru1.wav that recording.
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
}

}  // namespace
}  // namespace efx::test
