#pragma once
// Paths the system gives as Unicode (file dialogs, dropped files, the
// temporary folder) turned into the ANSI bytes every other part works with.
#include <optional>
#include <string>

namespace efx {

// The text in the ANSI code page as it is; nothing when a character has no
// spelling there (no best fit: "¥" must never become "\").
std::optional<std::string> AnsiSpelling(const std::wstring& text);

// The text in the ANSI code page, with "?" for each character it cannot
// spell.
std::string AnsiWithStandIns(const std::wstring& text);

// The path in the ANSI code page, in its short form where the code page
// cannot spell it; nothing when neither form can be spelled.
std::optional<std::string> SpelledAnsiPath(const std::wstring& path);

// The path in the ANSI code page, in its short form where the code page
// cannot spell it.
std::string AnsiPath(const std::wstring& path);

}  // namespace efx
