// Set file room: a set file told from a file that plainly is none, by its first bytes.
#pragma once
// A set file told from a file that plainly is none by its first bytes. OS-free.
#include <string_view>

namespace efx {

// Whether a file beginning with head is plainly no text: a zero byte where no
// UTF-16 mark says there may be some, or the signature of a picture, a sound
// or a zip.
bool PlainlyNotText(std::string_view head);

}  // namespace efx
