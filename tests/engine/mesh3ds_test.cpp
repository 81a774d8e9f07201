/*
 * Checks the 3DS mesh reader at two levels. The plain tests build file bytes in memory, hand them
 * to parse and compare the returned status and ParsedMesh. The fixture tests write such bytes to a
 * test card and go through load3dsMesh, which fills counts, an index table and a vertex array
 * owned by the caller. Several cases start from triangle() and change one thing, so the expected
 * status has a single cause. Unusable data shows up as a status or a vertex count of 0, while a
 * second object takes the fatal exit, caught here as an exception.
 */
#include "engine/mesh3ds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "platform/exit_hook.h"
#include "tests/support/card_root.h"
#include "tools/writers/mesh3ds_writer.h"

namespace {

// Positions go through three float-to-fixed roundings and two fixed products: a few raw units.
void expectNear(const Vec3& got, double x, double y, double z) {
    // Three raw 16.16 units, about 0.00005. An exact comparison would fail on rounding alone.
    constexpr double kUnits = 3.0 / 65536.0;
    EXPECT_NEAR(got.x.raw / 65536.0, x, kUnits);
    EXPECT_NEAR(got.y.raw / 65536.0, y, kUnits);
    EXPECT_NEAR(got.z.raw / 65536.0, z, kUnits);
}

// Vertex 0 has three different coordinates so that a swapped axis shows, and vertex 1 is the
// origin so that only the fixed offset remains in its result.
MeshSpec triangle() {
    MeshSpec m;
    m.vertices = {{1, 2, 3}, {0, 0, 0}, {10, 0, 0}};
    m.texcoords = {{0.25f, 0.75f}, {0, 0}, {1, 1}};
    m.faces = {{0, 1, 2}};
    return m;
}

MeshStatus parse(const std::vector<uint8_t>& bytes, ParsedMesh& mesh, const MeshScale& scale = {}) {
    return parse3dsMesh(bytes.data(), bytes.size(), scale, mesh);
}

// Joins the parts in the order given. That order matters to callers, because the parser treats a
// texture list differently when it comes before the vertex list.
std::vector<uint8_t> concat(std::vector<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

}  // namespace

// In the scaled case the second factor acts on the result's z and the third on its y: 3 * 2 *
// 0.007 - 1.0 for z, and 0.5 * 1.2 * 3 * 0.007 for y. The offset of 1.0 is taken off after
// scaling, so the origin lands on z = -1.0 under every scale.
TEST(Mesh3ds, AxesAndScales) {
    struct Case {
        const char* what;
        MeshScale scale;
        double x, y, z;
    };
    // The file's (1, 2, 3): game x from file x, game height from file z (or -y with 3dsmax), scaled
    // by 0.007; height also by 1.2, and the mesh stands 1.0 lower.
    const std::vector<Case> cases = {
        {"plain", {fixedOne, fixedOne, fixedOne, false}, 0.007, 1.2 * 0.021, 0.014 - 1.0},
        {"3dsmax", {fixedOne, fixedOne, fixedOne, true}, 0.007, 1.2 * -0.014, 0.021 - 1.0},
        {"scaled", {2.0_fx, 3.0_fx, 0.5_fx, false}, 0.014, 0.6 * 0.021, 3 * 0.014 - 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ParsedMesh mesh;
        ASSERT_EQ(parse(write3ds(triangle()), mesh, c.scale), MeshStatus::Ok);
        ASSERT_EQ(mesh.positions.size(), 3u);
        expectNear(mesh.positions[0], c.x, c.y, c.z);
        expectNear(mesh.positions[1], 0, 0, -1.0);
    }
}

TEST(Mesh3ds, TexcoordsFlipVAndOnlyCountAfterTheVertices) {
    ParsedMesh mesh;
    ASSERT_EQ(parse(write3ds(triangle()), mesh), MeshStatus::Ok);
    // v becomes 1 - v: 0.75 turns into 0.25 and 1 into 0, while u stays as it is.
    EXPECT_EQ(mesh.texcoords[0], (Vec2{0.25_fx, 0.25_fx}));
    EXPECT_EQ(mesh.texcoords[2], (Vec2{1.0_fx, 0.0_fx}));

    // A texture list ahead of the vertex list is not the vertices' list.
    MeshSpec m = triangle();
    const std::vector<uint8_t> tri = concat({texcoordChunk(m.texcoords), vertexListChunk(m.vertices), faceListChunk(m.faces)});
    // The object chunk begins with its zero-terminated name, and the mesh chunk follows directly
    // after that zero.
    const std::vector<uint8_t> object = chunk3ds(0x4000, concat({{'o', 0}, chunk3ds(0x4100, tri)}));
    ASSERT_EQ(parse(mainChunk({object}), mesh), MeshStatus::Ok);
    // The same mesh held (0.25, 0.25) here after the first parse, so this also shows that a new
    // parse does not keep old texture points.
    EXPECT_EQ(mesh.texcoords[0], (Vec2{}));
}

TEST(Mesh3ds, RefusedFilesGiveNoMesh) {
    MeshSpec tooManyVertices;
    tooManyVertices.vertices.assign(256, {0, 0, 0});
    MeshSpec tooManyFaces = triangle();
    // 86 faces need 258 indices. They all use valid vertices, so only their number can be the
    // reason for refusal.
    tooManyFaces.faces.assign(86, {0, 1, 2});
    MeshSpec badIndex = triangle();
    // With three vertices the valid indices are 0 to 2, so 3 is the first one past the end.
    badIndex.faces = {{0, 1, 2}, {1, 2, 3}};
    MeshSpec moreTexcoords = triangle();
    moreTexcoords.texcoords.push_back({0, 0});

    std::vector<uint8_t> shortChunk = write3ds(triangle());
    const uint32_t five = 5;  // main chunk's length below its own header
    // The length sits after the 2-byte chunk id and counts the 6-byte header too, so 5 cannot even
    // cover the header.
    std::memcpy(&shortChunk[2], &five, 4);
    std::vector<uint8_t> pastEnd = write3ds(triangle());
    pastEnd.resize(pastEnd.size() - 4);  // the chunks now say more than the file holds
    const std::vector<uint8_t> unnamed = mainChunk({chunk3ds(0x4000, {'n', 'o', 'z', 'e', 'r', 'o'})});
    // Three vertices of three 4-byte floats would need 36 bytes after the count.
    std::vector<uint8_t> shortVertices = chunk3ds(0x4110, {3, 0, 0, 0, 0, 0});  // 3 vertices, 4 bytes of them

    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        MeshStatus status;
    };
    const std::vector<Case> cases = {
        {"256 vertices", write3ds(tooManyVertices), MeshStatus::TooLarge},
        {"86 faces", write3ds(tooManyFaces), MeshStatus::TooLarge},
        {"face index past the vertices", write3ds(badIndex), MeshStatus::BadFaceIndex},
        {"more texture points than vertices", write3ds(moreTexcoords), MeshStatus::BadTexcoordCount},
        {"chunk shorter than its header", shortChunk, MeshStatus::BadChunk},
        {"chunk past the end of the file", pastEnd, MeshStatus::BadChunk},
        {"object name without its end", unnamed, MeshStatus::BadChunk},
        {"vertex list shorter than its count", shortVertices, MeshStatus::BadChunk},
        {"no vertices at all", {}, MeshStatus::Empty},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ParsedMesh mesh;
        EXPECT_EQ(parse(c.bytes, mesh), c.status);
        // Must hold for late failures too: the bad face index can only be judged once the vertex
        // count is known, yet no positions may remain.
        EXPECT_TRUE(mesh.positions.empty());
        EXPECT_TRUE(mesh.indices.empty());
    }
}

class Mesh3dsFileTest : public testing::Test {
protected:
    CardRootFixture root;
    // Starts at a value no test file produces, so a later 0 proves that the loader wrote it.
    uint32_t vertexCount = 99, indexCount = 0;
    uint16_t indices[kMeshMaxIndices] = {};
    VertexArray va;

