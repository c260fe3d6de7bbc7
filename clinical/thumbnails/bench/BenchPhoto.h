// The picture the clinical benchmarks encode: texture as well as gradients, so the entropy
// decoder does real work; `seed` makes pictures that differ from each other.
#pragma once

#include <QImage>

#include <cstdint>

namespace kadrix::clinical::bench {

inline QImage photo(int width, int height, int seed = 0) {
    QImage image(width, height, QImage::Format_RGB32);
    uint32_t noise = 12345u + static_cast<uint32_t>(seed);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            noise = noise * 1664525u + 1013904223u;
            const int n = static_cast<int>(noise >> 28);
            row[x] = qRgb((x / 16 + n) & 0xFF, (y / 12 + n) & 0xFF, ((x + y) / 28 + n) & 0xFF);
        }
    }
    return image;
}

}  // namespace kadrix::clinical::bench
