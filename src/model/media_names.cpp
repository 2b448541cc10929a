#include "model/media_names.h"

#include <windows.h>

#include "archive/zip_name.h"
#include "system/ansi_path.h"

namespace efx {
namespace {

// A copy applied from a pack's folder must lie within 200 bytes.
constexpr std::size_t kMaxStemBytes = 64;
constexpr std::size_t kMaxExtensionBytes = 9;

// At most limit bytes of the name, cut between characters.
std::string_view CutName(std::string_view name, std::size_t limit) {
  std::size_t at = 0;
  while (at < name.size()) {
    const std::size_t length =
        IsDBCSLeadByte(static_cast<BYTE>(name[at])) && at + 1 < name.size() ? 2 : 1;
    if (at + length > limit) break;
    at += length;
  }
  return name.substr(0, at);
}

// Windows matches names without regard to case, full-width letters too.
std::wstring NameKey(const std::string& name) {
  const int size = static_cast<int>(name.size());
  const int length = MultiByteToWideChar(CP_ACP, 0, name.data(), size, nullptr, 0);
  std::wstring key(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_ACP, 0, name.data(), size, key.data(), length);
  CharUpperBuffW(key.data(), static_cast<DWORD>(key.size()));
  return key;
}

}  // namespace

std::string MediaNames::For(std::string_view source) {
  const std::string_view name = source.substr(FolderPart(source).size());
  const std::string_view extension = ExtensionOf(name);
  std::string stem(CutName(name.substr(0, name.size() - extension.size()), kMaxStemBytes));
  std::string ext(extension.size() <= kMaxExtensionBytes ? extension : "");
  if (stem.empty() || !SafeEntryPath(stem + ext, false)) stem = "file";
  if (!SafeEntryPath(stem + ext, false)) ext.clear();
  for (int n = 1;; ++n) {
    std::string entry = (n == 1 ? stem : stem + "-" + std::to_string(n)) + ext;
    if (used_.insert(NameKey(entry)).second) return entry;
  }
}

}  // namespace efx
