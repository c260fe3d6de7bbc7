/*
 * Copies an entry's mark fields into a SketchMark, lets readSketchMark fill it from the rows for
 * the entry's ImageID, then copies every field back.
 */
#include "pipeline/ReadMarks.h"

#include "storage/QueryRows.h"

namespace kadrix::clinical {

void ReadMarks(platform::ClientDataset& marks, TImageItemInfo& entry) {
    // Seeded from the entry, so any field the reader leaves alone keeps its value.
    SketchMark mark{entry.Caption, entry.PosX,     entry.PosY,   entry.PosXE,
                    entry.PosYE,   entry.PosColor, entry.IsShape};
    readSketchMark(marks, entry.ImageID, mark);
    entry.Caption = mark.Caption;
    entry.PosX = mark.PosX;
    entry.PosY = mark.PosY;
    entry.PosXE = mark.PosXE;
    entry.PosYE = mark.PosYE;
    entry.PosColor = mark.PosColor;
    entry.IsShape = mark.IsShape;
}

}  // namespace kadrix::clinical
