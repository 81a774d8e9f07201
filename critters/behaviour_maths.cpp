/*
 * Integer roots and x-y directions for the behaviours; unitVectorXY uses sqrtWide only for long
 * vectors.
 */
#include "critters/behaviour_maths.h"

#include <cmath>

Fixed sqrtWide(int64_t square) {
    if (square <= 0) return fixedZero;
    // sqrt(square / 65536) in 16.16 is sqrt(square x 65536) raw.
    const uint64_t n = static_cast<uint64_t>(square) << 16;
    // The floating root is only a first guess; the loops step it to the exact floor. A square of
    // 2.0 (raw 131072) gives n = 2^33 and root 92681, about 1.4142.
    auto s = static_cast<uint64_t>(std::sqrt(static_cast<long double>(n)));
    while (s * s > n) --s;
    while ((s + 1) * (s + 1) <= n) ++s;
    if (s > static_cast<uint64_t>(INT32_MAX)) return Fixed::fromRaw(INT32_MAX);
    return Fixed::fromRaw(static_cast<int32_t>(s));
}

Vec3 directionOf(Fixed radians) { return {fixedCosRad(radians), fixedSinRad(radians), fixedZero}; }

Vec3 unitVectorXY(Fixed dx, Fixed dy) {
    if (dx == fixedZero && dy == fixedZero) return {};
    // Below 127 tiles on both axes the squared length fits a Fixed: the game's own normalisation.
    constexpr Fixed kShortAxis = 127_fx;
    // At 127 the squares sum to 32258, under the 32768 limit. INT32_MIN is tested apart because
    // its magnitude has no positive 32-bit value.
    if (fixedAbs(dx) < kShortAxis && fixedAbs(dy) < kShortAxis && dx.raw != INT32_MIN && dy.raw != INT32_MIN) {
        Vec3 v{dx, dy, fixedZero};
        vec3Normalize(v);
        return v;
    }
    const Fixed length = sqrtWide(squareWide(dx) + squareWide(dy));
    return {fixedDiv(dx, length), fixedDiv(dy, length), fixedZero};
}
