// The trigger kind registry and the kind table: which ids mean what, with which class, texts,
// colour and handler.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/vec.h"
#include "platform/exit_hook.h"
#include "world/light_list_services.h"
#include "world/spawn_generator.h"
#include "world/spawn_kinds.h"
#include "world/trigger_kinds.h"
#include "world/trigger_registry.h"

namespace {

// Checks the trigger kind registry from two sides: first with single records made by hand through
// the define calls, then with the full table that registerTriggerKinds fills in. The registry is
// global, so the fixture empties it before and after each test, and a test that needs the real
// table registers it itself. The two empty handlers serve only as distinct addresses, to tell
// which one a record kept. Lookups go through getTriggerDef, which answers null for a free or
// out-of-range id, and the last test reads the same records through the label, colour and light
// services.
void handlerA(uint16_t, uint8_t, int32_t, int32_t, Critter*, int32_t) {}
void handlerB(uint16_t, uint8_t, int32_t, int32_t, Critter*, int32_t) {}

class TriggerRegistryTest : public ::testing::Test {
protected:
    void SetUp() override { clearTriggerDefs(); }
    // Other tests of this program expect an empty registry.
    void TearDown() override { clearTriggerDefs(); }
};

// Gives each of the four define calls its own id and compares the whole record, so a field set by
// the wrong call shows up. A light counts as a source although it has no handler, and only a light
// carries params; the other three must leave them at zero.
TEST_F(TriggerRegistryTest, EachDefineSetsItsClassAndLeavesTheOthersFieldsZero) {
    defineSourceTrigger(10, "Src\nLbl", "A source", handlerA, triggerColour(1, 2, 3));
    defineTargetTrigger(11, "Tgt", "A target", handlerB, triggerColour(4, 5, 6));
    defineMarkerTrigger(12, "MARK", "A marker", triggerColour(7, 8, 9));
    defineLightTrigger(13, "Light\nDim", "A light", triggerColour(255, 0, 128), 0.5_fx, 0.25_fx, 2_fx);

    struct Case {
        uint16_t id;
        uint8_t bSource;
        TriggerHandler handler;
        uint32_t colour;
        Fixed p1, p2, p3;
        const char* name;
        const char* label;
    };
    // Colours are written out as packed values to pin the byte order: red is the lowest byte and a
    // full 255 sits on top. So triggerColour(1, 2, 3) is 0xFF030201, and the light's (255, 0, 128)
    // is 0xFF8000FF.
    const std::vector<Case> cases = {
        {10, 1, handlerA, 0xFF030201u, fixedZero, fixedZero, fixedZero, "A source", "Src\nLbl"},
        {11, 0, handlerB, 0xFF060504u, fixedZero, fixedZero, fixedZero, "A target", "Tgt"},
        {12, 0, nullptr, 0xFF090807u, fixedZero, fixedZero, fixedZero, "A marker", "MARK"},
        {13, 1, nullptr, 0xFF8000FFu, 0.5_fx, 0.25_fx, 2_fx, "A light", "Light\nDim"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const TriggerDef* def = getTriggerDef(c.id);
        // The assertion ends the test on a null record, because the checks below dereference it.
        ASSERT_NE(def, nullptr);
        EXPECT_EQ(def->id, c.id);
        EXPECT_EQ(def->maxGroup, 255);
        EXPECT_EQ(def->bSource, c.bSource);
        EXPECT_EQ(def->handler, c.handler);
        EXPECT_EQ(def->colour, c.colour);
        EXPECT_EQ(def->param1, c.p1);
        EXPECT_EQ(def->param2, c.p2);
        EXPECT_EQ(def->param3, c.p3);
        EXPECT_STREQ(def->name, c.name);
        EXPECT_STREQ(def->label, c.label);
    }
}

// The second define changes class as well as texts and handler. bSource must fall from 1 to 0,
// which would fail if the new record were merged into the old one.
TEST_F(TriggerRegistryTest, ADefineReplacesTheRecordTheIdHad) {
    defineSourceTrigger(50, "Old", "Old kind", handlerA, 0);
    defineTargetTrigger(50, "New", "New kind", handlerB, 0);
    const TriggerDef* def = getTriggerDef(50);
    ASSERT_NE(def, nullptr);
    EXPECT_STREQ(def->name, "New kind");
    EXPECT_EQ(def->bSource, 0);
    EXPECT_EQ(def->handler, handlerB);
}

TEST_F(TriggerRegistryTest, LookupsOutsideTheTableOrOfFreeIdsFindNothing) {
    defineTargetTrigger(1023, "Top", "Top kind", handlerA, 0);
    // Tile data can name any id, so a lookup has to test the range before it indexes. The ids
    // cover the free slot next to the used one (1022), the first past the table (1024), the
    // largest 16-bit value and the largest 32-bit one.
    for (uint32_t id : {0u, 1u, 1022u, 1024u, 65535u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(getTriggerDef(id), nullptr);
    }
    EXPECT_NE(getTriggerDef(1023), nullptr);
    // Clearing has to reach the very last slot, 1023, too.
    clearTriggerDefs();
    EXPECT_EQ(getTriggerDef(1023), nullptr);
}

TEST_F(TriggerRegistryTest, TextsAreCutToTheirRecordSize) {
    const std::string longName(300, 'n');
    const std::string longLabel(200, 'l');
    // The define calls take the label before the name. The two texts use different letters, so a
    // swap of the arguments would be noticed as well as a wrong length.
    defineTargetTrigger(7, longLabel.c_str(), longName.c_str(), handlerA, 0);
    const TriggerDef* def = getTriggerDef(7);
    // The record size includes the terminating zero, so at most kTriggerTextSize - 1 characters
    // survive. substr returns a shorter string whole, so these lines prove a cut only while the
    // size stays at or below the 200 characters of the label.
    EXPECT_EQ(std::string(def->name), longName.substr(0, kTriggerTextSize - 1));
    EXPECT_EQ(std::string(def->label), longLabel.substr(0, kTriggerTextSize - 1));
}

TEST_F(TriggerRegistryTest, AnIdPastTheTableStopsTheProgram) {
    // Turns the program exit into an ExitRequested exception that the test can catch. EXPECT_THROW
    // records a failure and carries on, so the switch back at the end is reached either way.
    setExitThrowsForTests(true);
    // 1024 is the first id past the table, and the light call below goes well beyond it; both
    // define paths must refuse.
    EXPECT_THROW(defineTargetTrigger(1024, "X", "X", handlerA, 0), ExitRequested);
    EXPECT_THROW(defineLightTrigger(4000, "X", "X", 0, fixedOne, fixedZero, fixedZero), ExitRequested);
    setExitThrowsForTests(false);
}

TEST_F(TriggerRegistryTest, TheKindTableRegistersEveryKindOnce) {
    registerTriggerKinds();
    int count = 0;
    // Walks every id and skips the gaps, so the count is the number of kinds actually registered.
    // Adding or removing a kind means changing the 247 here and below.
    for (uint32_t id = 0; id < kTriggerKindCount; ++id) {
        const TriggerDef* def = getTriggerDef(id);
        if (!def) continue;
        ++count;
        EXPECT_EQ(def->id, id);
        EXPECT_EQ(def->maxGroup, 255) << id;
        // The top byte is the alpha, so every kind's colour must be fully opaque.
        EXPECT_EQ(def->colour >> 24, 255u) << id;
        EXPECT_NE(def->name[0], '\0') << id;
        EXPECT_NE(def->label[0], '\0') << id;
    }
    EXPECT_EQ(count, 247);
    // A second registration starts from scratch.
    registerTriggerKinds();
    count = 0;
    // Counts the used slots of the array itself this time, not through lookups; each comparison
    // adds 0 or 1. The same total after a second registration shows that nothing was left over or
    // lost.
    for (TriggerDef* def : gTriggerDefs) count += def != nullptr;
    EXPECT_EQ(count, 247);
}

TEST_F(TriggerRegistryTest, IdsBetweenTheFamiliesHaveNoKind) {
    registerTriggerKinds();
    // Samples the gaps around the families. The light rows show the pattern: twelve ids from 600
    // end at 611, so 612 to 614 are free before the next row starts at 615, and that row ends at
    // 626, which leaves 627 free.
    std::vector<uint32_t> free = {0, 112, 154, 157, 160, 189, 197, 205, 258, 306, 401, 501, 519, 612, 613, 614,
                                  627, 642, 713, 720, 739, 750, 754, 817, 899, 925, 984, 986, 987, 991, 1023};
    for (uint32_t id = 4; id <= 20; ++id) free.push_back(id);
    for (uint32_t id : free) EXPECT_EQ(getTriggerDef(id), nullptr) << id;
}

TEST_F(TriggerRegistryTest, KindsHaveTheirClassTextsAndColour) {
    registerTriggerKinds();
    enum Class { Source, Target, Marker, Light };
    struct Case {
        uint16_t id;
        Class cls;
        const char* name;
        const char* label;
        uint32_t colour;
        // A row without a handler still has its class checked: kind 904 must have some handler,
        // while marker 81 must have none.
        TriggerHandler handler;  // null: not checked beyond the class
    };
    const std::vector<Case> cases = {
        {1, Source, "Trigger Avatar Single-Use", "Avatar\nSingle", triggerColour(127, 0, 0),
         triggerAvatarSingleUse},
        {23, Source, "Trigger Anything Persistant", "Any\nPersist", triggerColour(0, 127, 0), triggerAnythingPersistent},
        {30, Source, "Trigger Generator:  constant 1", "Avatar\nGen1", triggerColour(0, 127, 0), triggerSpawnGenerator},
        {37, Source, "Trigger Generator:  constant 8", "Avatar\nGen8", triggerColour(0, 127, 0), triggerSpawnGenerator},
        {42, Source, "Trigger Static Objects Death, Key Count Increment and fires same group", "Static\nTrigger",
         triggerColour(127, 0, 0), triggerStaticDeathKeyFire},
        {75, Target, "Pull Camera, hold 1.5 seconds", "CAM\nPULL", triggerColour(127, 127, 127), triggerCameraPull},
        {81, Marker, "Special: Player Start", "START", triggerColour(127, 127, 127), nullptr},
        {83, Marker, "Special: Block ALL", "BLOCK", triggerColour(127, 127, 127), nullptr},
        {95, Target, "Spawn, Dark Elf 01", "Elf01\nSpawn", triggerColour(0, 0, 127), triggerSpawnCritter},
        {110, Target, "Room Count Ghost Target", "Room\nGhost", triggerColour(0, 0, 127), triggerRoomCountGhost},
        {196, Target, "Spawn, Tentacle 7, Artillery", "Tent7\nSpawn", triggerColour(0, 0, 127), triggerSpawnTentacle},
        {204, Target, "Spawn Boss:  Fred209", "BOSS\nFred", triggerColour(0, 0, 127), triggerSpawnFred209},
        {210, Target, "Teleport Destination Target", "Tele\n-port", triggerColour(127, 0, 64), nullptr},
        {255, Source, "Portal Side-B", "Portal\nSide-B", triggerColour(127, 0, 127), triggerPortalSideB},
        {257, Target, "WallSwitch Target State DN", "Wall\nSwitchB", triggerColour(0, 127, 127), nullptr},
        {305, Target, "Spawn Spread Weapons Pickup", "SpwnS\nPkup", triggerColour(127, 0, 127), triggerSpawnCritter},
        {400, Source, "Sound-Playing Trigger", "Sound", triggerColour(127, 127, 0), triggerPlaySound},
        {500, Target, "Outdoor Diffuse Lvl 1 - 75/75/75", "Out\nLvl 1", triggerColour(50, 50, 50), nullptr},
        {518, Target, "Indoor Diffuse Lvl 5 - 255/255/255", "In\nLvl 5", triggerColour(50, 50, 50), nullptr},
        {600, Light, "Light Dim RED", "Light\nDim", triggerColour(255, 0, 0), nullptr},
        {619, Light, "Light Mid L. BLUE", "Light\nMid", triggerColour(0, 255, 255), nullptr},
        {641, Light, "Light Bright WHITE", "Light\nBright", triggerColour(255, 255, 255), nullptr},
        {712, Target, "Conversation: 1_5_CH_Kahuna5.txt", "Cnv_1_5\nKahuna5", triggerColour(0, 127, 127), nullptr},
        {753, Target, "Conversation: 5_1_CL_Cthula3.txt", "Cnv_5_1\nCthula3", triggerColour(0, 127, 127), nullptr},
        {816, Source, "Trigger Load Map:  Cthuluhoop's Temple 5-2", "World\n5-2", triggerColour(127, 127, 127),
         triggerLevelChange},
        {904, Source, "Trigger, Gatekeeper key check, opens gate on completion", "KeyChk\nUnique",
         triggerColour(127, 127, 127), nullptr},
        {924, Target, "Target, Spawn Billy Bob's Key, triggers group 51 when used", "BBKey\nUnique",
         triggerColour(127, 127, 127), nullptr},
        {985, Marker, "Special: Give Key to Monster", "GIVE\nKEY", triggerColour(127, 127, 127), nullptr},
        {990, Marker, "Door one-way", "DOOR\n1WAY", triggerColour(127, 127, 127), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const TriggerDef* def = getTriggerDef(c.id);
        ASSERT_NE(def, nullptr);
        EXPECT_STREQ(def->name, c.name);
        EXPECT_STREQ(def->label, c.label);
        EXPECT_EQ(def->colour, c.colour);
        // Lights are registered as sources, so both classes expect 1; targets and markers expect
        // 0.
        EXPECT_EQ(def->bSource, c.cls == Source || c.cls == Light ? 1 : 0);
        // Markers and lights are pure data on a tile and have nothing to run. Sources and targets
        // must have a handler, even those whose row names none.
        if (c.cls == Marker || c.cls == Light)
            EXPECT_EQ(def->handler, nullptr);
        else
            EXPECT_NE(def->handler, nullptr);
        if (c.handler) {
            EXPECT_EQ(def->handler, c.handler);
        }
    }
}

// Neither a handler nor a name identifies a kind; only the id does. Kinds 912 and 913 run the same
// handler, while 921 and 923 share a name but behave differently.
TEST_F(TriggerRegistryTest, SharedHandlersAndSharedNamesStayApart) {
    registerTriggerKinds();
    EXPECT_EQ(getTriggerDef(912)->handler, getTriggerDef(913)->handler);
    EXPECT_STREQ(getTriggerDef(921)->name, getTriggerDef(923)->name);
    EXPECT_NE(getTriggerDef(921)->handler, getTriggerDef(923)->handler);
}

TEST_F(TriggerRegistryTest, LightRowsFallOffByTheirBrightness) {
    registerTriggerKinds();
    struct Case {
        uint16_t first;
        Fixed falloff;
    };
    // Each row is twelve consecutive ids with one falloff in param1: 600 to 611, 615 to 626 and
    // 630 to 641. The comparison is exact, and 0.3 and 0.1 have no exact binary form, so the
    // table's values must be rounded just as fixedFromFloat rounds these.
    const std::vector<Case> rows = {{600, fixedFromFloat(0.5f)}, {615, fixedFromFloat(0.3f)}, {630, fixedFromFloat(0.1f)}};
    for (const Case& c : rows) {
        for (int i = 0; i < 12; ++i) {
            const TriggerDef* def = getTriggerDef(c.first + i);
            ASSERT_NE(def, nullptr) << c.first + i;
            EXPECT_EQ(def->param1, c.falloff) << c.first + i;
            EXPECT_EQ(def->param2, fixedZero);
            EXPECT_EQ(def->param3, fixedZero);
        }
    }
}

TEST_F(TriggerRegistryTest, TheRendererAndTheLightListReadTheRegistry) {
    registerTriggerKinds();
    EXPECT_STREQ(triggerKindLabel(1), "Avatar\nSingle");
    EXPECT_EQ(triggerKindLabel(4), nullptr);
    uint32_t colour = 0;
    EXPECT_TRUE(triggerKindColour(95, &colour));
    EXPECT_EQ(colour, triggerColour(0, 0, 127));
    // The colour pointer may be null when the caller only asks whether the kind exists.
    EXPECT_TRUE(triggerKindColour(95, nullptr));
    EXPECT_FALSE(triggerKindColour(1024, &colour));

    RgbaColor rgba;
    Fixed param1;
    // Both outputs start out uninitialised, so the assertion must stop the test before they are
    // read if the lookup fails.
    ASSERT_TRUE(lightListServices().getTriggerLight(606, rgba, param1));
    EXPECT_EQ(rgba, rgbaSet(255, 128, 0, 255));
    EXPECT_EQ(param1, fixedFromFloat(0.5f));
    // Kinds that are no light have no falloff; free ids are no kind at all.
    ASSERT_TRUE(lightListServices().getTriggerLight(95, rgba, param1));
    EXPECT_EQ(param1, fixedZero);
    // 613 lies in the gap between the first two light rows, so this lookup reports failure, unlike
    // kind 95, which is a kind with zero falloff.
    EXPECT_FALSE(lightListServices().getTriggerLight(613, rgba, param1));
}

}  // namespace
