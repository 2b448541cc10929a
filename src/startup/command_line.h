#pragma once
// What the command line asks for: the window, on a set file or on the
// recorded one, or a set applied with no window at all.
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace efx {

// The window; file as given, or nothing for the recorded set file.
struct OpenWindow {
  std::optional<std::wstring> file;
};

// A logon waits for the whole of an /apply at most this long, unless the
// command asks for another limit.
inline constexpr int kApplyLimitSeconds = 30;
inline constexpr int kLongestApplyLimitSeconds = 600;

// "/apply N [FILE] [/limit S]": set N of FILE, or of the recorded set file,
// the whole run within S seconds (1 to 600).
struct ApplyCommand {
  int set = 0;
  std::optional<std::wstring> file;
  int limitSeconds = kApplyLimitSeconds;
};

// "/apply" with a missing or bad number or limit, or with more than N, FILE
// and the limit.
struct BadApplyCommand {};

using Command = std::variant<OpenWindow, ApplyCommand, BadApplyCommand>;

// The words after the program's name, by Windows' own rules: blanks (space,
// tab) part words; quotes group; 2n backslashes before a quote give n and the
// quote groups, 2n+1 give n and a quote; a quote pair inside quotes gives a
// quote and ends the quotes. The name itself, with no backslash rules, ends
// at the closing quote when it begins with one ("C:\drill\efxtune.exe"/apply
// gives "/apply"), else at its first blank.
std::vector<std::wstring> SplitCommandLine(std::wstring_view line);

// arguments: the command line's words after the program's own name. Words
// after a first one that is not "/apply" (Explorer's drop of several files)
// are left aside: the window opens on the first.
Command ReadCommand(const std::vector<std::wstring>& arguments);

}  // namespace efx
