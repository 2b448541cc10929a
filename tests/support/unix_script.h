#pragma once
// A shell script run on the Linux side of Wine (sox, ffmpeg, pactl), and what
// it printed. Wine gives no handle to wait on: the script says it has ended
// by the file it leaves.
#include <windows.h>

#include <optional>
#include <string>

#include "support/scratch_folder.h"
#include "support/unix_link.h"

namespace efx::test {

// folder: a Windows path without spaces, where the script and its output
// lie. PULSE_SERVER is passed on as the suite's script set it. Nothing when
// the script did not end within 60 s.
inline std::optional<std::string> RunUnixScript(const std::string& folder,
                                                const std::string& body) {
  static int runs = 0;
  const std::string name = "script" + std::to_string(++runs);
  const std::string script = PathInFolder(folder, name + ".sh");
  const std::string done = PathInFolder(folder, name + ".done");
  char server[512] = {};
  GetEnvironmentVariableA("PULSE_SERVER", server, sizeof server);
  const std::wstring dir = UnixPath(folder);
  WriteBytes(script, "#!/bin/sh\nexport PULSE_SERVER='" + std::string(server) + "'\ncd '" +
                         std::string(dir.begin(), dir.end()) + "'\n(\n" + body + "\n) >" + name +
                         ".out 2>&1\nmv " + name + ".out " + name + ".done\n");
  StartUnix(L"Z:\\bin\\sh", L"sh " + UnixPath(script));
  for (int tries = 0; tries < 6000; ++tries) {
    if (FileExists(done)) return ReadBytes(done);
    Sleep(10);
  }
  return std::nullopt;
}

// The number after key in text ("I:" in ffmpeg's loudness summary); NaN
// when it is not there. The last one counts.
inline double NumberAfter(const std::string& text, const std::string& key) {
  const std::size_t at = text.rfind(key);
  if (at == std::string::npos) return 0.0 / 0.0;
  return std::strtod(text.c_str() + at + key.size(), nullptr);
}

}  // namespace efx::test
