/*
 * Maps what caused a refresh to the lists it reloads, and decides whether a refresh scans the temp
 * root.
 */
#include "pipeline/RefreshMode.h"

namespace kadrix::clinical {

RefreshMode refreshModeFor(RefreshCause cause) {
    switch (cause) {
        case RefreshCause::OpeningExamination:
        case RefreshCause::AutomaticSave:
        case RefreshCause::BrowserLeftWithoutStoring:
            return RefreshMode::MainList;
        // Every other cause reloads both lists.
        default:
            return RefreshMode::AllLists;
    }
}

bool scansTempRoot(RefreshMode mode, bool onlyShowPrintImage) {
    // For example, MainList with onlyShowPrintImage set gives false, while AllLists with it set
    // gives true.
    return !(mode == RefreshMode::MainList && onlyShowPrintImage);
}

}  // namespace kadrix::clinical
