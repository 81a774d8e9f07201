/*
 * Turns the wall tiles of the drawn window into lit quads and sends them to OpenGL ES, one face or
 * one fence at a time. drawWalls hands two callbacks to walkDrawnWalls, which updates doors,
 * builds into the shared world.wallVertices and calls back at once, because the next build
 * overwrites the same vertices. Tile (x, y) spans x - 1 to x and y - 1 to y and supplies the
 * displacement, floor height and colour of its corner (x, y). The builders therefore read L, U and
 * UL for the other three corners, so adjoining solid faces meet without gaps.
 */
#include "world/wall_renderer.h"

#include <GLES/gl.h>

#include <algorithm>

#include "engine/globals.h"
#include "engine/lighting.h"
#include "engine/vertex_array.h"
#include "world/level_services.h"
#include "world/tile_sets.h"
#include "world/world.h"

namespace {

// Door tiles within this reach of the opened lock (measured from its tile centre) follow the door.
constexpr Fixed kDoorReachAlong = 5.3_fx;
// With the lock at a tile centre the distances are whole tiles, so the two limits admit five tiles
// along the door's line and one to either side of it.
constexpr Fixed kDoorReachAcross = 1.3_fx;
// Corner displacements that differ by this much tilt a face's normal.
constexpr int kNormalTiltDistortion = 10;
// Sideways share of a tilted normal: a difference of 30 gives 30 / 60 = 0.5 beside the 1 of the
// main axis, before normalising.
constexpr int kNormalTiltDivisor = 60;
// Fence slabs: thickness, and the outward flare of a thin wall's foot.
constexpr Fixed kFenceThickness = 0.3_fx;
constexpr Fixed kThinWallThickness = 0.1_fx;
constexpr Fixed kThinWallFootFlare = 0.05_fx;
// The upper quarter of a fence texture is its lid.
constexpr Fixed kFenceLidV = 0.25_fx;

constexpr RgbaColor kWhite{255, 255, 255, 255};

// The tile and the neighbours that decide its faces and corners. The pointers are never null,
// since tileAt answers points outside the grid with its shared solid tile.
struct Neighbourhood {
    int x, y;
    const MapTile *T, *L, *R, *U, *D, *UL;
};

Neighbourhood neighbourhood(const World& world, int x, int y) {
    return {x,
            y,
            &tileAt(world, x, y),
            &tileAt(world, x - 1, y),
            &tileAt(world, x + 1, y),
            &tileAt(world, x, y - 1),
            &tileAt(world, x, y + 1),
            &tileAt(world, x - 1, y - 1)};
}

// Equal heights hide the face between two walls. A fence counts as lower at any height, because
// its thin slab leaves the side behind it visible. Outside the map the wall height is 255, so no
// face is shown toward the edge.
bool isLowerNeighbour(const MapTile& n, const MapTile& t) {
    return n.wallHeight < t.wallHeight || (n.flags & kTileFence);
}

// A point of the wall's top edge: displacement and floor height from tile t, height from the wall.
Vec3 topAt(Fixed X, Fixed Y, const MapTile& t, const MapTile& wall) {
    // The wall's height is added to the floor of the corner's own tile, so the top follows the
    // ground: a wall of 5 reaches 7 over a floor of 2 and 8 over a floor of 3.
    return distortCorner(t.distortX, t.distortY, {X, Y, heightToZ(t.floorHeight + wall.wallHeight)});
}
Vec3 footAt(Fixed X, Fixed Y, const MapTile& t) {
    return distortFootCorner(t.distortX, t.distortY, {X, Y, heightToZ(t.floorHeight)});
}
Vec3 topAt(int X, int Y, const MapTile& t, const MapTile& wall) {
    return topAt(fixedFromInt(X), fixedFromInt(Y), t, wall);
}
Vec3 footAt(int X, int Y, const MapTile& t) { return footAt(fixedFromInt(X), fixedFromInt(Y), t); }

// The light-grid value at the corner of the tile (tx, ty) of the window.
Fixed lightOf(const World& world, WindowOrigin o, int tx, int ty) {
    // The first drawn tile is o.x, so its left corner o.x - 1 lands on column 0. Corners beyond
    // the grid take the nearest edge value instead of reading out of bounds.
    const int a = std::clamp(tx - o.x + 1, 0, kLightGridColumns - 1);
    const int b = std::clamp(ty - o.y + 1, 0, kLightGridRows - 1);
    return world.lightGrid[a][b];
}

// u at the two ends of a face along coordinate K: (K + 1) x scale and K x scale, so that textures
// continue from tile to tile.
Fixed uHigh(int K, Fixed s) { return fixedMul(fixedMul(0.5_fx, fixedFromInt(K)) + 0.5_fx, s); }
// With uScale 0.25 the scale passed in is 0.5: tile 3 runs from 0.75 to 1.0 and tile 4 starts at
// 1.0, so the seam does not show.
Fixed uLow(int K, Fixed s) { return fixedMul(fixedMul(0.5_fx, fixedFromInt(K)), s); }

// The doubled scale cancels the halves in uHigh and uLow. A missing texture entry gives 0, which
// puts every vertex of the face at u = 0.
Fixed faceScale(const MapTile& t, int group) {
    const TileTexture* e = wallTileEntry(t.wallSet[group], t.wallVariant[group]);
    return e ? e->uScale * 2_fx : fixedZero;
}

Vec3 normalised(Vec3 v) {
    vec3Normalize(v);
    return v;
}

// A zero divisor counts as 1, which the fence normals need: their divisor is a difference plus 255
// and reaches 0 at -255.
Fixed ratio(int num, int den) { return fixedDiv(fixedFromInt(num), fixedFromInt(den == 0 ? 1 : den)); }

// One vertex: position, texture point, colour lit with the normal at the intensity.
void putVertex(VertexArray& va, int i, Vec3 p, Fixed u, Fixed v, RgbaColor colour, const Vec3& normal, Fixed light) {
    setVertexPosition(va, i, p.x, p.y, p.z);
    setVertexTexcoord(va, i, u, v);
    setVertexColor(va, i, colour);
    // The base colour has to be stored before this call, and an array without a colour stream
    // skips lighting altogether.
    if (va.colours) lightMeshVertex(normal, va, static_cast<uint32_t>(i), light);
}

RgbaColor footColour(const MapTile& t) { return {t.colour[0], t.colour[1], t.colour[2], 255}; }

// Appends fence pieces four vertices at a time.
struct PieceWriter {
    VertexArray& va;
    int n = 0;
    void put(Vec3 p, Fixed u, Fixed v, const Vec3& normal, Fixed light) {
        // Vertices past the array's capacity are dropped and n stops there, so the returned count
        // never exceeds what was written. A fence standing alone needs the most, 32.
        if (n >= static_cast<int>(va.count)) return;
        putVertex(va, n++, p, u, v, kWhite, normal, light);
    }
};

}  // namespace

