/*
 * Checks how texture names are normalised, how the cache shares and counts loaded textures, and
 * how vertex arrays are allocated and freed. The cache tests write DDS files to a card root and
 * load them by name, while a recording uploader notes uploads and deletions for the checks to
 * read. The cache list and its counter are globals, so the fixture insists on an empty list before
 * a test and releases what is left afterwards. Loading takes a reference, and releasing gives it
 * back and zeroes the holder's variable.
 */
#include "engine/texture_cache.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/vertex_array.h"
#include "tests/support/card_root.h"
#include "tests/support/recording_uploader.h"
#include "tools/writers/dds_writer.h"

TEST(TextureName, Normalisation) {
    struct Case {
        const char* name;
        const char* normalised;
    };
    // The result loses one leading slash and ends at the first ".tga", wherever that stands:
    // "a.tga/b.tga" gives "a", and "foo.tgax" gives "foo". Backslashes stay as they are.
    const std::vector<Case> cases = {
        {"/Data/Textures/Foo.TGA", "data/textures/foo"},
        {"\\data\\x", "data\\x"},
        {"//x", "/x"},  // one separator only
        {"a.tga/b.tga", "a"},
        {"foo.tgax", "foo"},
        {"\xC4Name", "\xC4name"},  // only A to Z change
        {"plain", "plain"},
    };
    for (const Case& c : cases) EXPECT_EQ(normaliseTextureName(c.name), c.normalised) << c.name;
    // A name of 600 characters is cut to 511, not refused.
    EXPECT_EQ(normaliseTextureName(std::string(600, 'a').c_str()).size(), 511u);
}

class TextureCacheTest : public testing::Test {
protected:
    CardRootFixture root;
    RecordingUploader uploader;

    void SetUp() override {
        ASSERT_EQ(gTextureCache, nullptr);
        gTextureCount = 0;
    }
    void TearDown() override {
        // Each pass gives back one reference of the head entry, so a texture with three holders
        // takes three passes. The id is copied first because releaseTexture zeroes the variable it
        // is given.
        while (gTextureCache) {
            uint32_t id = gTextureCache->textureId;
            releaseTexture(&id);
        }
        // Releasing a name the cache did not make lowers the count too, so an empty list does not
        // prove that the count is back at zero.
        gTextureCount = 0;
    }
    void writeTexture(const std::string& rel, uint32_t w = 8, uint32_t h = 4) {
        root.card().writeBytes(rel, writeDds(RgbaImage(w, h), DdsFormat::Rgb565));
    }
    // Returns 0 when no entry has the id.
    uint32_t refCountOf(uint32_t id) {
        for (const TextureCacheEntry* e = gTextureCache; e; e = e->next)
            if (e->textureId == id) return e->refCount;
        return 0;
    }
};

TEST_F(TextureCacheTest, OneTextureForNamesThatNormaliseAlike) {
    writeTexture("data/textures/foo.dds");
    uint32_t a = loadTexture("Data/Textures/Foo.TGA", false);
    uint32_t b = loadTexture("data/textures/foo", false);
    // The third load asks for cached textures only, yet its hit takes a reference like the other
    // two, which makes three.
    uint32_t c = loadTexture("/data/textures/foo.tga", true);
    ASSERT_NE(a, 0u);
    EXPECT_EQ(b, a);
    EXPECT_EQ(c, a);
    EXPECT_EQ(uploader.uploads.size(), 1u);
    EXPECT_EQ(refCountOf(a), 3u);
    EXPECT_EQ(gTextureCount, 1);

    EXPECT_FALSE(releaseTexture(&b));
    EXPECT_EQ(b, 0u);
    EXPECT_FALSE(releaseTexture(&b));  // the holder's word is 0 now: nothing happens
    EXPECT_EQ(refCountOf(a), 2u);
    EXPECT_FALSE(releaseTexture(&c));
    EXPECT_TRUE(uploader.deleted.empty());

    // The release below zeroes a, so its value is kept for comparing with the recorded deletion.
    const uint32_t id = a;
    EXPECT_TRUE(releaseTexture(&a));
    EXPECT_EQ(uploader.deleted, std::vector<uint32_t>{id});
    EXPECT_EQ(gTextureCache, nullptr);
    EXPECT_EQ(gTextureCount, 0);
}

