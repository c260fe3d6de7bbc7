/*
 * Reads the arrow pen's width and grid colour index from the tool panel's values, and picks the
 * raster mode its rubber band is drawn in.
 */
#include "editor/PenChoice.h"

#include <algorithm>

#include "text/Texts.h"

namespace kadrix::clinical::editor {

int penWidthFromText(const QString& text) {
    return integerOr(text.toStdString(), DefaultPenWidth);
}

int standardColourIndex(uint32_t colour) {
    const auto* at = std::find(StandardColours.begin(), StandardColours.end(), colour);
    // The index is the colour's position in StandardColours, so the grid must keep that order.
    return at == StandardColours.end() ? -1 : int(at - StandardColours.begin());
}

PenMode rubberBandMode(uint32_t colour) {
    // Only exact white takes xor, so near-white colours use not-xor.
    return colour == White ? PenMode::Xor : PenMode::NotXor;
}

}  // namespace kadrix::clinical::editor