// Must run before the tile's faces are chosen, because the new height decides which sides of it
// and of its neighbours show.
void updateDoorTile(World& world, int x, int y) {
    // The rows table is indexed without a check of its own, unlike tileAt, so the bounds are
    // tested here first.
    if (!world.tiles || !isInsideMap(x, y)) return;
    MapTile& t = world.rows[x][y];
    if (t.triggerId != kKindDoorStayOpen && t.triggerId != kKindDoorOneWay) return;
    const Fixed dx = fixedAbs(gLastUnlockPos.x + 0.5_fx - fixedFromInt(x));
    const Fixed dy = fixedAbs(gLastUnlockPos.y + 0.5_fx - fixedFromInt(y));
    const bool inReach =
        (dx <= kDoorReachAlong && dy <= kDoorReachAcross) || (dx <= kDoorReachAcross && dy <= kDoorReachAlong);
    const int loaded = gWallHeightCopy[mapTileIndex(x, y)];
    // A door out of reach aims for its full loaded height. In reach, the loaded height is scaled:
    // 8 at a factor of 0.5 becomes 4. Scaling the current height instead would shrink the door
    // further on every frame.
    int h = loaded;
    if (inReach) h = std::clamp(fixedToInt(fixedMul(gDoorOpenFactor, fixedFromInt(loaded))), 0, 255);
    // A stay-open door only ever goes down, so it keeps its lowest height after the factor or the
    // lock position changes. A one-way door takes h in both directions and so rises again once it
    // is out of reach.
    if (h < t.wallHeight || t.triggerId == kKindDoorOneWay) {
        const bool hadWall = t.wallHeight > 0;
        t.wallHeight = static_cast<uint8_t>(h);
        // Requested only on the step from some wall to none; a door already at 0 does not ask
        // again each frame.
        if (hadWall && h == 0) gWorldRebuildRequest = 1;
    }
}

