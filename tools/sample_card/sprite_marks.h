// The two marks every round sample-card sprite carries: the white nose that shows which way it
// faces, and the dark dot that goes round it frame by frame, so an animation is seen to play.
#pragma once

#include <algorithm>
#include <cmath>

#include "tools/writers/dds_writer.h"

// Round a body of `radius` about (centre, centre) of a square image; no dot for a single frame.
inline void drawNoseAndFrameDot(RgbaImage& img, double centre, double radius, int frame, int frames) {
    constexpr double kPi = 3.14159265358979323846;
    const auto side = static_cast<int>(img.width);
    for (int row = 0; row < 5; ++row) {  // a wedge from the body's edge toward the top
        const int y = static_cast<int>(centre - radius) - 1 + row;
        for (int x = static_cast<int>(centre) - row / 2; x <= static_cast<int>(centre) + row / 2; ++x)
            if (y >= 0 && x >= 0 && x < side) img.set(x, y, 255, 255, 255);
    }
    if (frames <= 1) return;
    const double a = 2.0 * kPi * frame / frames;
    const double px = centre + 0.6 * radius * std::sin(a), py = centre - 0.6 * radius * std::cos(a);
    img.fillRect(static_cast<uint32_t>(std::max(0.0, px - 1.5)), static_cast<uint32_t>(std::max(0.0, py - 1.5)),
                 static_cast<uint32_t>(std::min<double>(img.width, px + 2.5)),
                 static_cast<uint32_t>(std::min<double>(img.width, py + 2.5)), 20, 20, 20);
}
