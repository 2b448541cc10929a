/*
 * Keeps the application's title and shows errors in a message box captioned with it.
 * ReportCurrentException picks the words by the exception's type and passes them to
 * ShowErrorReport.
 */
#include "ui/controls/error_report.h"

#include "system/ansi_text.h"
#include "system/app_error.h"
#include "ui/controls/io_error_words.h"
#include "ui/controls/window.h"

namespace efx::ui {
namespace {

// Made on first use, so it exists whenever it is asked for; empty until a title is set.
std::wstring& TitleStore() {
  static std::wstring title;
  return title;
}

}  // namespace

void SetApplicationTitle(std::wstring title) {
  TitleStore() = std::move(title);
}

const std::wstring& ApplicationTitle() {
  return TitleStore();
}

void ShowErrorReport(std::wstring_view message, std::wstring_view more) {
  std::wstring text = ReportText(message);
  if (!more.empty()) text += L"\n\n" + std::wstring(more);
  MessageBoxW(GetActiveWindow(), text.c_str(), ApplicationTitle().c_str(), MB_ICONERROR | MB_OK);
}

// Call it only inside a catch block: a bare throw with no exception in hand ends the program.
void ReportCurrentException() {
  try {
    // Thrown again to sort it by type; the first handler that fits wins, so IoError, which has an
    // explanation to add, is tried first.
    throw;
  } catch (const IoError& error) {
    ShowErrorReport(error.Message(), IoErrorExplanation(error.Code()));
  } catch (const AppError& error) {
    ShowErrorReport(error.Message());
  } catch (const std::exception& error) {
    ShowErrorReport(AnsiToWide(error.what()));
  }
}

}  // namespace efx::ui
