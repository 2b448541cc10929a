// The core's zips against the tools teachers and other readers use: unzip,
// bsdtar (also reading as a stream, as strict readers do), Python's zipfile;
// and the zips those tools and an Explorer-style writer make, read by the
// core. The fixtures are made fresh in a scratch folder by each test.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "support/zip_bytes.h"

namespace efx::test {
namespace {

class ScratchFolder {
 public:
  ScratchFolder() {
    char pattern[] = "/tmp/efx-zip-XXXXXX";
    path_ = mkdtemp(pattern);
  }
  ~ScratchFolder() { std::system(("rm -rf '" + path_ + "'").c_str()); }
  const std::string& Path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

struct Ran {
  int code;
  std::string output;
};

// Runs a shell command in the folder; its standard output and error.
Ran RunIn(const ScratchFolder& folder, const std::string& command) {
  FILE* pipe = popen(("cd '" + folder.Path() + "' && " + command + " 2>&1").c_str(), "r");
  std::string output;
  char buffer[4096];
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
    output.append(buffer, got);
  }
  const int status = pclose(pipe);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string Hex(const std::string& bytes) {
  std::string hex;
  char two[3];
  for (unsigned char b : bytes) {
    std::snprintf(two, sizeof two, "%02x", b);
    hex += two;
  }
  return hex;
}

std::string Stripes(std::size_t bytes) {
  std::string stripes(bytes, '\0');
  for (std::size_t i = 0; i < bytes; ++i) stripes[i] = static_cast<char>(i / 300 % 7 + 'a');
  return stripes;
}

const std::string kUtf8Name = "\xe5\x8a\xb9\xe6\x9e\x9c/\xe3\x82\xbd.wav";       // 効果/ソ.wav
const std::string kCp932Name = "\x95\x5c\x83\x5c/\x83\x5c\x83\x74\x83\x67.bmp";  // 表ソ/ソフト.bmp
std::string Noise(std::size_t bytes) {
  std::string noise(bytes, '\0');
  std::uint32_t seed = 7;
  for (char& c : noise) c = static_cast<char>((seed = seed * 1664525u + 1013904223u) >> 24);
  return noise;
}

// A bitmap of several blocks, deflated on two threads, and noise that the
// writer, left to decide, stores.
const std::vector<ZipItem> kOurs = {
    {"set.nam", "set file\r\n", ZipMethod::Store},
    {"maru1.bmp", Stripes(100'000), ZipMethod::Deflate},
    {kUtf8Name, "sound", ZipMethod::Deflate, true},
    {kCp932Name, "picture", ZipMethod::Store},
    {"big.bmp", Stripes(3 * kBlockBytes + 100), ZipMethod::Deflate},
    {"noise.wav", Noise(kBlockBytes + 3), ZipMethod::Deflate, false, true},
};

// For each entry: flags, the host that made it, the name's bytes in hex, and
// whether zipfile's own CRC check passes.
constexpr const char* kPythonLister = R"(
import sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as z:
    print('testzip', z.testzip())
    for i in z.infolist():
        raw = i.filename.encode('utf-8' if i.flag_bits & 0x800 else 'cp437')
        print(i.flag_bits, i.create_system, raw.hex(), len(z.read(i)))
)";

TEST(ZipToolsTest, UnzipBsdtarAndPythonAcceptWhatTheCoreWrites) {
  ScratchFolder folder;
  std::ofstream(folder / "ours.zip", std::ios::binary) << ZipOf(kOurs);

  const Ran unzip = RunIn(folder, "unzip -t ours.zip");
  EXPECT_EQ(unzip.code, 0) << unzip.output;
  EXPECT_NE(unzip.output.find("No errors detected"), std::string::npos) << unzip.output;

  const Ran list = RunIn(folder, "bsdtar -tf ours.zip");
  EXPECT_EQ(list.code, 0) << list.output;
  EXPECT_NE(list.output.find("set.nam\nmaru1.bmp\n"), std::string::npos) << list.output;
  // Read as a stream, front to back, the local headers alone must tell where
  // each entry ends.
  const Ran streamed = RunIn(folder, "bsdtar -xOf - < ours.zip");
  EXPECT_EQ(streamed.code, 0) << streamed.output;
  std::string all;
  for (const auto& item : kOurs) all += item.content;
  EXPECT_EQ(streamed.output, all);

  std::ofstream(folder / "list.py") << kPythonLister;
  const Ran python = RunIn(folder, "python3 list.py ours.zip");
  EXPECT_EQ(python.code, 0) << python.output;
  EXPECT_EQ(python.output,
            "testzip None\n"
            "0 0 " +
                Hex("set.nam") +
                " 10\n"
                "0 0 " +
                Hex("maru1.bmp") +
                " 100000\n"
                "2048 0 " +
                Hex(kUtf8Name) +
                " 5\n"
                "0 0 " +
                Hex(kCp932Name) + " 7\n" + "0 0 " + Hex("big.bmp") + " " +
                std::to_string(3 * kBlockBytes + 100) + "\n" + "0 0 " + Hex("noise.wav") + " " +
                std::to_string(kBlockBytes + 3) + "\n");
}

// Zips as Python's zipfile, Info-ZIP's zip and Explorer make them; the same
// files in each, under a folder for the Explorer-style one.
constexpr const char* kPythonMaker = R"(
import io, zipfile
files = {'set.nam': b'set file\r\n', 'maru1.bmp': bytes(range(256)) * 400, 'batu1.wav': b''}
with zipfile.ZipFile('python.zip', 'w') as z:
    z.writestr('set.nam', files['set.nam'], zipfile.ZIP_STORED)
    z.writestr('maru1.bmp', files['maru1.bmp'], zipfile.ZIP_DEFLATED)
    z.writestr('batu1.wav', files['batu1.wav'], zipfile.ZIP_DEFLATED)

class Cp932Info(zipfile.ZipInfo):
    # Explorer on a Japanese PC: the code page's bytes, bit 11 clear.
    def _encodeFilenameFlags(self):
        return self.filename.encode('cp932'), self.flag_bits & ~0x800

with zipfile.ZipFile('explorer.zip', 'w', zipfile.ZIP_DEFLATED) as z:
    folder = Cp932Info('\u8868\u30bd\u30d5\u30c8/')  # 表ソフト/
    folder.create_system = 0
    folder.external_attr = 0x10
    z.writestr(folder, b'')
    for name, data in files.items():
        info = Cp932Info('\u8868\u30bd\u30d5\u30c8/\u80fd' + name)  # 表ソフト/能...
        info.create_system = 0
        info.compress_type = zipfile.ZIP_DEFLATED
        z.writestr(info, data)

class Unseekable(io.RawIOBase):
    def __init__(self, f): self.f = f
    def writable(self): return True
    def write(self, b): return self.f.write(b)

with open('descriptor.zip', 'wb') as f, zipfile.ZipFile(Unseekable(f), 'w') as z:
    for name, data in files.items():
        z.writestr(name, data, zipfile.ZIP_DEFLATED)

import os
os.mkdir('made')
for name, data in files.items():
    open('made/' + name, 'wb').write(data)
)";

std::map<std::string, std::string> Unpack(const std::string& zip, bool& sawDescriptor) {
  std::map<std::string, std::string> files;
  MemorySource source(zip);
  ZipReader reader(source);
  EXPECT_EQ(reader.Open(), ZipError::None);
  for (const auto& entry : reader.Entries()) {
    const auto path = SafeEntryPath(entry.name, entry.utf8);
    EXPECT_TRUE(path.has_value()) << Hex(entry.name);
    if (!path || path->folder) continue;
    sawDescriptor |= (entry.flags & 8) != 0;
    StringSink content;
    EXPECT_EQ(reader.Extract(entry, content), ZipError::None) << Hex(entry.name);
    std::string joined;
    for (const auto& part : path->parts) joined += (joined.empty() ? "" : "|") + part;
    files[joined] = content.Bytes();
  }
  return files;
}

TEST(ZipToolsTest, TheCoreReadsWhatOtherToolsWrite) {
  ScratchFolder folder;
  std::ofstream(folder / "make.py") << kPythonMaker;
  const Ran made = RunIn(folder,
                         "python3 make.py && cd made && zip -q -r ../zip.zip . && "
                         "zip -q - set.nam maru1.bmp batu1.wav | cat > ../zipstream.zip");
  ASSERT_EQ(made.code, 0) << made.output;

  std::string maru;
  for (int i = 0; i < 400; ++i) {
    for (int b = 0; b < 256; ++b) maru += static_cast<char>(b);
  }
  const std::map<std::string, std::string> expected = {
      {"set.nam", "set file\r\n"}, {"maru1.bmp", maru}, {"batu1.wav", ""}};
  for (const char* name : {"python.zip", "descriptor.zip", "zip.zip", "zipstream.zip"}) {
    SCOPED_TRACE(name);
    bool sawDescriptor = false;
    EXPECT_EQ(Unpack(ReadFile(folder / name), sawDescriptor), expected);
    const bool streamed =
        std::string(name) == "descriptor.zip" || std::string(name) == "zipstream.zip";
    EXPECT_EQ(sawDescriptor, streamed);
  }

  // 表ソフト/能set.nam and so on, in code page 932, no bit 11: "\" second
  // bytes stay inside their characters.
  const std::string folderName = "\x95\x5c\x83\x5c\x83\x74\x83\x67";
  std::map<std::string, std::string> explorer;
  for (const auto& [name, content] : expected) {
    explorer[folderName + "|\x94\x5c" + name] = content;
  }
  bool sawDescriptor = false;
  EXPECT_EQ(Unpack(ReadFile(folder / "explorer.zip"), sawDescriptor), explorer);
}

}  // namespace
}  // namespace efx::test
