/*
 * Fills gLights from the front in a fixed order, tile, critter, avatar and flash lights, and works
 * out how much of each window corner is hidden from a point by walls. One running count passes
 * through the add functions, so the order decides who gets a slot when the list is nearly full.
 * Tile lights stay between calls by way of gTileLightCount, and the rest is appended behind them
 * each time. A larger falloff makes a smaller light, so the conversation fade multiplies falloffs
 * by the reciprocal of gLightFade. The grid half needs nothing from the list and writes into
 * World.
 */
#include "world/light_list.h"

#include <algorithm>
#include <cstdlib>

#include "critters/critter.h"
#include "critters/critter_store.h"
#include "engine/globals.h"
#include "engine/lighting.h"
#include "world/light_list_services.h"
#include "world/world_queries.h"

int32_t gTileLightCount = 0;
Fixed gLightFade = fixedOne;

namespace {

// Must stay above zero: buildLightList takes the reciprocal of the fade, and this floor caps it at
// about 100.
constexpr Fixed kMinLightFade = 0.01_fx;
constexpr Fixed kLightFadeRecovery = 0.1_fx;
// In floor steps of 0.09, so a wall hides a corner from about 1.17 above its floor; lower walls
// never do.
constexpr int kOccludingWallHeight = 13;
constexpr int32_t kRaw32Max = 0x7FFFFFFF;

// The drawn window's tile origin, as every renderer pass derives it from the focus.
int windowOriginX() { return fixedToInt(gCameraFocus.x + 0.5_fx - 3.4_fx); }
int windowOriginY() { return fixedToInt(gCameraFocus.y + 0.5_fx - gCameraViewOffsetY); }

Fixed saturate(int64_t raw) {
    return Fixed::fromRaw(static_cast<int32_t>(std::clamp<int64_t>(raw, -kRaw32Max - 1, kRaw32Max)));
}

// A falloff is a product of fade (up to 100) and file values: saturate rather than wrap.
Fixed saturatingMul(Fixed a, Fixed b) {
    // Two 16.16 values multiply to 32 fraction bits and the shift brings back 16. 100 x 400 would
    // be 40,000, past the Fixed limit just under 32,768, and is held at that limit.
    return saturate((static_cast<int64_t>(a.raw) * static_cast<int64_t>(b.raw)) >> 16);
}

void setLight(Light& light, const Vec3& position, const Fixed colour[3], Fixed falloff) {
    light.position = position;
    for (int c = 0; c < 3; ++c) {
        light.colour[c] = colour[c];
        // The slots of gLights are reused, so a second colour left by an earlier light has to be
        // wiped.
        light.secondColour[c] = fixedZero;
    }
    light.falloff = falloff;
}

// Moves the fade one step per call, so its speed follows the call rate. From 1.0 a conversation
// takes it to 0.7, 0.49 and so on, reaching the 0.01 floor in about 13 calls; afterwards it climbs
// back by 0.1 a call in 10.
void stepLightFade() {
    if (!lightListServices().isConversationActive()) {
        if (gLightFade < fixedOne) gLightFade = std::clamp(gLightFade + kLightFadeRecovery, kMinLightFade, fixedOne);
    } else {
        if (gLightFade > fixedZero) gLightFade = fixedMulDouble(gLightFade, 0.7);
        gLightFade = std::clamp(gLightFade, kMinLightFade, fixedOne);
    }
}

// Scans the 16 x 15 block around the drawn window; false when the list filled up.
bool addTileLights(const World& world, Fixed fade, int32_t& count) {
    const int ox = windowOriginX(), oy = windowOriginY();
    for (int x = ox - 4; x <= ox + 11; ++x) {
        for (int y = oy - 4; y <= oy + 10; ++y) {
            const MapTile& t = tileAt(world, x, y);
            if (t.triggerId == 0) continue;
            RgbaColor bytes;
            Fixed param1;
            if (!lightListServices().getTriggerLight(t.triggerId, bytes, param1) || param1 <= fixedZero) continue;
            const Fixed colour[3] = {fixedDiv(fixedFromInt(bytes.r), 255.0_fx),
                                     fixedDiv(fixedFromInt(bytes.g), 255.0_fx),
                                     fixedDiv(fixedFromInt(bytes.b), 255.0_fx)};
            const float fx = static_cast<float>(x), fy = static_cast<float>(y);
            // 2.4 above the ground's surface, which lies 1.0 below getGroundHeight.
            const Fixed ground =
                getGroundHeight(world, nullptr, fixedFromFloat(fx - 0.5f), fixedFromFloat(fy - 0.5f));
            const Vec3 position = {fixedFromFloat(fx - 0.5f), fixedFromFloat(fy - 0.3f), ground + 1.4_fx};
            setLight(gLights[count++], position, colour, saturatingMul(fade, param1));
            // The slot is filled before the count is tested, so a full list holds 251 lights, one
            // more than the limit.
            if (count > kLightListLimit) return false;
        }
    }
    return true;
}

// Lights carried by the critters' current body animations; a fading critter's light fades with it.
bool addCritterLights(Fixed fade, int32_t& count) {
    for (Critter* k = gLiveCritterList; k; k = k->next) {
        const SpriteDef* s = k->lowerAnim;
        if (!s) continue;
        const RgbaColor& lc = s->lightColour;
        // Red alone needs an attenuation; green or blue light up whatever it is (a 0 gives a light
        // over the whole window).
        if (!((s->light_atten > fixedZero && lc.r > 0) || lc.g > 0 || lc.b > 0)) continue;
        // Alpha scales the colour and not the falloff: a half-faded critter's light keeps its
        // reach at half the brightness.
        const Fixed alpha = k->lowerLayer.alpha;
        const Fixed colour[3] = {fixedDiv(fixedFromInt(lc.r), 255.0_fx) * alpha,
                                 fixedDiv(fixedFromInt(lc.g), 255.0_fx) * alpha,
                                 fixedDiv(fixedFromInt(lc.b), 255.0_fx) * alpha};
        const Vec3 position = vec3Add(k->myPos, {s->pivotx, s->pivoty, s->height});
        const Fixed falloff = saturatingMul(fade, saturatingMul(fixedFromInt(3), s->light_atten));
        setLight(gLights[count++], position, colour, falloff);
        if (count > kLightListLimit) return false;
    }
    return true;
}

// Takes one slot without testing the limit; the caller comes here only while there is still room
// behind the critter lights.
void addAvatarLight(const World& world, Fixed fade, int32_t& count) {
    // 1/255 as the game holds it: 257 raw.
    const Fixed colour[3] = {Fixed::fromRaw(257 * gAvatarLightColour[0]), Fixed::fromRaw(257 * gAvatarLightColour[1]),
                             Fixed::fromRaw(257 * gAvatarLightColour[2])};
    Vec3 position;
    if (gPlayer) {
        position = vec3Add(gPlayer->myPos, {fixedZero, fixedZero, fixedOne});
    } else {
        // With no player the light hangs 1.0 above the ground at the camera focus, so the scene is
        // still lit.
        position = {gCameraFocus.x, gCameraFocus.y,
                    getGroundHeight(world, nullptr, gCameraFocus.x, gCameraFocus.y) + fixedOne};
    }
    setLight(gLights[count++], position, colour, saturatingMul(fade, gAvatarLightRadius));
}

bool addFlashLights(Fixed fade, int32_t& count) {
    const Fixed f = fixedFromFloat(fixedToFloat(fade) * 2.9f);
    for (LightFlash* flash = gParticleList; flash; flash = flash->next) {
        if (flash->colour[0] == fixedZero && flash->colour[1] == fixedZero && flash->colour[2] == fixedZero) continue;
        if (flash->currentRadius == fixedZero) continue;
        // The light grows from a small one to its full size as the radius grows. Large flashes and
        // dimmed frames push the quotient past the Fixed range: it saturates, a tiny light, instead
        // of wrapping into a flood or nothing.
        const int64_t numerator =
            (static_cast<int64_t>((flash->finalRadius - flash->startRadius + 0.01_fx).raw) * f.raw) >> 16;
        // The 0.01 on both sides keeps the quotient finite at the start radius. With start 0,
        // final 2 and no fade, a current radius of 0.5 gives 2.01 x 2.9 / 0.51, about 11.4, and
        // the full radius gives 2.9. A radius below the start by 0.01 or more gets the largest
        // falloff.
        const int64_t denominator = (flash->currentRadius - flash->startRadius + 0.01_fx).raw;
        const Fixed falloff = denominator > 0 ? saturate((numerator << 16) / denominator) : Fixed::fromRaw(kRaw32Max);
        setLight(gLights[count++], flash->position, flash->colour, falloff);
        if (count > kLightListLimit) return false;
    }
    return true;
}

}  // namespace

