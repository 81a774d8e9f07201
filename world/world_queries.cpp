/*
 * Turns fixed-point positions into tile lookups that decide movement, sight, ground height, light
 * and roof cover. Move tests shift the position by one tile and hand a few probe points to
 * isTileBlocking, which hasLineOfSight also samples along its line. Ground height and light share
 * one four-point blend, and floor visibility builds on the roof test. Some answers also depend on
 * the globals gCameraFocus, gRoofFade and gPrecachedWorld, so these must be current before the
 * call.
 */
#include "world/world_queries.h"

#include <algorithm>

#include "engine/definition_registry.h"

namespace {

constexpr Fixed kProbeOffset = 0.3_fx;  // half a critter's width, in tiles
constexpr Fixed kHeightStep = 0.09_fx;

int tileIndexOf(Fixed v) { return fixedToInt(v); }
// Keeping the low 16 bits measures up from the floor for negatives too: -0.25 becomes 0.75, which
// fits tile index -1.
Fixed fractionOf(Fixed v) { return Fixed::fromRaw(v.raw & 0xFFFF); }

bool hasKindAt(const World& world, Fixed x, Fixed y, uint16_t kind) {
    return tileAt(world, tileIndexOf(x), tileIndexOf(y)).triggerId == kind;
}

Fixed signedOffset(Fixed d) {
    if (d > fixedZero) return kProbeOffset;
    if (d < fixedZero) return -kProbeOffset;
    return fixedZero;
}

// Bilinear blend of the four values around a point, v00 at (X-1, Y-1) to v11 at (X, Y), the same
// for ground height and light. Each value is weighted by x first, then by y.
Fixed blend(Fixed x, Fixed y, Fixed v00, Fixed v01, Fixed v10, Fixed v11) {
    // The four weights add up to one, apart from rounding: fractions 0.25 and 0.5 give v00 and v01
    // 0.375 each, v10 and v11 0.125 each.
    const Fixed fx = fractionOf(x), fy = fractionOf(y);
    const Fixed gx = fixedOne - fx, gy = fixedOne - fy;
    return fixedMul(fixedMul(v00, gx), gy) + fixedMul(fixedMul(v01, gx), fy) + fixedMul(fixedMul(v10, fx), gy) +
           fixedMul(fixedMul(v11, fx), fy);
}

bool isCovered(const MapTile& t) { return (t.flags & kTileCeiling) != 0 || hasWall(t); }

}  // namespace

bool isInViewRange(const World&, Fixed x, Fixed y, int32_t margin) {
    // The +y side reaches one tile less than the others: with margin 0, y may run from 4 tiles
    // below the focus to 3 above it, bounds included.
    const Fixed dx = gCameraFocus.x - x;
    const Fixed dy = gCameraFocus.y - y;
    const Fixed side = fixedFromInt(4 + margin);
    const Fixed near = fixedFromInt(3 + margin);
    return -side <= dx && dx <= side && -near <= dy && dy <= side;
}

bool isTileBlocking(const World& world, Fixed x, Fixed y) {
    const MapTile& t = tileAt(world, tileIndexOf(x), tileIndexOf(y));
    if (isSolidWall(t) || t.triggerId == kKindBlockMovement || t.triggerId == kKindBlockAll) return true;
    // A fence on tile F blocks the band F + 0.3 <= x < F + 1.3 of its row, nothing else.
    return isFence(tileAt(world, tileIndexOf(x - kProbeOffset), tileIndexOf(y)));
}

// A diagonal move tests the target, the point beside it in x and the corner; the last line serves
// only moves with no x part.
bool isBlockMarkerAhead(const World& world, Fixed x, Fixed y, Fixed dx, Fixed dy) {
    const Fixed px = x + fixedOne + dx, py = y + fixedOne + dy;
    const Fixed ox = signedOffset(dx), oy = signedOffset(dy);
    if (hasKindAt(world, px, py, kKindBlockMovement)) return true;
    if (ox != fixedZero) {
        if (hasKindAt(world, px + ox, py, kKindBlockMovement)) return true;
        return oy != fixedZero && hasKindAt(world, px + ox, py + oy, kKindBlockMovement);
    }
    return oy != fixedZero && hasKindAt(world, px, py + oy, kKindBlockMovement);
}

