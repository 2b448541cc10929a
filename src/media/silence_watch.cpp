#include "media/silence_watch.h"

namespace efx {

SilenceWatch::SilenceWatch(std::stop_token callers) : forward_(callers, Forward{&stop_}) {}

bool SilenceWatch::Progress() {
  std::lock_guard<std::mutex> hold(lock_);
  if (stop_.stop_requested()) return false;
  ++steps_;  // no wake-up: the caller looks at the count only when it would give up
  return true;
}

void SilenceWatch::End(bool written) {
  {
    std::lock_guard<std::mutex> hold(lock_);
    ended_ = true;
    written_ = written;
  }
  changed_.notify_all();
}

std::optional<bool> SilenceWatch::Wait(std::chrono::milliseconds limit) {
  std::unique_lock<std::mutex> hold(lock_);
  for (unsigned long seen = steps_;; seen = steps_) {
    if (changed_.wait_for(hold, limit, [&] { return ended_; })) return written_;
    if (steps_ == seen) {
      stop_.request_stop();
      return std::nullopt;
    }
  }
}

}  // namespace efx
