#pragma once
// Help: the Windows help engine where it can show the help file (Windows
// before Vista, with the file there), otherwise a guide window of our own.
#include <windows.h>

#include <string>

namespace efx::ui {

class Help {
 public:
  Help() = default;
  Help(const Help&) = delete;
  Help& operator=(const Help&) = delete;

  // Shows the contents of helpFile (ANSI path), owned by owner.
  void ShowContents(HWND owner, const std::string& helpFile);
  // Tells the engine to close the file, once one was set.
  void Quit(HWND owner);

  HWND GuideWindow() const { return guide_; }

 private:
  std::string helpFile_;
  bool engineShowing_ = false;
  HWND guide_ = nullptr;
};

// The guide window alone, for where the engine cannot show the help.
HWND ShowGuideWindow(HWND owner);

}  // namespace efx::ui
