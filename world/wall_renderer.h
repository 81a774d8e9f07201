// Walls of the drawn window: solid walls as boxes whose side faces show toward every lower
// neighbour, fences as thin slabs with lids and end caps, and door tiles that sink while the player
// opens a door next to them. Geometry is rebuilt every frame from the tiles.
#pragma once

#include <cstdint>

#include "engine/fixed.h"
#include "engine/vec.h"
#include "world/map_tile.h"
#include "world/world.h"
#include "world/world_renderer.h"

struct VertexArray;

inline constexpr uint16_t kKindDoorStayOpen = 989;
inline constexpr uint16_t kKindDoorOneWay = 990;

// The four side faces of a solid wall, in drawing order.
enum class WallFace : uint8_t { PlusY = 0, MinusY = 1, PlusX = 2, MinusX = 3 };
inline constexpr int kWallFaceCount = 4;
// Bit (1 << face) for each face a wall tile shows.
using WallFaceMask = uint8_t;

// Recomputes a door tile's wall height from its loaded height and gDoorOpenFactor when it lies
// within reach of gLastUnlockPos; raises gWorldRebuildRequest when its wall disappears. Other
// tiles are left alone.
void updateDoorTile(World& world, int x, int y);

// The faces the solid wall at (x, y) shows: toward neighbours with a lower wall or a fence.
WallFaceMask solidWallFaces(const World& world, int x, int y);

// Fills vertices 0..3 of va with one lit face of the solid wall at (x, y) and returns the face
// group (0, 1 or 2) whose texture it takes.
int buildSolidWallFace(World& world, WindowOrigin origin, int x, int y, WallFace face, VertexArray& va);

// Appends the fence's slab pieces (four vertices each) to va and returns the vertex count.
int buildFencePieces(World& world, WindowOrigin origin, int x, int y, VertexArray& va);

// The wall pass's walk of the drawn window, without its GL calls: each wall tile in drawing order,
// door tiles brought up to date first. For a solid wall, each face it shows is built into vertices
// 0..3 of va and solidFace(tile, group) is called with the face group; for a fence, its pieces are
// built into va and fence(tile, vertexCount) is called, with 0 when it has none.
template <class SolidFace, class Fence>
void walkDrawnWalls(World& world, VertexArray& va, SolidFace&& solidFace, Fence&& fence);

// After the floor: every wall tile of the window. The last two arguments play no part.
void drawWalls(World& world, const Vec3* centre, bool rebuild);

template <class SolidFace, class Fence>
void walkDrawnWalls(World& world, VertexArray& va, SolidFace&& solidFace, Fence&& fence) {
    const WindowOrigin o = drawnWindowOrigin();
    for (int i = 1; i <= kWindowTileColumns; ++i) {
        for (int j = 1; j <= kWindowTileRows; ++j) {
            const int x = o.x - 1 + i, y = o.y - 1 + j;
            updateDoorTile(world, x, y);
            const MapTile& t = tileAt(world, x, y);
            if (t.wallHeight == 0) continue;
            if (!(t.flags & kTileFence)) {
                const WallFaceMask faces = solidWallFaces(world, x, y);
                for (int f = 0; f < kWallFaceCount; ++f) {
                    if (!(faces & (1 << f))) continue;
                    solidFace(t, buildSolidWallFace(world, o, x, y, static_cast<WallFace>(f), va));
                }
                continue;
            }
            fence(t, buildFencePieces(world, o, x, y, va));
        }
    }
}
