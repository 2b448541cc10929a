#pragma once
#include <windows.h>

#include <utility>

// The wall-clock seconds one call of work takes.
template <typename Work>
double Seconds(Work&& work) {
  LARGE_INTEGER frequency, start, end;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&start);
  std::forward<Work>(work)();
  QueryPerformanceCounter(&end);
  return double(end.QuadPart - start.QuadPart) / double(frequency.QuadPart);
}
