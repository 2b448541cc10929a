// A picture, a sound or a zip chosen or dropped as a set file is refused.
#include "ui/set_file_refusal.h"

#include "system/ansi_text.h"
#include "ui/controls/error_report.h"

namespace efx::ui {

void ReportNotASetFile(HWND owner, const std::string& path) {
  const std::wstring text =
      AnsiToWide(path) +
      L"\n\nこのファイルは設定ファイル（.nam）ではありません（絵・音・zip などの"
      L"ファイルです）。読み込みませんでした。今のセットはそのままです。";
  MessageBoxW(owner, text.c_str(), ApplicationTitle().c_str(), MB_OK | MB_ICONWARNING);
}

}  // namespace efx::ui
