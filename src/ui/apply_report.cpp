// The apply report's text and box.
#include "ui/apply_report.h"

#include <algorithm>

#include "model/start_dir.h"
#include "system/ansi_text.h"
#include "ui/controls/error_report.h"
#include "ui/field_labels.h"

namespace efx::ui {
namespace {

// Picks between the picture and the sound wording for a file that was found but not understood; a
// field not named here counts as sound.
bool IsPicture(Field field) {
  return field == Field::CorrectImage || field == Field::WrongImage || field == Field::NormalImage;
}

// The sentence for one row's trouble. Unknown, like a value outside the enum, comes out of the
// switch to the general sentence at the end.
std::wstring Reason(const RowNotApplied& row) {
  switch (row.trouble) {
    case RowTrouble::NotFound:
      // A file name cannot hold a quotation mark, so a path such as "C:\a.bmp" typed with its
      // quotes is not found; the hint then says what to delete. The empty test comes first because
      // front() needs a character.
      if (!row.path.empty() && row.path.front() == '"') {
        return L"ファイルが見つかりません。名前の前後の「\"」を消してください。";
      }
      return L"ファイルが見つかりません。";
    case RowTrouble::SourceInUse:
      return L"ほかのプログラムがこのファイルを使っているため、読み取れません。";
    case RowTrouble::SourceUnreadable:
      return L"このファイルを読み取れません。";
    case RowTrouble::DestinationInUse:
      // Names row.applied, the file that is in use, and not row.path, which the row's heading
      // already shows.
      return L"ほかのプログラム（計算練習など）が " + AnsiToWide(row.applied) +
             L" を使っているため、入れ替えられません。そのプログラムを終わらせてから、"
             L"もう一度実行してください。";
    case RowTrouble::FolderNotWritable:
      // The folder named is StartDir, not the one row.path lies in.
      return L"フォルダー " + AnsiToWide(StartDir) + L" に書き込めません（読み取り専用です）。";
    case RowTrouble::DiskFull:
      return L"フォルダー " + AnsiToWide(StartDir) + L" のディスクがいっぱいです。";
    case RowTrouble::NotReadable:
      return IsPicture(row.field) ? L"このプログラムで読める絵ではありません。"
                                  : L"このプログラムで読める音ではありません。";
    case RowTrouble::NameTooLong:
      return L"ファイルの場所の名前が長すぎます。";
    case RowTrouble::FolderBusy:
      return L"ほかの効果変更が同じフォルダーに入れ替え中で、終わるのを待ちきれませんでした。";
    case RowTrouble::Unknown:
      break;
  }
  return L"入れ替えられませんでした。";
}

// The fields looked through for rows that did go in; one missing here would not count towards the
// closing sentence.
constexpr Field kPathFields[] = {Field::CorrectImage, Field::CorrectSound, Field::WrongImage,
                                 Field::WrongSound, Field::NormalImage};

}  // namespace

// The opening sentence is written even for an empty outcome, so callers test for that first, as
// ReportApplyOutcome does.
std::wstring ApplyReportText(const ApplyOutcome& outcome, const EffectSet& set) {
  std::wstring text = L"次の絵・音は入れ替えられませんでした。計算練習では前の絵・音のままです。\n";
  for (const RowNotApplied& row : outcome) {
    text += L"\n" + std::wstring(FieldLabelText(row.field)) + L"：" + AnsiToWide(row.path) +
            L"\n　→ " + Reason(row);
  }
  // Counts fields that hold a path and have no row in outcome. With three fields set and one of
  // them refused this gives 2, and the closing sentence is added; with all three refused it gives
  // 0. Empty fields are left out, or they would pass for applied.
  const auto applied = std::count_if(std::begin(kPathFields), std::end(kPathFields), [&](Field f) {
    return !set[f].View().empty() &&
           std::none_of(outcome.begin(), outcome.end(),
                        [f](const RowNotApplied& row) { return row.field == f; });
  });
  if (applied > 0) text += L"\n\nほかの絵・音は入れ替えました。";
  return text;
}

void ReportApplyOutcome(HWND owner, const ApplyOutcome& outcome, const EffectSet& set) {
  if (outcome.empty()) return;
  MessageBoxW(owner, ApplyReportText(outcome, set).c_str(), ApplicationTitle().c_str(),
              MB_OK | MB_ICONWARNING);
}

}  // namespace efx::ui
