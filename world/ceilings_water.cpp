/*
 * Draws the water and ceiling quads of the tile window, using two vertex arrays that belong to the
 * world. The water pass keeps its index list between frames and renews it only on a rebuild, but
 * works out all corners afresh each frame from gGameClock, the camera eye and world.lightGrid. The
 * ceiling pass stores no geometry per tile: it asks hasCeiling, picks a height, overwrites the
 * first four vertices of world.wallVertices and draws them before moving on. ceilingHeightAt
 * leaves gLastRoofHeight behind for later tiles and frames, so the scan order decides how high the
 * middle of a wide roof lies.
 */
#include "world/ceilings_water.h"

#include <GLES/gl.h>

#include <algorithm>
#include <cstdlib>

#include "engine/globals.h"
#include "engine/lighting.h"
#include "engine/sound_listener.h"  // gGameClock
#include "engine/vertex_array.h"
#include "world/level_services.h"
#include "world/tile_sets.h"
#include "world/world.h"
#include "world/trigger_registry.h"

uint16_t gWaterIndices[kWaterIndexCapacity];
// Indices in use, six per water tile. It outlives the frame, so frames without a rebuild draw the
// same tiles again.
int32_t gWaterIndexCount = 0;
Fixed gLastRoofHeight = kFirstRoofHeight;

namespace {

// Wave speeds, radians per game millisecond.
constexpr Fixed kWaveSpeedX = 0.0007_fx;
constexpr Fixed kWaveSpeedY = 0.001_fx;
// With kWaveRest this bounds the surface: 0.04 x 1.3 = 0.052 below gWaterZ when both waves are 0,
// and 0.04 x 0.7 = 0.028 above it when both are at 1 or -1.
constexpr Fixed kWaveAmplitude = 0.04_fx;
constexpr Fixed kWaveRest = 1.3_fx;
constexpr Fixed kReflectionScaleX = 0.2_fx;
constexpr Fixed kReflectionScaleY = 0.1_fx;
constexpr Fixed kReflectionWobble = 0.004_fx;
constexpr Fixed kReflectionDriftX = 0.03_fx;
constexpr Fixed kReflectionDriftY = 0.01_fx;
constexpr Fixed kReflectionEyeX = 0.01_fx;
constexpr Fixed kReflectionEyeY = 0.02_fx;
constexpr Fixed kWaterLightFloor = 0.3_fx;
constexpr double kWaterBrightness = 0.7;
// Roofs over open ground at this alpha or more are drawn opaque.
constexpr uint8_t kOpaqueRoofAlpha = 254;

// Editor views (never in play): layer 7 shows trigger tiles, layer 4 every roof.
constexpr int32_t kEditorLayerTriggers = 7;
constexpr int32_t kEditorLayerRoofs = 4;
constexpr int kEditorTriggerHeight = 2;
constexpr int kEditorRoofHeight = 25;

// Radians past which a wave phase is brought back by whole turns: the conversion to degrees would
// overflow Fixed at about 572 radians (under ten minutes of game time). Below it the phase is
// used exactly as computed.
constexpr int64_t kPhaseReduceFrom = int64_t{256} << 16;
// A whole turn in 1/65536 raw units, so that taking away many turns adds no drift.
constexpr int64_t kTwoPiFine = 26986075409;  // 2 pi x 2^32

// The product is taken in 64 bits because speed times clock outgrows 32 bits in a long game. A
// phase of 300 radians loses 47 whole turns (295.31) and comes back as about 4.69, which has the
// same cosine. The remainder keeps the sign of the phase, so negative phases work too.
Fixed wavePhase(Fixed speed, int32_t clock, Fixed offset) {
    int64_t raw = static_cast<int64_t>(speed.raw) * clock + offset.raw;
    if (raw >= kPhaseReduceFrom || raw <= -kPhaseReduceFrom) raw = ((raw * 65536) % kTwoPiFine) / 65536;
    return Fixed::fromRaw(static_cast<int32_t>(raw));
}

uint8_t byteOf(Fixed k, int full) { return static_cast<uint8_t>(std::clamp(fixedToInt(fixedMulInt(k, full)), 0, 255)); }

}  // namespace