WallFaceMask solidWallFaces(const World& world, int x, int y) {
    const Neighbourhood n = neighbourhood(world, x, y);
    if (!isSolidWall(*n.T)) return 0;
    WallFaceMask mask = 0;
    if (isLowerNeighbour(*n.D, *n.T)) mask |= 1 << static_cast<int>(WallFace::PlusY);
    if (isLowerNeighbour(*n.U, *n.T)) mask |= 1 << static_cast<int>(WallFace::MinusY);
    if (isLowerNeighbour(*n.R, *n.T)) mask |= 1 << static_cast<int>(WallFace::PlusX);
    if (isLowerNeighbour(*n.L, *n.T)) mask |= 1 << static_cast<int>(WallFace::MinusX);
    return mask;
}

// Does not check that the face is visible; the caller picks it from solidWallFaces. va needs room
// for four vertices, ordered so that the index pattern 0, 1, 3, 3, 2, 0 gives every face the same
// winding seen from outside.
int buildSolidWallFace(World& world, WindowOrigin o, int x, int y, WallFace face, VertexArray& va) {
    const Neighbourhood n = neighbourhood(world, x, y);
    const MapTile &T = *n.T, &L = *n.L, &U = *n.U, &UL = *n.UL;
    auto tilt = [](int d) { return std::abs(d) >= kNormalTiltDistortion; };
    auto light = [&](int tx, int ty) { return lightOf(world, o, tx, ty); };
    const RgbaColor top = kWhite;
    switch (face) {
        case WallFace::PlusY: {
            // Both ends of the face share one normal, tilted by how far the two corners are
            // displaced against each other. Small differences keep the plain axis.
            const int d = L.distortY - T.distortY;
            const Vec3 nrm = tilt(d) ? normalised({ratio(d, kNormalTiltDivisor), fixedOne, fixedZero})
                                     : Vec3{fixedZero, fixedOne, fixedZero};
            const Fixed s = faceScale(T, 0);
            putVertex(va, 0, topAt(x, y, T, T), uHigh(x, s), fixedZero, top, nrm, light(x, y));
            putVertex(va, 1, topAt(x - 1, y, L, T), uLow(x, s), fixedZero, top, nrm, light(x - 1, y));
            // Foot vertices take the floor colour of their corner's tile and top vertices are
            // white, so smooth shading blends the wall into the ground.
            putVertex(va, 2, footAt(x, y, T), uHigh(x, s), fixedOne, footColour(T), nrm, light(x, y));
            putVertex(va, 3, footAt(x - 1, y, L), uLow(x, s), fixedOne, footColour(L), nrm, light(x - 1, y));
            return 0;
        }
        case WallFace::MinusY: {
            const int d = UL.distortY - U.distortY;
            const Vec3 nrm = tilt(d) ? normalised({-ratio(d, kNormalTiltDivisor), -fixedOne, fixedZero})
                                     : Vec3{fixedZero, -fixedOne, fixedZero};
            const Fixed s = faceScale(T, 0);
            putVertex(va, 0, topAt(x - 1, y - 1, UL, T), uLow(x, s), fixedZero, top, nrm, light(x - 1, y - 1));
            putVertex(va, 1, topAt(x, y - 1, U, T), uHigh(x, s), fixedZero, top, nrm, light(x, y - 1));
            putVertex(va, 2, footAt(x - 1, y - 1, UL), uLow(x, s), fixedOne, footColour(UL), nrm, light(x - 1, y - 1));
            putVertex(va, 3, footAt(x, y - 1, U), uHigh(x, s), fixedOne, footColour(U), nrm, light(x, y - 1));
            return 0;
        }
        case WallFace::PlusX: {
            const int d = U.distortX - T.distortX;
            const Vec3 nrm = tilt(d) ? normalised({fixedOne, ratio(d, kNormalTiltDivisor), fixedZero})
                                     : Vec3{fixedOne, fixedZero, fixedZero};
            const Fixed s = faceScale(T, 1);
            putVertex(va, 0, topAt(x, y, T, T), uHigh(y, s), fixedZero, top, nrm, light(x, y));
            // Top and foot alternate here, unlike the two y faces, to keep the winding the same
            // for this direction.
            putVertex(va, 1, footAt(x, y, T), uHigh(y, s), fixedOne, footColour(T), nrm, light(x, y));
            putVertex(va, 2, topAt(x, y - 1, U, T), uLow(y, s), fixedZero, top, nrm, light(x, y - 1));
            putVertex(va, 3, footAt(x, y - 1, U), uLow(y, s), fixedOne, footColour(U), nrm, light(x, y - 1));
            return 1;
        }
        case WallFace::MinusX: {
            const int d = UL.distortX - L.distortX;
            const Vec3 nrm = tilt(d) ? normalised({-fixedOne, -ratio(d, kNormalTiltDivisor), fixedZero})
                                     : Vec3{-fixedOne, fixedZero, fixedZero};
            const Fixed s = faceScale(T, 2);
            putVertex(va, 0, topAt(x - 1, y, L, T), uHigh(y, s), fixedZero, top, nrm, light(x - 1, y));
            putVertex(va, 1, topAt(x - 1, y - 1, UL, T), uLow(y, s), fixedZero, top, nrm, light(x - 1, y - 1));
            putVertex(va, 2, footAt(x - 1, y, L), uHigh(y, s), fixedOne, footColour(L), nrm, light(x - 1, y));
            putVertex(va, 3, footAt(x - 1, y - 1, UL), uLow(y, s), fixedOne, footColour(UL), nrm, light(x - 1, y - 1));
            return 2;
        }
    }
    return 0;
}

