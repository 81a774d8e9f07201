// Static objects on tiles become critters when they come into the window around the camera, or
// when the player reaches the line in front of them; the tile forgets the item.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "critters/critter.h"
#include "critters/critter_store.h"
#include "critters/movement.h"
#include "engine/critter_def.h"
#include "engine/definition_registry.h"
#include "platform/exit_hook.h"
#include "tests/support/card_root.h"
#include "tests/support/critter_helpers.h"
#include "tests/support/world_fixture.h"
#include "tools/writers/definition_writer.h"
#include "world/item_spawning.h"
#include "world/level_services.h"
#include "world/map_file.h"
#include "engine/timed_events.h"
#include "world/trigger_fire.h"

namespace {

struct FiredTrigger {
    int x, y;
    Critter* critter;
    int event;
};
std::vector<FiredTrigger> gFired;

double toDouble(Fixed f) { return f.raw / 65536.0; }

void keptDeath(Critter*, int32_t) {}

constexpr int kCrate = 42;  // the static object number of the fixture's item

class ItemSpawningTest : public ::testing::Test {
protected:
    void SetUp() override {
        setExitThrowsForTests(true);
        removeAllCritters();
        clearTimedEvents();
        clearDefinitionRegistry();
        savedPrecache = definitionRegistryServices().precacheSprite;
        definitionRegistryServices().precacheSprite = [](SpriteDef*) {};
        gFired.clear();
        gFireTriggerAtHook = [](int x, int y, Critter* c, int e) { gFired.push_back({x, y, c, e}); };
        gFramePassesAborted = 0;

        setCritterDefDefaults(&crate);
        crate.name = const_cast<char*>("data/static/42 - crate.txt");
        crate.mass = fixedOne;
        crate.ai_move = kAiNoMove;
        world.world().staticObjects[kCrate].def = &crate;

        setCritterDefDefaults(&avatar);
        avatar.name = const_cast<char*>("data/dynamic/avatar.txt");
        avatar.mass = fixedOne;
        gPlayer = spawnCritterFromDef(&avatar);
        placeCritterXY(gPlayer, 150.5_fx, 150.5_fx);
        gFired.clear();
    }
    void TearDown() override {
        removeAllCritters();
        forgetPooledCritters();
        clearTimedEvents();
        clearDefinitionRegistry();
        definitionRegistryServices().precacheSprite = savedPrecache;
        gFireTriggerAtHook = nullptr;
    }
    void putItem(int x, int y, uint8_t rotation = 0, uint8_t distance = 0) {
        MapTile& t = world.tile(x, y);
        t.item = kCrate;
        t.itemRotation = rotation;
        t.itemSpawnDistance = distance;
    }
    // The critter made from the crate, or null.
    static Critter* spawnedCrate() {
        for (Critter* cr = gLiveCritterList; cr; cr = cr->next)
            if (cr->mapObjectId == kCrate) return cr;
        return nullptr;
    }

