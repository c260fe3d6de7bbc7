// The colours of the square marks: colour values with red in the low byte. Each entry of a list
// gets the colour of its place in the list, as long as no other entry has it already.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

namespace kadrix::clinical::sketch {

inline constexpr std::array<int32_t, 9> MarkColorTable = {
    0x0000FF, 0x00FF00, 0xFF0000, 0xFFFF00, 0x00FFFF, 0xFF00FF, 0xFF9900, 0x663300, 0x669999};
// Random colours are below this value.
inline constexpr int32_t RandomColorLimit = 0x2FFFFFF;
// The line mark's colour.
inline constexpr int32_t LineMarkColor = 0x0000FF;

// A uniform random colour value r, 0 <= r < RandomColorLimit.
int32_t randomMarkColor();

// The colour of a new square for the entry at `entryIndex` whose stored colour is `posColor`:
// that colour when it is positive, else the table's colour for the index when there is one and
// `colorUsed` says no entry has it, else `random()`.
int32_t newMarkColor(int entryIndex, int32_t posColor,
                     const std::function<bool(int32_t)>& colorUsed,
                     const std::function<int32_t()>& random);

}  // namespace kadrix::clinical::sketch
