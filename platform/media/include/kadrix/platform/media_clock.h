// The wall clock a player paces its frames by. Tests hand in a clock they move by hand, so the
// pace is checked without waiting in real time.
#pragma once

#include <chrono>
#include <memory>

#include "kadrix/platform/media_export.h"

namespace kadrix::platform {

class KX_MEDIA_API MediaClock {
  public:
    virtual ~MediaClock();
    // Monotonic; called from the caller's thread and from the player's decoding thread.
    virtual std::chrono::nanoseconds now() const = 0;
};

// std::chrono::steady_clock.
KX_MEDIA_API std::shared_ptr<MediaClock> steadyMediaClock();

}  // namespace kadrix::platform
