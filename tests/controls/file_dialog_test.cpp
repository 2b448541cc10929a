/*
 * Runs real file dialogs and checks what they return and show. A test passes an action to Run,
 * which starts a DialogDriver and then blocks in Execute; the action works the dialog from the
 * driver's thread and stores what it saw in locals of the test, which are compared after Run has
 * joined that thread. Several tests run one FileDialog twice, the first time to choose a file so
 * that the second opens on it or in its folder. The picture tests also watch the preview's label,
 * button, hint and full-size popup.
 */
#include "ui/controls/file_dialog.h"

#include <commdlg.h>
#include <dlgs.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>

#include "controls/dialog_driver.h"
#include "controls/media_fixtures.h"
#include "controls/test_window.h"
#include "support/ansi_wide.h"
#include "support/hard_names.h"
#include "support/scratch_folder.h"
#include "support/test_media.h"
#include "ui/controls/hints.h"
#include "ui/controls/picture_popup.h"
#include "ui/controls/picture_preview.h"

namespace efx::ui {
namespace {

using test::Ansi;
using test::ChooseFile;
using test::DialogDriver;
using test::Wide;

// Pairs of label and pattern, parted by bars; a filter's index counts pairs from 0, so 1 here
// lists both wav and mid.
constexpr wchar_t kSoundFilter[] = L"wav(*.wav)|*.wav|wav,mid(*.wav,*.mid)|*.wav;*.mid";
constexpr wchar_t kSetFilter[] = L"namefile(*.nam)|*.nam|all file(*.*)|*.*";

// What the dialog showed when it opened.
struct Opening {
  std::wstring field;
  std::wstring folder;
  int filter = -1;
};

Opening Observe(HWND dialog) {
  return {test::ControlText(test::FileNameField(dialog)), test::DialogFolder(dialog),
          test::SelectedFilter(dialog)};
}

class FileDialogTest : public testing::Test {
 protected:
  FileDialogTest() { CreateDirectoryA(Media().c_str(), nullptr); }

  std::string Media() const { return folder_.Dir() + "media"; }
  std::string Make(const std::string& name, const std::string& bytes = "x") {
    std::string path = Media() + "\\" + name;
    test::WriteBytes(path, bytes);
    return path;
  }

  // Runs the dialog with the driver's action and checks that the dialog closed.
  std::optional<std::string> Run(FileDialog& dialog, std::function<void(HWND)> action) {
    // Started first, because Execute does not return until the dialog is gone and the driver takes
    // this thread's id as the one to watch. Finish then joins the driver, so what the action wrote
    // by reference can be read without a lock.
    DialogDriver driver(std::move(action));
    std::optional<std::string> chosen = dialog.Execute(test::TestWindow::Shared().Handle());
    EXPECT_TRUE(driver.Finish()) << "the dialog did not close as the driver asked";
    return chosen;
  }

