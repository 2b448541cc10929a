#pragma once
// Whether a zip entry's name can become a path inside the folder a zip is
// unpacked into, and what its folders and file name are. OS-free.
//
// A UTF-8 name (bit 11) must be turned into code page 932 before it names a
// file, which needs Windows: WideCharToMultiByte(932, WC_NO_BEST_FIT_CHARS)
// with its used-default flag checked, since a best-fit mapping can turn a
// full-width character into "\", "/" or ":". The code page 932 bytes must
// then pass SafeEntryPath again, as a name without bit 11.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace efx {

struct EntryPath {
  std::vector<std::string> parts;  // folders, then the file's own name
  bool folder = false;             // the name ended in a separator
};

// The name's parts when it is safe as a relative path, "/" and "\" both
// separating them; nothing for a name that is empty, absolute, starts with a
// separator, a drive ("C:") or a server ("//host", "\\host"), has an empty
// part, a part ending in "." or " " (".", ".." and what Windows trims into
// them), a device name (CON, PRN, AUX, NUL, COM0-9, LPT0-9, CONIN$, CONOUT$,
// with an extension too, any case), ":" anywhere (streams), a control
// character or one of < > " | ? *, or bytes that are not valid in the name's
// encoding: UTF-8 when utf8, else code page 932, walked by its lead bytes so
// that a "\" or "|" second byte stays inside its character.
std::optional<EntryPath> SafeEntryPath(std::string_view name, bool utf8);

}  // namespace efx
