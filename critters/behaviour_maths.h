// Distances and directions as the behaviours and the AI tick use them. Squares are taken in 64
// bits, so points anywhere on the 256 x 256 map (and thresholds beyond 181 tiles) never wrap;
// for nearer points the values are those of the game's 32-bit products.
#pragma once

#include <cstdint>

#include "engine/fixed.h"
#include "engine/vec.h"

inline constexpr Fixed kBehaviourHalfPi = 1.5707964_fx;
// A heading h looks along dir(h + 3 pi / 4).
inline constexpr Fixed kHeadingToDirection = 2.3561945_fx;

// v x v as a raw 16.16 value in 64 bits.
constexpr int64_t squareWide(Fixed v) {
    const int64_t r = v.raw;
    return (r * r) >> 16;
}
// A Fixed threshold in the same wide form, for comparisons with the squares below.
constexpr int64_t wide(Fixed v) { return v.raw; }

constexpr int64_t distance2XY(const Vec3& a, const Vec3& b) {
    const int64_t dx = static_cast<int64_t>(a.x.raw) - b.x.raw;
    const int64_t dy = static_cast<int64_t>(a.y.raw) - b.y.raw;
    return ((dx * dx) >> 16) + ((dy * dy) >> 16);
}
constexpr int64_t distance2XYZ(const Vec3& a, const Vec3& b) {
    const int64_t dz = static_cast<int64_t>(a.z.raw) - b.z.raw;
    return distance2XY(a, b) + ((dz * dz) >> 16);
}

// floor(sqrt) of a wide square, as a Fixed (saturated; never reached on the map).
Fixed sqrtWide(int64_t square);

// (cos h, sin h, 0), h in radians.
Vec3 directionOf(Fixed radians);
// The x-y unit vector of (dx, dy); zero for zero. Long vectors are divided in 64 bits, where the
// game's reciprocal square root of the 32-bit length would wrap.
Vec3 unitVectorXY(Fixed dx, Fixed dy);
