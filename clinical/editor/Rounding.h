// The module's rounding of computed sizes and positions: to the nearest integer, halves to even.
#pragma once

#include <cfenv>
#include <cmath>

namespace kadrix::clinical::editor {

// Halves go to the even neighbour (2.5 gives 2, 3.5 gives 4), whatever the caller's rounding mode.
inline int roundHalfEven(double value) {
    const int saved = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const double r = std::nearbyint(value);
    std::fesetround(saved);
    return static_cast<int>(r);
}

}  // namespace kadrix::clinical::editor