  test::ScratchFolder folder_;
};

TEST_F(FileDialogTest, OpenGivesTheChosenFullPathAndMovesTheWorkingDirectory) {
  std::string sound = Make("a.wav");
  FileDialog dialog({FileDialogKind::Open, kSoundFilter, L""});
  auto chosen = Run(dialog, [&](HWND d) { ChooseFile(d, Wide(sound)); });
  EXPECT_EQ(chosen, sound);
  EXPECT_EQ(test::CurrentDirectoryA(), Media());
}

// The first run chooses a.mid under filter 1. The second switches to filter 0 and cancels, and the
// third must still open on filter 1 and a.mid, so a cancelled run leaves no trace of its filter.
TEST_F(FileDialogTest, NextRunOpensOnTheLastFileAndFilterAndCancelKeepsThem) {
  std::string sound = Make("a.mid");
  FileDialog dialog({FileDialogKind::Open, kSoundFilter, L""});
  Opening first, second, third;
  auto chosen = Run(dialog, [&](HWND d) {
    first = Observe(d);
    test::SelectFilter(d, 1);
    ChooseFile(d, Wide(sound));
  });
  ASSERT_EQ(chosen, sound);
  EXPECT_EQ(first.filter, 0);

  EXPECT_EQ(Run(dialog,
                [&](HWND d) {
                  second = Observe(d);
                  test::SelectFilter(d, 0);
                  ChooseFile(d, L"");
                  test::Cancel(d);
                }),
            std::nullopt);
  Run(dialog, [&](HWND d) {
    third = Observe(d);
    test::Cancel(d);
  });
  for (const Opening& opening : {second, third}) {
    EXPECT_EQ(opening.filter, 1);
    // The field may hold a full path or a bare name: without a backslash rfind gives npos, npos +
    // 1 is 0 and the whole text is compared.
    EXPECT_EQ(opening.field.substr(opening.field.rfind(L'\\') + 1), L"a.mid");
    EXPECT_EQ(opening.folder, Wide(Media()));
  }
}

TEST_F(FileDialogTest, TypedNamesNeedNotExistAndAreTakenInTheShownFolder) {
  std::string existing = Make("existing.nam");
  FileDialog dialog({FileDialogKind::Open, kSetFilter, L""});
  ASSERT_EQ(Run(dialog, [&](HWND d) { ChooseFile(d, Wide(existing)); }), existing);
  EXPECT_EQ(Run(dialog, [&](HWND d) { ChooseFile(d, L"missing.nam"); }), Media() + "\\missing.nam");
}

struct SaveCase {
  const wchar_t* typed;
  const char* saved;
};

void PrintTo(const SaveCase& c, std::ostream* os) {
  *os << c.saved;
}

class SaveDialogTest : public FileDialogTest, public testing::WithParamInterface<SaveCase> {};

// The names cover no extension, another extension, and an existing file with and without its
// extension. The action does no more than type the name and press OK, so a question about
// overwriting would keep the dialog open and fail Run's check: an existing file must be accepted
// unasked.
TEST_P(SaveDialogTest, AddsTheDefaultExtensionToANameWithoutOne) {
  Make("existing.nam");
  FileDialog dialog({FileDialogKind::Save, kSetFilter, L"nam"});
  std::wstring typed = Wide(Media()) + L"\\" + GetParam().typed;
  EXPECT_EQ(Run(dialog, [&](HWND d) { ChooseFile(d, typed); }), Media() + "\\" + GetParam().saved);
  EXPECT_EQ(test::CurrentDirectoryA(), Media());
}

INSTANTIATE_TEST_SUITE_P(Names, SaveDialogTest,
                         testing::Values(SaveCase{L"newset", "newset.nam"},
                                         SaveCase{L"other.txt", "other.txt"},
                                         SaveCase{L"existing", "existing.nam"},
                                         SaveCase{L"existing.nam", "existing.nam"}));

TEST_F(FileDialogTest, GivesThePathInTheAnsiCodePage) {
  std::wstring folder = Wide(Media()) + L"\\効果音";
  ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
  std::wstring sound = folder + L"\\正解.wav";
  test::WriteBytes(Ansi(sound), "x");
  FileDialog dialog({FileDialogKind::Open, kSoundFilter, L""});
  EXPECT_EQ(Run(dialog, [&](HWND d) { ChooseFile(d, sound); }), Ansi(sound));
}

// A folder and a file of a hard name: the open dialog gives the path's exact
// bytes and moves the working directory into that folder; the save dialog
// adds the extension to that name typed without one.
class FileDialogHardNameTest : public FileDialogTest,
                               public testing::WithParamInterface<test::HardName> {};

TEST_P(FileDialogHardNameTest, GivesTheExactBytesAndMovesIntoTheFolder) {
  // The names are bytes meant for code page 932, and the ANSI calls read them by the active code
  // page, so under another one the test would mean something else.
  ASSERT_EQ(GetACP(), 932u);
  const std::string name = GetParam().bytes;
  const std::string folder = Media() + "\\" + name;
  ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
  const std::string sound = folder + "\\" + name + ".wav";
  test::WriteBytes(sound, "x");
  FileDialog open({FileDialogKind::Open, kSoundFilter, L""});
  EXPECT_EQ(Run(open, [&](HWND d) { ChooseFile(d, Wide(sound)); }), sound);
  EXPECT_EQ(test::CurrentDirectoryA(), folder);
  FileDialog save({FileDialogKind::Save, kSetFilter, L"nam"});
  EXPECT_EQ(Run(save, [&](HWND d) { ChooseFile(d, Wide(folder + "\\" + name)); }),
            folder + "\\" + name + ".nam");
}

INSTANTIATE_TEST_SUITE_P(Names, FileDialogHardNameTest, testing::ValuesIn(test::kHardNames),
                         test::HardNameLabel);

// Thai letters are not in code page 932, so a plain conversion to it would put '?' for them and
// name no file. The 8.3 name has a '~' instead, while chime.wav already fits 8.3 and must keep its
// name.
TEST_F(FileDialogTest, APathTheAnsiCodePageCannotSpellComesInItsShortForm) {
  std::wstring folder = Wide(Media()) + L"\\\x0E01\x0E02 sounds";
  ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
  std::wstring sound = folder + L"\\chime.wav";
  HANDLE file = CreateFileW(sound.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  CloseHandle(file);
  FileDialog dialog({FileDialogKind::Open, kSoundFilter, L""});
  auto chosen = Run(dialog, [&](HWND d) { ChooseFile(d, sound); });
  ASSERT_TRUE(chosen);
  EXPECT_EQ(chosen->find('?'), std::string::npos) << *chosen;
  EXPECT_NE(chosen->find('~'), std::string::npos) << *chosen;
  EXPECT_EQ(chosen->substr(chosen->size() - 10), "\\chime.wav") << *chosen;
  EXPECT_TRUE(test::FileExists(*chosen)) << *chosen;
  // The scratch folder's clean-up works with ANSI names.
  SetCurrentDirectoryA(folder_.Path().c_str());
  // Windows does not remove a directory that is a process's working directory, so the dialog's
  // move into this folder had to be undone first.
  DeleteFileW(sound.c_str());
  RemoveDirectoryW(folder.c_str());
}

struct PreviewSeen {
  std::wstring opening, fake, picture;
  // The flags start as the opposite of what the test expects, so a driver that never got this far
  // fails the checks.
  bool buttonEnabledForFake = true, buttonEnabledForPicture = false;
  SIZE popup{};
  std::wstring hint;
};

SIZE ClientSize(HWND window) {
  RECT client{};
  GetClientRect(window, &client);
  return {client.right, client.bottom};
}

// Gives back what the label shows at the end, expected or not, so that a mismatch is reported as
// text. A label that already shows the expected text ends the wait at once, so callers have to
// step between pictures whose labels differ.
std::wstring LabelAfter(HWND dialog, const std::wstring& expected) {
  HWND label = test::FindControl(dialog, kPreviewLabelId);
  test::WaitUntil([&] { return test::ControlText(label) == expected; });
  return test::ControlText(label);
}

// A person points at the button and waits for the hint.
std::wstring HintOver(HWND button) {
  RECT rect{};
  GetWindowRect(button, &rect);
  SetCursorPos((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
  test::WaitUntil([] { return IsWindowVisible(HintWindow()) != FALSE; });
  return test::ControlText(HintWindow());
}

// The click is posted, so this thread goes on to look for the popup while the dialog's thread
// handles it. The popup is found by class alone, so it must be gone before the next call, or that
// one could measure the old window.
SIZE PopupSizeAfterClicking(HWND button) {
  PostMessageW(button, BM_CLICK, 0, 0);
  HWND popup = nullptr;
  test::WaitUntil([&] {
    popup = FindWindowW(kPicturePopupClass, nullptr);
    return popup != nullptr;
  });
  SIZE size = ClientSize(popup);
  PostMessageW(popup, WM_CLOSE, 0, 0);
  test::WaitUntil([&] { return !IsWindow(popup); });
  return size;
}

TEST_F(FileDialogTest, PictureDialogPreviewsTheSelectedBitmap) {
  EnableHints({RGB(0, 255, 255), 100});
  std::string picture = Make("pic.bmp", test::BitmapBytes(240, 180));
  // Begins with the two letters of a bitmap file but has no valid header after them, so a check of
  // those letters alone would be fooled.
  Make("fake.bmp", "BM not really a picture");
  FileDialog dialog({FileDialogKind::OpenPicture, L"ﾋﾞｯﾄﾏｯﾌﾟ（*.bmp)|*.bmp", L""});
  ASSERT_EQ(Run(dialog, [&](HWND d) { ChooseFile(d, Wide(picture)); }), picture);

  PreviewSeen seen;
  Run(dialog, [&](HWND d) {
    HWND button = test::FindControl(d, kPreviewButtonId);
    seen.opening = LabelAfter(d, L" (240x180)");
    // Going by way of the fake changes the label, so the later wait for (240x180) cannot be met by
    // the text left from the opening.
    test::SelectListItem(d, L"fake.bmp");
    seen.fake = LabelAfter(d, L"画像:");
    seen.buttonEnabledForFake = IsWindowEnabled(button);
    test::SelectListItem(d, L"pic.bmp");
    seen.picture = LabelAfter(d, L" (240x180)");
    seen.buttonEnabledForPicture = IsWindowEnabled(button);
    seen.hint = HintOver(button);
    seen.popup = PopupSizeAfterClicking(button);
    test::Cancel(d);
  });
  EXPECT_EQ(seen.opening, L" (240x180)");
  EXPECT_EQ(seen.fake, L"画像:");
  EXPECT_FALSE(seen.buttonEnabledForFake);
  EXPECT_EQ(seen.picture, L" (240x180)");
  EXPECT_TRUE(seen.buttonEnabledForPicture);
  EXPECT_EQ(seen.hint, kPreviewHint);
  EXPECT_EQ(seen.popup.cx, 240);
  EXPECT_EQ(seen.popup.cy, 180);
}

// The popup's colour at a point once it has been painted there.
COLORREF PopupColourAt(HWND popup, POINT at, COLORREF expected) {
  COLORREF seen = CLR_INVALID;
  test::WaitUntil([&] {
    HDC dc = GetDC(popup);
    seen = GetPixel(dc, at.x, at.y);
    ReleaseDC(popup, dc);
    return seen == expected;
  });
  return seen;
}

TEST_F(FileDialogTest, PictureDialogPreviewsPngJpegAndGifAndShowsThemAtFullSize) {
  struct Case {
    const char* name;
    const wchar_t* size;
    SIZE full;
  };
  // farframe.jpg: a phone's portrait photo with 8 MB ahead of its frame.
  const Case cases[] = {{"alpha.png", L" (40x30)", {40, 30}},
                        {"photo.jpg", L" (64x48)", {64, 48}},
                        {"anim.gif", L" (24x16)", {24, 16}},
                        {"farframe.jpg", L" (40x80)", {40, 80}}};
  constexpr int kCases = static_cast<int>(std::size(cases));
  for (const Case& c : cases) {
    ASSERT_TRUE(
        CopyFileA(test::TestMedia(c.name).c_str(), (Media() + "\\" + c.name).c_str(), FALSE));
  }
  FileDialog dialog({FileDialogKind::OpenPicture,
                     L"ﾋﾞｯﾄﾏｯﾌﾟ（*.bmp)|*.bmp|"
                     L"画像（*.bmp;*.png;*.jpg;*.jpeg;*.gif）|*.bmp;*.png;*.jpg;*.jpeg;*.gif",
                     L""});
  // alpha.png is typed by full path while the *.bmp filter is in force, and must be accepted. This
  // also brings the next run to the media folder.
  ASSERT_EQ(Run(dialog, [&](HWND d) { ChooseFile(d, Wide(Media() + "\\alpha.png")); }),
            Media() + "\\alpha.png");
  struct Seen {
    std::wstring label;
    bool enabled = false;
    SIZE popup{};
  } seen[kCases];
  COLORREF red = 0, white = 0;
  Run(dialog, [&](HWND d) {
    HWND button = test::FindControl(d, kPreviewButtonId);
    test::SelectFilter(d, 1);
    for (int i = 0; i < kCases; ++i) {
      // The list is filled anew after the filter changes, so the item is tried for until it is
      // there.
      test::WaitUntil([&] { return test::SelectListItem(d, Wide(cases[i].name)); });
      seen[i].label = LabelAfter(d, cases[i].size);
      seen[i].enabled = IsWindowEnabled(button);
      seen[i].popup = PopupSizeAfterClicking(button);
    }
    test::SelectListItem(d, L"alpha.png");
    LabelAfter(d, L" (40x30)");
    PostMessageW(button, BM_CLICK, 0, 0);
    HWND popup = nullptr;
    test::WaitUntil([&] { return (popup = FindWindowW(kPicturePopupClass, nullptr)) != nullptr; });
    // alpha.png is 40 wide: x = 5 must be opaque red, x = 30 transparent and therefore painted
    // white.
    red = PopupColourAt(popup, {5, 5}, RGB(255, 0, 0));
    white = PopupColourAt(popup, {30, 5}, RGB(255, 255, 255));
    PostMessageW(popup, WM_CLOSE, 0, 0);
    test::WaitUntil([&] { return !IsWindow(popup); });
    test::Cancel(d);
  });
  for (int i = 0; i < kCases; ++i) {
    SCOPED_TRACE(cases[i].name);
    EXPECT_EQ(seen[i].label, cases[i].size);
    EXPECT_TRUE(seen[i].enabled);
    EXPECT_EQ(seen[i].popup.cx, cases[i].full.cx);
    EXPECT_EQ(seen[i].popup.cy, cases[i].full.cy);
  }
  EXPECT_EQ(red, RGB(255, 0, 0));
  EXPECT_EQ(white, RGB(255, 255, 255)) << "the transparent part on white";
}

bool Near(COLORREF seen, COLORREF expected) {
  // JPEG is lossy, so each channel may be off by up to 24: (10, 5, 240) passes for blue (0, 0,
  // 255), (30, 0, 255) does not. BYTE operands are promoted to int, so the differences can be
  // negative before abs.
  return std::abs(GetRValue(seen) - GetRValue(expected)) <= 24 &&
         std::abs(GetGValue(seen) - GetGValue(expected)) <= 24 &&
         std::abs(GetBValue(seen) - GetBValue(expected)) <= 24;
}

// The popup's colour at a point once it has been painted near the expected one.
COLORREF PopupColourNear(HWND popup, POINT at, COLORREF expected) {
  // Read as channels, CLR_INVALID is white, which is near neither the blue nor the red asked for
  // here.
  COLORREF seen = CLR_INVALID;
  test::WaitUntil([&] {
    HDC dc = GetDC(popup);
    seen = GetPixel(dc, at.x, at.y);
    ReleaseDC(popup, dc);
    return Near(seen, expected);
  });
  return seen;
}

// A phone's photo stands upright, and one larger than the 1024 x 768 test
// display is fitted: the size text, the full-size window and its colours
// are those of the bitmap applying the set writes. One that declares
// 25000 x 25000 pixels is no readable picture.
TEST_F(FileDialogTest, PictureDialogShowsPhotosUprightAndFittedToTheScreen) {
  struct Case {
    const char* name;
    const wchar_t* label;
    SIZE full;
  };
  // A full size of {0, 0} marks the picture that must not be readable: its button has to be
  // disabled and its label without a size. For the others the label gives the size after turning
  // and fitting.
  const Case cases[] = {{"turned6.jpg", L" (40x80)", {40, 80}},
                        {"bigturned.jpg", L" (576x768)", {576, 768}},
                        {"huge.png", L"画像:", {0, 0}}};
  for (const Case& c : cases) {
    ASSERT_TRUE(
        CopyFileA(test::TestMedia(c.name).c_str(), (Media() + "\\" + c.name).c_str(), FALSE));
  }
  FileDialog dialog({FileDialogKind::OpenPicture,
                     L"画像（*.bmp;*.png;*.jpg;*.jpeg;*.gif）|*.bmp;*.png;*.jpg;*.jpeg;*.gif",
                     L""});
  ASSERT_EQ(Run(dialog, [&](HWND d) { ChooseFile(d, Wide(Media() + "\\turned6.jpg")); }),
            Media() + "\\turned6.jpg");
  struct Seen {
    std::wstring label;
    bool enabled = false;
  } seen[3];
  SIZE turnedClient{}, largeClient{};
  RECT largeWindow{};
  COLORREF topLeft = 0, topRight = 0;
  Run(dialog, [&](HWND d) {
    HWND button = test::FindControl(d, kPreviewButtonId);
    for (int i = 0; i < 3; ++i) {
      test::WaitUntil([&] { return test::SelectListItem(d, Wide(cases[i].name)); });
      seen[i].label = LabelAfter(d, cases[i].label);
      seen[i].enabled = IsWindowEnabled(button);
      // No popup can be expected from a disabled button; waiting for one would use up the whole
      // patience.
      if (!seen[i].enabled) continue;
      PostMessageW(button, BM_CLICK, 0, 0);
      HWND popup = nullptr;
      test::WaitUntil(
          [&] { return (popup = FindWindowW(kPicturePopupClass, nullptr)) != nullptr; });
      if (i == 0) {
        turnedClient = ClientSize(popup);
        // Two points in the left and right half near the top. Turning the stored picture 90
        // degrees clockwise brings its bottom left corner to the top left and its top left to the
        // top right.
        topLeft = PopupColourNear(popup, {10, 20}, RGB(0, 0, 255));
        topRight = PopupColourNear(popup, {30, 20}, RGB(255, 0, 0));
      } else {
        GetWindowRect(popup, &largeWindow);
        largeClient = ClientSize(popup);
      }
      PostMessageW(popup, WM_CLOSE, 0, 0);
      test::WaitUntil([&] { return !IsWindow(popup); });
    }
    test::Cancel(d);
  });
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(cases[i].name);
    EXPECT_EQ(seen[i].label, cases[i].label);
    EXPECT_EQ(seen[i].enabled, cases[i].full.cx > 0);
  }
  EXPECT_EQ(turnedClient.cx, 40);
  EXPECT_EQ(turnedClient.cy, 80);
  EXPECT_TRUE(Near(topLeft, RGB(0, 0, 255))) << std::hex << topLeft << ": blue, stored bottom left";
  EXPECT_TRUE(Near(topRight, RGB(255, 0, 0))) << std::hex << topRight << ": red, stored top left";
  EXPECT_GE(largeWindow.left, 0);
  EXPECT_GE(largeWindow.top, 0);
  EXPECT_LE(largeWindow.right, GetSystemMetrics(SM_CXSCREEN)) << "never larger than the screen";
  EXPECT_LE(largeWindow.bottom, GetSystemMetrics(SM_CYSCREEN)) << "never larger than the screen";
  RECT work{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  // A 576x768 portrait is bounded by height, so the window fills the work area from top to bottom.
  // The frame takes its part of that, which is why the client area stays below 768.
  EXPECT_EQ(largeWindow.bottom - largeWindow.top, work.bottom - work.top)
      << "as tall as the work area lets it be";
  EXPECT_LT(largeClient.cy, 768) << "reduced";
  EXPECT_GT(largeClient.cy, 600) << "fitted, not lost";
  // The ratio is 0.75: a client height of 740 wants a width of 555, give or take a pixel of
  // rounding.
  EXPECT_NEAR(largeClient.cx, largeClient.cy * 576.0 / 768.0, 1.0) << "its shape kept";
}

}  // namespace
}  // namespace efx::ui
