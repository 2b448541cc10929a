// The question before a close, a load or initialise would lose work not yet
// saved.
#include "model/table_saved.h"
#include "ui/controls/save_question.h"
#include "ui/namset1.h"

namespace efx::ui {
namespace {

constexpr wchar_t kSaveCaption[] = L"保存の確認";
constexpr wchar_t kSaveQuestion[] =
    L"セットの変更が、まだ設定ファイルに保存されていません。\n保存しますか？";

}  // namespace

// Save runs the save button's own steps; a save cancelled or failed keeps
// the work, and whatever was asked for waits.
bool TForm1::SaveChangesFirst() {
  if (!TableUnsaved()) return true;
  switch (AskToSave(Handle(), kSaveCaption, kSaveQuestion)) {
    case SaveAnswer::Save:
      Button10Click();
      return !TableUnsaved();
    case SaveAnswer::DontSave:
      return true;
    case SaveAnswer::Cancel:
      break;
  }
  return false;
}

}  // namespace efx::ui
