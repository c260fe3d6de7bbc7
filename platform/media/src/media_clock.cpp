// The steady clock a player runs on unless the caller hands in another.
#include "kadrix/platform/media_clock.h"

namespace kadrix::platform {

MediaClock::~MediaClock() = default;

namespace {

class SteadyClock final : public MediaClock {
  public:
    std::chrono::nanoseconds now() const override {
        return std::chrono::steady_clock::now().time_since_epoch();
    }
};

}  // namespace

std::shared_ptr<MediaClock> steadyMediaClock() {
    static const auto clock = std::make_shared<SteadyClock>();
    return clock;
}

}  // namespace kadrix::platform
