/*
 * Drives level loading against a recorder that takes the place of the level services, then checks
 * what was asked of it and what the load left in the globals and tiles. The fixture installs the
 * recorder, loadLevel or ResetWorld calls into it, and the tests read back its log, lists and
 * counters. Maps are either written by the test onto its own card root or read from the sample
 * card. The precached world, the current map path, the checkpoint and the player start carry over
 * from one load to the next, so several tests use a first load to set the scene and clear the
 * record before the one they measure.
 */
#include "world/level_load.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/definition_registry.h"
#include "engine/globals.h"
#include "engine/texture_cache.h"
#include "platform/path_resolver.h"
#include "tests/support/card_root.h"
#include "tests/support/recording_uploader.h"
#include "tests/support/world_fixture.h"
#include "tools/writers/level_source.h"
#include "world/level_settings.h"
#include "world/tile_sets.h"
#include "engine/timed_events.h"
#include "engine/camera.h"
#include "critters/movement.h"
#include "critters/critter_store.h"
#include "critters/boss_santa.h"
#include "critters/boss_noggin.h"
#include "world/world_queries.h"

namespace fs = std::filesystem;

namespace {

// Records what a level load asks of the critter store, the registry, the loading screen and the
// save file, in one log so that the order shows.
struct RecordingLevelServices : LevelServices {
    // The answer ResetWorld gets when it asks whether there is an avatar; only then may it make a
    // new one.
    bool avatar = true;
    // Holds only the calls whose order is compared. Precached files, placements and screens have
    // lists of their own, and the rest are counted.
    std::vector<std::string> log;
    std::vector<std::string> precached;
    std::vector<Vec3> placements;
    std::vector<std::string> screens;
    int frees = 0, ends = 0, saves = 0;

    bool avatarExists() override { return avatar; }
    void removeAllCritters() override { log.push_back("remove critters"); }
    void createAvatar(const char* path) override { log.push_back(std::string("avatar ") + path); }
    void placeAvatar(const Vec3& at) override { placements.push_back(at); }
    void preCacheCritterDef(const char* path, int pin) override {
        // Checked here because the calls come from inside the load, where a test cannot see the
        // pin argument. The path names the file that failed.
        EXPECT_EQ(pin, 0) << path;
        precached.emplace_back(path);
    }
    void precacheWorld1Critters() override {
        log.push_back("world 1 list");
        // Sets the global as well as logging, so the checks of the precached world after a move to
        // world 1 find 1.
        gPrecachedWorld = 1;
    }
    void releaseSpriteTextures() override { ++frees; }
    // The image base is enough to tell which world's art was shown.
    void beginLoadingScreen(const LoadingScreenArt& art) override { screens.emplace_back(art.imageBase); }
    void endLoadingScreen() override { ++ends; }
    void writeSaveFile() override { ++saves; }
    void clearSpawnGenerator() override { log.push_back("clear generator"); }
};

// A clean game, a recorder in place of the services, textures without GL.
class LevelLoadTest : public testing::Test {
protected:
    // A member, so it is still alive while TearDown releases the textures.
    RecordingUploader uploader;
    RecordingLevelServices rec;

