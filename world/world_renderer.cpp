/*
 * Draws the tiles around the camera focus over several calls of drawWorldStep. The starting call
 * resets gWorldDrawState and has buildFloorBatches shape the floor mesh, colour and light it, and
 * group its visible quads by texture. That call and the ones after it draw one batch each, then
 * come the items and the walls, with the state holding the place in between. initWorldRenderer has
 * to run first, since it gives the World the vertex arrays filled here. The camera's matrices must
 * be set before the floor is built, because its edges are stretched by projected pixels.
 */
#include "world/world_renderer.h"

#include "world/decals.h"

#include <GLES/gl.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <unordered_map>

#include "engine/globals.h"
#include "engine/lighting.h"
#include "engine/overlay.h"
#include "engine/sprite_batch.h"
#include "engine/vertex_array.h"
#include "world/tile_sets.h"
#include "world/wall_renderer.h"
#include "world/world.h"
#include "world/world_queries.h"
#include "world/item_spawning.h"
#include "world/trigger_registry.h"

WorldDrawState gWorldDrawState;

namespace {

// 1/120 of a tile, the unit of a tile's distortion bytes (546 raw).
constexpr Fixed kDistortUnit = Fixed::fromRaw(546);
// Wall feet stand this much further in +y than their tops, toward the camera.
constexpr Fixed kFootShiftY = 0.05_fx;
// Above this slow-motion blend the floor is drawn see-through.
constexpr Fixed kSlowMotionBlendThreshold = 0.01_fx;

// An out-of-grid read sees the outside wall of tileAt, so the window may hang over the map's edge.
const MapTile& windowTile(const World& world, int x, int y) { return tileAt(world, x, y); }

int floorStepsAt(const World& world, int x, int y) { return windowTile(world, x, y).floorHeight; }

// 0.09 x a difference of floor heights.
Fixed slopeStep(int dh) { return fixedMul(kHeightStep, fixedFromInt(dh)); }

// The sort key of a floor tile: a walled tile shows entry 0 of its set whatever its variant.
struct FloorKey {
    int set, entry;
    friend bool operator<(FloorKey a, FloorKey b) { return a.set != b.set ? a.set < b.set : a.entry < b.entry; }
    friend bool operator==(FloorKey a, FloorKey b) = default;
};

FloorKey floorKeyOf(const MapTile& t) { return {t.floorSet, t.wallHeight == 0 ? t.floorVariant : 0}; }

// Whether the batch loop over (set < gFloorTileSetCount, entry < the set's entry count) reaches
// the key at all.
bool isKeyInTables(FloorKey k) {
    // The count is capped at the array size, and the set is tested before its entry count is read,
    // so the index stays below the table's end. A tile whose key fails gets no batch and its floor
    // stays undrawn.
    const int setCount = std::min<int>(gFloorTileSetCount, kTileSetCount);
    if (k.set >= setCount) return false;
    const int entries = std::min<int>(gFloorTileSets[k.set].entryCount, kTileSetEntryCount);
    return k.entry < entries;
}

// Walks the edge point outward while the point one tile inward still projects inside the screen.
// step is -1 or +1 along the axis; inside tells whether a projected pixel is still on screen.
template <typename Inside>
void stretchEdge(World& world, Vec3& p, int& coord, bool alongX, int step, int otherCoord, Inside inside) {
    const int c0 = coord;  // the unstretched column (or row): the edge keeps its last slope
    const int inner = alongX ? floorStepsAt(world, c0 - step, otherCoord) : floorStepsAt(world, otherCoord, c0 - step);
    const int edge = alongX ? floorStepsAt(world, c0, otherCoord) : floorStepsAt(world, otherCoord, c0);
    // Height lost per tile going outward: with 4 steps inside and 6 at the edge dz is about -0.18,
    // so each added tile rises by 0.18 and the slope runs on.
    const Fixed dz = slopeStep(inner - edge);
    auto project = [&](int* sx, int* sy) {
        const Fixed back = fixedFromInt(-step);
        worldToScreen(world, alongX ? p.x + back : p.x, alongX ? p.y : p.y + back, p.z, sx, sy);
    };
    int sx = 0, sy = 0;
    project(&sx, &sy);
    // The walk ends once the point one tile inward has left the screen, so the floor covers the
    // border, or after kFloorEdgeStretchMax tiles where the view reaches further.
    for (int n = 0; n < kFloorEdgeStretchMax && inside(sx, sy); ++n) {
        coord += step;
        if (alongX)
            p.x = fixedFromInt(coord);
        else
            p.y = fixedFromInt(coord);
        p.z -= dz;
        project(&sx, &sy);
    }
}

void buildFloorGeometry(World& world, WindowOrigin o) {
    VertexArray& va = *world.floorVertices;
    for (int a = 0; a < kWindowCornerColumns; ++a) {
        for (int b = 0; b < kWindowCornerRows; ++b) {
            int x = o.x - 1 + a, y = o.y - 1 + b;
            const int h = floorStepsAt(world, x, y);
            Vec3 p{fixedFromInt(x), fixedFromInt(y), fixedMul(kHeightStep, fixedFromInt(h) - fixedOne) - fixedOne};
            const int y0 = y;
            if (a == 0) stretchEdge(world, p, x, true, -1, y0, [](int sx, int) { return sx > 0; });
            if (a == kWindowCornerColumns - 1)
                stretchEdge(world, p, x, true, +1, y0, [](int sx, int) { return sx < kOverlayWidth; });
            // The y walk comes after the x walk because it projects p and reads heights at the
            // stretched column; a window corner goes through both.
            if (b == 0) stretchEdge(world, p, y, false, -1, x, [](int, int sy) { return sy > 0; });
            if (b == kWindowCornerRows - 1)
                stretchEdge(world, p, y, false, +1, x, [](int, int sy) { return sy < kOverlayHeight; });
            const int i = cornerVertex(a, b);
            setVertexPosition(va, i, p.x, p.y, p.z);
            // The texture point follows the stretched x and y, so the texture keeps its scale
            // across the widened edge quads.
            setVertexTexcoord(va, i, fixedFromInt(x), fixedFromInt(y));
        }
    }
}

void colourAndLightFloor(World& world, WindowOrigin o) {
    VertexArray& va = *world.floorVertices;
    const Fixed blend = std::clamp(gSlowMotionBlend, fixedZero, fixedOne);
    // A blend of 0.5 gives 255 - 127.5, cut to alpha 127. The clamp above keeps the result within
    // a byte.
    const uint8_t alpha = static_cast<uint8_t>(fixedToInt(fixedFromInt(255) - fixedMulInt(blend, 255)));
    for (int a = 0; a < kWindowCornerColumns; ++a) {
        for (int b = 0; b < kWindowCornerRows; ++b) {
            const MapTile& t = windowTile(world, o.x - 1 + a, o.y - 1 + b);
            const int i = cornerVertex(a, b);
            if (!va.colours) continue;
            // The tile's plain colour is written again before each lighting call. The light cell
            // has the corner's own (a, b), the layout that getLightAt reads by.
            va.colours[i] = {t.colour[0], t.colour[1], t.colour[2], alpha};
            lightMeshVertex(decodeTileNormal(t.normal), va, i, world.lightGrid[a][b]);
        }
    }
}

void sortFloorBatches(World& world, WindowOrigin o) {
    // The keys present in the window, in (set, entry) order: the same batches as walking every set
    // and entry of the tables, without visiting the thousands that no tile uses.
    FloorKey keys[kWindowTileCount];
    int keyCount = 0;
    // i is the column of the tile's +x corners and j is one more than the row of its +y corners,
    // so the loops visit x .. x + 8 and y .. y + 7 from the origin, just the 72 tiles that keys
    // has room for.
    for (int i = 1; i <= kWindowTileColumns; ++i) {
        for (int j = 2; j <= kWindowTileRows + 1; ++j) {
            const FloorKey k = floorKeyOf(windowTile(world, o.x - 1 + i, o.y + j - 2));
            if (isKeyInTables(k)) keys[keyCount++] = k;
        }
    }
    std::sort(keys, keys + keyCount);
    keyCount = static_cast<int>(std::unique(keys, keys + keyCount) - keys);

    world.batchCount = 0;
    // Once 20 batches exist, further textures in view are not drawn.
    for (int n = 0; n < keyCount && world.batchCount < kFloorBatchCount; ++n) {
        // The slot is taken only when batchCount goes up at the end. A key whose quads are all
        // hidden leaves it to the next key, which writes over it.
        const int batch = world.batchCount;
        uint16_t* indices = world.batchIndices[batch];
        int quads = 0, minIndex = 65000, maxIndex = 0;
        for (int i = 1; i <= kWindowTileColumns; ++i) {
            for (int j = 2; j <= kWindowTileRows + 1; ++j) {
                const int x = o.x - 1 + i, y = o.y + j - 2;
                const MapTile& t = windowTile(world, x, y);
                if (!(floorKeyOf(t) == keys[n]) || !isFloorQuadVisible(world, x, y)) continue;
                // The first tile uses corners 0, 9, 10 and 1. With this numbering k0 is the
                // smallest and k2 the largest of the four, so these two alone give the batch's
                // index range.
                const uint16_t k0 = static_cast<uint16_t>(cornerVertex(i - 1, j - 2));
                const uint16_t k1 = static_cast<uint16_t>(cornerVertex(i, j - 2));
                const uint16_t k2 = static_cast<uint16_t>(cornerVertex(i, j - 1));
                const uint16_t k3 = static_cast<uint16_t>(cornerVertex(i - 1, j - 1));
                writeFloorQuadIndices(indices + 6 * quads, k0, k1, k2, k3, (t.flags & kTileQuadDiagonal) != 0);
                ++quads;
                minIndex = std::min<int>(minIndex, k0);
                maxIndex = std::max<int>(maxIndex, k2);
            }
        }
        if (quads == 0) continue;
        world.batchQuadCount[batch] = static_cast<uint16_t>(quads);
        world.batchSet[batch] = static_cast<uint16_t>(keys[n].set);
        world.batchVariant[batch] = static_cast<uint16_t>(keys[n].entry);
        world.batchMinIndex[batch] = static_cast<uint16_t>(minIndex);
        world.batchMaxIndex[batch] = static_cast<uint16_t>(maxIndex);
        ++world.batchCount;
    }
}

// Client-array set-up of drawVertexArray with texturing off: a missing texture draws the vertex
// colours alone on every GL, instead of relying on an incomplete texture object.
void drawUntexturedArray(const VertexArray* va, const uint16_t* indices, uint32_t indexCount) {
    // Queued sprites go out before the GL state changes, even when there is nothing to draw here.
    flushSpriteBatch();
    if (!va || indexCount == 0) return;
    glDisable(GL_TEXTURE_2D);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FIXED, 0, va->positions);
    if (va->colours) {
        glEnableClientState(GL_COLOR_ARRAY);
        glColorPointer(4, GL_UNSIGNED_BYTE, 0, va->colours);
    } else {
        glDisableClientState(GL_COLOR_ARRAY);
        // This is 1.0 four times in 16.16. Without a colour array the current colour applies, and
        // GL leaves that undefined after a draw that used one.
        glColor4x(0x10000, 0x10000, 0x10000, 0x10000);
    }
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(indexCount), GL_UNSIGNED_SHORT, indices);
}

}  // namespace

