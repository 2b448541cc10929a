// Set file room: a file named as a set file that plainly is none, refused before it loads.
#pragma once
// A file named as a set file that plainly is none: a picture, a sound, a zip
// or any binary file would otherwise load as twenty empty sets.
#include <string>

namespace efx {

// PlainlyNotText (set_file_sniff.h) for the start of the file at path; false for a file that
// cannot be read here (its load tells why).
bool IsPlainlyNotASetFile(const std::string& path);

}  // namespace efx
