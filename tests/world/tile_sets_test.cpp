/*
 * Writes small texture and text files under a card root and checks what the tile-set and
 * static-object code finds there. A scan fills a set's entries with names only; asking for a
 * texture then loads one entry and marks the set in use, and a release undoes both so the entry
 * can load again. The sets, the texture cache and the services are globals, so the fixture resets
 * them around each test. A test that changes files after a lookup must drop the path cache before
 * it looks again.
 */
#include "world/tile_sets.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/globals.h"
#include "engine/texture_cache.h"
#include "platform/path_resolver.h"
#include "tests/support/card_root.h"
#include "tests/support/recording_uploader.h"
#include "tests/support/world_fixture.h"
#include "tools/writers/dds_writer.h"
#include "world/level_services.h"

namespace {

// Hands out a made-up definition for every file it is asked to load, and records the names.
struct DefinitionRecorder : LevelServices {
    std::vector<std::string> loaded;
    CritterDef* loadCritterDef(const char* path) override {
        loaded.emplace_back(path);
        // Only a non-null token: it points at the recorder, not at a definition, so nothing may
        // read through it.
        return reinterpret_cast<CritterDef*>(this);
    }
};

class TileSetTest : public testing::Test {
protected:
    CardRootFixture root;
    RecordingUploader uploader;

    void SetUp() override { resetTileSets(); }
    void TearDown() override {
        // Releasing the head until the list is empty also drops textures a test left loaded on
        // purpose. The id is copied first because releaseTexture takes its address and the node
        // holding it may go. This runs while the uploader member still exists.
        while (gTextureCache) {
            uint32_t id = gTextureCache->textureId;
            releaseTexture(&id);
        }
        gTextureCount = 0;
        resetTileSets();
        setLevelServices(nullptr);
        setWorldServices(nullptr);
    }
    // The default of 64 by 64 pixels covers two tiles each way, since a tile takes 32 pixels.
    void texture(const std::string& rel, uint32_t w = 64, uint32_t h = 64) {
        root.card().writeBytes(rel, writeDds(RgbaImage(w, h), DdsFormat::Rgb565));
    }
    // The index is the letter within the entry's own folder, not its position in the set: border/a
    // sitting at entry 1 has index 0.
    std::string nameOf(const TileTexture& e) { return e.folder[0] ? std::string(e.folder) + "/" + char('a' + e.index) : ""; }
};

}  // namespace

