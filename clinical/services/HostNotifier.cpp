/*
 * Sends the host's notifications for real: a bare message to the grabber window, and text to the
 * queue picker through tellQueuePicker.
 */
#include "services/HostNotifier.h"

#include "services/QueuePicker.h"

namespace kadrix::clinical {

void HostNotifier::toGrabber(KxHwnd grabber, uint32_t message) {
    platform::sendMessage(grabber, message);
}

void HostNotifier::toQueuePicker(const std::string& text) {
    tellQueuePicker(text);
}

}  // namespace kadrix::clinical