void writeFloorQuadIndices(uint16_t* out, uint16_t k0, uint16_t k1, uint16_t k2, uint16_t k3, bool diagonal) {
    // All four triangles wind the same way, so face culling treats both splits alike. Corners 0,
    // 9, 10, 1 give 10 9 0 and 10 0 1 here, and 10 9 1 and 9 0 1 with the diagonal flag.
    const uint16_t plain[6] = {k2, k1, k0, k2, k0, k3};
    const uint16_t split[6] = {k2, k1, k3, k1, k0, k3};
    std::copy_n(diagonal ? split : plain, 6, out);
}

// Rounding down moves the window by whole tiles: focus x 10 gives 7.1, so tiles 7 to 15 and
// corners 6 to 15 are in it.
WindowOrigin drawnWindowOrigin() {
    return {fixedToInt(gCameraFocus.x + 0.5_fx - kWindowFocusOffsetX),
            fixedToInt(gCameraFocus.y + 0.5_fx - gCameraViewOffsetY)};
}

Fixed heightToZ(int steps) { return fixedMul(kHeightStep, fixedFromInt(steps)) - fixedOne; }

namespace {

// The renderer's arrays of one World, kept here because World is a plain record without a
// destructor. A World made again at the same address takes the arrays it had.
struct RendererArrays {
    VertexArray floor, water, decal, wall;
    RendererArrays() {
        initVertexArray(floor, kFloorVertexCount, true, true);
        initVertexArray(water, kWaterVertexCount, true, true);
        initVertexArray(decal, kDecalVertexCapacity, true, true);
        initVertexArray(wall, kWallVertexCount, true, true);
    }
    ~RendererArrays() {
        freeVertexArray(floor);
        freeVertexArray(water);
        freeVertexArray(decal);
        freeVertexArray(wall);
    }
    // A copy would free the same arrays a second time in its destructor.
    RendererArrays(const RendererArrays&) = delete;
    RendererArrays& operator=(const RendererArrays&) = delete;
};

// Built on first use and kept until the program ends. A World holds bare pointers into these
// objects, and the unique_ptr keeps each at one address while the map grows.
std::unordered_map<const World*, std::unique_ptr<RendererArrays>>& rendererArrays() {
    static std::unordered_map<const World*, std::unique_ptr<RendererArrays>> arrays;
    return arrays;
}

}  // namespace