TEST_F(TileSetTest, FolderScan) {
    struct Entry {
        int index;
        std::string names;  // "" = the entry names no file
    };
    struct Case {
        const char* name;
        std::vector<std::string> files;  // under the set's folder
        // entryCount is the number of files found, not one past the last filled slot. With only
        // border/a and border/b it is 2, although entry 2 is filled, because entry 0 stays empty.
        // variantCount is 1 even when no variant exists, which is why borders then start at entry
        // 1.
        int variantCount, entryCount;
        std::vector<Entry> entries;
    };
    std::vector<std::string> twenty;
    for (int k = 0; k < 20; ++k) twenty.push_back(std::string(1, char('a' + k)));
    const std::vector<std::string> nineteen(twenty.begin(), twenty.begin() + 19);
    // Takes the list by value, so the shared twenty and nineteen lists stay unchanged for other
    // cases.
    auto withBorders = [](std::vector<std::string> v, int n) {
        for (int j = 0; j < n; ++j) v.push_back("border/" + std::string(1, char('a' + j)));
        return v;
    };
    const std::string f = "data/tiles/floor/07";
    // The last cases meet two limits: eight borders, and twenty entries in all. Nineteen variants
    // plus three borders therefore give 19 + 1 = 20.
    const std::vector<Case> cases = {
        {"stops at the first missing letter", {"a", "b", "d"}, 2, 2, {{0, f + "/a"}, {1, f + "/b"}, {2, ""}}},
        {"no variant: borders from entry 1", {"border/a", "border/b"}, 1, 2,
         {{0, ""}, {1, f + "/border/a"}, {2, f + "/border/b"}, {3, ""}}},
        {"nothing at all", {}, 1, 0, {{0, ""}, {1, ""}}},
        {"borders stop at their first gap", {"a", "border/a", "border/c"}, 1, 2,
         {{0, f + "/a"}, {1, f + "/border/a"}, {2, ""}}},
        {"eight borders at most", withBorders({"a"}, 9), 1, 9, {{1, f + "/border/a"}, {8, f + "/border/h"}, {9, ""}}},
        {"twenty variants leave no room for borders", withBorders(twenty, 2), 20, 20, {{0, f + "/a"}, {19, f + "/t"}}},
        {"nineteen variants leave room for one", withBorders(nineteen, 3), 19, 20,
         {{18, f + "/s"}, {19, f + "/border/a"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one folder, so files of the previous case must go, and cached lookups
        // with them, before the next scan.
        std::filesystem::remove_all(root.card().dataRoot() / "data/tiles");
        for (const std::string& file : c.files) texture(f + "/" + file + ".dds");
        dropPathCache();
        TileSet set;
        EXPECT_EQ(loadTileSet(set, 7, true), c.entryCount > 0);
        // The set counts as scanned even when the folder is empty and the call returned false.
        EXPECT_EQ(set.bLoaded, 1);
        EXPECT_EQ(set.variantCount, c.variantCount);
        EXPECT_EQ(set.entryCount, c.entryCount);
        EXPECT_EQ(set.scale, kTileSetScale);
        for (const Entry& e : c.entries) EXPECT_EQ(nameOf(set.entries[e.index]), e.names) << "entry " << e.index;
    }
}

// Numbers are padded to two digits, and a longer number keeps all its digits.
TEST_F(TileSetTest, FolderNames) {
    EXPECT_EQ(tileSetFolder(7, true), "data/tiles/floor/07");
    EXPECT_EQ(tileSetFolder(0, false), "data/tiles/wall/00");
    EXPECT_EQ(tileSetFolder(42, false), "data/tiles/wall/42");
    EXPECT_EQ(tileSetFolder(123, true), "data/tiles/floor/123");  // not '0' + 12
}

TEST_F(TileSetTest, TexturesLoadOnceAndScaleToTheirSize) {
    texture("data/tiles/wall/03/a.dds", 64, 32);
    texture("data/tiles/wall/03/b.dds", 16, 16);
    TileSet set;
    ASSERT_TRUE(loadTileSet(set, 3, false));
    ASSERT_EQ(set.variantCount, 2);

    // The first request uploads; the repeat below must return the same id with the upload count
    // still at 1.
    const uint32_t a = getTileSetTexture(set, 0);
    EXPECT_NE(a, 0u);
    EXPECT_EQ(set.bInUse, 1);
    EXPECT_EQ(set.entries[0].uScale, 0.5_fx);  // 32 / 64: one texture spans two tiles
    EXPECT_EQ(set.entries[0].vScale, 1.0_fx);
    EXPECT_EQ(getTileSetTexture(set, 0), a);
    EXPECT_EQ(uploader.uploads.size(), 1u);
    getTileSetTexture(set, 1);
    // 32 / 16: the small texture repeats twice across a tile.
    EXPECT_EQ(set.entries[1].uScale, 2.0_fx);

    // Entries the scan did not find, and variant bytes past the set, load nothing.
    EXPECT_EQ(getTileSetTexture(set, 2), 0u);
    // 19 is the last slot a full set can fill and 20 the first index beyond it, so both sides of
    // the bound are tried.
    EXPECT_EQ(getTileSetTexture(set, 19), 0u);
    EXPECT_EQ(getTileSetTexture(set, 20), 0u);
    EXPECT_EQ(getTileSetTexture(set, 255), 0u);
    EXPECT_EQ(uploader.uploads.size(), 2u);

    releaseTileSet(set);
    EXPECT_EQ(set.bInUse, 0);
    EXPECT_EQ(set.entries[0].texture, 0u);
    // Without this flag cleared, the entry would count as tried and never load again.
    EXPECT_EQ(set.entries[0].bLoadTried, 0);
    EXPECT_EQ(uploader.deleted.size(), 2u);
    EXPECT_EQ(gTextureCache, nullptr);
    // A released set loads again on its next use.
    EXPECT_NE(getTileSetTexture(set, 0), 0u);
    EXPECT_EQ(uploader.uploads.size(), 3u);
}

TEST_F(TileSetTest, AFailedEntryIsNotTriedAgainUntilReleased) {
    texture("data/tiles/floor/05/a.dds");
    TileSet set;
    ASSERT_TRUE(loadTileSet(set, 5, true));
    // The file goes after the scan: the entry names it, the load fails.
    std::filesystem::remove(root.card().dataRoot() / "data/tiles/floor/05/a.dds");
    // Without this the lookup could still answer from before the file was removed.
    dropPathCache();
    EXPECT_EQ(getTileSetTexture(set, 0), 0u);
    EXPECT_EQ(set.entries[0].bLoadTried, 1);

    texture("data/tiles/floor/05/a.dds");
    dropPathCache();
    EXPECT_EQ(getTileSetTexture(set, 0), 0u);  // tried once: not again
    EXPECT_TRUE(uploader.uploads.empty());

    // A release skips sets not in use, so this works only because the failed request had marked
    // the set as used.
    releaseTileSet(set);
    EXPECT_NE(getTileSetTexture(set, 0), 0u);
}

// Both sets scan the same folder but keep their own entries, so releasing one must not touch the
// other's texture id.
TEST_F(TileSetTest, OnlySetsInUseAreReleased) {
    texture("data/tiles/floor/01/a.dds");
    TileSet used, scannedOnly;
    loadTileSet(used, 1, true);
    loadTileSet(scannedOnly, 1, true);
    getTileSetTexture(used, 0);
    loadTileTexture(scannedOnly.entries[0]);  // loaded without the set being flagged
    ASSERT_NE(scannedOnly.entries[0].texture, 0u);
    releaseTileSet(scannedOnly);
    EXPECT_NE(scannedOnly.entries[0].texture, 0u);
    releaseTileSet(used);
    EXPECT_EQ(used.entries[0].texture, 0u);
}

TEST_F(TileSetTest, PreparedTilesScanTheirSetsThroughTheGameServices) {
    texture("data/tiles/floor/03/a.dds");
    texture("data/tiles/floor/03/b.dds");
    texture("data/tiles/wall/02/a.dds");
    TestWorld tw;
    // The real services let prepareTile reach the global sets; TearDown takes them away again.
    setWorldServices(&gameWorldServices());
    MapTile& t = tw.tile(20, 30);
    t.floorSet = 3;
    // Variant 1 selects entry 1, the texture of b.dds, so entry 0 must stay unloaded.
    t.floorVariant = 1;
    t.wallSet[0] = t.wallSet[1] = t.wallSet[2] = 2;
    t.ceilingSet = 0;
    EXPECT_TRUE(prepareTile(tw.world(), 20, 30));
    EXPECT_EQ(gFloorTileSets[3].bLoaded, 1);
    EXPECT_EQ(gFloorTileSets[3].bInUse, 1);
    EXPECT_NE(gFloorTileSets[3].entries[1].texture, 0u);
    EXPECT_EQ(gFloorTileSets[3].entries[0].texture, 0u);  // only what the tile names
    // The count is the highest set number seen plus one: 3 + 1 here, and 2 + 1 for the walls.
    EXPECT_EQ(gFloorTileSetCount, 4);
    EXPECT_EQ(gFloorTileSets[0].bLoaded, 1);  // the ceiling's set 0 is scanned ...
    EXPECT_EQ(gFloorTileSets[0].bInUse, 0);   // ... but not used
    EXPECT_EQ(gWallTileSetCount, 3);
    EXPECT_NE(gWallTileSets[2].entries[0].texture, 0u);
    // The same tile again scans nothing.
    EXPECT_FALSE(prepareTile(tw.world(), 20, 30));

    freeTileSets(tw.world());
    EXPECT_EQ(gFloorTileSets[3].entries[1].texture, 0u);
    EXPECT_EQ(gFloorTileSets[3].bLoaded, 1);  // scans are kept; textures come back on use
    EXPECT_EQ(gTextureCache, nullptr);
}

TEST_F(TileSetTest, StaticObjectsAreFoundByTheirNumber) {
    // Near misses stand beside the matches: no blank after the number, a single digit, a wrong
    // extension, and longer numbers that begin with the same digits. 07 barrel is written before
    // 07 anvil, so the order of writing cannot explain the result.
    for (const char* name : {"07 barrel.txt", "07 anvil.txt", "07crate.txt", "7 crate.txt", "08 lamp.TXT", "09 sign.dat",
                             "60 - spirit_coach2.txt", "600 - autokey.txt", "602 - autopadlock_open.txt", "6020 x.txt",
                             "43 - spirit_coach1.txt"})
        root.card().writeText(std::string("data/Static/") + name, "mass 1\n");
    dropPathCache();
    struct Case {
        int n;
        const char* file;
    };
    // The files were written under data/Static, yet the results say data/static: the folder
    // matches regardless of case, while the file name keeps its own, as in 08 lamp.TXT.
    const std::vector<Case> cases = {
        {7, "data/static/07 anvil.txt"},  // the first in name order
        {8, "data/static/08 lamp.TXT"},
        {9, ""},                            // two digits and a blank, then a ".txt" name
        {60, "data/static/60 - spirit_coach2.txt"},
        {600, "data/static/600 - autokey.txt"},  // not "60 - ..."
        {602, "data/static/602 - autopadlock_open.txt"},
        {43, "data/static/43 - spirit_coach1.txt"},
        {44, ""},
        {0, ""},
        {1000, ""},
        {-1, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(findStaticObjectFile(c.n), c.file) << c.n;

    DefinitionRecorder defs;
    setLevelServices(&defs);
    StaticObjectSlot found, missing;
    EXPECT_TRUE(loadStaticObject(found, 602));
    EXPECT_EQ(found.bLoadTried, 1);
    EXPECT_NE(found.def, nullptr);
    // A miss is marked as tried too, and the services are not asked for it, so the recorder ends
    // with one name.
    EXPECT_FALSE(loadStaticObject(missing, 44));
    EXPECT_EQ(missing.bLoadTried, 1);
    EXPECT_EQ(missing.def, nullptr);
    EXPECT_EQ(defs.loaded, std::vector<std::string>{"data/static/602 - autopadlock_open.txt"});
}
