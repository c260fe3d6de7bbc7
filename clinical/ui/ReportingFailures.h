// The firewall of every Qt slot and event handler of the module: a failure inside an event the
// host did not call for directly (a timer, a posted message, a click) is told to the user through
// `alert` and never unwinds through the event loop.
#pragma once

#include <exception>
#include <string>

namespace kadrix::clinical {

template <typename Work, typename Alert>
void reportingFailures(Work&& work, Alert&& alert) {
    try {
        work();
    } catch (const std::exception& failure) {
        try {
            alert(std::string(failure.what()));
        } catch (...) {
        }
    } catch (...) {
    }
}

}  // namespace kadrix::clinical
