#pragma once
// Paths held as ANSI bytes, walked character by character: under code page
// 932 the second byte of ソ, 表, 能, 十, 申 … is the byte of "\", and that of
// ポ or 掛 the byte of "|".
#include <cstddef>
#include <string>
#include <string_view>

namespace efx {

// Offset of the last "\", "/" or ":" that is a character of its own, or npos.
std::size_t LastSeparator(std::string_view path);
// The path up to and including its last separator; empty for a bare name.
std::string_view FolderPart(std::string_view path);
// The last name's extension with its dot (".wav"); empty when it has none.
std::string_view ExtensionOf(std::string_view path);
// Whether the last character, not the last byte, is "\".
bool EndsInBackslash(std::string_view path);
std::string WithTrailingBackslash(std::string_view folder);
// folder (not empty), a "\" unless it ends in one, then name.
std::string PathInFolder(std::string_view folder, std::string_view name);
// Neither a root ("\", "/") nor a drive ("C:") begins it.
bool IsRelativePath(std::string_view path);

}  // namespace efx