void buildLightList(World& world, const Vec3* /*centre*/, bool rebuild) {
    // The fade has to move first, since the falloffs built below use its new value. Tile lights
    // carried over from an earlier call keep the falloff they were built with.
    stepLightFade();
    const Fixed fade = fixedRecip(gLightFade);

    int32_t count = 0;
    if (rebuild) {
        const bool room = addTileLights(world, fade, count);
        // Stored before the test for room, so that a scan cut short is also carried over by the
        // calls that do not rebuild.
        gTileLightCount = count;
        if (!room) {
            gLightCount = count;
            return;
        }
    } else {
        count = std::clamp(gTileLightCount, 0, kLightListLimit + 1);
    }
    // A head carried over at 251 still takes the first critter light, or the avatar light and the
    // first flash: at most 253 of the 255 entries.
    if (!addCritterLights(fade, count)) {
        // Critter lights that fill the list leave no avatar light and no flashes in this call.
        gLightCount = count;
        return;
    }
    addAvatarLight(world, fade, count);
    // The result can be ignored: nothing is added after the flashes, and count is right whether or
    // not they all fitted.
    addFlashLights(fade, count);
    gLightCount = count;
}

// Works in two passes. The first gives each corner a visibility from 0 to 1 and keeps its
// direction to the centre; the second averages neighbours, so it can only start once the whole
// occlusion grid is written.
void computeLightGrid(World& world, const Vec3* centre, bool /*rebuild*/) {
    const Vec3 c = centre ? *centre : gSceneCentre;
    const int ox = windowOriginX(), oy = windowOriginY();
    auto occludes = [&](int x, int y) {
        const MapTile& t = tileAt(world, x, y);
        return t.wallHeight >= kOccludingWallHeight && (t.flags & kTileFence) == 0;
    };

    Vec3 toCentre[kLightGridColumns][kLightGridRows];
    for (int a = 0; a < kLightGridColumns; ++a) {
        for (int b = 0; b < kLightGridRows; ++b) {
            const int x = ox - 1 + a, y = oy - 1 + b;
            const Vec3 p = {fixedFromInt(x), fixedFromInt(y),
                            fixedMulInt(0.09_fx, tileAt(world, x, y).floorHeight) - fixedOne};
            Vec3 dv = vec3Sub(c, p);
            vec3Normalize(dv);
            toCentre[a][b] = dv;

            // Picks the side of the corner that faces the centre. The two tiles tested below both
            // lie on that side along the longer axis.
            const int sx = dv.x > fixedZero ? 1 : 0, sy = dv.y > fixedZero ? 1 : 0;
            const Fixed ax = fixedAbs(dv.x), ay = fixedAbs(dv.y);
            Fixed t;
            bool occA, occB;
            if (ay < ax) {
                // The weight t runs from 0.5 straight along an axis to 1.0 on the diagonal. For a
                // direction of (0.8, 0.6) it is 0.875: a wall on the tile in line with the centre
                // leaves 0.125 visible, a wall on the other tile leaves 0.875, and both leave
                // nothing.
                t = 0.5_fx + 0.5_fx * fixedDiv(ay, ax);
                occA = occludes(x + sx, y + sy);
                occB = occludes(x + sx, y + 1 - sy);
            } else {
                // Here ay is at least ax, so a zero y means that both are zero: the corner lies
                // straight above or below the centre, and the division has to be avoided.
                t = dv.y == fixedZero ? 0.5_fx : 0.5_fx + 0.5_fx * fixedDiv(ax, ay);
                occA = occludes(x + sx, y + sy);
                occB = occludes(x + 1 - sx, y + sy);
            }
            Fixed raw = fixedOne;
            if (occA && occB) {
                raw = fixedZero;
            } else if (occA) {
                raw = fixedOne - t;
            } else if (occB) {
                raw = t;
            }
            world.occlusionGrid[a][b] = raw;
        }
    }

    auto sample = [&](int a, int b) {
        // A neighbour beyond the grid counts as hidden, so a border corner whose centre lies
        // outside the window is darkened.
        if (a < 0 || a >= kLightGridColumns || b < 0 || b >= kLightGridRows) return fixedZero;
        return world.occlusionGrid[a][b];
    };
    // Stopping one short of each end keeps a + 1 and b + 1 inside the occlusion grid.
    for (int a = 0; a < kLightGridColumns - 1; ++a) {
        for (int b = 0; b < kLightGridRows - 1; ++b) {
            const Vec3& dv = toCentre[a][b];
            const int ia = dv.x > fixedZero ? a + 1 : a - 1;
            const int ib = dv.y > fixedZero ? b + 1 : b - 1;
            // Adds the corner and its three neighbours toward the centre. If one of the four is
            // fully hidden, the average of 0.75 becomes about 0.32 after the fourth power; with
            // two hidden it is about 0.06.
            const Fixed v = sample(a, b) + sample(ia, b) + sample(a, ib) + sample(ia, ib);
            // Fourth power: only corners that see the avatar clearly stay near 1.0.
            Fixed w = fixedSquare(fixedSquare(0.25_fx * v));
            // Lifts the darkening toward full light: at a detail fade of 0.5 a corner of 0.32
            // becomes 0.66, and at 1.0 every corner is fully lit.
            if (gDetailFade > fixedZero) w = fixedOne - (fixedOne - gDetailFade) * (fixedOne - w);
            world.lightGrid[a][b] = w;
        }
    }
}

Fixed lightGridAt(const World& world, int a, int b) {
    return world.lightGrid[std::clamp(a, 0, kLightGridColumns - 1)][std::clamp(b, 0, kLightGridRows - 1)];
}

// An index outside repeats the border value here, unlike the zero that computeLightGrid uses for
// its own neighbours.
Fixed occlusionGridAt(const World& world, int a, int b) {
    return world.occlusionGrid[std::clamp(a, 0, kLightGridColumns - 1)][std::clamp(b, 0, kLightGridRows - 1)];
}
