// What the module tells the host on its own initiative: messages to the grabber window (1095,
// 1096, 1102) and the capture target's text to the queue picker. Tests record instead of
// sending by overriding both.
#pragma once

#include <cstdint>
#include <string>

#include "kadrix/platform/messages.h"

namespace kadrix::clinical {

class HostNotifier {
  public:
    virtual ~HostNotifier() = default;
    // The message with WParam and LParam 0.
    virtual void toGrabber(KxHwnd grabber, uint32_t message);
    virtual void toQueuePicker(const std::string& text);
};

}  // namespace kadrix::clinical