void initWorldRenderer(World& world) {
    // Allocated once for the whole run; a second initWorld keeps the arrays it has.
    std::unique_ptr<RendererArrays>& arrays = rendererArrays()[&world];
    if (!arrays) arrays = std::make_unique<RendererArrays>();
    world.floorVertices = &arrays->floor;
    world.waterVertices = &arrays->water;
    world.decalVertices = &arrays->decal;
    world.wallVertices = &arrays->wall;
}

// With 3 batches, calls one to three draw floors, the third also handles the items, and the fourth
// draws the walls and returns true. With no batches the first call goes straight to the items.
// Later calls return true and draw nothing until start is set again.
bool drawWorldStep(World& world, const Vec3* centre, bool rebuild, bool start) {
    if (start) {
        gWorldDrawState = WorldDrawState{};
        buildFloorBatches(world, rebuild);
    }
    if (!gWorldDrawState.floorsDone) {
        if (world.batchCount >= 1) {
            drawFloorBatch(world, centre, rebuild);
            ++gWorldDrawState.batchIndex;
        }
        if (gWorldDrawState.batchIndex >= world.batchCount) {
            gWorldDrawState.floorsDone = 1;
            if (gEditorLayer == kEditorLayerPlay) spawnVisibleItems(world);
        }
        return gWorldDrawState.wallsDrawn != 0;
    }
    if (!gWorldDrawState.wallsDrawn) {
        drawWalls(world, centre, rebuild);
        gWorldDrawState.wallsDrawn = 1;
    }
    return true;
}