int buildFencePieces(World& world, WindowOrigin o, int x, int y, VertexArray& va) {
    const Neighbourhood nb = neighbourhood(world, x, y);
    const MapTile &T = *nb.T, &L = *nb.L, &R = *nb.R, &U = *nb.U, &D = *nb.D, &UL = *nb.UL;
    const bool thin = (T.flags & kTileThinWall) != 0;
    const Fixed b = thin ? kThinWallThickness : kFenceThickness;
    const Fixed f = thin ? kThinWallFootFlare : fixedZero;
    const Fixed s = faceScale(T, 0);
    const Fixed X = fixedFromInt(x), Y = fixedFromInt(y);
    auto light = [&](int tx, int ty) { return lightOf(world, o, tx, ty); };

    // Slopes for the upper normals, without the threshold solid walls use: a distortY difference
    // of 51 with equal distortX gives 51 / 255 = 0.2. Foot vertices keep the plain axis normals.
    const int qy = L.distortY - T.distortY, qx = (T.distortX - L.distortX) + 255;
    const int qx2 = T.distortX - L.distortX, qy2 = (L.distortY - T.distortY) + 255;
    const Vec3 frontTop = normalised({ratio(qy, qx), fixedOne, fixedZero});
    const Vec3 plusXTop = normalised({fixedOne, ratio(qx2, qy2), fixedZero});
    const Vec3 minusXTop = normalised({-fixedOne, ratio(qx2, qy2), fixedZero});
    const Vec3 up{fixedZero, fixedZero, fixedOne}, plusY{fixedZero, fixedOne, fixedZero};
    const Vec3 plusX{fixedOne, fixedZero, fixedZero}, minusX{-fixedOne, fixedZero, fixedZero};

    PieceWriter w{va};
    // slabX lies along the tile's +y edge and slabY along its +x edge. A lone fence gets both. One
    // with walls only at R and D gets neither, since the slabs of those two neighbours already
    // meet at its corner (x, y).
    const bool slabX = hasWall(L) || (!hasWall(D) && !hasWall(U));
    const bool slabY = hasWall(U) || (!hasWall(R) && !hasWall(L));
    if (slabX) {
        // Front face toward +y.
        w.put(topAt(x, y, T, T), uHigh(x, s), kFenceLidV, frontTop, light(x, y));
        w.put(topAt(x - 1, y, L, T), uLow(x, s), kFenceLidV, frontTop, light(x - 1, y));
        w.put(footAt(x, y, T), uHigh(x, s), fixedOne, plusY, light(x, y));
        w.put(footAt(x - 1, y, L), uLow(x, s), fixedOne, plusY, light(x - 1, y));
        // Lid.
        w.put(topAt(X, Y - b, T, T), uHigh(x, s), fixedZero, up, fixedOne);
        // The lid spans the slab's thickness with the top quarter of the texture and is lit at
        // full intensity instead of from the light grid.
        w.put(topAt(X - fixedOne, Y - b, L, T), uLow(x, s), fixedZero, up, fixedOne);
        w.put(topAt(x, y, T, T), uHigh(x, s), kFenceLidV, up, fixedOne);
        w.put(topAt(x - 1, y, L, T), uLow(x, s), kFenceLidV, up, fixedOne);
        const bool noWallsAround = !hasWall(R) && !hasWall(L) && !hasWall(D) && !hasWall(U);
        if ((R.wallHeight < T.wallHeight && !hasWall(U)) || noWallsAround) {
            w.put(topAt(x, y, T, T), uHigh(y, s), kFenceLidV, plusXTop, light(x, y));
            w.put(footAt(x, y, T), uHigh(y, s), fixedOne, plusX, light(x, y));
            w.put(topAt(X, Y - b, U, T), uLow(y, s), kFenceLidV, plusXTop, light(x, y - 1));
            w.put(footAt(X, Y - b, U), uLow(y, s), fixedOne, plusX, light(x, y - 1));
        }
        // Closes the left end only where the neighbour is lower; a wall of equal height continues
        // the slab and hides it.
        if (L.wallHeight < T.wallHeight) {
            w.put(topAt(x - 1, y, L, T), uHigh(y, s), kFenceLidV, minusXTop, light(x - 1, y));
            w.put(topAt(X - fixedOne, Y - b, UL, T), uLow(y, s), kFenceLidV, minusXTop, light(x - 1, y - 1));
            w.put(footAt(x - 1, y, L), uHigh(y, s), fixedOne, minusX, light(x - 1, y));
            w.put(footAt(X - fixedOne, Y - b, UL), uLow(y, s), fixedOne, minusX, light(x - 1, y - 1));
        }
    }
    if (slabY) {
        // Face toward +x, its foot flared out for a thin wall.
        w.put(topAt(x, y, T, T), uHigh(y, s), kFenceLidV, plusXTop, light(x, y));
        w.put(footAt(X + f, Y, T), uHigh(y, s), fixedOne, plusX, light(x, y));
        w.put(topAt(x, y - 1, U, T), uLow(y, s), kFenceLidV, plusXTop, light(x, y - 1));
        w.put(footAt(X + f, Y - fixedOne, U), uLow(y, s), fixedOne, plusX, light(x, y - 1));
        // Face toward -x: displaced as T and U, standing on L and UL.
        auto topMixed = [&](Fixed px, Fixed py, const MapTile& shift, const MapTile& ground) {
            return distortCorner(shift.distortX, shift.distortY,
                                 {px, py, heightToZ(ground.floorHeight + T.wallHeight)});
        };
        auto footMixed = [&](Fixed px, Fixed py, const MapTile& shift, const MapTile& ground) {
            return distortFootCorner(shift.distortX, shift.distortY, {px, py, heightToZ(ground.floorHeight)});
        };
        w.put(topMixed(X - b, Y, T, L), uHigh(y, s), kFenceLidV, minusX, light(x, y));
        w.put(topMixed(X - b, Y - fixedOne, U, UL), uLow(y, s), kFenceLidV, minusX, light(x, y - 1));
        // The foot moves outward on this side as well, so a thin wall is 0.1 thick at the top and
        // 0.2 at the ground.
        w.put(footMixed(X - b - f, Y, T, L), uHigh(y, s), fixedOne, minusX, light(x, y));
        w.put(footMixed(X - b - f, Y - fixedOne, U, UL), uLow(y, s), fixedOne, minusX, light(x, y - 1));
        // End cap toward +y. With a wall at L, slabX is built too and its front face already
        // covers this end.
        if (D.wallHeight < T.wallHeight && !hasWall(L)) {
            w.put(topAt(x, y, T, T), uHigh(x, s), kFenceLidV, plusY, light(x, y));
            w.put(topMixed(X - b, Y, T, L), uLow(x, s), kFenceLidV, plusY, light(x, y));
            w.put(footAt(x, y, T), uHigh(x, s), fixedOne, plusY, light(x, y));
            w.put(footMixed(X - b, Y, T, L), uLow(x, s), fixedOne, plusY, light(x, y));
        }
        // Lid; it reaches over the next slab's lid where the fence turns a corner there.
        const bool cornerAhead = hasWall(tileAt(world, x + 1, y - 1)) && hasWall(U);
        // For an ordinary fence at y = 10 the lid's far edge moves from 9 to 8.7 at such a corner,
        // filling the square between the two lids.
        const Fixed y1 = Y - fixedOne - (cornerAhead ? b : fixedZero);
        w.put(topAt(X, y1, U, T), uHigh(y, s), fixedZero, up, fixedOne);
        w.put(topAt(X - b, y1, U, T), uHigh(y, s), kFenceLidV, up, fixedOne);
        w.put(topAt(x, y, T, T), uLow(y, s), fixedZero, up, fixedOne);
        w.put(topAt(X - b, Y, T, T), uLow(y, s), kFenceLidV, up, fixedOne);
    }
    return w.n;
}

