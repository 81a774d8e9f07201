// Projection of decal vertices onto the ground: the push away from the light, the drop to the
// ground and the fading alpha; and the size of the shared decal array.
#include "world/decals.h"

#include <gtest/gtest.h>

#include "engine/mesh3ds.h"
#include "engine/vertex_array.h"
#include "tests/support/world_fixture.h"
#include "world/world_queries.h"

namespace {

// Floors of the fixture stand at height 100: ground height 9.0, so the ground's z is 8.0.
constexpr float kGroundZ = 8.0f;

class DecalProjection : public ::testing::Test {
protected:
    void SetUp() override { initVertexArray(va, 1, true, true); }
    void TearDown() override {
        freeVertexArray(va);
        freeDecalVertices(world.world());
    }
    TestWorld world;
    VertexArray va;
};

TEST_F(DecalProjection, VerticesSlideAwayFromTheLightAndFade) {
    struct Case {
        const char* what;
        Vec3 light, p;
        Fixed alphaScale, stretch;
        float qx, qy, qz;
        int alpha;
    } cases[] = {
        {"on the ground: stays, full darkness", {20.0_fx, 10.5_fx, 12.0_fx}, {10.5_fx, 10.5_fx, 8.0_fx}, fixedOne,
         1.5_fx, 10.5f, 10.5f, kGroundZ, 255},
        {"below the ground: stays where it is", {20.0_fx, 10.5_fx, 12.0_fx}, {10.5_fx, 10.5_fx, 7.0_fx}, 0.5_fx,
         1.5_fx, 10.5f, 10.5f, 7.0f, 127},
        {"light straight above: no sideways move", {10.5_fx, 10.5_fx, 20.0_fx}, {10.5_fx, 10.5_fx, 9.0_fx}, fixedOne,
         1.5_fx, 10.5f, 10.5f, kGroundZ, 153},
        {"1.0 up, stretch 1.5: 1.5 away and 1.0 down", {20.0_fx, 10.5_fx, 12.0_fx}, {10.5_fx, 10.5_fx, 9.0_fx},
         fixedOne, 1.5_fx, 9.0f, 10.5f, kGroundZ, 71},
        {"the same toward -y", {10.5_fx, 1.0_fx, 12.0_fx}, {10.5_fx, 10.5_fx, 9.0_fx}, fixedOne, 1.5_fx, 10.5f, 12.0f,
         kGroundZ, 71},
        {"pushed 2.5 or more: transparent", {20.0_fx, 10.5_fx, 12.0_fx}, {10.5_fx, 10.5_fx, 10.0_fx}, fixedOne, 1.5_fx,
         7.5f, 10.5f, kGroundZ, 0},
        {"alphaScale above 1 saturates", {20.0_fx, 10.5_fx, 12.0_fx}, {10.5_fx, 10.5_fx, 8.0_fx}, 1.5_fx, 1.5_fx,
         10.5f, 10.5f, kGroundZ, 255},
    };
    for (const Case& c : cases) {
        setVertexPosition(va, 0, c.p.x, c.p.y, c.p.z);
        projectDecalVertex(world.world(), &c.light, &va, 0, c.alphaScale, c.stretch);
        Vec3 q;
        getVertexPosition(q, va, 0);
        EXPECT_NEAR(fixedToFloat(q.x), c.qx, 0.01) << c.what;
        EXPECT_NEAR(fixedToFloat(q.y), c.qy, 0.01) << c.what;
        EXPECT_NEAR(fixedToFloat(q.z), c.qz, 0.01) << c.what;
        EXPECT_EQ(va.colours[0].r, 0) << c.what;
        EXPECT_NEAR(va.colours[0].a, c.alpha, 2) << c.what;
    }
}

TEST_F(DecalProjection, GroundUnderTheVertexDecidesTheDrop) {
    // A raised tile under the vertex: the ground there is higher and the vertex stands lower above it.
    world.tile(11, 11).floorHeight = 120;  // the tile under (10.5, 10.5)
    const Fixed groundHeight = getGroundHeight(world.world(), nullptr, 10.5_fx, 10.5_fx);
    const Vec3 light = {20.0_fx, 10.5_fx, 20.0_fx};
    setVertexPosition(va, 0, 10.5_fx, 10.5_fx, 12.0_fx);
    projectDecalVertex(world.world(), &light, &va, 0, fixedOne, fixedOne);
    Vec3 q;
    getVertexPosition(q, va, 0);
    EXPECT_EQ(q.z, groundHeight - fixedOne);
    EXPECT_NEAR(fixedToFloat(q.x), 10.5 - (12.0 - fixedToFloat(groundHeight - fixedOne)), 0.01);
}

TEST(DecalVertices, HoldTheLargestMeshASpriteCanHave) {
    TestWorld world;
    ensureDecalVertices(world.world());
    ASSERT_NE(world.world().decalVertices, nullptr);
    EXPECT_GE(world.world().decalVertices->count, kMeshMaxVertices);
    EXPECT_NE(world.world().decalVertices->colours, nullptr);
    EXPECT_NE(world.world().decalVertices->texcoords, nullptr);
    // A smaller array made elsewhere is grown in place to one that is large enough.
    VertexArray small;
    initVertexArray(small, 100, true, true);
    world.world().decalVertices = &small;
    ensureDecalVertices(world.world());
    EXPECT_EQ(world.world().decalVertices, &small);
    EXPECT_GE(small.count, kMeshMaxVertices);
    freeDecalVertices(world.world());
    EXPECT_EQ(small.positions, nullptr);
    EXPECT_EQ(world.world().decalVertices, nullptr);
}

}  // namespace