bool checkMoveFree(const World& world, Fixed x, Fixed y, Fixed dx, Fixed dy, int32_t* outX, int32_t* outY,
                   const Critter* mover) {
    // From x 4.5 a step of 0.3 gives px 5.8, still in tile 5, but the side probe at 6.1 already
    // tests tile 6. An axis without movement gets no side probe.
    const Fixed px = x + fixedOne + dx, py = y + fixedOne + dy;
    const Fixed ox = signedOffset(dx), oy = signedOffset(dy);
    auto blockedAt = [&](Fixed qx, Fixed qy) {
        if (!isTileBlocking(world, qx, qy) && !worldServices().isImmovableCritterOn(tileIndexOf(qx), tileIndexOf(qy), mover))
            return false;
        if (outX) *outX = tileIndexOf(qx);
        if (outY) *outY = tileIndexOf(qy);
        return true;
    };
    if (blockedAt(px, py)) return false;
    if (ox != fixedZero) {
        if (blockedAt(px + ox, py)) return false;
        if (oy != fixedZero && blockedAt(px + ox, py + oy)) return false;
    }
    if (oy != fixedZero && blockedAt(px, py + oy)) return false;
    if (outX) *outX = 0;
    if (outY) *outY = 0;
    return true;
}

bool isMoveFree(const World& world, Fixed x, Fixed y, Fixed dx, Fixed dy, const Critter* mover) {
    return checkMoveFree(world, x, y, dx, dy, nullptr, nullptr, mover);
}

Fixed getGroundHeight(const World& world, Fixed* out, Fixed x, Fixed y) {
    const int tx = tileIndexOf(x + fixedOne), ty = tileIndexOf(y + fixedOne);
    const int h00 = tileAt(world, tx - 1, ty - 1).floorHeight, h01 = tileAt(world, tx - 1, ty).floorHeight;
    const int h10 = tileAt(world, tx, ty - 1).floorHeight, h11 = tileAt(world, tx, ty).floorHeight;
    const Fixed blended = blend(x, y, fixedFromInt(h00), fixedFromInt(h01), fixedFromInt(h10), fixedFromInt(h11));
    // The result lies halfway between the blend and the highest corner: corners 0, 0, 0 and 10
    // blend to 2.5 in the middle, and (2.5 + 10) / 2 x 0.09 is about 0.56.
    const Fixed highest = fixedFromInt(std::max({h00, h01, h10, h11}));
    // Halving a positive value: the shift is the division.
    const Fixed result = Fixed::fromRaw(fixedMul(kHeightStep, blended + highest).raw >> 1);
    if (out) *out = result;
    return result;
}

Fixed getLightAt(const World& world, Fixed* out, Fixed x, Fixed y) {
    // This origin lies two tiles below drawnWindowOrigin, so gx is the light column of corner
    // floor(x) + 1. With the focus at x 10 it is 5 and the window starts at 7; x 9.25 gives gx 4,
    // the corner at 10. The two formulas have to change together.
    const int originX = tileIndexOf(gCameraFocus.x - 3.4_fx - 1.5_fx);
    const int originY = tileIndexOf(gCameraFocus.y - gCameraViewOffsetY - 1.5_fx);
    const int gx = tileIndexOf(x - fixedFromInt(originX));
    const int gy = tileIndexOf(y - fixedFromInt(originY));
    auto light = [&](int a, int b) {
        return world.lightGrid[std::clamp(a, 0, kLightGridColumns - 1)][std::clamp(b, 0, kLightGridRows - 1)];
    };
    Fixed value = blend(x, y, light(gx - 1, gy - 1), light(gx - 1, gy), light(gx, gy - 1), light(gx, gy));
    value = std::clamp(value, fixedZero, fixedOne);
    if (out) *out = value;
    return value;
}