    TestWorld world;
    CritterDef crate;
    CritterDef avatar;
    std::function<void(SpriteDef*)> savedPrecache;
};

TEST_F(ItemSpawningTest, ItemsInsideTheElevenByTenWindowAroundTheCameraAppear) {
    // Camera at (50, 50): the window is x 46..56, y 46..55.
    struct Case {
        int x, y;
        bool appears;
    };
    const std::vector<Case> cases = {{50, 50, true},  {46, 46, true},  {56, 55, true}, {57, 50, false},
                                     {45, 50, false}, {50, 56, false}, {50, 45, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        putItem(c.x, c.y);
        gCameraFocus = {50_fx, 50_fx, fixedZero};
        spawnVisibleItems(world.world());
        Critter* item = spawnedCrate();
        EXPECT_EQ(item != nullptr, c.appears);
        EXPECT_EQ(world.tile(c.x, c.y).item, c.appears ? 0 : kCrate);
        world.tile(c.x, c.y).item = 0;
        if (item) {
            removeFromCritterList(item);
            removeFromCritterMap(item);
            releaseCritter(item);
        }
    }
}

TEST_F(ItemSpawningTest, SpawnedItemStandsAtTheTileCentreFacingItsRotation) {
    putItem(50, 52, 64);
    gCameraFocus = {50_fx, 50_fx, fixedZero};
    spawnVisibleItems(world.world());
    Critter* item = spawnedCrate();
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->def, &crate);
    EXPECT_EQ(item->myPos.x, 49.5_fx);
    EXPECT_EQ(item->myPos.y, 51.5_fx);
    EXPECT_EQ(item->spawnTileX, 50);
    EXPECT_EQ(item->spawnTileY, 52);
    EXPECT_NEAR(toDouble(item->facing), 64.0 / 255 * 2 * M_PI, 0.001);
    EXPECT_EQ(item->aim, item->facing);
    EXPECT_EQ(item->lowerLayer.heading, item->facing);
    EXPECT_EQ(item->upperLayer.heading, item->facing);
    EXPECT_EQ(world.tile(50, 52).item, 0);
    EXPECT_EQ(item->carriedItem, nullptr);

    // Its death fires the kind of its tile, with no critter.
    ASSERT_EQ(item->deathHandler, itemDeathHandler);
    gFired.clear();
    item->deathHandler(item, 0);
    ASSERT_EQ(gFired.size(), 1u);
    EXPECT_EQ(gFired[0].x, 50);
    EXPECT_EQ(gFired[0].y, 52);
    EXPECT_EQ(gFired[0].critter, nullptr);
    EXPECT_EQ(gFired[0].event, 5);

    // The next frame finds nothing left on the tile.
    spawnVisibleItems(world.world());
    EXPECT_EQ(gLiveCritterCount, 2);
}

TEST_F(ItemSpawningTest, DefinitionsOwnDeathHandlerIsKept) {
    crate.deathhandler = keptDeath;
    putItem(50, 50);
    gCameraFocus = {50_fx, 50_fx, fixedZero};
    spawnVisibleItems(world.world());
    ASSERT_NE(spawnedCrate(), nullptr);
    EXPECT_EQ(spawnedCrate()->deathHandler, keptDeath);
}

TEST_F(ItemSpawningTest, NothingWithoutAPlayerAnItemUnderAShownRoofOrAnUnknownObject) {
    gCameraFocus = {50_fx, 50_fx, fixedZero};
    putItem(50, 50);

    Critter* player = gPlayer;
    gPlayer = nullptr;
    spawnVisibleItems(world.world());
    EXPECT_EQ(spawnedCrate(), nullptr);
    gPlayer = player;

    // Under a roof that is fully shown: it waits until the roof fades.
    world.tile(50, 50).flags |= kTileCeiling;
    for (auto [x, y] : {std::pair{50, 51}, {50, 52}, {51, 50}, {49, 50}}) world.tile(x, y).flags |= kTileCeiling;
    spawnVisibleItems(world.world());
    EXPECT_EQ(spawnedCrate(), nullptr);
    gRoofFade = 0.5_fx;
    spawnVisibleItems(world.world());
    EXPECT_NE(spawnedCrate(), nullptr);
    gRoofFade = fixedOne;

    // A number with no slot, or a slot without a definition, is left on its tile.
    world.tile(52, 52).item = 1200;
    world.tile(53, 52).item = 7;
    spawnVisibleItems(world.world());
    EXPECT_EQ(world.tile(52, 52).item, 1200);
    EXPECT_EQ(world.tile(53, 52).item, 7);
    EXPECT_EQ(gLiveCritterCount, 2);
}

TEST_F(ItemSpawningTest, ItemWithASpawnDistanceWaitsForThePlayerNearTheLineInFrontOfIt) {
    // Spawn distance 10, rotation 0: the line runs through P = centre - 2 (cos -45, sin -45)
    // along (-cos 45, -sin 45), i.e. through P along (1, 1).
    const int tx = 12, ty = 200;
    const double px = tx - 0.5 - 2 * std::cos(-M_PI / 4), py = ty - 0.5 - 2 * std::sin(-M_PI / 4);
    const double nx = std::sqrt(0.5), ny = -std::sqrt(0.5);  // across the line
    struct Case {
        const char* name;
        double x, y;
        bool appears;
    };
    const std::vector<Case> cases = {
        {"on P", px, py, true},
        {"on the line well past P + D", px + 5, py + 5, true},
        {"0.9 beside the line", px + 0.9 * nx, py + 0.9 * ny, true},
        {"1.2 beside the line", px + 1.2 * nx, py + 1.2 * ny, false},
        {"1.2 on the other side", px - 1.2 * nx, py - 1.2 * ny, false},
        // 256 tiles across the line: its square does not fit a Fixed and must not wrap to 0.
        {"across the map", px + 256 * nx, py + 256 * ny, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        putItem(tx, ty, 0, 10);
        gCameraFocus = {fixedFromInt(tx), fixedFromInt(ty), fixedZero};
        setCritterPositionXY(gPlayer, fixedFromDouble(c.x), fixedFromDouble(c.y));
        spawnVisibleItems(world.world());
        Critter* item = spawnedCrate();
        EXPECT_EQ(item != nullptr, c.appears);
        world.tile(tx, ty).item = 0;
        if (item) {
            removeFromCritterList(item);
            removeFromCritterMap(item);
            releaseCritter(item);
        }
    }
}

// An item on a give-key tile carries the key; the tile loses its kind whether or not the key could
// be had, so that no spawn beside it takes the key later.
TEST_F(ItemSpawningTest, ItemOnAGiveKeyTileCarriesAKeyAndTheTileLosesItsKind) {
    for (const bool keyOnCard : {true, false}) {
        SCOPED_TRACE(keyOnCard ? "the key file is there" : "no key file");
        removeAllCritters();
        clearDefinitionRegistry();
        gPlayer = spawnCritterFromDef(&avatar);
        placeCritterXY(gPlayer, 150.5_fx, 150.5_fx);
        CardRootFixture card;
        if (keyOnCard)
            writeDefinition(card.card(), kAutoKeyFile,
                            DefinitionText::withTexture("key").set("mass", 1.0).set("auto_key", 1));
        putItem(50, 50);
        world.tile(50, 50).triggerId = kGiveKeyMarkerKind;
        world.tile(50, 50).triggerGroup = 3;
        putItem(51, 50);  // an item on a plain tile carries nothing
        gCameraFocus = {50_fx, 50_fx, fixedZero};
        spawnVisibleItems(world.world());

        Critter* withKey = nullptr;
        Critter* plain = nullptr;
        for (Critter* cr = gLiveCritterList; cr; cr = cr->next) {
            if (cr->mapObjectId != kCrate) continue;
            (cr->myPos.x == 49.5_fx ? withKey : plain) = cr;
        }
        ASSERT_NE(withKey, nullptr);
        ASSERT_NE(plain, nullptr);
        EXPECT_EQ(plain->carriedItem, nullptr);
        EXPECT_EQ(world.tile(50, 50).triggerId, 0);
        if (keyOnCard) {
            ASSERT_NE(withKey->carriedItem, nullptr);
            EXPECT_EQ(withKey->carriedItem->carrier, withKey);
            EXPECT_EQ(withKey->carriedItem->def->auto_key, 1);
            EXPECT_EQ(gLiveCritterCount, 4);  // the player, two crates, one key
        } else {
            EXPECT_EQ(withKey->carriedItem, nullptr);
            EXPECT_EQ(gLiveCritterCount, 3);
        }
    }
}

TEST_F(ItemSpawningTest, ItemsOnTheFirstSampleLevelAppearAsTheCameraComesNear) {
    char savedRoot[sizeof gDataRoot];
    std::memcpy(savedRoot, gDataRoot, sizeof savedRoot);
    useDataRoot(std::filesystem::path(ZELQORIN_SAMPLE_CARD) / "QLVR583716");
    const MapReadResult r = readMapFile(world.world(), "data/maps/1_1_SS.rux");
    std::memcpy(gDataRoot, savedRoot, sizeof savedRoot);
    ASSERT_TRUE(r.ok()) << r.message;
    // Two crates in the open yard, one in the east room; the yard's corner is tile (111, 121).
    const std::vector<std::pair<int, int>> crates = {{116, 124}, {120, 122}, {142, 130}};
    for (const auto& [x, y] : crates) {
        ASSERT_FALSE(hasWall(world.tile(x, y)));
        putItem(x, y);
    }
    setCritterPositionXY(gPlayer, 114.5_fx, 122.5_fx);  // the start marker's corner of the yard

    gCameraFocus = {128_fx, 140_fx, fixedZero};  // far from all three
    spawnVisibleItems(world.world());
    EXPECT_EQ(spawnedCrate(), nullptr);

    // The camera follows the player into the yard: the two yard crates appear, the room's waits.
    gCameraFocus = {116_fx, 124_fx, fixedZero};
    spawnVisibleItems(world.world());
    int spawned = 0;
    for (Critter* cr = gLiveCritterList; cr; cr = cr->next) spawned += cr->mapObjectId == kCrate;
    EXPECT_EQ(spawned, 2);
    EXPECT_EQ(world.tile(116, 124).item, 0);
    EXPECT_EQ(world.tile(120, 122).item, 0);
    EXPECT_EQ(world.tile(142, 130).item, kCrate);

    gCameraFocus = {140_fx, 129_fx, fixedZero};
    spawnVisibleItems(world.world());
    EXPECT_EQ(world.tile(142, 130).item, 0);
}

}  // namespace
