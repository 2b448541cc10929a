// What the window tells about packs: a zip it will not open, the rows a
// saved pack does not carry, and the files a set file saved from one keeps.
#include <cstdint>
#include <string>

#include "pack/pack_open.h"
#include "pack/pack_save.h"
#include "pack/set_loading.h"
#include "setfile/unicode_set_file.h"
#include "system/ansi_text.h"
#include "ui/controls/error_report.h"
#include "ui/controls/warning_dialog.h"
#include "ui/field_labels.h"
#include "ui/namset1.h"

namespace efx::ui {
namespace {

constexpr std::size_t kMostRowsNamed = 15;

// Megabytes as Explorer counts them (1,048,576 bytes), rounded up.
std::wstring Megabytes(std::uint64_t bytes) {
  std::wstring digits = std::to_wstring((bytes + (1 << 20) - 1) >> 20);
  for (std::size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, L",");
  return digits + L" MB";
}

// The figures or the entry of the last refusal, after its reason.
std::wstring RefusalFacts(LoadOutcome outcome) {
  const PackRefusalFacts& facts = LastPackRefusal;
  if (outcome == LoadOutcome::NoRoomForPack) {
    return L"\n\n必要な空き: " + Megabytes(facts.needed) + L"\n今の空き: " + Megabytes(facts.free);
  }
  if (outcome == LoadOutcome::OversizedPack) return L"\n\n" + AnsiToWide(facts.entry);
  return {};
}

const wchar_t* RefusalText(LoadOutcome outcome) {
  switch (outcome) {
    case LoadOutcome::NoSetFileInPack:
      return L"このzipファイルには設定ファイル(*.nam)が入っていないため、読み込めません。";
    case LoadOutcome::SeveralSetFilesInPack:
      return L"このzipファイルには設定ファイル(*.nam)が2つ以上入っているため、"
             L"どれを読み込むか決められません。";
    case LoadOutcome::DamagedPack:
      return L"このzipファイルは壊れているため、読み込めません。";
    case LoadOutcome::NoRoomForPack:
      return L"このzipファイルの絵・音を取り出すとディスクの空きが残り少なくなるため、"
             L"読み込めません。";
    case LoadOutcome::OversizedPack:
      return L"このzipファイルの次の絵・音は、その種類のファイルとしては大きすぎるため、"
             L"読み込めません。";
    case LoadOutcome::Loaded:
    case LoadOutcome::NotOpened:
    case LoadOutcome::TimedOut:
      break;
  }
  return nullptr;
}

void ShowNotice(HWND owner, const std::wstring& text) {
  MessageBoxW(owner, text.c_str(), ApplicationTitle().c_str(), MB_OK | MB_ICONWARNING);
}

// One line a row, the first few of many.
std::wstring RowLines(const std::vector<FieldRow>& rows) {
  std::wstring lines;
  for (std::size_t i = 0; i < rows.size() && i < kMostRowsNamed; ++i) {
    const FieldRow& row = rows[i];
    lines += L"\nセット" + std::to_wstring(row.set) + L" " + FieldLabelText(row.field) + L": " +
             FieldSays(SetAt(row.set)[row.field]);
  }
  if (rows.size() > kMostRowsNamed) {
    lines += L"\nほか " + std::to_wstring(rows.size() - kMostRowsNamed) + L" か所";
  }
  return lines;
}

}  // namespace

// The file-name box already says "no file"; the box says why.
void TForm1::ReportRefusedPack(LoadOutcome outcome, const std::string& pack) {
  const wchar_t* reason = RefusalText(outcome);
  if (reason) ShowNotice(Handle(), AnsiToWide(pack) + L"\n\n" + reason + RefusalFacts(outcome));
}

void TForm1::ReportRowsLeftOut(const std::vector<FieldRow>& rows) {
  if (rows.empty()) return;
  ShowNotice(Handle(),
             L"次の絵・音はファイルが見つからないため、zipファイルに入れていません。"
             L"ほかのパソコンでは使えません。\n" +
                 RowLines(rows));
}

// Saved, the pack would be refused where it is opened.
void TForm1::ReportPackTooLarge(const PackTooLarge& tooLarge) {
  ShowNotice(Handle(), tooLarge.together
                           ? std::wstring(L"絵・音が合わせて4GB(ギガバイト)を超えるため、"
                                          L"zipファイルを作れません。")
                           : L"次の絵・音は、その種類のファイルとしては大きすぎるため、"
                             L"zipファイルに入れると、ほかのパソコンで読み込めません。"
                             L"zipファイルは作っていません。\n\n" +
                                 AnsiToWide(tooLarge.file));
}

bool TForm1::ConfirmDroppingRows(const std::vector<FieldRow>& rows) {
  if (rows.empty()) return true;
  const std::wstring text =
      L"次の絵・音は今のzipファイルに入っていますが、ファイルが見つからないため、"
      L"新しいzipファイルには入りません。上書きすると、これらは失われます。\n" +
      RowLines(rows) + L"\n\n上書きしてよろしいですか？";
  return ConfirmWarning(Handle(), ApplicationTitle().c_str(), text.c_str());
}

// The set file alone would name files in a folder that goes away.
void TForm1::ReportFilesCopied(const CopiedFiles& copied) {
  if (copied.count == 0) return;
  ShowNotice(Handle(), L"zipファイルから読み込んだ絵・音(" + std::to_wstring(copied.count) +
                           L"個)を、設定ファイルと同じ場所のフォルダー「" +
                           AnsiToWide(copied.folder) +
                           L"」にコピーしました。\n設定ファイルをほかの場所へ移すときは、"
                           L"このフォルダーも一緒に移してください。");
}

}  // namespace efx::ui
