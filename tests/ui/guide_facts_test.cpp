// What the guide the program shows and docs/README-ja.txt tell teachers and
// the school's IT staff, held against the program: each fact's words are made
// from what the code names or does, and both texts must say them, so a change
// on either side fails here.
#include <windows.h>
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "controls/media_fixtures.h"
#include "form_actions.h"
#include "media/drill_file.h"
#include "media/media_kind.h"
#include "model/apply_set.h"
#include "model/effect_set.h"
#include "setfile/set_file.h"
#include "model/start_dir.h"
#include "startup/apply_run.h"
#include "startup/last_file_record.h"
#include "startup/startup.h"
#include "support/test_media.h"
#include "system/ansi_path.h"
#include "system/app_error.h"
#include "ui/controls/picture_popup.h"
#include "ui/controls/spin_edit.h"
#include "ui/guide_text.h"
#include "ui/namset1_layout.h"
#include "ui/wait_texts.h"

// A new kind of media must be named here before this file builds again.
#pragma GCC diagnostic error "-Wswitch"

namespace efx::test {
namespace {

// Blanks and line ends go: README-ja.txt wraps its lines where they grow long.
std::wstring Squeezed(std::wstring_view text) {
  std::wstring squeezed;
  for (wchar_t c : text) {
    if (c != L' ' && c != L'\r' && c != L'\n' && c != L'\t' && c != L'\x3000') squeezed += c;
  }
  return squeezed;
}

std::wstring Utf8File(const std::string& path) {
  const std::string bytes = ReadBytes(path);
  const int size = static_cast<int>(bytes.size());
  std::wstring text(MultiByteToWideChar(CP_UTF8, 0, bytes.data(), size, nullptr, 0), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, bytes.data(), size, text.data(), static_cast<int>(text.size()));
  return text;
}

struct Guide {
  const char* name;
  std::wstring text;  // squeezed
};

const std::vector<Guide>& Guides() {
  static const std::vector<Guide> guides = {
      {"the guide (guide_text.h)", Squeezed(ui::kGuideText)},
      {"README-ja.txt", Squeezed(Utf8File(InBuildDir("docs/README-ja.txt")))}};
  return guides;
}

void ExpectBothSay(const std::wstring& phrase) {
  for (const Guide& guide : Guides()) {
    EXPECT_NE(guide.text.find(Squeezed(phrase)), std::wstring::npos)
        << guide.name << " does not say: " << phrase;
  }
}

const ui::ControlRow& Row(std::string_view name) {
  return ui::Form1Layout()[static_cast<std::size_t>(ui::Form1RowIndex(name))];
}

std::wstring Label(std::string_view name) {
  return Row(name).text;
}

// The label of each path box, in field order after the set's name.
std::wstring FieldLabel(Field field) {
  static const char* const kLabels[kFieldCount] = {"Label1", "Label2", "Label3",
                                                   "Label4", "Label5", "Label6"};
  return Label(kLabels[static_cast<int>(field)]);
}

constexpr Field kPathFields[] = {Field::CorrectImage, Field::CorrectSound, Field::WrongImage,
                                 Field::WrongSound, Field::NormalImage};

DrillMedia MediaOf(Field field) {
  return field == Field::CorrectSound || field == Field::WrongSound ? DrillMedia::Sound
                                                                    : DrillMedia::Picture;
}

std::wstring Seconds(std::chrono::milliseconds limit) {
  return std::to_wstring(std::chrono::duration_cast<std::chrono::seconds>(limit).count());
}

// Set 1 naming only these files; everything else empty.
void OnlyInSetOne(const std::map<Field, std::string>& files) {
  for (FieldText& field : SetAt(1).fields) field.Assign("");
  for (const auto& [field, path] : files) SetAt(1)[field].Assign(path);
  CurrentSet = 1;
}

TEST(GuideFactsTest, NameTheProgramAndItsWindowAsTheyAre) {
  ExpectBothSay(std::wstring(L"このプログラムの名前は「") + ui::kApplicationTitle +
                L"」、ウィンドウの題名は「" + ui::kForm1Caption + L"」です");
  EXPECT_EQ(std::wstring(ui::kGuideTitle).find(ui::kApplicationTitle), 0u);
}

// The selector steps through 1 to the last set: set 0, the template, is never
// shown.
TEST(GuideFactsTest, CountTheSetsAndTheTemplateAsTheTableHoldsThem) {
  const ui::SpinEditSpec selector;
  EXPECT_EQ(selector.minimum, 1);
  EXPECT_EQ(selector.maximum, kSetCount - 1);
  const std::wstring last = std::to_wstring(selector.maximum);
  ExpectBothSay(L"「セット選択」の数字で、直したいセット（1から" + last + L"）を選びます");
  ExpectBothSay(L"1から" + last + L"のセットのほかに、ひな形のセット0が入っています");
  ExpectBothSay(L"全部で" + std::to_wstring(kSetCount) + L"のセットです");
  ExpectBothSay(L"番号は0から" + last + L"、0はひな形");
}

TEST(GuideFactsTest, TheInitialiseButtonIsExplainedUnderItsOwnHint) {
  const ui::ControlRow& button = Row("Button3");
  ExpectBothSay(L"「" + std::wstring(button.text) + L"」（マウスを乗せると「" + button.hint +
                L"」と出ます）は、新しい設定ファイルを作り始めるボタンです");
  ExpectBothSay(std::wstring(L"「") + Row("Button17").text + L"」を押してから、緑の▶のボタン");
}

TEST(GuideFactsTest, TheExitCodesAreTheOnesApplyGives) {
  const std::pair<int, const wchar_t*> codes[] = {
      {kExitAllApplied, L"名前のある欄のファイルを、すべてコピーできた"},
      {kExitPartlyApplied, L"コピーできなかったファイルがある。その欄は前のファイルのまま"},
      {kExitNothingDone, L"何もしなかった。わけ：番号がない・0から"},
  };
  for (const auto& [code, meaning] : codes) ExpectBothSay(std::to_wstring(code) + L"…" + meaning);
  ExpectBothSay(L"設定ファイルを開くのは" + Seconds(kSetFileOpenLimit) + L"秒まで");
  ExpectBothSay(Seconds(kSetFileOpenLimit) + L"秒待っても開けない");
  ExpectBothSay(L"実行全体は" + std::to_wstring(kApplyLimitSeconds) +
                L"秒までで、最後に/limit秒数（1から" + std::to_wstring(kLongestApplyLimitSeconds) +
                L"）を付けると変えられます");
  ExpectBothSay(L"ウィンドウからの実行が終わるのを待ってから実行します");
  ExpectBothSay(L"起動したときに" + Seconds(kStartFileOpenLimit) + L"秒以内に開けなかったときも");
}

TEST(GuideFactsTest, TheBoxShowsTheFailureTextsTheTextsExplain) {
  const std::wstring box = L"「" + Label("Label7") + L"」に";
  ExpectBothSay(box + Wide(kNoFile) + L"と出る");
  ExpectBothSay(box + Wide(kSaveFailed) + L"と出る");
}

// The words a teacher finds in a box named as the texts name it.
TEST(GuideFactsTest, TheDefaultsAreTheDrillsOwnNames) {
  SetTableArray table;
  FillWithDefaults(table);
  ExpectBothSay(L"（" + FieldLabel(Field::CorrectImage) + L"なら" +
                Wide(std::string(table[0][Field::CorrectImage].View())) + L"）");
  std::wstring boxes;
  for (Field field : kPathFields) boxes += (boxes.empty() ? L"" : L"・") + FieldLabel(field);
  ExpectBothSay(boxes + L"の" + std::to_wstring(std::size(kPathFields)) + L"つの欄");
}

// The record's failure, as a teacher meets it: a read-only teacher.ini.
TEST(GuideFactsTest, TheRecordsFailureIsTheBoxTheTextsQuote) {
  ScratchFolder folder;
  StartDir = folder.Dir();
  const std::string record = folder.Dir() + "teacher.ini";
  WriteBytes(record, "");
  ASSERT_TRUE(SetFileAttributesA(record.c_str(), FILE_ATTRIBUTE_READONLY));
  std::wstring message;
  try {
    WriteLastFileRecord();
  } catch (const AppError& error) {
    message = error.Message();
  }
  ASSERT_EQ(message.find(Wide(record)), 0u) << message;
  ExpectBothSay(L"「…" + message.substr(Wide(record).size()) + L"」と出て終われない");
}

// Opened on a file (Open with, a drop on the icon), the window writes beside
// efxtune.exe; every other start writes into its working folder.
TEST(GuideFactsTest, TheFolderWrittenIsTheOneTheTextsName) {
  ScratchFolder folder;
  char program[MAX_PATH];
  ASSERT_GT(GetModuleFileNameA(nullptr, program, MAX_PATH), 0u);
  StartUp(std::string());
  EXPECT_EQ(StartDir, std::string(FolderPart(program)));
  ExpectBothSay(
      L"アイコンへのドラッグ、リンク先で設定ファイルを指定したショートカット）…"
      L"efxtune.exeのあるフォルダー");
  StartUp();
  EXPECT_EQ(StartDir, folder.Dir());
  ExpectBothSay(L"efxtuneが起動したときの作業フォルダー（ショートカットの「作業フォルダー」）");
  ExpectBothSay(
      L"このときも、▶でコピーされる5つのファイルとteacher.iniはefxtune.exeのあるフォルダーに"
      L"入ります");
}

// What a teacher's format is called in the texts; every kind the media code
// tells apart is named here.
const wchar_t* FormatWord(MediaKind kind) {
  switch (kind) {
    case MediaKind::Other:
      return nullptr;
    case MediaKind::Png:
      return L"PNG";
    case MediaKind::Jpeg:
      return L"JPEG";
    case MediaKind::Gif:
      return L"GIF";
    case MediaKind::Mp3:
      return L"MP3";
    case MediaKind::Mp4:
      return L"M4A";
    case MediaKind::Asf:
      return L"WMA";
    case MediaKind::Flac:
      return L"FLAC";
    case MediaKind::Ogg:
      return L"Ogg";
  }
  return nullptr;
}

struct FormatFile {
  MediaKind kind;
  DrillMedia media;
  std::string file;  // in the test media; empty: written by the test
};

// Converted pictures, then sounds, as the texts list them; each kind by a
// file of its own.
TEST(GuideFactsTest, TheFormatsListedAsConvertedAreTheOnesApplyConverts) {
  ScratchFolder folder;
  // No Ogg among the test media: its signature is what sorts it.
  WriteBytes(folder.Dir() + "tone.ogg", std::string("OggS\0\x02", 6) + std::string(200, '\0'));
  const FormatFile files[] = {
      {MediaKind::Png, DrillMedia::Picture, TestMedia("alpha.png")},
      {MediaKind::Jpeg, DrillMedia::Picture, TestMedia("photo.jpg")},
      {MediaKind::Gif, DrillMedia::Picture, TestMedia("anim.gif")},
      {MediaKind::Mp3, DrillMedia::Sound, TestMedia("mono.mp3")},
      {MediaKind::Mp4, DrillMedia::Sound, TestMedia("voice.m4a")},
      {MediaKind::Asf, DrillMedia::Sound, TestMedia("rip.wma")},
      {MediaKind::Flac, DrillMedia::Sound, TestMedia("tone.flac")},
      {MediaKind::Ogg, DrillMedia::Sound, folder.Dir() + "tone.ogg"},
  };
  std::wstring pictures, sounds, pictureWords;
  std::set<MediaKind> named;
  for (const FormatFile& f : files) {
    SCOPED_TRACE(FormatWord(f.kind));
    const bool converted =
        f.media == DrillMedia::Picture ? IsConvertiblePicture(f.kind) : IsConvertibleSound(f.kind);
    EXPECT_TRUE(converted);
    EXPECT_TRUE(NeedsTurning(f.file, f.media)) << f.file;
    std::wstring& list = f.media == DrillMedia::Picture ? pictures : sounds;
    list += (list.empty() ? L"" : L"・") + std::wstring(FormatWord(f.kind));
    if (f.media == DrillMedia::Picture) pictureWords += L"、" + std::wstring(FormatWord(f.kind));
    named.insert(f.kind);
  }
  for (MediaKind kind : {MediaKind::Png, MediaKind::Jpeg, MediaKind::Gif, MediaKind::Mp3,
                         MediaKind::Mp4, MediaKind::Asf, MediaKind::Flac, MediaKind::Ogg}) {
    const bool converted = IsConvertiblePicture(kind) || IsConvertibleSound(kind);
    EXPECT_EQ(named.count(kind) == 1, converted) << FormatWord(kind);
  }
  ExpectBothSay(pictures + L"の絵と、" + sounds + L"の音は、緑の▶のボタンで実行したときに");
  ExpectBothSay(L"絵：ビットマップ（.bmp）" + pictureWords);
  ExpectBothSay(L"M4A・WMA・FLAC・Oggの変換にはWindowsのメディア機能を使います");
}

// The five files, each named by the box it comes from; what the drill reads
// as it stands is copied byte for byte, a bitmap larger than the screen too.
TEST(GuideFactsTest, TheFiveFilesAndTheCopiedFormatsAreAsApplyWritesThem) {
  ScratchFolder folder;
  StartDir = folder.Dir();
  const std::string sources = folder.Dir() + "sources\\";
  ASSERT_TRUE(CreateDirectoryA(sources.c_str(), nullptr));
  const std::string bitmap = BitmapBytes(GetSystemMetrics(SM_CXSCREEN) + 10, 2);
  const std::string wave = WaveBytes(50);
  WriteBytes(sources + "large.bmp", bitmap);
  WriteBytes(sources + "tone.wav", wave);
  WriteBytes(sources + "tune.mid", MidiBytes());
  std::map<Field, std::string> names;
  for (Field field : kPathFields) {
    SCOPED_TRACE(static_cast<int>(field));
    const bool sound = MediaOf(field) == DrillMedia::Sound;
    for (const std::string& source : sound ? std::vector<std::string>{"tone.wav", "tune.mid"}
                                           : std::vector<std::string>{"large.bmp"}) {
      for (const std::string& name : FilesIn(folder.Dir())) {
        if (name != "sources") DeleteFileA((folder.Dir() + name).c_str());
      }
      OnlyInSetOne({{field, sources + source}});
      ASSERT_TRUE(ApplyCurrentSet());
      const std::vector<std::string> written = FilesIn(folder.Dir());
      ASSERT_EQ(written.size(), 2u) << "one file besides the sources";
      const std::string& name = written[0] == "sources" ? written[1] : written[0];
      EXPECT_TRUE(ReadBytes(folder.Dir() + name) == ReadBytes(sources + source)) << source;
      if (source != "tune.mid") names[field] = name;
      EXPECT_EQ(names[field], name) << "a MIDI file goes where a wave file goes";
    }
    ExpectBothSay(Wide(names[field]) + L"（" + FieldLabel(field) + L"）");
  }
  ExpectBothSay(
      L"ビットマップ（.bmp）とWAVE（.wav）は、そのままコピーします。大きいビットマップも"
      L"縮めません");
  ExpectBothSay(L"MIDI（.mid）もそのままコピーするので、中身はMIDIのまま、名前は" +
                Wide(names[Field::CorrectSound]) + L"や" + Wide(names[Field::WrongSound]) +
                L"になります");
}

// The number the texts give, and a name of exactly that many bytes applies
// where one more does not.
TEST(GuideFactsTest, TheLongestPathIsTheOneApplyTakes) {
  std::set<int> limits;
  for (const Guide& guide : Guides()) {
    for (std::size_t at = 0; (at = guide.text.find(L"半角", at)) != std::wstring::npos; ++at) {
      const std::size_t digits = at + 2;
      const std::size_t end = guide.text.find(L"文字", digits);
      ASSERT_NE(end, std::wstring::npos);
      limits.insert(std::stoi(guide.text.substr(digits, end - digits)));
    }
  }
  ASSERT_EQ(limits.size(), 1u) << "the texts give no single limit";
  const int limit = *limits.begin();
  ExpectBothSay(L"半角" + std::to_wstring(limit) + L"文字（全角ならおよそ" +
                std::to_wstring(limit / 2) + L"文字）");
  ScratchFolder folder;
  StartDir = folder.Dir();
  for (int bytes : {limit, limit + 1}) {
    SCOPED_TRACE(bytes);
    const std::string head = folder.Dir() + "p";
    ASSERT_LT(head.size() + 4, static_cast<std::size_t>(bytes));
    const std::string path = head + std::string(bytes - head.size() - 4, 'a') + ".bmp";
    WriteBytes(path, BitmapBytes(4, 4));
    DeleteFileA((folder.Dir() + "maru1.bmp").c_str());
    OnlyInSetOne({{Field::CorrectImage, path}});
    EXPECT_EQ(ApplyCurrentSet(), bytes == limit);
    EXPECT_EQ(FileExists(folder.Dir() + "maru1.bmp"), bytes == limit);
  }
}

using GuideFactsFormTest = FormTest;

// The filters the real dialogs offer, in order.
std::vector<std::wstring> OfferedFilters(HWND button) {
  std::vector<std::wstring> filters;
  PressWithDialog(button, [&](HWND dialog) {
    filters = FilterNames(dialog);
    Cancel(dialog);
  });
  return filters;
}

std::wstring FilterListing(const std::vector<std::wstring>& filters, const wchar_t* pattern) {
  for (const std::wstring& filter : filters) {
    if (filter.find(pattern) != std::wstring::npos) return filter;
  }
  return {};
}

TEST_F(GuideFactsFormTest, TheDialogTypesTheTextsNameAreOffered) {
  Open();
  const std::vector<std::wstring> sounds = OfferedFilters(C("Button6"));
  const std::vector<std::wstring> pictures = OfferedFilters(C("Button5"));
  const std::vector<std::wstring> sets = OfferedFilters(C("Button4"));
  ASSERT_FALSE(sounds.empty() || pictures.empty() || sets.empty());
  ExpectBothSay(L"「参照」のダイアログは、「ファイルの種類」が「" + pictures[0] + L"」「" +
                sounds[0] + L"」で開き");
  ExpectBothSay(L"「読込み」と「書込み」は「" + sets[0] + L"」で開き");
  EXPECT_EQ(sets, OfferedFilters(C("Button10")));
}

// Each key the texts name does what they say, on the real window.
TEST_F(GuideFactsFormTest, TheKeysDoWhatTheTextsSay) {
  const std::string picture = folder_.Dir() + "pic.bmp";
  WriteBytes(picture, BitmapBytes(8, 6));
  Open();
  SetWindowTextA(C("Edit3"), picture.c_str());
  // No other row names a file, so that F5's apply has none to report.
  for (const char* box : {"Edit4", "Edit5", "Edit6", "Edit7"}) SetWindowTextA(C(box), "");
  const auto popup = [this] {
    for (HWND w = nullptr; (w = FindWindowExW(nullptr, w, ui::kPicturePopupClass, nullptr));) {
      if (GetWindow(w, GW_OWNER) == Form() && IsWindowVisible(w)) return w;
    }
    return HWND{};
  };
  const auto guideWindow = [] {
    HWND guide = FindWindowW(nullptr, ui::kGuideTitle);
    DWORD pid = 0;
    if (guide) GetWindowThreadProcessId(guide, &pid);
    return pid == GetCurrentProcessId() ? guide : nullptr;
  };
  struct Key {
    const wchar_t* phrase;
    WORD key;
    const char* focus;
    std::function<bool()> done;
  };
  const Key keys[] = {
      {L"F5キーは、どこからでも緑の▶のボタンと同じです", VK_F5, "Edit2",
       [this] { return FileExists(folder_.Dir() + "maru1.bmp"); }},
      {L"キーボードでは、欄でF4キーを押しても同じです", VK_F4, "Edit3",
       [&] { return popup() != nullptr; }},
      {L"大きさで出ます。画面より大きい絵は、画面に収まるように縮めて出します。Escキーで閉じます",
       VK_ESCAPE, nullptr, [&] { return popup() == nullptr; }},
      {L"F1キーか、右下の青い?のボタンで", VK_F1, "Button1",
       [&] { return guideWindow() != nullptr; }},
  };
  for (const Key& k : keys) {
    ExpectBothSay(k.phrase);
    // Escape goes to the picture, which F4 made the active window.
    if (k.focus) {
      SetForegroundWindow(Form());
      SetFocus(C(k.focus));
    }
    PressKey(Form(), k.key);
    EXPECT_TRUE(WaitUntil(
        [&] {
          Pump(Form(), 10);
          return k.done();
        },
        5000))
        << k.phrase;
  }
  if (HWND guide = guideWindow()) DestroyWindow(guide);
}

// Words a teacher sees that are Windows' own, not the program's.
const wchar_t* const kWindowsWords[] = {
    L"プロパティ",
    L"ブロックの解除",
    L"OK",
    L"送る",
    L"デスクトップ(ショートカットを作成)",
    L"作業フォルダー",
    L"プログラムから開く",
    L"管理者として実行",
    L"ファイルの種類",
    L"名前を付けて保存",
    L"C:\\ProgramFiles",
    L"C:\\ProgramFiles(x86)",
};

// The type that packs add to the set-file dialogs.
const wchar_t kPackType[] = L"セットファイルと絵・音(*.zip)";

// Every 「word」 the texts quote is the window's own (a control's text or
// hint, the titles, a dialog's file type, an error box) or Windows' own,
// or a heading of the texts.
TEST_F(GuideFactsFormTest, EveryQuotedWordIsOneTheTeacherSees) {
  Open();
  std::set<std::wstring> seen = {Squeezed(ui::kForm1Caption), ui::kApplicationTitle};
  for (const ui::ControlRow& row : ui::Form1Layout()) {
    if (row.text) seen.insert(Squeezed(row.text));
    if (row.hint) seen.insert(Squeezed(row.hint));
  }
  for (const char* button : {"Button4", "Button5", "Button6", "Button10"}) {
    for (const std::wstring& filter : OfferedFilters(C(button))) seen.insert(Squeezed(filter));
  }
  for (const wchar_t* word : kWindowsWords) seen.insert(word);
  for (const wchar_t* word : ui::kWaitTexts) seen.insert(Squeezed(word));
  // The save question's buttons, which an unsaved edit and 初期化 bring.
  {
    SetWindowTextA(C("Edit2"), "unsaved");
    BoxAnswerer reader(kSaveQuestionCaption, [&](HWND box) {
      for (int id : {IDYES, IDNO, IDCANCEL}) seen.insert(Squeezed(TextOf(GetDlgItem(box, id))));
      AnswerWith(IDCANCEL)(box);
    });
    Press(C("Button3"));
    EXPECT_TRUE(reader.Finish());
  }
  // The record's failure box, made as the texts quote it.
  {
    const std::string record = folder_.Dir() + "teacher.ini";
    WriteBytes(record, "");
    SetFileAttributesA(record.c_str(), FILE_ATTRIBUTE_READONLY);
    try {
      WriteLastFileRecord();
    } catch (const AppError& error) {
      seen.insert(L"…" + Squeezed(error.Message().substr(Wide(record).size())));
    }
  }
  for (const Guide& guide : Guides()) {
    SCOPED_TRACE(guide.name);
    for (std::size_t open = 0; (open = guide.text.find(L'「', open)) != std::wstring::npos;) {
      const std::size_t close = guide.text.find(L'」', open);
      ASSERT_NE(close, std::wstring::npos);
      const std::wstring word = guide.text.substr(open + 1, close - open - 1);
      const bool heading = guide.text.find(L"■" + word) != std::wstring::npos ||
                           guide.text.find(L"【" + word + L"】") != std::wstring::npos;
      EXPECT_TRUE(seen.count(word) == 1 || heading) << "「" << word << "」 is nowhere to be seen";
      open = close;
    }
  }
}

// The set-file dialogs offer the type the recipes name.
TEST_F(GuideFactsFormTest, PackTypeIsOfferedWhereTheTextsSay) {
  Open();
  const std::vector<std::wstring> saveTypes = OfferedFilters(C("Button10"));
  const std::vector<std::wstring> loadTypes = OfferedFilters(C("Button4"));
  ASSERT_EQ(saveTypes.size(), 4u);
  EXPECT_EQ(saveTypes[3], kPackType);
  EXPECT_EQ(FilterListing(loadTypes, L"*.zip"), kPackType);
  ExpectBothSay(std::wstring(L"「書込み」で、「ファイルの種類」を「") + kPackType +
                L"」にして保存します");
  ExpectBothSay(std::wstring(L"（「ファイルの種類」を「") + kPackType + L"」にします）");
  ExpectBothSay(L"/apply3\\\\server\\share\\set.zip");
}

}  // namespace
}  // namespace efx::test