bool hasLineOfSight(const World& world, Fixed x1, Fixed y1, Fixed x2, Fixed y2) {
    const Fixed ax = fixedAbs(x1 - x2), ay = fixedAbs(y1 - y2);
    // Whole tiles along the longer axis. Points less than one tile apart see each other with no
    // tile tested; otherwise both ends are sampled too, so a blocking tile under either one breaks
    // the line.
    const int n = fixedToInt(std::max(ax, ay));
    // n <= 0 also covers distances that wrapped past the Fixed range.
    if (n <= 0) return true;
    // The reciprocal of a whole n in 16.16: 2^32 / (n << 16) is exactly 65536 / n, truncated.
    const Fixed recip = Fixed::fromRaw(65536 / n);
    const Fixed sx = fixedMul(x1 - x2, recip), sy = fixedMul(y1 - y2, recip);
    for (int i = 0; i <= n; ++i) {
        if (isTileBlocking(world, x2 + fixedMulInt(sx, i), y2 + fixedMulInt(sy, i))) return false;
    }
    return true;
}

bool isTileUnderRoof(const World& world, int x, int y) {
    if (gRoofFade < fixedOne) return false;
    if ((tileAt(world, x, y).flags & kTileCeiling) == 0) return false;
    // Cover is needed two rows deep on the +y side, toward the camera, and one column to either
    // side; the -y side is not tested. A wall counts as cover for these neighbours.
    return isCovered(tileAt(world, x, y + 1)) && isCovered(tileAt(world, x, y + 2)) &&
           isCovered(tileAt(world, x + 1, y)) && isCovered(tileAt(world, x - 1, y));
}

bool isTileUncovered(const World& world, int x, int y) { return !isTileUnderRoof(world, x, y); }

bool isFloorQuadVisible(const World& world, int x, int y) {
    const MapTile& t = tileAt(world, x, y);
    if (isSolidWall(t)) {
        // A solid wall hides its floor unless a distorted corner pulls the wall off it.
        const bool openX = (t.distortX < 0 || tileAt(world, x, y - 1).distortX < 0) && !hasWall(tileAt(world, x + 1, y));
        // Each edge is judged by the two corners that bound it, shifted inward: positive distortX
        // here, negative on the opposite edge. A wall on the neighbouring tile closes the gap
        // again.
        const bool openLeft = (tileAt(world, x - 1, y).distortX > 0 || tileAt(world, x - 1, y - 1).distortX > 0) &&
                              !hasWall(tileAt(world, x - 1, y));
        const bool openY = (t.distortY < 0 || tileAt(world, x - 1, y).distortY < 0) && !hasWall(tileAt(world, x, y + 1));
        if (!openX && !openLeft && !openY) return false;
    }
    return !isTileUnderRoof(world, x, y);
}

Fixed getCameraWallFactor(const World& world, Fixed* out, Fixed x, Fixed y) {
    const int tx = tileIndexOf(x + fixedOne), ty = tileIndexOf(y + fixedOne);
    // Farther rows need taller walls, and the limit itself does not count: two rows away a height
    // of 20 changes nothing, 21 lowers the factor.
    auto tallWall = [&](int dy, int above) {
        const MapTile& t = tileAt(world, tx, ty + dy);
        return isSolidWall(t) && t.wallHeight > above;
    };
    Fixed factor = (tallWall(1, 12) || tallWall(2, 20) || tallWall(3, 30)) ? 0.2_fx : fixedOne;
    if (gPrecachedWorld == 3) factor = std::max(factor, 0.5_fx);
    if (out) *out = factor;
    return factor;
}
