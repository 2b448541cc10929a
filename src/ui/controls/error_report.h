#pragma once
// The default error report and the one place where unexpected exceptions end:
// the boundary of every window procedure.
#include <windows.h>

#include <exception>
#include <string>
#include <string_view>

namespace efx::ui {

void SetApplicationTitle(std::wstring title);
const std::wstring& ApplicationTitle();

// An error box titled with the application title; text efx::ReportText(message),
// then, after a blank line, more when given.
void ShowErrorReport(std::wstring_view message, std::wstring_view more = {});

// Reports the exception being handled; call only inside a catch block.
void ReportCurrentException();

// Runs a window procedure's work so that no exception crosses into Win32.
template <class Work>
LRESULT Guarded(Work&& work, LRESULT fallback) noexcept {
  try {
    return work();
  } catch (const std::exception&) {
    ReportCurrentException();
    return fallback;
  }
}

}  // namespace efx::ui
