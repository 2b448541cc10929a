#pragma once
// What a caller and the converter thread it waits for share: the caller gives
// up once the converter has said nothing for the limit, and the converter,
// which may outlive it, then writes nothing more.
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <stop_token>

namespace efx {

class SilenceWatch {
 public:
  explicit SilenceWatch(std::stop_token callers);
  SilenceWatch(const SilenceWatch&) = delete;
  SilenceWatch& operator=(const SilenceWatch&) = delete;

  std::stop_token Token() const { return stop_.get_token(); }

  // The converter has moved on; false once the caller gave up, after which
  // nothing may be written.
  bool Progress();
  void End(bool written);

  // Whether the conversion was written once it ended; nothing, and the
  // converter told to stop, once it has been silent for the limit.
  std::optional<bool> Wait(std::chrono::milliseconds limit);

 private:
  struct Forward {
    std::stop_source* to;
    void operator()() const { to->request_stop(); }
  };
  std::stop_source stop_;
  std::stop_callback<Forward> forward_;
  std::mutex lock_;
  std::condition_variable changed_;  // told of the end
  unsigned long steps_ = 0;
  bool ended_ = false, written_ = false;
};

}  // namespace efx
