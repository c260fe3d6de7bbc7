// The print and save counters of a thumbnail list as its window shows them, and the status
// texts built from them.
#pragma once

#include <cstdint>
#include <string>

#include "kadrix/platform/messages.h"

namespace kadrix::clinical {

struct ListCounters {
    int32_t print = 0;
    int32_t save = 0;
    // While the list is counted anew, the box messages its re-layout raises are not counted.
    bool recounting = false;

    // A box message (5025): `box` 0 print, 1 save; `ticked` nonzero adds one, zero takes one
    // away. Counts may go below zero and are shown as they are. False when ignored.
    bool update(KxWParam ticked, KxLParam box);
};

// The main window's label: the stored prefix (the patient's name), then the counters, one item a
// line in the narrow label of the bottom strip.
std::string mainStatusText(const std::string& prefix, bool stayOnBottom, int32_t print,
                           int32_t save);
// The all-images browser's status panel.
std::string browserStatusText(int32_t print, int32_t save);

}  // namespace kadrix::clinical