void drawWalls(World& world, const Vec3*, bool) {
    // Nothing is drawn until the renderer's set-up has created the array.
    if (!world.wallVertices) return;
    VertexArray& va = *world.wallVertices;
    glDepthMask(GL_TRUE);
    glShadeModel(GL_SMOOTH);
    walkDrawnWalls(
        world, va,
        [&](const MapTile& t, int group) {
            // Solid walls are opaque: no blend, no alpha test, whatever the pass before left.
            setWorldBlend(false);
            glDisable(GL_ALPHA_TEST);
            const uint32_t texture = wallTileTexture(t.wallSet[group], t.wallVariant[group]);
            bindWorldTexture(texture);
            drawWorldArray(&va, world.quadIndices, 6, texture);
        },
        [&](const MapTile& t, int vertexCount) {
            // A fence whose neighbours supply all its slabs arrives with no vertices.
            if (vertexCount == 0) return;
            // Only thin walls blend. Other fences rely on the alpha test alone.
            setWorldBlend((t.flags & kTileThinWall) != 0);
            const uint32_t texture = wallTileTexture(t.wallSet[0], t.wallVariant[0]);
            bindWorldTexture(texture);
            // Fence textures cut their gaps with alpha 0.
            glAlphaFuncx(GL_GREATER, 0);
            glEnable(GL_ALPHA_TEST);
            // Four vertices make six indices, so a lone fence's 32 vertices draw 48.
            drawWorldArray(&va, world.quadIndices, static_cast<uint32_t>(vertexCount / 4 * 6), texture);
            // Switched off again so that the test does not carry over into what is drawn next.
            glDisable(GL_ALPHA_TEST);
        });
}
