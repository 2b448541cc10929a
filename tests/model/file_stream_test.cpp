/*
 * Checks that a zip written to a temporary file and swapped over an older one reads back whole,
 * for each of the hard names. WriteZip streams two entries from memory through a FileSink, and the
 * test reads the result through a FileSource under a ZipReader. The small entry is extracted
 * first, so the source's byte count can show that the big one was left unread.
 */
#include "system/file_stream.h"

#include <windows.h>
#include <gtest/gtest.h>

#include <string>

#include "archive/zip_reader.h"
#include "archive/zip_writer.h"
#include "support/hard_names.h"
#include "support/scratch_folder.h"
#include "system/replace_file.h"

namespace efx {
namespace {

using test::HardName;
using test::kHardNames;

const std::string kBig(3 << 20, 'b');
const std::string kSetFile = "set file\r\n";

// Writes a pack-like zip through write-beside-and-replace, as a save does.
bool WriteZip(const std::string& path) {
  const auto fill = [](const std::string& temp) {
    HANDLE file = CreateFileA(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    FileSink sink(file);
    ZipWriter zip(sink);
    MemorySource big(kBig), setFile(kSetFile);
    // Stored, since 3 MiB of one letter would deflate to a few kilobytes and a needless read of it
    // could pass under the 70,000-byte limit.
    const bool ok = zip.Add({"big.wav", false, ZipMethod::Store}, big) == ZipError::None &&
                    zip.Add({"set.nam", false, ZipMethod::Deflate}, setFile) == ZipError::None &&
                    zip.Finish() == ZipError::None;
    if (ok) sink.Flush();
    // Opened with no sharing, so it must be closed before fill returns, or the temporary file
    // could not be moved into place.
    CloseHandle(file);
    return ok;
  };
  return ReplaceFileWith(path, fill) == ReplaceOutcome::Replaced;
}

class FileStreamTest : public testing::TestWithParam<HardName> {
 protected:
  // The ANSI file calls decode the names' bytes by this code page; another would name other files.
  void SetUp() override { ASSERT_EQ(GetACP(), 932u); }
};

TEST_P(FileStreamTest, AZipWrittenBesideAndReplacedReadsBackReadingOnlyWhatItNeeds) {
  test::ScratchFolder folder;
  const std::string path = folder.Dir() + GetParam().bytes + ".zip";
  test::WriteBytes(path, "an older pack");
  ASSERT_TRUE(WriteZip(path));
  EXPECT_EQ(test::FilesIn(folder.Path()).size(), 1u);  // no temporary file left

  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  FileSource source(file);
  ZipReader reader(source);
  ASSERT_EQ(reader.Open(), ZipError::None);
  ASSERT_EQ(reader.Entries().size(), 2u);
  StringSink setFile;
  EXPECT_EQ(reader.Extract(reader.Entries()[1], setFile), ZipError::None);
  EXPECT_EQ(setFile.Bytes(), kSetFile);
  // The end record's search, the directory and one small entry: not the
  // big one beside it.
  EXPECT_LT(source.BytesRead(), 70'000u);

  char byte;
  // Offsets run from 0 to Size() - 1, so one byte at Size() must fail.
  EXPECT_FALSE(source.ReadAt(source.Size(), &byte, 1));
  EXPECT_TRUE(source.ReadAt(source.Size() - 1, &byte, 1));
  StringSink big;
  EXPECT_EQ(reader.Extract(reader.Entries()[0], big), ZipError::None);
  EXPECT_EQ(big.Bytes(), kBig);
  CloseHandle(file);
}

INSTANTIATE_TEST_SUITE_P(HardNames, FileStreamTest, testing::ValuesIn(kHardNames),
                         test::HardNameLabel);

}  // namespace
}  // namespace efx