// wx depends on x alone and wy on y alone. They use map coordinates, not window ones, so the waves
// stay put when the window moves. Half a radian per tile makes one wave about 12.6 tiles long.
void getWaveOffsets(Fixed* wx, Fixed* wy, Fixed x, Fixed y) {
    *wx = fixedCosRad(wavePhase(kWaveSpeedX, gGameClock, fixedMul(0.5_fx, x)));
    *wy = fixedCosRad(wavePhase(kWaveSpeedY, gGameClock, fixedMul(0.5_fx, y)));
}

void buildWaterIndices(const World& world, WindowOrigin o) {
    gWaterIndexCount = 0;
    for (int x = o.x; x <= o.x + kWindowTileColumns - 1; ++x) {
        for (int y = o.y; y <= o.y + kWindowTileRows - 1; ++y) {
            const MapTile& t = tileAt(world, x, y);
            if (!(t.flags & kTileWater)) continue;
            // The corner grid starts one tile before the window, at o.x - 1 and o.y - 1. The first
            // tile therefore has a = b = 1 and its quad spans grid corners 0 to 1.
            const int a = x - o.x + 1, b = y - o.y + 1;  // corner (x, y)
            writeFloorQuadIndices(gWaterIndices + gWaterIndexCount, static_cast<uint16_t>(cornerVertex(a - 1, b - 1)),
                                  static_cast<uint16_t>(cornerVertex(a, b - 1)),
                                  static_cast<uint16_t>(cornerVertex(a, b)),
                                  static_cast<uint16_t>(cornerVertex(a - 1, b)), (t.flags & kTileQuadDiagonal) != 0);
            gWaterIndexCount += 6;
        }
    }
}

RgbaColor waterCornerColour(int floorHeight, Fixed light) {
    Fixed k = fixedZero;
    // Ground exactly at water level still counts as lit. Light 0.5 gives 0.8 x 0.7 = 0.56, a byte
    // of about 142; light 0 still gives 0.21, and from 0.7 upward the result stays at 0.7. Only
    // the colour darkens at the shore, the alpha does not change.
    if (!(gWaterZ < heightToZ(floorHeight)))
        k = fixedMulDouble(std::min(light + kWaterLightFloor, fixedOne), kWaterBrightness);
    return {byteOf(k, 255), byteOf(k, 255), byteOf(k, 254), kWaterAlpha};
}

void buildWaterVertices(World& world, WindowOrigin o) {
    VertexArray& va = *world.waterVertices;
    const Fixed drift = fixedMulInt(kWaveSpeedX, gGameClock);
    // One shift for the whole sheet: the reflection slides with time and with the camera eye,
    // while the wobble below differs from corner to corner.
    const Vec2 shift{-fixedMul(kReflectionDriftX, drift) - fixedMul(kReflectionEyeX, gCameraEye.x),
                     -fixedMul(kReflectionDriftY, drift) - fixedMul(kReflectionEyeY, gCameraEye.y)};
    for (int a = 0; a < kWindowCornerColumns; ++a) {
        for (int b = 0; b < kWindowCornerRows; ++b) {
            const int X = o.x - 1 + a, Y = o.y - 1 + b;
            const Fixed fx = fixedFromInt(X), fy = fixedFromInt(Y);
            Fixed wx, wy;
            getWaveOffsets(&wx, &wy, fx, fy);
            const int i = cornerVertex(a, b);
            setVertexPosition(va, i, fx, fy,
                              gWaterZ - fixedMul(kWaveAmplitude, (kWaveRest - fixedAbs(wx)) - fixedAbs(wy)));
            // The reflection repeats every 5 tiles in x and every 10 in y, before the wobble bends
            // it.
            const Vec2 tex{fixedMul(kReflectionScaleX, fx) - fixedMul(kReflectionWobble, wx),
                           fixedMul(kReflectionScaleY, fy) - fixedMul(kReflectionWobble, wy)};
            const Vec2 t = vec2Add(tex, shift);
            if (va.texcoords) setVertexTexcoord(va, i, t.x, t.y);
            // lightGrid is indexed by the same window corners as the vertices, so it must have
            // been filled for this origin.
            setVertexColor(va, i, waterCornerColour(tileAt(world, X, Y).floorHeight, world.lightGrid[a][b]));
        }
    }
}

