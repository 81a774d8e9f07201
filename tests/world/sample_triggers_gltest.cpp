// The sample card's trick room on level 1-3, played by the real game in-process: the avatar walks
// onto each avatar source and the level changes as the targets of its group say (a teleport, a
// pit, rising and sinking walls, a portal, a wall switch and its door, lamps, a conversation and
// a checkpoint the avatar comes back to after a death).
#include "critters/critter.h"
#include "critters/critter_store.h"
#include "critters/movement.h"
#include "engine/file_layer.h"
#include "engine/globals.h"
#include "engine/input.h"
#include "engine/sound.h"
#include "engine/ui_seam.h"
#include "engine/device_shell.h"
#include "engine/overlay.h"
#include "game/frame.h"
#include "game/game_bindings.h"
#include "game/main_loop.h"
#include "platform/card_folder.h"
#include "platform/clock.h"
#include "platform/host_keys.h"
#include "platform/shell_notices.h"
#include "platform/sound_kit.h"
#include "platform/user_files.h"
#include "platform/window.h"
#include "tests/support/play_session_test.h"
#include "ui/level_table.h"
#include "ui/menu_pages.h"
#include "ui/save_file.h"
#include "ui/slideshow.h"
#include "ui/ui_state.h"
#include "world/level_kinds.h"
#include "world/map_file.h"
#include "world/world.h"

#include <set>
#include <string>
#include <vector>

#include "critters/damage.h"
#include "engine/lighting.h"
#include "world/light_list.h"
#include <cmath>