    // Runs after a failed ASSERT as well, and after loads that gave no mesh, so va must be fit for
    // freeing in those states too.
    void TearDown() override { freeVertexArray(va); }
    void load(const char* path, bool is3dsMax = false) {
        load3dsMesh(fixedOne, fixedOne, fixedOne, path, vertexCount, indexCount, indices, va, is3dsMax);
    }
};

TEST_F(Mesh3dsFileTest, LoadsIntoAVertexArray) {
    MeshSpec quad;
    quad.vertices = {{0, 0, 0}, {100, 0, 0}, {100, 0, 100}, {0, 0, 100}};
    quad.texcoords = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    quad.faces = {{0, 1, 2}, {2, 3, 0}};
    root.card().writeBytes("data/meshes/quad.3ds", write3ds(quad));

    load("data/meshes/quad.3ds");
    ASSERT_EQ(vertexCount, 4u);
    EXPECT_EQ(indexCount, 6u);
    EXPECT_EQ(std::vector<uint16_t>(indices, indices + 6), (std::vector<uint16_t>{0, 1, 2, 2, 3, 0}));
    EXPECT_EQ(va.count, 4u);
    EXPECT_EQ(va.colours, nullptr);
    ASSERT_NE(va.texcoords, nullptr);
    Vec3 p;
    getVertexPosition(p, va, 2);
    // Vertex 2 is (100, 0, 100) in the file: 100 * 0.007 = 0.7 for x, the same times 1.2 for the
    // height, and file y = 0 leaves just the offset.
    expectNear(p, 0.7, 1.2 * 0.7, -1.0);
    // Texture points take three values per vertex in the array, so v of vertex 2 is at index 7.
    EXPECT_EQ(va.texcoords[2 * 3 + 1], 0.0_fx);  // v = 1 flips to 0
    EXPECT_EQ(gOpenFiles, nullptr);
}

TEST_F(Mesh3dsFileTest, VerticesWithoutFacesLoadWithNoIndices) {
    MeshSpec points = triangle();
    points.faces.clear();
    root.card().writeBytes("data/meshes/points.3ds", write3ds(points));

    indices[0] = 77;
    load("data/meshes/points.3ds");
    EXPECT_EQ(vertexCount, 3u);
    EXPECT_EQ(indexCount, 0u);
    EXPECT_EQ(indices[0], 77u);  // the caller's table is left as it was
    EXPECT_EQ(va.count, 3u);
}

TEST_F(Mesh3dsFileTest, BadOrMissingFileLeavesABillboard) {
    MeshSpec bad = triangle();
    bad.faces = {{0, 1, 3}};
    root.card().writeBytes("data/meshes/bad.3ds", write3ds(bad));

    testing::internal::CaptureStderr();
    load("data/meshes/bad.3ds");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "zelqorin: data/meshes/bad.3ds: 3DS mesh not used: a face names a vertex past the vertex list\n");
    EXPECT_EQ(vertexCount, 0u);
    EXPECT_EQ(va.positions, nullptr);

    // Put back to a non-zero value, since the bad file has already set it to 0 and the missing
    // file must do so itself.
    vertexCount = 99;
    load("data/meshes/none.3ds");
    EXPECT_EQ(vertexCount, 0u);
}

TEST_F(Mesh3dsFileTest, SecondObjectIsFatal) {
    root.card().writeBytes("data/meshes/two.3ds", mainChunk({objectChunk(triangle()), objectChunk(triangle())}));
    // Turns the fatal exit into an exception. The switch is global, so it is set back after the
    // catch, before later tests run.
    setExitThrowsForTests(true);
    try {
        load("data/meshes/two.3ds");
        ADD_FAILURE() << "no fatal error";
    } catch (const ExitRequested& e) {
        EXPECT_STREQ(e.what(), "data/meshes/two.3ds: Multiple objects in 3DS file!");
    }
    setExitThrowsForTests(false);
    // The fatal path must not leave the mesh file on the list of open files.
    EXPECT_EQ(gOpenFiles, nullptr);
}
