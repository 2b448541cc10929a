// A converter given up on may hold its output open until the process ends:
// its caller's removal of the file must still take.
#include <windows.h>
#include <gtest/gtest.h>

#include <string>

#include "media/media_file.h"
#include "support/hard_names.h"
#include "support/scratch_folder.h"

namespace efx::test {
namespace {

class OutputFileTest : public ::testing::TestWithParam<HardName> {};

TEST_P(OutputFileTest, IsRemovedWhileOpenAndGoesWithItsHandle) {
  ScratchFolder folder;
  const std::string path = folder.Dir() + GetParam().bytes + ".tmp";
  {
    OutputFile out(path);
    ASSERT_TRUE(out.IsOpen()) << GetLastError();
    ASSERT_TRUE(out.Append("RIFF"));
    EXPECT_TRUE(DeleteFileA(path.c_str())) << "held without FILE_SHARE_DELETE: " << GetLastError();
    EXPECT_TRUE(out.Append("WAVE")) << "the writer still writes";
  }
  EXPECT_EQ(GetFileAttributesA(path.c_str()), INVALID_FILE_ATTRIBUTES);
}

INSTANTIATE_TEST_SUITE_P(HardNames, OutputFileTest, ::testing::ValuesIn(kHardNames),
                         HardNameLabel);

}  // namespace
}  // namespace efx::test
