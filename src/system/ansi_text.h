#pragma once
// Texts held as ANSI bytes (paths, field texts, system messages) shown in the
// window's own Unicode texts.
#include <string>
#include <string_view>

namespace efx {

std::wstring AnsiToWide(std::string_view ansi);

}  // namespace efx
