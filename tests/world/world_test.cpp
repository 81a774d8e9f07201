/*
 * Runs tile preparation, craters, trigger lookups and world set-up against a small recorder that
 * stands in for the other subsystems. The tests hand the recorder to setWorldServices, call
 * prepareTile or makeCrater, and then compare the recorded calls and the changed tiles with what
 * is expected. Timed callbacks are only stored, so a test has to run them by hand to let time
 * pass. Order matters for craters: prepareTile notes a tile's resting height in gFloorHeightCopy,
 * and makeCrater digs from that height, so a tile is prepared before it is dug.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>
#include <vector>

#include "platform/random.h"
#include "tests/support/world_fixture.h"

namespace {

// Records what tile preparation and craters ask of the other subsystems.
struct RecordingServices : WorldServices {
    std::vector<std::tuple<TileSetKind, int>> scanned;
    std::vector<std::tuple<TileSetKind, int, int>> used;
    std::vector<int> staticLoads;
    std::vector<std::tuple<int, int>> precaches;  // (skip, setPin)
    struct Scheduled {
        WorldTimedCallback cb;
        uint32_t arg1, arg2;
        int32_t delay;
    };
    std::vector<Scheduled> scheduled;
    CritterDef* defToGive = nullptr;

    // Answers true only the first time a kind and set pair is asked for, so a second tile with the
    // same sets counts as nothing new.
    bool ensureTileSetLoaded(TileSetKind k, int set) override {
        for (auto& s : scanned)
            if (s == std::make_tuple(k, set)) return false;
        scanned.emplace_back(k, set);
        return true;
    }
    void useTileSetEntry(TileSetKind k, int set, int entry) override { used.emplace_back(k, set, entry); }
    // The slot is marked as tried even when no definition is given. That mark lets prepareTile
    // tell a missing object from one not yet asked for.
    bool loadStaticObject(StaticObjectSlot& slot, int n) override {
        staticLoads.push_back(n);
        slot.bLoadTried = 1;
        slot.def = defToGive;
        return defToGive != nullptr;
    }
    void precacheCritterDefTree(CritterDef*, int skip, int pin) override { precaches.emplace_back(skip, pin); }
    // The context pointer is dropped, which is why the regrowth test passes nullptr when it runs a
    // stored callback.
    void scheduleCallback(WorldTimedCallback cb, void*, uint32_t a1, uint32_t a2, int32_t delay) override {
        scheduled.push_back({cb, a1, a2, delay});
    }
};

}  // namespace

TEST(PrepareTile, StartMarkerAndCheckpointSetTheStart) {
    TestWorld tw;
    tw.tile(30, 40).triggerId = kKindPlayerStart;
    gPlayerStart = {};
    prepareTile(tw.world(), 30, 40);
    // The start lies half a tile below the marker's indices on both axes: 30 - 0.5 = 29.5 and 40 -
    // 0.5 = 39.5.
    EXPECT_EQ(gPlayerStart, (Vec3{29.5_fx, 39.5_fx, fixedZero}));

    gCheckpointActive = 1;
    gCheckpointPos = {5.5_fx, 6.5_fx, fixedZero};
    prepareTile(tw.world(), 12, 12);  // any tile, start marker or not
    EXPECT_EQ(gPlayerStart, gCheckpointPos);
}

TEST(PrepareTile, LoadsWhatTheTileNamesAndNothingOutOfRange) {
    struct Case {
        const char* name;
        MapTile tile;
        std::vector<std::tuple<TileSetKind, int, int>> used;
        std::vector<int> staticLoads;
    };
    // Each layer gets a set number of its own, so an entry in the recorded list shows which layer
    // asked for it.
    auto tileWith = [](auto change) {
        MapTile t = defaultMapTile();
        t.floorSet = 4;
        t.floorVariant = 2;
        t.wallSet[0] = 5;
        t.wallSet[1] = 6;
        t.wallSet[2] = 7;
        t.wallVariant[2] = 1;
        change(t);
        return t;
    };
    using K = TileSetKind;
    // The expected order is floor, ceiling, then walls 0 to 2, and a ceiling draws on the Floor
    // kind. In the case with set 255 and variant 20 the floor, wall 1 and wall 2 each drop out,
    // which leaves wall 0 alone. Item 999 is the last number that loads an object.
    const std::vector<Case> cases = {
        {"plain", tileWith([](MapTile&) {}), {{K::Floor, 4, 2}, {K::Wall, 5, 0}, {K::Wall, 6, 0}, {K::Wall, 7, 1}}, {}},
        {"ceiling", tileWith([](MapTile& t) { t.ceilingSet = 9; }),
         {{K::Floor, 4, 2}, {K::Floor, 9, 0}, {K::Wall, 5, 0}, {K::Wall, 6, 0}, {K::Wall, 7, 1}}, {}},
        {"set 255 and variant 20", tileWith([](MapTile& t) { t.floorSet = 255; t.wallVariant[1] = 20; t.wallSet[2] = 255; }),
         {{K::Wall, 5, 0}}, {}},
        {"item 999", tileWith([](MapTile& t) { t.item = 999; }),
         {{K::Floor, 4, 2}, {K::Wall, 5, 0}, {K::Wall, 6, 0}, {K::Wall, 7, 1}}, {999}},
        {"item 1000", tileWith([](MapTile& t) { t.item = 1000; }),
         {{K::Floor, 4, 2}, {K::Wall, 5, 0}, {K::Wall, 6, 0}, {K::Wall, 7, 1}}, {}},
        {"item 65535", tileWith([](MapTile& t) { t.item = 65535; }),
         {{K::Floor, 4, 2}, {K::Wall, 5, 0}, {K::Wall, 6, 0}, {K::Wall, 7, 1}}, {}},
    };
    // A fresh recorder per case starts with no scanned sets, so no case depends on the one before
    // it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestWorld tw;
        RecordingServices rec;
        setWorldServices(&rec);
        tw.tile(20, 20) = c.tile;
        prepareTile(tw.world(), 20, 20);
        EXPECT_EQ(rec.used, c.used);
        EXPECT_EQ(rec.staticLoads, c.staticLoads);
        // Floor set 0 is scanned for the absent ceiling, but nothing of it is used.
        const bool scannedZero = std::count(rec.scanned.begin(), rec.scanned.end(), std::make_tuple(K::Floor, 0)) == 1;
        EXPECT_EQ(scannedZero, c.tile.ceilingSet == 0);
    }
}

TEST(PrepareTile, StaticObjectsLoadOnceAndPrecacheOnce) {
    TestWorld tw;
    RecordingServices rec;
    setWorldServices(&rec);
    CritterDef* fakeDef = reinterpret_cast<CritterDef*>(&rec);  // never dereferenced here
    rec.defToGive = fakeDef;
    tw.tile(20, 20).item = 7;
    tw.tile(21, 20).item = 7;
    EXPECT_TRUE(prepareTile(tw.world(), 20, 20));
    prepareTile(tw.world(), 21, 20);
    // Both tiles name object 7 and share its slot, so the second one neither loads nor precaches
    // again.
    EXPECT_EQ(rec.staticLoads, std::vector<int>{7});
    EXPECT_EQ(rec.precaches, (std::vector<std::tuple<int, int>>{{0, 0}}));
    // Released sprites clear the flag; the next tile precaches again, skipping what is loaded.
    tw.world().staticObjects[7].bPrecached = 0;
    EXPECT_TRUE(prepareTile(tw.world(), 21, 20));
    EXPECT_EQ(rec.precaches, (std::vector<std::tuple<int, int>>{{0, 0}, {1, 0}}));
    // A missing file is tried once and counts for nothing.
    rec.defToGive = nullptr;
    tw.tile(22, 20).item = 8;
    tw.tile(22, 20).floorSet = 1;
    // Set 1 on every layer keeps new tile set scans out of the result, so false reflects the
    // missing object alone.
    tw.tile(22, 20).wallSet[0] = tw.tile(22, 20).wallSet[1] = tw.tile(22, 20).wallSet[2] = 1;
    EXPECT_FALSE(prepareTile(tw.world(), 22, 20));
    EXPECT_FALSE(prepareTile(tw.world(), 22, 20));
    EXPECT_EQ(rec.staticLoads, (std::vector<int>{7, 8}));
}

TEST(Crater, DigsFromTheRestingHeightAndDarkens) {
    struct Case {
        const char* name;
        int currentHeight;  // floorHeight before the crater; rest is 20
        // In tenths of a height step, taken off the resting height and not the current one.
        uint8_t depth;
        int height;         // after
        int red;            // after, from 200
        bool scheduled;
    };
    // The new height is the rest less depth / 10, rounded down and held at 0: 20 - 0.1 gives 19,
    // and 20 - 25 gives 0. A result that isn't below the current height changes nothing: from 15,
    // a depth of 30 asks for 17, so height and colour stay and no regrowth is scheduled. The
    // darkening from 200 to 170 is the same at any depth.
    const std::vector<Case> cases = {
        {"three steps", 20, 30, 17, 170, true},
        {"to the ground", 20, 250, 0, 170, true},
        {"a tenth rounds down", 20, 1, 19, 170, true},
        {"already deeper", 15, 30, 15, 200, false},
        {"deeper second crater", 17, 50, 15, 170, true},
        {"no depth", 20, 0, 20, 200, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestWorld tw;
        RecordingServices rec;
        setWorldServices(&rec);
        tw.tile(60, 60).floorHeight = 20;
        prepareTile(tw.world(), 60, 60);  // the resting height
        tw.tile(60, 60).floorHeight = static_cast<uint8_t>(c.currentHeight);
        tw.tile(60, 60).colour[0] = 200;
        tw.tile(61, 61).floorHeight = 40;
        prepareTile(tw.world(), 61, 61);
        tw.tile(61, 61).floorHeight = 30;  // a neighbour dug earlier keeps its own rest

        // Fixes the random part of the delay, here at the top of its range: 2500 + 4999 = 7499,
        // just under the 7500 limit the regrowth test checks.
        scriptGameRand({4999});
        makeCrater(tw.world(), 60, 60, c.depth);
        EXPECT_EQ(tw.tile(60, 60).floorHeight, c.height);
        EXPECT_EQ(tw.tile(60, 60).colour[0], c.red);
        EXPECT_EQ(gFloorHeightCopy[mapTileIndex(60, 60)], 20);
        EXPECT_EQ(gFloorHeightCopy[mapTileIndex(61, 61)], 40);
        ASSERT_EQ(rec.scheduled.size(), c.scheduled ? 1u : 0u);
        if (c.scheduled) {
            EXPECT_EQ(rec.scheduled[0].delay, 2500 + 4999);
        }
        scriptGameRand({});
    }
}

TEST(Crater, RegrowsOneStepPer100msToTheRest) {
    TestWorld tw;
    RecordingServices rec;
    setWorldServices(&rec);
    tw.tile(60, 60).floorHeight = 20;
    prepareTile(tw.world(), 60, 60);
    makeCrater(tw.world(), 60, 60, 30);
    ASSERT_EQ(rec.scheduled.size(), 1u);
    EXPECT_GE(rec.scheduled[0].delay, 2500);
    EXPECT_LT(rec.scheduled[0].delay, 7500);
    std::vector<int> heights;
    // The list grows while it is walked, since a callback may schedule its successor. The limit of
    // 10 ends the loop if regrowth never stops.
    for (size_t i = 0; i < rec.scheduled.size() && i < 10; ++i) {
        // Copied, not referenced: the callback can append to the vector and move its elements.
        const auto s = rec.scheduled[i];
        s.cb(nullptr, s.arg1, s.arg2);
        heights.push_back(tw.tile(60, 60).floorHeight);
        if (i + 1 < rec.scheduled.size()) {
            EXPECT_EQ(rec.scheduled[i + 1].delay, 100);
        }
    }
    // The crater starts at 20 - 3 = 17. Three calls raise it to 20 and each schedules another; the
    // fourth finds it at rest.
    EXPECT_EQ(heights, (std::vector<int>{18, 19, 20, 20}));
    EXPECT_EQ(rec.scheduled.size(), 4u);  // the call that finds it grown schedules nothing
}

TEST(Crater, EdgeOfTheMapIsClipped) {
    TestWorld tw;
    RecordingServices rec;
    setWorldServices(&rec);
    // Corner and near-corner tiles, whose neighbourhood reaches past the map. Each still loses its
    // own three steps, 100 to 97.
    for (auto [x, y] : std::vector<std::pair<int, int>>{{0, 0}, {255, 255}, {1, 254}}) {
        prepareTile(tw.world(), x, y);
        makeCrater(tw.world(), x, y, 30);
        EXPECT_EQ(tw.tile(x, y).floorHeight, 97);
    }
    makeCrater(tw.world(), -1, 300, 30);  // off the map: nothing
    EXPECT_EQ(rec.scheduled.size(), 3u);
    rebuildTileArea(tw.world(), 254, 1, 3);
}

TEST(TriggerAccessors, UseTheFloorOfThePosition) {
    TestWorld tw;
    tw.tile(12, 34).triggerId = 801;
    tw.tile(12, 34).triggerGroup = 9;
    // 34.99 still belongs to row 34, while 11.99 below falls in column 11, which has no trigger.
    EXPECT_EQ(getTileTriggerId(tw.world(), 12.0_fx, 34.99_fx), 801);
    EXPECT_EQ(getTileTriggerGroup(tw.world(), 12.5_fx, 34.0_fx), 9);
    EXPECT_EQ(getTileTriggerId(tw.world(), 11.99_fx, 34.5_fx), 0);
    // A position off the map reads as 0 and doesn't wrap round to another tile.
    EXPECT_EQ(getTileTriggerId(tw.world(), -3.0_fx, 500.0_fx), 0);
}

TEST(WorldLifecycle, InitPointsRowsAndFillsTheFixedTables) {
    auto world = std::make_unique<World>();
    constructWorld(*world);
    EXPECT_EQ(world->bInitialised, 0);
    EXPECT_EQ(world->lightGrid[3][3], fixedZero);
    initWorld(*world);
    EXPECT_EQ(world->bInitialised, 1);
    EXPECT_EQ(world->rows[255], world->tiles + 255 * 256);
    EXPECT_EQ(world->lightGrid[10][9], fixedOne);
    // The second quad uses vertices 4 to 7, as two triangles that share the edge from 4 to 7.
    EXPECT_EQ((std::vector<uint16_t>(world->quadIndices + 6, world->quadIndices + 12)),
              (std::vector<uint16_t>{4, 5, 7, 7, 6, 4}));
    EXPECT_EQ(world->tiles[1234].normal[2], 0);  // allocated zeroed
}