// Without rebuild the mesh, the batches and the visibility results of the last rebuild stay in
// use, while colours are read from the present window. A moved window origin, changed floor
// heights or a new roof state therefore need rebuild.
void buildFloorBatches(World& world, bool rebuild) {
    if (!world.floorVertices) return;
    const WindowOrigin o = drawnWindowOrigin();
    if (rebuild) buildFloorGeometry(world, o);
    colourAndLightFloor(world, o);
    if (rebuild) sortFloorBatches(world, o);
}

void drawFloorBatch(World& world, const Vec3*, bool) {
    const int k = gWorldDrawState.batchIndex;
    if (k < 0 || k >= world.batchCount) return;
    setWorldBlend(gSlowMotionBlend > kSlowMotionBlendThreshold);
    glShadeModel(GL_SMOOTH);
    glDisable(GL_ALPHA_TEST);
    glDepthMask(GL_TRUE);
    const uint32_t indexCount = 6u * world.batchQuadCount[k];
    if (indexCount == 0) return;

    const uint32_t texture = floorTileTexture(world.batchSet[k], world.batchVariant[k]);
    const TileTexture* entry = floorTileEntry(world.batchSet[k], world.batchVariant[k]);
    bindWorldTexture(texture);
    // Texture points are tile coordinates: the texture matrix turns them into texels of this size.
    glActiveTexture(GL_TEXTURE0);
    glClientActiveTexture(GL_TEXTURE0);
    glMatrixMode(GL_TEXTURE);
    glPushMatrix();
    // A uScale of 0.25 spreads one texture width over 4 tiles. Without an entry the coordinates
    // stay unscaled.
    if (entry) glScalex(entry->uScale.raw, entry->vScale.raw, 1);
    drawWorldArray(world.floorVertices, world.batchIndices[k], indexCount, texture);
    // glPopMatrix acts on the stack of the selected matrix mode, so texture mode is chosen again
    // in case the draw changed it.
    glActiveTexture(GL_TEXTURE0);
    glMatrixMode(GL_TEXTURE);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
}

void worldToScreen(World&, Fixed x, Fixed y, Fixed z, int* sx, int* sy) {
    Mat4 projection, modelView;
    getProjectionMatrix(projection);
    getModelViewMatrix(modelView);
    const Vec3 p = mat4ProjectPoint(projection, mat4TransformPoint(modelView, {x, y, z}));
    // Projected -1 to 1 becomes 0 to 1, with y turned over because pixel rows count downward: y 1
    // lands on row 0, x 0 on the middle column.
    const Fixed fx = fixedFromFloat((fixedToFloat(p.x) + 1.0f) / 2.0f);
    const Fixed fy = fixedFromFloat((1.0f - fixedToFloat(p.y)) / 2.0f);
    // Integer times Fixed, shifted back: in 64 bits, so a point far off screen cannot wrap around.
    *sx = static_cast<int>((static_cast<int64_t>(kOverlayWidth) * fx.raw) >> 16);
    *sy = static_cast<int>((static_cast<int64_t>(kOverlayHeight) * fy.raw) >> 16);
}

