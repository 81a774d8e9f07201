// The world renderer's frame: the window of tiles drawn around the camera focus, the incremental
// draw that the frame function steps through (floor batches, then the items in view, then the
// walls), the floor mesh and its per-texture batches, the projection of a world point to pixels,
// and the small vertex helpers the floor, wall, ceiling and water passes share.
//
// GL state: every world pass sets what its picture depends on at its start instead of taking what
// the pass before left (sprites, decals and text leave alpha test and blending on):
// - blending: floor on only in slow motion; solid walls off; fences on for thin walls; water on;
//   ceilings on below alpha 254; always (source alpha, one minus source alpha).
// - alpha test: off for floors, solid walls, water and ceilings (their textures are opaque, and
//   water's alpha of 128 would pass anyway); on (greater than 0) for exactly the fence draw.
// - depth writes on; smooth shading; texturing enabled with the texture bound, or disabled
//   outright for a tile whose texture is missing, so that its vertex colours show.
// - matrix mode: the floor and ceiling passes scale the texture matrix and leave GL_MODELVIEW
//   selected afterwards. Face culling and the depth test stay the frame's.
#pragma once

#include <cstdint>

#include "engine/fixed.h"
#include "engine/vec.h"

struct World;
struct VertexArray;
struct TileTexture;

// The drawn window: 10 x 9 floor corners around 9 x 8 tiles.
inline constexpr int kWindowCornerColumns = 10;
inline constexpr int kWindowCornerRows = 9;
inline constexpr int kWindowCornerCount = kWindowCornerColumns * kWindowCornerRows;  // 90
inline constexpr int kWindowTileColumns = 9;
inline constexpr int kWindowTileRows = 8;
inline constexpr int kWindowTileCount = kWindowTileColumns * kWindowTileRows;  // 72
inline constexpr int kFloorVertexCount = 110;
inline constexpr int kWaterVertexCount = 110;
// The decal array is sized by the decals themselves (kDecalVertexCapacity, world/decals.h).
inline constexpr int kWallVertexCount = 100;
// An edge column or row of the floor stretches outward by at most this many tiles.
inline constexpr int kFloorEdgeStretchMax = 4;

// 0.09: one floor-height step in world units.
inline constexpr Fixed kHeightStep = 0.09_fx;
// The focus sits this far right of the window's first tile column.
inline constexpr Fixed kWindowFocusOffsetX = 3.4_fx;

// Integer tile origin of the drawn window: corner (a, b) is at (x - 1 + a, y - 1 + b), tile (X, Y)
// is drawn for X = x .. x + 8, Y = y .. y + 7.
struct WindowOrigin {
    int x = 0, y = 0;
};
WindowOrigin drawnWindowOrigin();  // from gCameraFocus and gCameraViewOffsetY

// Vertex index of floor corner (a, b).
constexpr int cornerVertex(int a, int b) { return 9 * a + b; }

// The six indices of a floor quad over corners k0 (x-1, y-1), k1 (x, y-1), k2 (x, y), k3 (x-1, y),
// split along k0-k2, or along k1-k3 with the tile's diagonal flag.
void writeFloorQuadIndices(uint16_t* out, uint16_t k0, uint16_t k1, uint16_t k2, uint16_t k3, bool diagonal);

// z of a floor height h's drawn ground (0.09 h - 1.0), and of a wall top h steps higher.
Fixed heightToZ(int steps);

// Progress of one frame's world draw.
struct WorldDrawState {
    int32_t batchIndex = 0;  // next floor batch to draw
    int32_t wallsDrawn = 0;
    int32_t floorsDone = 0;
};
extern WorldDrawState gWorldDrawState;

// Creates the renderer's vertex arrays of a World once (initWorld runs it).
void initWorldRenderer(World& world);

// One step of the world draw: one floor batch per call, the items in view right after the last
// batch, the walls in the call after that. True once the walls are drawn. start resets the draw and
// builds the floor; rebuild is the frame's rebuild flag.
bool drawWorldStep(World& world, const Vec3* centre, bool rebuild, bool start);
// Floor geometry and batches are rebuilt only with rebuild; colour and light every call.
void buildFloorBatches(World& world, bool rebuild);
// The batch numbered by gWorldDrawState.batchIndex.
void drawFloorBatch(World& world, const Vec3* centre, bool rebuild);

// Pixel coordinates (top-down rows) of a world point through the current projection and
// model-view matrices.
void worldToScreen(World& world, Fixed x, Fixed y, Fixed z, int* sx, int* sy);

// A corner displaced by a tile's distortion bytes (1/120 tile each); the foot of a wall face also
// 0.05 further toward the camera.
Vec3 distortCorner(int dx, int dy, Vec3 p);
Vec3 distortFootCorner(int dx, int dy, Vec3 p);
Vec3 decodeTileNormal(const uint8_t normal[3]);
Vec2 getVertexTexcoord(const VertexArray& va, int i);
Vec2 vec2Add(Vec2 a, Vec2 b);
Vec3 fixedTimesVec3(Fixed s, Vec3 v);

// Editor overlay: the label and group of every trigger tile in the window.
void drawTriggerLabels(World& world);

// --- Shared by the world's passes ---

// The texture of a tile-set entry, loaded on first use; 0 when the set number or the entry names
// nothing (a tile byte past the tables) or the file is missing. Flags the set in use.
uint32_t floorTileTexture(int set, int entry);
uint32_t wallTileTexture(int set, int entry);
// The entry itself, or null for a set or entry byte past the tables.
TileTexture* floorTileEntry(int set, int entry);
TileTexture* wallTileEntry(int set, int entry);

// Binds the texture and enables texturing, or, for 0, disables texturing so that the vertex
// colours are drawn as they are.
void bindWorldTexture(uint32_t texture);
// drawVertexArray with the bound texture, or untextured when texture is 0.
void drawWorldArray(const VertexArray* va, const uint16_t* indices, uint32_t indexCount, uint32_t texture);
// GL_BLEND with (source alpha, one minus source alpha), or off.
void setWorldBlend(bool on);
