// The rows of an apply, made side by side or in order: a row that throws
// (out of memory in a large read, no thread to be had) keeps its old file,
// and every other row is still made. The throw is scripted here: no row of
// a real apply can be made to run out of memory on demand.
#include "model/apply_rows.h"

#include <windows.h>
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <exception>
#include <functional>
#include <new>
#include <string>
#include <system_error>

#include "support/scratch_folder.h"
#include "system/app_error.h"
#include "system/replace_file.h"

namespace efx::test {
namespace {

constexpr std::size_t kRows = 5;

struct Fault {
  const char* what;
  std::function<void()> raise;
};

const Fault kFaults[] = {
    {"out of memory", [] { throw std::bad_alloc(); }},
    {"no thread to be had",
     [] {
       throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
     }},
    {"an I/O error", [] { throw IoError(1117); }},
};

class ApplyRowsTest : public ::testing::Test {
 protected:
  std::string Destination(std::size_t row) const {
    return folder_.Dir() + "row" + std::to_string(row) + ".bmp";
  }
  ScratchFolder folder_;
};

// Each row replaces its own file as applying does; the throwing row fails
// half way through writing its new content.
TEST_F(ApplyRowsTest, ARowThatThrowsKeepsItsOldFileAndTheOthersAreMade) {
  for (const Fault& fault : kFaults) {
    for (bool together : {true, false}) {
      for (std::size_t throwing : {std::size_t{0}, std::size_t{2}, kRows - 1}) {
        SCOPED_TRACE(std::string(fault.what) + (together ? ", side by side" : ", in order") +
                     ", row " + std::to_string(throwing));
        for (std::size_t row = 0; row < kRows; ++row) WriteBytes(Destination(row), "old");
        std::array<std::atomic<int>, kRows> calls{};
        const bool applied = ApplyRows(
            kRows,
            [&](std::size_t row) {
              ++calls[row];
              return ReplaceFileWith(Destination(row), [&](const std::string& path) {
                       WriteBytes(path, "half");
                       if (row == throwing) fault.raise();
                       WriteBytes(path, "new " + std::to_string(row));
                       return true;
                     }) == ReplaceOutcome::Replaced;
            },
            together);
        EXPECT_FALSE(applied);
        for (std::size_t row = 0; row < kRows; ++row) {
          EXPECT_EQ(calls[row], 1) << row;
          EXPECT_EQ(ReadBytes(Destination(row)),
                    row == throwing ? "old" : "new " + std::to_string(row))
              << row;
        }
        EXPECT_EQ(FilesIn(folder_.Dir()).size(), kRows) << "no temporary file is left";
      }
    }
  }
}

TEST_F(ApplyRowsTest, TellsWhetherEveryRowWasMade) {
  struct Case {
    std::array<bool, kRows> rows;
    bool applied;
  };
  const Case cases[] = {
      {{true, true, true, true, true}, true},
      {{false, true, true, true, true}, false},
      {{true, true, true, true, false}, false},
      {{false, false, false, false, false}, false},
  };
  for (const Case& c : cases) {
    for (bool together : {true, false}) {
      std::array<std::atomic<int>, kRows> calls{};
      EXPECT_EQ(ApplyRows(
                    kRows,
                    [&](std::size_t row) {
                      ++calls[row];
                      return c.rows[row];
                    },
                    together),
                c.applied);
      for (std::size_t row = 0; row < kRows; ++row) EXPECT_EQ(calls[row], 1) << row;
    }
  }
}

// Side by side means on two threads at once: the first two rows wait for
// each other (long enough for any machine) and meet. In order is on the
// caller's thread alone.
TEST_F(ApplyRowsTest, SideBySideRowsMeetOnTwoThreadsAndInOrderOnesStayOnTheCallers) {
  const DWORD caller = GetCurrentThreadId();
  for (bool together : {true, false}) {
    SCOPED_TRACE(together ? "side by side" : "in order");
    std::array<DWORD, kRows> threads{};
    std::atomic<int> started{0};
    std::atomic<bool> met{false};
    ApplyRows(
        kRows,
        [&](std::size_t row) {
          threads[row] = GetCurrentThreadId();
          ++started;
          if (together && row < 2) {
            for (int wait = 0; started < 2 && wait < 1000; ++wait) Sleep(10);
            if (started >= 2) met = true;
          }
          return true;
        },
        together);
    int onCaller = 0;
    for (DWORD thread : threads) onCaller += thread == caller ? 1 : 0;
    if (together) {
      EXPECT_TRUE(met);
      EXPECT_LT(onCaller, static_cast<int>(kRows));
    } else {
      EXPECT_EQ(onCaller, static_cast<int>(kRows));
    }
  }
}

}  // namespace
}  // namespace efx::test
