/*
 * Holds the main window as a table of control rows, with its caption, application title, outer
 * bounds and default font beside it. Form1Layout hands out the whole table, and Form1RowIndex
 * turns a control's name into a position in that same table, so an index from the second is valid
 * in the first. Rows refer to their parent by name, and each panel stands before the rows that
 * name it, so a loop that creates them in order finds the parent already there. Nothing here
 * creates a window or changes after start-up.
 */
#include "ui/namset1_layout.h"

#include <array>
#include <stdexcept>
#include <string>

#include "ui/resource_ids.h"

namespace efx::ui {
namespace {

using K = ControlKind;
constexpr const wchar_t* kPGothic = L"ＭＳ Ｐゴシック";
constexpr const wchar_t* kGothic = L"ＭＳ ゴシック";
constexpr FontSpec kDefault{};
constexpr FontSpec kPG15{kPGothic, 15};
constexpr FontSpec kPG16{kPGothic, 16};
constexpr FontSpec kPG17{kPGothic, 17};
constexpr FontSpec kPG17Bold{kPGothic, 17, true};
constexpr FontSpec kG15{kGothic, 15};
// Marks the two labels of the warning beside the apply button, Label10 and Label11, which read as
// one sentence.
constexpr COLORREF kAqua = RGB(0, 255, 255);
constexpr const wchar_t* kBrowse = L"参照";
constexpr const wchar_t* kDefaultField = L"ﾃﾞﾌｫﾙﾄ";
// The way to the recording window, which no control of the layout shows.
constexpr const wchar_t* kRecordHint = L"Ctrl+R か右クリックで、先生の声を録音できます";

// Rows are written as position and size, while a RECT holds edges: At(368, 344, 89, 41) gives
// right 457 and bottom 385. Labels leave the size out and get an empty rectangle, with right equal
// to left and bottom equal to top.
constexpr RECT At(int left, int top, int width = 0, int height = 0) {
  return {left, top, left + width, top + height};
}

// Rows in the order of creation; within a parent, tab order decides the
// order of keyboard navigation.
const std::array kRows = {
    // name, kind, parent, bounds, text, font, tab, hint, glyph, background
    ControlRow{"Button1", K::PushButton, nullptr, At(368, 344, 89, 41), L"おしまい", kPG17Bold, 0,
               L"プログラムを終わります"},
    ControlRow{"SpeedButton2", K::GlyphButton, nullptr, At(504, 344, 41, 41), L"", kDefault, kNoTab,
               L"ヘルプ", EFX_IDB_HELP_GLYPH},
    ControlRow{"Panel1", K::Panel, nullptr, At(16, 8, 537, 65), L"", kDefault, 1},
    ControlRow{"Button3", K::PushButton, "Panel1", At(8, 8, 49, 41), L"初期化", kDefault, 0,
               L"設定ファイルを新しく作ります"},
    ControlRow{"Button4", K::PushButton, "Panel1", At(64, 8, 49, 41), L"読込み", kDefault, 1,
               L"設定ファイルをディスクから読み込みます"},
    ControlRow{"Label7", K::Label, "Panel1", At(128, 8), L"設定ファイル名", kDefault, kNoTab},
    ControlRow{"Edit1", K::ReadOnlyEdit, "Panel1", At(128, 32, 345, 23), L"Edit1", kPG15, 2,
               L"現在の設定ファイル名"},
    ControlRow{"Button10", K::PushButton, "Panel1", At(480, 8, 49, 41), L"書込み", kDefault, 3,
               L"設定ファイルをディスクに保存します"},
    ControlRow{"Panel2", K::Panel, nullptr, At(16, 80, 537, 249), L"", kDefault, 2},
    ControlRow{"Label1", K::Label, "Panel2", At(40, 16), L"セット名", kPG17, kNoTab},
    ControlRow{"Label2", K::Label, "Panel2", At(40, 48), L"正解画像", kPG17, kNoTab},
    ControlRow{"Label3", K::Label, "Panel2", At(40, 80), L"正解音", kPG17, kNoTab},
    ControlRow{"Label4", K::Label, "Panel2", At(40, 112), L"誤答画像", kPG17, kNoTab},
    ControlRow{"Label5", K::Label, "Panel2", At(40, 144), L"誤答音", kPG17, kNoTab},
    ControlRow{"Label6", K::Label, "Panel2", At(40, 176), L"通常画像", kPG17, kNoTab},
    ControlRow{"Edit2", K::Edit, "Panel2", At(112, 16, 305, 23), L"Edit2", kG15, 0,
               L"この組み合わせの名前をつけます"},
    ControlRow{"Edit3", K::Edit, "Panel2", At(112, 48, 305, 23), L"Edit3", kG15, 1},
    ControlRow{"Edit4", K::Edit, "Panel2", At(112, 80, 305, 23), L"Edit4", kG15, 2, kRecordHint},
    ControlRow{"Edit5", K::Edit, "Panel2", At(112, 112, 305, 23), L"Edit5", kG15, 3},
    ControlRow{"Edit6", K::Edit, "Panel2", At(112, 144, 305, 23), L"Edit6", kG15, 4, kRecordHint},
    ControlRow{"Edit7", K::Edit, "Panel2", At(112, 176, 305, 23), L"Edit7", kG15, 5},
    ControlRow{"Button5", K::PushButton, "Panel2", At(432, 48, 41, 17), kBrowse, kDefault, 6},
    ControlRow{"Button6", K::PushButton, "Panel2", At(432, 80, 41, 17), kBrowse, kDefault, 7},
    ControlRow{"Button7", K::PushButton, "Panel2", At(432, 112, 41, 17), kBrowse, kDefault, 8},
    ControlRow{"Button8", K::PushButton, "Panel2", At(432, 144, 41, 17), kBrowse, kDefault, 9},
    ControlRow{"Button9", K::PushButton, "Panel2", At(432, 176, 41, 17), kBrowse, kDefault, 10},
    ControlRow{"Label9", K::Label, "Panel2", At(8, 200), L"セット選択", kDefault, kNoTab},
    ControlRow{"SpinEdit1", K::SpinEdit, "Panel2", At(16, 216, 41, 24), L"1", kPG15, 11,
               L"20セットを切り替えます"},
    ControlRow{"Button11", K::PushButton, "Panel2", At(488, 16, 41, 17), kDefaultField, kDefault,
               12},
    ControlRow{"Button12", K::PushButton, "Panel2", At(488, 48, 41, 17), kDefaultField, kDefault,
               13},
    ControlRow{"Button13", K::PushButton, "Panel2", At(488, 80, 41, 17), kDefaultField, kDefault,
               14},
    ControlRow{"Button14", K::PushButton, "Panel2", At(488, 112, 41, 17), kDefaultField, kDefault,
               15},
    ControlRow{"Button15", K::PushButton, "Panel2", At(488, 144, 41, 17), kDefaultField, kDefault,
               16},
    ControlRow{"Button16", K::PushButton, "Panel2", At(488, 176, 41, 17), kDefaultField, kDefault,
               17},
    ControlRow{"Button17", K::PushButton, "Panel2", At(424, 208, 105, 25), L"セットをﾃﾞﾌｫﾙﾄに",
               kDefault, 18},
    ControlRow{"Panel3", K::Panel, nullptr, At(16, 336, 241, 65), L"", kDefault, 3},
    ControlRow{"SpeedButton1", K::GlyphButton, "Panel3", At(16, 8, 49, 49), L"", kDefault, kNoTab,
               L"このセットに決めます", EFX_IDB_APPLY_GLYPH},
    ControlRow{"label8", K::Label, "Panel3", At(72, 8), L"←現在のセットで実行", kPG16, kNoTab},
    ControlRow{"Label10", K::Label, "Panel3", At(80, 32), L"ファイルが使用中だと", kDefault, kNoTab,
               nullptr, 0, kAqua},
    ControlRow{"Label11", K::Label, "Panel3", At(160, 48), L"失敗します。", kDefault, kNoTab,
               nullptr, 0, kAqua},
};
// The array takes its length from its initialisers, so a row added or removed without changing the
// count in the header stops the build here.
static_assert(kRows.size() == kForm1ControlCount);

}  // namespace

// A const at namespace scope is local to its file unless declared extern first. The declarations
// in the included header are what let other files link to these four.
const wchar_t kForm1Caption[] = L"計算練習の各種効果設定ユーティリティ Ver 1.20 R2";
const wchar_t kApplicationTitle[] = L"計算練習効果変更";
// The edges come out as 5, 12, 578 and 447. Title bar and frame are taken from the 573 by 435, and
// what remains has to hold the panels, which reach 553 to the right and 401 down.
const RECT kForm1Bounds = At(5, 12, 573, 435);
const FontSpec kForm1Font{kPGothic, 12};

// The span points into the static table, so it may be kept and costs no copy.
std::span<const ControlRow> Form1Layout() {
  return kRows;
}

// Searches from the top and compares exactly, case included: "Edit1" gives 6 and "label8" gives
// 37, but "Label8" is not found, because that row is spelt with a small l.
int Form1RowIndex(std::string_view name) {
  for (size_t i = 0; i < kRows.size(); ++i) {
    if (name == kRows[i].name) return static_cast<int>(i);
  }
  // There is no -1 for a caller to test: an unknown name throws, with the name in the message.
  throw std::invalid_argument("no control " + std::string(name));
}

}  // namespace efx::ui