TEST_F(TextureCacheTest, KeyIsTheLast30Characters) {
    // The key leaves out the leading slash and keeps the 30 characters after it, so "data/one" and
    // "data/two" fall outside it.
    const std::string tail = "/abcdefghijklmnopqrstuvwxyz0123";  // 31 characters
    writeTexture("data/one" + tail + ".dds");
    writeTexture("data/two" + tail + ".dds");
    const uint32_t one = loadTexture(("data/one" + tail).c_str(), false);
    const uint32_t two = loadTexture(("data/two" + tail).c_str(), false);
    EXPECT_EQ(two, one);  // differ only before the key: the second is a hit
    EXPECT_EQ(std::string(gTextureCache->name), tail.substr(1));
    // The name ends in "x" and the last 29 characters of the tail, so its key differs in the first
    // of its 30 characters. With loading ruled out, the miss gives 0.
    const uint32_t other = loadTexture(("data/one/x" + tail.substr(2)).c_str(), true);
    EXPECT_EQ(other, 0u);  // "/x..." ends differently
    EXPECT_EQ(uploader.uploads.size(), 1u);
}

TEST_F(TextureCacheTest, FailuresAreNotCachedAndAreTriedAgain) {
    root.card().writeBytes("data/textures/broken.dds", {'n', 'o', 'p', 'e'});
    testing::internal::CaptureStderr();
    EXPECT_EQ(loadTexture("data/textures/broken", false), 0u);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "zelqorin: data/textures/broken.dds: not a DDS file\n");
    // The file does not exist yet. Neither kind of failed load may leave an entry or raise the
    // count.
    EXPECT_EQ(loadTexture("data/textures/late", false), 0u);
    EXPECT_EQ(loadTexture("data/textures/late", true), 0u);
    EXPECT_EQ(gTextureCache, nullptr);
    EXPECT_EQ(gTextureCount, 0);

    writeTexture("data/textures/late.dds");
    EXPECT_EQ(loadTexture("data/textures/late", true), 0u);  // cached only: the file is not looked at
    EXPECT_TRUE(uploader.uploads.empty());
    EXPECT_NE(loadTexture("data/textures/late", false), 0u);
    EXPECT_EQ(gTextureCount, 1);
}

TEST_F(TextureCacheTest, SizesAndTexturesMadeElsewhere) {
    writeTexture("data/textures/wide.dds", 64, 16);
    const uint32_t id = loadTexture("data/textures/wide", false);
    // The 7s are markers: they must survive a query for id 0 or for an id not in the cache.
    uint32_t w = 7, h = 7;
    getTextureSize(id, w, h);
    EXPECT_EQ(w, 64u);
    EXPECT_EQ(h, 16u);
    w = h = 7;
    getTextureSize(0, w, h);
    getTextureSize(id + 1000, w, h);
    EXPECT_EQ(w, 7u);
    EXPECT_EQ(h, 7u);

    // A GL name the cache never made goes at once, and the count drops anyway.
    uint32_t foreign = 5000;
    EXPECT_TRUE(releaseTexture(&foreign));
    EXPECT_EQ(foreign, 0u);
    EXPECT_EQ(uploader.deleted, std::vector<uint32_t>{5000});
    EXPECT_EQ(gTextureCount, 0);
    EXPECT_EQ(refCountOf(id), 1u);
    EXPECT_FALSE(releaseTexture(nullptr));
}

TEST(VertexArray, ArraysExistAsAsked) {
    VertexArray va;
    // Three vertices without colours but with texture coordinates: 9 position values and 6 texture
    // values, all starting at zero.
    initVertexArray(va, 3, false, true);
    EXPECT_EQ(va.count, 3u);
    EXPECT_EQ(va.colours, nullptr);
    ASSERT_NE(va.texcoords, nullptr);
    for (uint32_t i = 0; i < 9; ++i) EXPECT_EQ(va.positions[i], fixedZero);
    for (uint32_t i = 0; i < 6; ++i) EXPECT_EQ(va.texcoords[i], fixedZero);
    setVertexColor(va, 1, rgbaSet(1, 2, 3, 4));  // no colours: nothing happens
    setVertexPosition(va, 2, 1.0_fx, 2.0_fx, 3.0_fx);
    Vec3 p;
    getVertexPosition(p, va, 2);
    EXPECT_EQ(p, (Vec3{1.0_fx, 2.0_fx, 3.0_fx}));
    // Freeing clears the pointers and the count, and the same struct is then set up again with the
    // opposite choice of arrays.
    freeVertexArray(va);
    EXPECT_EQ(va.positions, nullptr);
    EXPECT_EQ(va.texcoords, nullptr);
    EXPECT_EQ(va.count, 0u);

    initVertexArray(va, 2, true, false);
    EXPECT_EQ(va.texcoords, nullptr);
    setVertexColor(va, 1, rgbaSet(1, 2, 3, 4));
    EXPECT_EQ(va.colours[1], rgbaSet(1, 2, 3, 4));
    freeVertexArray(va);
    EXPECT_EQ(va.colours, nullptr);
}
