/*
 * Picks square-mark colours. A positive stored colour wins, then the table's colour for the list
 * index if no entry uses it, else a random value below `RandomColorLimit`.
 */
#include "sketch/MarkColors.h"

#include <QRandomGenerator>

namespace kadrix::clinical::sketch {

int32_t randomMarkColor() {
    return static_cast<int32_t>(QRandomGenerator::global()->bounded(RandomColorLimit));
}

int32_t newMarkColor(int entryIndex, int32_t posColor,
                     const std::function<bool(int32_t)>& colorUsed,
                     const std::function<int32_t()>& random) {
    // 0 and the unset -1 both fall through to a new colour.
    if (posColor > 0)
        return posColor;
    if (entryIndex >= 0 && entryIndex < static_cast<int>(MarkColorTable.size())) {
        const int32_t color = MarkColorTable[static_cast<size_t>(entryIndex)];
        if (!colorUsed(color))
            return color;
    }
    return random();
}

}  // namespace kadrix::clinical::sketch
