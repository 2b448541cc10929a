#pragma once
// Wine can bring a process down as it exits while one of the media
// framework's threads is still ending after the framework's shutdown;
// Windows ends them safely. Under Wine the threads started while the
// framework ran are kept, and the end of the process (its exit handlers)
// and the next start of the framework wait a moment for those still running.
// Elsewhere nothing is done.
#include <vector>

namespace efx {

class FrameworkThreads {
 public:
  FrameworkThreads();   // notes the process's threads before the framework starts
  ~FrameworkThreads();  // keeps those started since
  FrameworkThreads(const FrameworkThreads&) = delete;
  FrameworkThreads& operator=(const FrameworkThreads&) = delete;

 private:
  bool underWine_;
  std::vector<unsigned long> before_;
};

}  // namespace efx
