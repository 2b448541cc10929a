/*
 * Hands the reader its table; Feed returns false at once and the encoder returns an empty string.
 */
#include "model/set_file_codec.h"

namespace efx {

SetFileReader::SetFileReader(SetTableArray& table) : table_(table) {}
bool SetFileReader::Feed(std::string_view) { return false; }
void SetFileReader::Finish() {}
std::string EncodeSetFile(const SetTableArray&) { return {}; }

}  // namespace efx