Vec3 distortCorner(int dx, int dy, Vec3 p) {
    return {p.x + fixedMulInt(kDistortUnit, dx), p.y + fixedMulInt(kDistortUnit, dy), p.z};
}

Vec3 distortFootCorner(int dx, int dy, Vec3 p) {
    return {p.x + fixedMulInt(kDistortUnit, dx), p.y + fixedMulInt(kDistortUnit, dy) + kFootShiftY, p.z};
}

// The x and y bytes are centred on 127 and z has no sign: 127, 127, 255 gives 0, 0 and about
// 0.996. The length is not brought to one.
Vec3 decodeTileNormal(const uint8_t normal[3]) {
    return {fixedDiv(fixedFromInt(normal[0] - 127), 128.0_fx), fixedDiv(fixedFromInt(normal[1] - 127), 128.0_fx),
            fixedDiv(fixedFromInt(normal[2]), 256.0_fx)};
}

Vec2 getVertexTexcoord(const VertexArray& va, int i) { return {va.texcoords[2 * i], va.texcoords[2 * i + 1]}; }

Vec2 vec2Add(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }

Vec3 fixedTimesVec3(Fixed s, Vec3 v) { return {fixedMul(s, v.x), fixedMul(s, v.y), fixedMul(s, v.z)}; }

void drawTriggerLabels(World& world) {
    const WindowOrigin o = drawnWindowOrigin();
    glBindTexture(GL_TEXTURE_2D, 0);
    for (int x = o.x - 1; x <= o.x + 8; ++x) {
        for (int y = o.y - 1; y <= o.y + 7; ++y) {
            const MapTile& t = windowTile(world, x, y);
            const char* label = t.triggerId ? triggerKindLabel(t.triggerId) : nullptr;
            if (!label) continue;
            const Fixed z = heightToZ(t.floorHeight + t.wallHeight);
            int sx = 0, sy = 0;
            // Tile x spans x - 1 to x, so the label starts near its -x, -y corner and the group
            // number near its +y edge, both at the height of the wall top.
            worldToScreen(world, fixedFromInt(x) - 0.95_fx, fixedFromInt(y) - 0.83_fx, z, &sx, &sy);
            drawText(gTextRenderer, sx, sy, label, kTextStylePlain);
            char group[8];
            std::snprintf(group, sizeof group, "%d", t.triggerGroup);
            worldToScreen(world, fixedFromInt(x) - 0.95_fx, fixedFromInt(y) - 0.1_fx, z, &sx, &sy);
            drawText(gTextRenderer, sx, sy, group, kTextStylePlain);
        }
    }
}

TileTexture* floorTileEntry(int set, int entry) {
    // The limits are the table sizes, not the counts that isKeyInTables uses, so a slot beyond
    // those counts can be returned. The pointer leads into the global table and is not the
    // caller's to free.
    if (set < 0 || set >= kTileSetCount || entry < 0 || entry >= kTileSetEntryCount) return nullptr;
    return &gFloorTileSets[set].entries[entry];
}

TileTexture* wallTileEntry(int set, int entry) {
    if (set < 0 || set >= kTileSetCount || entry < 0 || entry >= kTileSetEntryCount) return nullptr;
    return &gWallTileSets[set].entries[entry];
}

uint32_t floorTileTexture(int set, int entry) {
    if (set < 0 || set >= kTileSetCount) return 0;
    return getTileSetTexture(gFloorTileSets[set], entry);
}

uint32_t wallTileTexture(int set, int entry) {
    if (set < 0 || set >= kTileSetCount) return 0;
    return getTileSetTexture(gWallTileSets[set], entry);
}

void bindWorldTexture(uint32_t texture) {
    if (texture == 0) {
        glBindTexture(GL_TEXTURE_2D, 0);
        glDisable(GL_TEXTURE_2D);
        return;
    }
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture);
}

// The texture number only picks the path here; bindWorldTexture has to run first with the same
// value.
void drawWorldArray(const VertexArray* va, const uint16_t* indices, uint32_t indexCount, uint32_t texture) {
    if (texture == 0)
        drawUntexturedArray(va, indices, indexCount);
    else
        drawVertexArray(va, 0, indices, indexCount, 0, va ? va->count : 0, kColourWhite);
}

void setWorldBlend(bool on) {
    if (on) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    } else {
        // The blend function is left as it was, since GL does not use it while blending is off and
        // the other branch sets it anew.
        glDisable(GL_BLEND);
    }
}
