/*
 * Sends the capture target's text to the queue picker's window. It loads ris_QueuePicker.dll, asks
 * GetQueueHandle for the window, converts the text to a host string and sends CaptureTargetChanged
 * with the string's handle as LParam. Any step that fails returns silently.
 */
#include "services/QueuePicker.h"

#include <cstdint>

#include "kadrix/clinical/host_messages.h"
#include "kadrix/platform/host_string.h"
#include "kadrix/platform/library.h"
#include "kadrix/platform/messages.h"

namespace kadrix::clinical {

void tellQueuePicker(const std::string& text) {
    auto picker = platform::SharedLibrary::load("ris_QueuePicker.dll");
    if (!picker)
        return;
    auto getQueueHandle = picker->function<intptr_t()>("GetQueueHandle");
    if (!getQueueHandle)
        return;
    const intptr_t queue = (*getQueueHandle)();
    // A zero or negative handle means there is no queue window to tell.
    if (queue <= 0)
        return;
    auto bytes = platform::HostString::fromUtf8(text);
    if (!bytes)
        return;
    platform::sendMessage(static_cast<KxHwnd>(queue), message::CaptureTargetChanged, 0,
                          reinterpret_cast<KxLParam>(bytes->handle()));
}

}  // namespace kadrix::clinical
