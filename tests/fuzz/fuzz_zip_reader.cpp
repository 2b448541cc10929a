// Reads the input as a zip and takes out every entry whose name is safe,
// checking what a taken-out entry must be; writes those entries into a new
// zip and reads them back. Also checks the input as an entry name.
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "archive/zip_name.h"
#include "archive/zip_reader.h"
#include "archive/zip_writer.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

// A safe name's parts, joined again, give the same parts.
void CheckName(std::string_view name, bool utf8) {
  const auto path = efx::SafeEntryPath(name, utf8);
  if (!path) return;
  Check(!path->parts.empty());
  std::string joined;
  for (const auto& part : path->parts) {
    Check(!part.empty() && part != "." && part != "..");
    joined += (joined.empty() ? "" : "/") + part;
  }
  const auto again = efx::SafeEntryPath(joined, utf8);
  Check(again && again->parts == path->parts && !again->folder);
}

struct Taken {
  efx::ZipEntry entry;
  std::string content;
};

std::vector<Taken> TakeAll(std::string_view zip) {
  efx::ZipLimits limits;
  limits.maxEntries = 64;
  limits.maxTotalSize = 1 << 20;
  efx::MemorySource source(zip);
  efx::ZipReader reader(source);
  std::vector<Taken> taken;
  if (reader.Open(limits) != efx::ZipError::None) return taken;
  Check(reader.Entries().size() <= limits.maxEntries);
  for (const auto& entry : reader.Entries()) {
    CheckName(entry.name, entry.utf8);
    if (!efx::SafeEntryPath(entry.name, entry.utf8)) continue;
    efx::StringSink sink;
    if (reader.Extract(entry, sink) != efx::ZipError::None) continue;
    const std::string& bytes = sink.Bytes();
    Check(bytes.size() == entry.size);
    Check(crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), bytes.size()) == entry.crc);
    taken.push_back({entry, bytes});
  }
  return taken;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view in(reinterpret_cast<const char*>(data), size);
  CheckName(in, false);
  CheckName(in, true);

  const std::vector<Taken> taken = TakeAll(in);
  efx::StringSink rewritten;
  efx::ZipWriter writer(rewritten);
  for (const auto& [entry, content] : taken) {
    efx::MemorySource source(content);
    const auto method = entry.method == 0 ? efx::ZipMethod::Store : efx::ZipMethod::Deflate;
    Check(writer.Add({entry.name, entry.utf8, method}, source) == efx::ZipError::None);
  }
  Check(writer.Finish() == efx::ZipError::None);
  const std::vector<Taken> again = TakeAll(rewritten.Bytes());
  Check(again.size() == taken.size());
  for (std::size_t i = 0; i < taken.size(); ++i) {
    Check(again[i].entry.name == taken[i].entry.name && again[i].content == taken[i].content);
  }
  return 0;
}