void drawWater(World& world, const Vec3*, bool rebuild) {
    if (!world.waterVertices) return;
    const WindowOrigin o = drawnWindowOrigin();
    if (rebuild) buildWaterIndices(world, o);
    // Leaves before any GL state is touched when the window holds no water.
    if (gWaterIndexCount == 0) return;
    buildWaterVertices(world, o);

    glShadeModel(GL_SMOOTH);
    glDepthMask(GL_TRUE);
    glDisable(GL_ALPHA_TEST);
    setWorldBlend(true);
    const uint32_t texture = gSceneUnderRoof > fixedZero ? gIndoorReflectionTexture : gOutdoorReflectionTexture;
    bindWorldTexture(texture);
    drawWorldArray(world.waterVertices, gWaterIndices, static_cast<uint32_t>(gWaterIndexCount), texture);
}

// In play a solid wall has its top at all times, while a roof over open ground needs a non-zero
// gRoofFade. The trigger layer hides those roofs but keeps the wall tops and adds tiles whose kind
// has a colour; the null pointer asks only whether there is one.
bool hasCeiling(const World& world, int x, int y) {
    const MapTile& t = tileAt(world, x, y);
    if (gEditorLayer == kEditorLayerRoofs) return isSolidWall(t) || (t.flags & kTileCeiling);
    if (gEditorLayer == kEditorLayerTriggers && t.triggerId && triggerKindColour(t.triggerId, nullptr)) return true;
    const bool roofed = (t.flags & kTileCeiling) && gRoofFade != fixedZero && gEditorLayer != kEditorLayerTriggers;
    return isSolidWall(t) || roofed;
}

int ceilingHeightAt(const World& world, int x, int y) {
    const MapTile& t = tileAt(world, x, y);
    if (t.wallHeight != 0) return t.wallHeight;
    // The first neighbour with a wall wins, not the highest. If (x, y - 1) has none and (x + 1, y)
    // has 12, the roof lies at 12, and later roof tiles with no wall beside them take 12 as well.
    // A tile's own wall height returns earlier and is not remembered.
    const MapTile* around[4] = {&tileAt(world, x, y - 1), &tileAt(world, x + 1, y), &tileAt(world, x - 1, y),
                                &tileAt(world, x, y + 1)};
    for (const MapTile* n : around) {
        if (n->wallHeight == 0) continue;
        gLastRoofHeight = fixedFromInt(n->wallHeight);
        return n->wallHeight;
    }
    return fixedToInt(gLastRoofHeight);
}

uint8_t buildCeilingQuad(World& world, int x, int y, int h, bool textured, VertexArray& va) {
    const MapTile& t = tileAt(world, x, y);
    const uint8_t alpha =
        hasWall(t) ? 255 : static_cast<uint8_t>(std::clamp(fixedToInt(fixedMulInt(gRoofFade, 255)), 0, 255));
    struct Corner {
        int X, Y;
    };
    // Tile (x, y) covers x - 1 to x and y - 1 to y. This corner order must match
    // world.quadIndices, which draws the quad.
    const Corner corners[4] = {{x, y}, {x, y - 1}, {x - 1, y}, {x - 1, y - 1}};
    for (int i = 0; i < 4; ++i) {
        const MapTile& c = tileAt(world, corners[i].X, corners[i].Y);
        const Fixed X = fixedFromInt(corners[i].X), Y = fixedFromInt(corners[i].Y);
        // h is added to the floor height of each corner, so a ceiling follows sloping ground
        // instead of lying level.
        const Vec3 p = distortCorner(c.distortX, c.distortY, {X, Y, heightToZ(c.floorHeight + h)});
        setVertexPosition(va, i, p.x, p.y, p.z);
        // Texture points are the undistorted map coordinates, so the pattern runs on from tile to
        // tile.
        if (va.texcoords) setVertexTexcoord(va, i, X, Y);
        // Untextured wall tops are black; textured ones are lit like the world around them.
        RgbaColor colour = textured ? RgbaColor{255, 255, 255, alpha} : RgbaColor{0, 0, 0, alpha};
        if (textured) lightColourAt(p.x, p.y, p.z, colour, fixedOne, true, 0);
        setVertexColor(va, i, colour);
    }
    return alpha;
}

