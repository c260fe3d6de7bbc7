/*
 * Keeps a thumbnail list's print and save tallies from its box messages and formats them into the
 * window's status texts.
 */
#include "mainwindow/Counters.h"

namespace kadrix::clinical {

bool ListCounters::update(KxWParam ticked, KxLParam box) {
    // Any box value other than 0 or 1 is ignored, as is every message during a recount.
    if (recounting || (box != 0 && box != 1))
        return false;
    int32_t& counter = box == 0 ? print : save;
    counter += ticked != 0 ? 1 : -1;
    return true;
}

std::string mainStatusText(const std::string& prefix, bool stayOnBottom, int32_t print,
                           int32_t save) {
    if (stayOnBottom)
        return prefix + "\r\n" + std::to_string(print) + "\r\n/\r\n" + std::to_string(save);
    return prefix + " 打印:" + std::to_string(print) + " 保存:" + std::to_string(save);
}

std::string browserStatusText(int32_t print, int32_t save) {
    return "打印:" + std::to_string(print) + " 保存:" + std::to_string(save);
}

}  // namespace kadrix::clinical