namespace {

struct KindAt {
    int x = -1, y = -1;
};

// The card's trick room on level 1-3, played by the real game: the avatar walks onto each source
// with the arrow keys and the test looks at what the level became.
class SampleTriggerRoomEndToEndTest : public PlaySessionTest {
protected:
    static KindAt find(uint16_t kind, uint8_t group) {
        for (int x = 1; x < 255; ++x)
            for (int y = 1; y < 255; ++y)
                if (gWorld->rows[x][y].triggerId == kind && gWorld->rows[x][y].triggerGroup == group) return {x, y};
        return {};
    }
    static MapTile& tile(const KindAt& at) { return gWorld->rows[at.x][at.y]; }
    static int tileOf(Fixed p) { return fixedToInt(p) + 1; }
    static bool avatarOn(const KindAt& at) {
        return tileOf(gPlayer->myPos.x) == at.x && tileOf(gPlayer->myPos.y) == at.y;
    }
    // Stands the avatar on the floor west of (x, y) and walks it east onto the tile.
    void walkOnto(const KindAt& at) {
        ASSERT_GE(at.x, 0);
        setCritterPositionXY(gPlayer, fixedFromInt(at.x - 1) - 0.5_fx, fixedFromInt(at.y) - 0.5_fx);
        passes(2);
        press(hostkey::Right);
        for (int i = 0; i < 100 && tileOf(gPlayer->myPos.x) < at.x && gUIState == UIStatePlay; ++i) passes(1);
        release(hostkey::Right);
        passes(1);
    }
    // From a new game over the ways out of 1-1 and 1-2 into 1-3.
    void reachTheTrickRoom() {
        walkToLevel(2, 1000);
        if (HasFatalFailure()) return;
        playFor(1000);
    }
};

TEST_F(SampleTriggerRoomEndToEndTest, EverySourceOfTheRoomChangesTheLevelAsItsTargetsSay) {
    reachTheTrickRoom();
    if (HasFatalFailure()) return;

    // Teleport: the avatar stands on the destination at once.
    const KindAt destination = find(210, 20);
    walkOnto(find(1, 20));
    passes(2);
    EXPECT_LE(std::abs(fixedToFloat(gPlayer->myPos.x) - destination.x), 1.0f);
    EXPECT_LE(std::abs(fixedToFloat(gPlayer->myPos.y) - destination.y), 1.0f);
    EXPECT_EQ(find(1, 20).x, -1) << "a single-use source goes with its firing";

    // Pit and wall traps: the pit opens at once, the walls move a step every 100 ms to their end.
    const KindAt pit = find(220, 21);
    ASSERT_GT(tile(pit).floorHeight, 0);
    walkOnto(find(1, 21));
    EXPECT_EQ(tile(pit).floorHeight, 0) << "the pit opened";
    struct Wall {
        const char* name;
        KindAt at;
        uint8_t before, after;
    };
    const std::vector<Wall> walls = {{"slow rising", find(230, 22), 0, 25},
                                     {"fast rising", find(232, 22), 0, 25},
                                     {"slow sinking", find(231, 22), 20, 0},
                                     {"fast sinking", find(233, 22), 20, 0}};
    for (const Wall& w : walls) ASSERT_EQ(tile(w.at).wallHeight, w.before) << w.name;
    walkOnto(find(1, 22));
    playFor(300);
    const uint8_t slowAfter300 = tile(walls[0].at).wallHeight;
    EXPECT_GT(slowAfter300, 0) << "the slow wall is on its way";
    EXPECT_LT(slowAfter300, tile(walls[1].at).wallHeight) << "the fast wall climbs faster";
    playFor(3000);
    for (const Wall& w : walls) EXPECT_EQ(tile(w.at).wallHeight, w.after) << w.name;

    // Portal: the avatar fades from side A and comes out on side B.
    const KindAt sideB = find(255, 23);
    walkOnto(find(254, 23));
    playFor(3000);
    EXPECT_TRUE(avatarOn(sideB)) << "at " << tileOf(gPlayer->myPos.x) << "," << tileOf(gPlayer->myPos.y);
    EXPECT_EQ(gPlayer->bEthereal, 0) << "whole again";

    // Wall switch: the store room's shut door tiles sink open, with the door's sound; the next
    // visit to the switch shuts them again.
    std::vector<KindAt> door;
    for (int x = 1; x < 255; ++x)
        for (int y = 1; y < 255; ++y)
            if (gWorld->rows[x][y].triggerId == 257 && gWorld->rows[x][y].triggerGroup == 24) door.push_back({x, y});
    ASSERT_EQ(door.size(), 3u);
    for (const KindAt& d : door) ASSERT_EQ(tile(d).wallHeight, 25);
    const KindAt wallSwitch = find(21, 24);
    walkOnto(wallSwitch);
    playFor(3500);
    for (const KindAt& d : door) {
        EXPECT_EQ(tile(d).wallHeight, 0) << "door tile " << d.x << "," << d.y << " open";
        EXPECT_EQ(tile(d).triggerId, 256) << "ready to shut";
    }
    EXPECT_TRUE(played("door_open_close"));
    walkOnto(wallSwitch);
    playFor(3500);
    for (const KindAt& d : door) EXPECT_EQ(tile(d).wallHeight, 25) << "door tile " << d.x << "," << d.y << " shut";
}

TEST_F(SampleTriggerRoomEndToEndTest, TheRoomsLampsAreInTheLightListInTheirColours) {
    reachTheTrickRoom();
    if (HasFatalFailure()) return;
    struct Lamp {
        const char* name;
        uint16_t kind;
        float r, g, b;
    };
    const std::vector<Lamp> lamps = {{"dim red", 600, 1, 0, 0}, {"bright white", 641, 1, 1, 1}};
    for (const Lamp& lamp : lamps) {
        SCOPED_TRACE(lamp.name);
        const KindAt at = find(lamp.kind, 0);
        ASSERT_GE(at.x, 0);
        setCritterPositionXY(gPlayer, fixedFromInt(at.x) - 0.5_fx, fixedFromInt(at.y + 1) - 0.5_fx);
        passes(5);
        const Light* found = nullptr;
        for (int i = 0; i < gTileLightCount; ++i) {
            const Light& l = gLights[i];
            if (std::abs(fixedToFloat(l.position.x) - (at.x - 0.5f)) < 0.01f &&
                std::abs(fixedToFloat(l.position.y) - (at.y - 0.3f)) < 0.01f)
                found = &l;
        }
        ASSERT_NE(found, nullptr) << "no tile light over " << at.x << "," << at.y << " among " << gTileLightCount;
        EXPECT_NEAR(fixedToFloat(found->colour[0]), lamp.r, 0.01f);
        EXPECT_NEAR(fixedToFloat(found->colour[1]), lamp.g, 0.01f);
        EXPECT_NEAR(fixedToFloat(found->colour[2]), lamp.b, 0.01f);
        EXPECT_GT(found->falloff, fixedZero);
    }
}

TEST_F(SampleTriggerRoomEndToEndTest, TheOldElfTalksAndTheCheckpointIsWhereTheAvatarComesBackAfterADeath) {
    reachTheTrickRoom();
    if (HasFatalFailure()) return;

    walkOnto(find(1, 26));
    passes(2);
    ASSERT_EQ(gUIState, UIStateConversation) << "the conversation target started its file";
    answerConversation(20);
    ASSERT_EQ(gUIState, UIStatePlay) << "the last choice ends the talk";

    const KindAt checkpoint = find(85, 25);
    walkOnto(find(1, 25));
    ASSERT_EQ(gCheckpointActive, 1);
    dieAndPlayOnToTheReturn();
    ASSERT_EQ(gUIState, UIStatePlay);
    ASSERT_STREQ(gCurrentMapPath, levelMapPath(2)) << "the same level again";
    ASSERT_NE(gPlayer, nullptr);
    EXPECT_TRUE(avatarOn(checkpoint)) << "at " << tileOf(gPlayer->myPos.x) << "," << tileOf(gPlayer->myPos.y);
}

}  // namespace
