// Binding of the host's queue picker "ris_QueuePicker.dll": its window hears where captures go.
#pragma once

#include <string>

namespace kadrix::clinical {

// Sends the capture target's text (message 1102, LParam the host string) to the window
// GetQueueHandle names; nothing when the library, the entry or a window (> 0) is missing.
void tellQueuePicker(const std::string& text);

}  // namespace kadrix::clinical