    void SetUp() override {
        resetGameGlobals();
        // What a load precaches depends on the world and sub-level loaded before it, so values
        // left by an earlier test would change the results here.
        gPrecachedWorld = 0;
        gPrecachedSubLevel = 0;
        gCurrentMapPath[0] = '\0';
        gCheckpointActive = 0;
        setLevelServices(&rec);
    }
    void TearDown() override {
        releaseTexture(&gMinimapTexture);
        while (gTextureCache) {
            // The id is copied out first, since the release takes a pointer to it and the cache
            // entry may be gone afterwards. The loop takes the head each time and relies on the
            // releases emptying the list.
            uint32_t id = gTextureCache->textureId;
            releaseTexture(&id);
        }
        gTextureCount = 0;
        clearTimedEvents();
        resetTileSets();
        // The recorder dies with the test, so the global pointer to it must not outlast it. The
        // world services are taken out too, for the tests that installed the game's own.
        setLevelServices(nullptr);
        setWorldServices(nullptr);
        closeAllFiles();
    }
    // Assigns in place, so the pointer given to setLevelServices stays valid. It also sets avatar
    // back to true, so a test that wants none must say so after this call.
    void clearRecord() { rec = RecordingLevelServices{}; }
};

// Joins the lists in the order given. The result is compared exactly with what was precached, so
// the order of the arguments is the expected order of precaching.
std::vector<std::string> filesOf(std::initializer_list<PrecacheListId> lists) {
    std::vector<std::string> files;
    for (PrecacheListId id : lists)
        for (const char* f : precacheList(id)) files.emplace_back(f);
    return files;
}

// Reads the bytes unchanged; a file that cannot be opened gives an empty string.
std::string readText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

TEST(LevelNames, WorldsAndMinimaps) {
    struct Case {
        const char* path;
        int world;
        const char* minimap;
    };
    // The last two paths carry no world number and come out as world 5. The folder is matched
    // whatever its case, and the minimap name always gets the lower-case folder.
    const std::vector<Case> cases = {
        {"data/maps/1_1_SS.rux", 1, "data/textures/minimap/1_1_SS.rux"},
        {"data/maps/2_3_PX.rux", 2, "data/textures/minimap/2_3_PX.rux"},
        {"data/maps/3_5_CH.rux", 3, "data/textures/minimap/3_5_CH.rux"},
        {"data/maps/4_4_AB.rux", 4, "data/textures/minimap/4_4_AB.rux"},
        {"data/maps/5_2_CT.rux", 5, "data/textures/minimap/5_2_CT.rux"},
        {"Data/Maps/2_1_PX.rux", 2, "data/textures/minimap/2_1_PX.rux"},
        {"data/4_1.rux", 4, "data/textures/minimap/4_1.rux"},  // no maps folder: the file name
        {"x.rux", 5, "data/textures/minimap/x.rux"},          // shorter than "data/maps/"
        {"", 5, "data/textures/minimap/"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(worldOfMapPath(c.path), c.world) << c.path;
        EXPECT_EQ(minimapTextureName(c.path), c.minimap) << c.path;
    }
    // The minimap folder's 22 characters and these 80 would make 102, so the name is cut to leave
    // room for the terminating null.
    const std::string longName = "data/maps/" + std::string(80, 'n');
    EXPECT_EQ(minimapTextureName(longName.c_str()).size(), kMinimapNameSize - 1);
    EXPECT_EQ(loadingScreenArt(2).barColour, 0xFFFF9000u);
    EXPECT_STREQ(loadingScreenArt(5).bar, "data/Textures/UI/ct_bar");
}

TEST_F(LevelLoadTest, PrecacheDecisionsBetweenWorldsAndSubLevels) {
    CardRootFixture root;  // no maps on it: every load stops at the map, after the precaching
    TestWorld tw;
    using L = PrecacheListId;
    struct Case {
        // Loading "from" only sets up the state; everything else in the row describes what loading
        // "to" then does.
        const char* from;
        const char* to;
        bool world1List;
        int frees;
        std::vector<std::string> precached;
        int worldAfter, subAfter;
    };
    // Within a world only the level's own extra files are added, and nothing is freed. A change of
    // world frees the sprite textures once and precaches the world's list before the level's.
    // World 4 is split into parts, so a move between its levels frees and precaches as well, while
    // loading 4_2 again does neither.
    const std::vector<Case> cases = {
        {"2_2_PX", "2_1_PX", false, 0, {}, 2, 0},
        {"2_2_PX", "2_3_PX", false, 0, filesOf({L::Level2_3}), 2, 0},
        {"2_2_PX", "3_1_CH", false, 1, filesOf({L::World3}), 3, 0},
        {"4_4_AB", "3_5_CH", false, 1, filesOf({L::World3, L::Level3_5}), 3, 4},
        {"1_1_SS", "5_2_CT", false, 1, filesOf({L::World5, L::Level5_2}), 5, 0},
        {"5_1_CT", "1_1_SS", true, 1, filesOf({L::Extra1_1}), 1, 0},
        {"1_1_SS", "1_2_SS", false, 0, filesOf({L::Level1_2, L::Extra1_2}), 1, 0},
        {"1_2_SS", "1_3_SS", false, 0, filesOf({L::Level1_3}), 1, 0},
        {"3_5_CH", "4_1_AB", false, 1, filesOf({L::World4Part1, L::World4Shared}), 4, 1},
        {"4_1_AB", "4_2_AB", false, 1, filesOf({L::World4Part2, L::World4Shared}), 4, 2},
        {"4_2_AB", "4_2_AB", false, 0, {}, 4, 2},
        {"4_3_AB", "4_4_AB", false, 1, filesOf({L::World4Part4, L::World4Shared}), 4, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
        loadLevel(tw.world(), (std::string("data/maps/") + c.from + ".rux").c_str());
        // Drops what the first load recorded, leaving only its effect on the globals.
        clearRecord();
        const std::string to = std::string("data/maps/") + c.to + ".rux";
        const MapReadResult r = loadLevel(tw.world(), to.c_str());
        EXPECT_EQ(r.status, MapFileStatus::NotFound);
        // The list must be the first thing logged, and an empty log counts as no list.
        EXPECT_EQ(!rec.log.empty() && rec.log.front() == "world 1 list", c.world1List);
        EXPECT_EQ(rec.frees, c.frees);
        EXPECT_EQ(rec.precached, c.precached);
        EXPECT_EQ(gPrecachedWorld, c.worldAfter);
        // The sub-level is compared only for world 4 or where the row names a value. Going from
        // 4_4 to 3_5 must leave the 4 in place; the 0 in the other rows means it is not checked.
        if (c.worldAfter == 4 || c.subAfter != 0) {
            EXPECT_EQ(gPrecachedSubLevel, c.subAfter);
        }
        ASSERT_EQ(rec.screens.size(), 1u);
        EXPECT_EQ(rec.screens[0], loadingScreenArt(worldOfMapPath(to.c_str())).imageBase);
        // The map was not found, yet the screen that was begun must still be ended, exactly once.
        EXPECT_EQ(rec.ends, 1);
    }
}

TEST_F(LevelLoadTest, ResetWorldClearsTheLevelAndMakesANewAvatar) {
    int fired = 0;
    // A pending callback that counts into fired. The reset has to drop it, so that the later tick
    // finds nothing to run.
    scheduleCallback([](void* n, uint32_t, uint32_t) { ++*static_cast<int*>(n); }, &fired, 0, 0, 100);
    // Each of these is set to something other than what is expected after the reset, so a value
    // that the reset passes over fails its check.
    gFramePassesAborted = 0;
    gCameraPullState = 1;
    gCameraPullMs = 1500;
    gDoorsShut = 0;
    gDoorOpenFactor = 0.0_fx;
    gSanta2RoarDone = 1;
    gGrubCount = 6;

    ResetWorld();
    EXPECT_EQ(gTimedEvents, nullptr);
    tickTimedEvents(1000);
    EXPECT_EQ(fired, 0);
    // The order is part of the check: the new avatar is made last, after all critters are removed,
    // so that it does not go with them.
    const std::vector<std::string> expected = {"clear generator", "remove critters", "avatar data/dynamic/cadBury.txt"};
    EXPECT_EQ(rec.log, expected);
    EXPECT_EQ(gFramePassesAborted, 1);
    EXPECT_EQ(gWorldRebuildRequest, 1);
    EXPECT_EQ(gCameraPullState, 0);
    EXPECT_EQ(gCameraPullMs, 0);
    EXPECT_EQ(gDoorsShut, 1u);
    EXPECT_EQ(gDoorOpenFactor, fixedOne);
    EXPECT_EQ(gScreenFlip, 0.5_fx);
    EXPECT_EQ(gScreenFlipTarget, fixedZero);
    EXPECT_EQ(gSanta2RoarDone, 0);
    EXPECT_EQ(gGrubCount, 0);

    // Before the game has an avatar none is made.
    clearRecord();
    // Has to follow clearRecord, which puts the default of true back.
    rec.avatar = false;
    ResetWorld();
    EXPECT_EQ(rec.log, (std::vector<std::string>{"clear generator", "remove critters"}));
}

TEST_F(LevelLoadTest, CheckpointSurvivesAReloadButNotALevelChange) {
    CardRootFixture root;
    MapGrid grid;
    // Both maps get the same marker, so any other placement can only come from the checkpoint.
    // Tile (50, 60) gives the start (49.5, 59.5).
    grid.at(50, 60).triggerId = kKindPlayerStart;
    writeMapFile(root.card(), "data/maps/1_1_SS.rux", grid);
    writeMapFile(root.card(), "data/maps/1_2_SS.rux", grid);
    TestWorld tw;
    const Vec3 start{49.5_fx, 59.5_fx, fixedZero};
    const Vec3 checkpoint{10.5_fx, 20.5_fx, fixedZero};

    ASSERT_TRUE(loadLevel(tw.world(), "data/maps/1_1_SS.rux").ok());
    ASSERT_EQ(rec.placements.size(), 1u);
    EXPECT_EQ(rec.placements[0], start);
    EXPECT_STREQ(gCurrentMapPath, "data/maps/1_1_SS.rux");

    gCheckpointActive = 1;
    gCheckpointPos = checkpoint;
    // A null path reloads the current map: the checkpoint stays active and decides the placement,
    // and the stored path does not change.
    ASSERT_TRUE(loadLevel(tw.world(), nullptr).ok());
    EXPECT_EQ(rec.placements.back(), checkpoint);
    EXPECT_EQ(gCheckpointActive, 1);
    EXPECT_STREQ(gCurrentMapPath, "data/maps/1_1_SS.rux");

    // Naming a different map drops the checkpoint, so the avatar is back at the marker.
    ASSERT_TRUE(loadLevel(tw.world(), "data/maps/1_2_SS.rux").ok());
    EXPECT_EQ(gCheckpointActive, 0);
    EXPECT_EQ(rec.placements.back(), start);
    // All three loads, the reload included, write the save file and end their loading screen once.
    EXPECT_EQ(rec.saves, 3);
    EXPECT_EQ(rec.ends, 3);
    EXPECT_EQ(gOpenFiles, nullptr);
}

TEST_F(LevelLoadTest, ABadMapChangesNoTileAndEndsTheLoadingScreen) {
    CardRootFixture root;
    MapGrid good;
    // Gives the good map a tile that differs from the others, so a failed load that overwrote or
    // cleared the tiles would show in the comparison.
    good.at(40, 50).wallHeight = 33;
    good.at(70, 80).triggerId = kKindPlayerStart;
    writeMapFile(root.card(), "data/maps/1_1_SS.rux", good);
    MapGrid other;
    const std::vector<uint8_t> valid = encodeMapFile(other);
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        MapFileStatus status;
    };
    // Each case fails at a different stage: no file, too few bytes, a version that is not
    // accepted, and an image that ends halfway.
    const std::vector<Case> cases = {
        {"too short", {14, 0}, MapFileStatus::TooShort},
        {"version 13", encodeMapFile(other, 13), MapFileStatus::BadVersion},
        {"cut short", std::vector<uint8_t>(valid.begin(), valid.begin() + valid.size() / 2), MapFileStatus::BadImage},
        {"missing", {}, MapFileStatus::NotFound},
    };
    TestWorld tw;
    ASSERT_TRUE(loadLevel(tw.world(), "data/maps/1_1_SS.rux").ok());
    // A full copy, taken after the good load, since the world's own tiles are what the bad loads
    // might change.
    const std::vector<MapTile> before(tw.world().tiles, tw.world().tiles + kMapTileCount);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The byte count gives each case a file of its own: the two-byte one becomes 1_2_2.rux,
        // and the missing one asks for 1_2_0.rux, which is not written.
        const std::string path = std::string("data/maps/1_2_") + std::to_string(c.bytes.size()) + ".rux";
        if (c.status != MapFileStatus::NotFound) root.card().writeBytes(path, c.bytes);
        clearRecord();
        const MapReadResult r = loadLevel(tw.world(), path.c_str());
        EXPECT_EQ(r.status, c.status);
        // The message has to name the map that failed.
        EXPECT_NE(r.message.find(path), std::string::npos) << r.message;
        EXPECT_EQ(std::memcmp(tw.world().tiles, before.data(), kMapImageBytes), 0);
        EXPECT_EQ(rec.ends, 1);
        EXPECT_EQ(gOpenFiles, nullptr);
        // The avatar still goes to the start the last good map set.
        ASSERT_EQ(rec.placements.size(), 1u);
        EXPECT_EQ(rec.placements[0], (Vec3{69.5_fx, 79.5_fx, fixedZero}));
    }
}

TEST_F(LevelLoadTest, DefaultMapFollowsTheDefaultSettings) {
    CardRootFixture root;
    root.card().writeCrlfText("data/maps/default_prefs.txt", "groundtile 2\ngroundlevel 90\nwaterlevel 70\n");
    TestWorld tw;
    // A reference into the world, so the checks at the end see this tile as createDefaultMap left
    // it. It is dirtied first with values that must go (wall, water, ceiling, trigger) and values
    // that must stay.
    MapTile& t = tw.tile(9, 9);
    t.wallHeight = 20;
    t.flags = kTileQuadDiagonal | kTileWater | kTileCeiling;
    t.itemRotation = 77;
    t.triggerId = kKindPlayerStart;
    createDefaultMap(tw.world());
    EXPECT_EQ(gWaterLevel, 70);
    // The two opposite corners and the dirtied tile, to show that the whole 256 by 256 grid is
    // covered.
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{0, 0}, {9, 9}, {255, 255}}) {
        const MapTile& d = tw.tile(x, y);
        EXPECT_EQ(d.floorHeight, 90);
        EXPECT_EQ(d.floorSet, 2);
        EXPECT_EQ(d.wallHeight, 0);
        EXPECT_EQ(d.triggerId, 0);
        // The separate height copies must be brought into line with the tiles, or they would still
        // describe the old map.
        EXPECT_EQ(gFloorHeightCopy[mapTileIndex(x, y)], 90);
        EXPECT_EQ(gWallHeightCopy[mapTileIndex(x, y)], 0);
    }
    // Normals, item facing and the diagonal are left as they were.
    EXPECT_EQ(t.flags, kTileQuadDiagonal);
    EXPECT_EQ(t.itemRotation, 77);
    EXPECT_EQ(t.normal[2], 255);
}