void drawCeilings(World& world, const Vec3*, bool) {
    if (!world.wallVertices) return;
    VertexArray& va = *world.wallVertices;
    glShadeModel(GL_SMOOTH);
    glDepthMask(GL_TRUE);
    glDisable(GL_ALPHA_TEST);
    const WindowOrigin o = drawnWindowOrigin();
    for (int i = 1; i <= kWindowTileColumns; ++i) {
        for (int y = o.y; y <= o.y + kWindowTileRows; ++y) {
            const int x = o.x - 1 + i;
            if (!hasCeiling(world, x, y)) continue;
            const MapTile& t = tileAt(world, x, y);
            int h = ceilingHeightAt(world, x, y);

            uint32_t editorColour = 0;
            const bool editorTrigger =
                gEditorLayer == kEditorLayerTriggers && t.triggerId && triggerKindColour(t.triggerId, &editorColour);
            // Open trigger tiles are marked just above the floor; walled ones keep the marker on
            // top of the wall.
            if (editorTrigger && !hasWall(t)) h = kEditorTriggerHeight;
            if (gEditorLayer == kEditorLayerRoofs) h = kEditorRoofHeight;

            // A ceiling set byte past the table names no texture, like set 0. A set whose file is
            // missing keeps the lit white of a textured top and is drawn untextured.
            const int set = t.ceilingSet;
            const bool textured =
                set != 0 && set < kTileSetCount && !editorTrigger && gEditorLayer != kEditorLayerRoofs;
            const uint32_t texture = textured ? floorTileTexture(set, 0) : 0;
            uint8_t alpha = buildCeilingQuad(world, x, y, h, textured, va);
            if (editorTrigger || gEditorLayer == kEditorLayerRoofs) {
                // The kind colour is packed with red in the low byte: 0x204080 gives red 128,
                // green 64, blue 32.
                const RgbaColor c = editorTrigger ? RgbaColor{static_cast<uint8_t>(editorColour),
                                                              static_cast<uint8_t>(editorColour >> 8),
                                                              static_cast<uint8_t>(editorColour >> 16), 255}
                                    : hasWall(t)  ? RgbaColor{128, 32, 32, 255}
                                                  : RgbaColor{128, 128, 128, 255};
                // Must follow buildCeilingQuad, which has just written its own colours to these
                // vertices. The alpha is raised too, or a faded roof would still be blended.
                for (int v = 0; v < 4; ++v) setVertexColor(va, v, c);
                alpha = 255;
            }
            setWorldBlend(alpha < kOpaqueRoofAlpha);
            bindWorldTexture(texture);
            if (!textured) {
                drawWorldArray(&va, world.quadIndices, 6, 0);
                continue;
            }
            const TileTexture* entry = floorTileEntry(set, 0);
            glActiveTexture(GL_TEXTURE0);
            glMatrixMode(GL_TEXTURE);
            glPushMatrix();
            // glScalex takes 16.16 values, so the raw scales go in unconverted. The third factor
            // has no effect, as the texture points have only two coordinates.
            glScalex(entry->uScale.raw, entry->vScale.raw, 1);
            drawWorldArray(&va, world.quadIndices, 6, texture);
            // Unit and matrix mode are chosen again so that the pop meets the push above, whatever
            // the draw left selected. The pass then leaves the modelview matrix current.
            glActiveTexture(GL_TEXTURE0);
            glMatrixMode(GL_TEXTURE);
            glPopMatrix();
            glMatrixMode(GL_MODELVIEW);
        }
    }
}
