// The arrow pen: width from the width box, colour from the grid of the 16 standard colours, and
// the raster mode its rubber band is drawn in. Colour values hold red in the low byte.
#pragma once

#include <QString>

#include <array>
#include <cstdint>

namespace kadrix::clinical::editor {

inline constexpr int DefaultPenWidth = 3;
inline constexpr uint32_t White = 0xFFFFFF;

// Black, maroon, green, olive, navy, purple, teal, grey, silver, red, lime, yellow, blue,
// fuchsia, aqua, white: the grid's order.
inline constexpr std::array<uint32_t, 16> StandardColours = {
    0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080, 0x808000, 0x808080,
    0xC0C0C0, 0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF};
// The width box's choices; pens are whole pixels, so the halves draw with the default width.
inline constexpr std::array<const char*, 7> WidthChoices = {"1", "1.5", "2", "2.5",
                                                            "3", "3.5", "4"};

// The width box read as a whole number, 3 when it is none ("2.5" draws with 3).
int penWidthFromText(const QString& text);
// The grid index of a colour, -1 when it is not one of the 16.
int standardColourIndex(uint32_t colour);

// White rubber bands are drawn in xor, all others in not-xor; finished arrows are copied.
enum class PenMode { Copy, Xor, NotXor };
PenMode rubberBandMode(uint32_t colour);

}  // namespace kadrix::clinical::editor