// The map part of the game's level load on the first sample level: its features are in place and
// the start marker sets the start.
TEST_F(LevelLoadTest, TheFirstSampleLevelHasItsFeaturesAndPlacesTheStart) {
    TestWorld tw;
    useDataRoot(fs::path(ZELQORIN_SAMPLE_CARD) / "QLVR583716");
    // Paths already resolved under another root would otherwise still be used after the switch.
    dropPathCache();
    setWorldServices(&gameWorldServices());
    // Loads the map alone, without the precaching and placing that loadLevel adds. The loading
    // screen is still ended, so that step belongs to the map load.
    const MapReadResult r = loadMapFile(tw.world(), "data/maps/1_1_SS.rux");
    ASSERT_TRUE(r.ok()) << r.message;
    EXPECT_EQ(rec.ends, 1);
    int roofs = 0, underRoof = 0, water = 0, raised = 0, lowered = 0, fences = 0, walls = 0;
    // Leaves out the outermost ring of tiles.
    for (int x = 1; x < 255; ++x) {
        for (int y = 1; y < 255; ++y) {
            const MapTile& t = tw.tile(x, y);
            roofs += (t.flags & kTileCeiling) != 0;
            underRoof += isTileUnderRoof(tw.world(), x, y);
            water += (t.flags & kTileWater) != 0;
            // A floor of exactly 100 counts as neither raised nor lowered.
            raised += t.floorHeight > 100;
            lowered += t.floorHeight < 100;
            fences += isFence(t);
            walls += isSolidWall(t);
        }
    }
    EXPECT_GT(roofs, 20);
    EXPECT_GT(underRoof, 10);  // the building is closed enough for the roof rule
    EXPECT_GT(water, 5);
    EXPECT_GT(raised, 5);
    EXPECT_GT(lowered, 5);
    EXPECT_GT(fences, 0);
    EXPECT_GT(walls, 100);
    // 'S' sits at column 3, row 2 of a grid whose origin is (110, 120).
    EXPECT_EQ(tw.tile(113, 122).triggerId, kKindPlayerStart);
    // Tile (110 + 3, 120 + 2) is (113, 122), and taking off the half gives (112.5, 121.5).
    EXPECT_EQ(gPlayerStart, (Vec3{112.5_fx, 121.5_fx, fixedZero}));
}


