#include "model/apply_rows.h"

#include <atomic>
#include <optional>
#include <thread>

namespace efx {
namespace {

bool RowApplied(const std::function<bool(std::size_t)>& row, std::size_t index) noexcept {
  try {
    return row(index);
  } catch (...) {
    return false;  // the row keeps its old file; what it made is removed as it unwinds
  }
}

}  // namespace

bool ApplyRows(std::size_t count, const std::function<bool(std::size_t)>& row, bool together) {
  std::atomic<std::size_t> next{0};
  std::atomic<bool> allApplied{true};
  const auto applyNextRows = [&]() noexcept {
    for (std::size_t index; (index = next++) < count;) {
      if (!RowApplied(row, index)) allApplied = false;
    }
  };
  std::optional<std::jthread> helper;
  if (together && count > 1) {
    try {
      helper.emplace(applyNextRows);
    } catch (...) {
      // No thread (system_error), or no memory for one (bad_alloc): this
      // thread makes every row.
    }
  }
  applyNextRows();
  helper.reset();
  return allApplied;
}

}  // namespace efx
