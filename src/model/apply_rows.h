#pragma once
// The rows of an apply made side by side: decoding a photo and a recording
// one after the other would leave the second core idle while the teacher
// waits.
#include <cstddef>
#include <functional>

namespace efx {

// Calls row(0) to row(count - 1), each once: two at a time when together (on
// this thread and one more), else in order on this thread. True when every
// call returned true. A row that throws (out of memory, no thread to be had)
// counts as false and the others still run; with no second thread to be had
// this thread makes them all.
bool ApplyRows(std::size_t count, const std::function<bool(std::size_t)>& row, bool together);

}  // namespace efx
