// A four-component (CMYK) JPEG written with libjpeg, as print programs make them; the picture
// layer itself never writes one.
#pragma once

#include <cstdint>
#include <vector>

namespace kadrix::platform::test {

// Inks vary across x and y, so a channel mix-up shows.
std::vector<uint8_t> cmykJpeg(int width, int height);

}  // namespace kadrix::platform::test
