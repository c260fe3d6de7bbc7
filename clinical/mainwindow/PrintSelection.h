// The print selection between the main list and the all-images list, when the main list shows
// only the images chosen for printing. Written over any list with the thumbnail lists'
// operations (Count, GetEntry, AddEntry, UpdateEntry, RemoveEntry, NextPrintNo, ClearPresent,
// RemoveNotPresent, Relayout, CountUnsaved), so the rules run on the strip alone in tests and
// on the list frames in the windows.
#pragma once

#include <cstdint>
#include <functional>

#include "storage/ImageInfo_u.h"

namespace kadrix::clinical {

// The print registration of a stored image; true when it was issued.
using PrintRegistration = std::function<bool(int32_t imageId, bool print, int32_t printNo)>;

template <typename List>
int indexOfImage(const List& list, int32_t imageId) {
    for (int i = 0; i < list.Count(); ++i) {
        auto entry = list.GetEntry(i);
        if (entry.ok() && entry->ImageID == imageId)
            return i;
    }
    return -1;
}

// Moves a stored image into the main list (printed) or out of it (unprinted). From the browser
// (`allImagesMode`) the browser's entry is copied in with its print order; from the main list
// the browser's entry loses its print mark. False when nothing was done.
template <typename List>
bool setPrintState(List& mainList, List* allImages, bool allImagesMode, int32_t imageId, bool print,
                   int32_t printNo, const PrintRegistration& registerPrint) {
    if (imageId <= 0 || !registerPrint)
        return false;
    if (allImagesMode) {
        if (!registerPrint(imageId, print, printNo))
            return false;
        if (print) {
            const int at = allImages ? indexOfImage(*allImages, imageId) : -1;
            if (at >= 0) {
                TImageItemInfo copy = *allImages->GetEntry(at);
                copy.StoredPrint = copy.IsPrint;
                copy.PrintNo = printNo;
                (void)mainList.AddEntry(copy);
            }
        } else {
            (void)mainList.RemoveEntry(indexOfImage(mainList, imageId), true);
        }
        return true;
    }
    if (!registerPrint(imageId, print, -1))
        return false;
    const int inMain = indexOfImage(mainList, imageId);
    if (allImages) {
        if (const int at = indexOfImage(*allImages, imageId); at >= 0) {
            TImageItemInfo entry = *allImages->GetEntry(at);
            entry.IsPrint = false;
            entry.StoredPrint = false;
            (void)allImages->UpdateEntry(at, entry);
        }
    }
    (void)mainList.RemoveEntry(inMain, true);
    return true;
}

// A double click on a browser entry: the first marks an image for saving, later ones toggle its
// print mark; a stored image printed now moves into the main list after the highest print
// order, one unprinted leaves it. `setPrintState` runs with the main window in the all-images
// mode. Unsaved entries then leave the main list.
template <typename List>
void browserPrintToggle(
    List& browser, List& mainList, int index,
    const std::function<bool(int32_t imageId, bool print, int32_t printNo)>& setPrintState) {
    if (index < 0 || index >= browser.Count())
        return;
    TImageItemInfo entry = *browser.GetEntry(index);
    if (!entry.IsSave)
        entry.IsSave = true;
    else
        entry.IsPrint = !entry.IsPrint;
    entry.MarkChanged = false;
    (void)browser.UpdateEntry(index, entry);

    if (entry.Saved == 1 && entry.IsPrint && entry.IsPrint != entry.StoredPrint) {
        const int32_t order = browser.NextPrintNo();
        // The browser's entry keeps the order it was registered with, so that the next image
        // printed from here comes after it.
        if (setPrintState(entry.ImageID, true, order))
            entry.PrintNo = order;
    } else if (entry.IsPrint != entry.StoredPrint) {
        setPrintState(entry.ImageID, false, -1);
    }
    // The entry may have moved while the main list changed; it is found again by its file.
    index = browser.FindEntry(entry.FileName);
    if (index < 0)
        return;
    TImageItemInfo now = *browser.GetEntry(index);
    now.IsSave = entry.IsSave;
    now.IsPrint = entry.IsPrint;
    now.StoredPrint = entry.IsPrint;
    now.PrintNo = entry.PrintNo;
    (void)browser.UpdateEntry(index, now);

    if (mainList.CountUnsaved() > 0) {
        mainList.ClearPresent();
        mainList.RemoveNotPresent(0);
        mainList.Relayout();
    }
}

}  // namespace kadrix::clinical