TEST_F(LevelLoadTest, EverySampleLevelLoads) {
    const fs::path sources = fs::path(ZELQORIN_SOURCE_DIR) / "tools/sample_card/levels";
    useDataRoot(fs::path(ZELQORIN_SAMPLE_CARD) / "QLVR583716");
    dropPathCache();
    TestWorld tw;
    setWorldServices(&gameWorldServices());
    int levels = 0;
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(sources))
        if (entry.path().extension() == ".lvl") files.push_back(entry.path());
    // Directory order is unspecified. Since precaching state carries over between loads, sorting
    // makes each run go through the same sequence.
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
        // The source is compiled only to learn the level's name; the map loaded below comes from
        // the sample card.
        const LevelSource level = compileLevelSource(readText(file), file.filename().string());
        SCOPED_TRACE(level.name);
        clearRecord();
        // Emptied before each load, so that a name found afterwards cannot be the previous
        // level's.
        gLevelMusic[0] = '\0';
        const std::string path = "data/maps/" + level.name + ".rux";
        const MapReadResult r = loadLevel(tw.world(), path.c_str());
        ASSERT_TRUE(r.ok()) << r.message;
        ++levels;
        EXPECT_NE(gLevelMusic[0], '\0');  // the settings file beside the map was read
        // The world is the first digit of the name: '3' - '0' is 3 for a level called 3_5_CH.
        EXPECT_EQ(gPrecachedWorld, level.name[0] - '0');

        Vec3 start{};
        int missing = 0;
        for (int x = 1; x < 255; ++x) {
            for (int y = 1; y < 255; ++y) {
                const MapTile& t = tw.tile(x, y);
                if (t.triggerId == kKindPlayerStart) start = {fixedFromInt(x) - 0.5_fx, fixedFromInt(y) - 0.5_fx, fixedZero};
                if (!gFloorTileSets[t.floorSet].entries[t.floorVariant].texture) ++missing;
                // Ceiling set 0 means no ceiling, so it is not looked up.
                if (t.ceilingSet && !gFloorTileSets[t.ceilingSet].entries[0].texture) ++missing;
                // Only tiles with a wall are checked, and only the first of their wall sets.
                if (hasWall(t) && !gWallTileSets[t.wallSet[0]].entries[t.wallVariant[0]].texture) ++missing;
            }
        }
        EXPECT_EQ(missing, 0) << "tiles naming a texture the card does not have";
        ASSERT_EQ(rec.placements.size(), 1u);
        // Worked out from the marker tile itself, so it checks the placement independently of
        // gPlayerStart. No checkpoint is active here, as SetUp cleared it.
        EXPECT_EQ(rec.placements[0], start);
        EXPECT_EQ(rec.ends, 1);
        EXPECT_EQ(gOpenFiles, nullptr);
    }
    // Without this count, an empty source folder would let the test pass with nothing loaded.
    EXPECT_EQ(levels, 17);
}
