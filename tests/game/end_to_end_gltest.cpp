// The real game in-process on the sample card: the program's own bindings, the real window layer
// (headless), the main loop's passes on a clock the test moves 20 ms a pass, and key presses
// posted to the window as the desktop would send them. Only the sound kit is a recorder.
//
// It runs on the critter store, movement, the AI tick, animation upkeep, item spawning, the camera,
// the world renderer, critter drawing and the UI state machine: the game starts on the start
// screen of a player with a save, and a new game from the title menu reaches the first level.
#include <set>

#include "critters/boss_common.h"
#include "critters/critter.h"
#include "critters/critter_store.h"
#include "critters/movement.h"
#include "critters/spell_effects.h"
#include "critters/spell_table.h"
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
#include "tests/support/combat_content.h"
#include "tests/support/critter_names.h"
#include "tests/support/game_session.h"
#include "tests/support/gl_fixture.h"
#include "tests/support/play_session_test.h"
#include "ui/level_table.h"
#include "ui/menu_pages.h"
#include "ui/spell_input.h"
#include "ui/save_file.h"
#include "ui/ui_state.h"
#include "world/level_services.h"
#include "world/map_file.h"
#include "world/map_tile.h"
#include "world/trigger_fire.h"
#include "world/trigger_registry.h"
#include "world/world.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {


std::vector<int> gUiStateRequests;
void recordUiState(int state, int, int) { gUiStateRequests.push_back(state); }

class EndToEndTest : public PlaySessionTest {
protected:
    // The game starts as for a player who has played before (a save in the test's own folder);
    // every UI state it asks for is noted.
    void afterBinding() override { uiSeam().setUIState = recordUiState; }
    void afterPasses() override { dumpFrameIfAsked(); }

    // The first pass sets up, runs the one-time load and shows the start screen; once the presses
    // swallowed after the loading screen are over, Return leaves it for the title menu, Return on
    // the menu's first item starts a new game, and Return again skips the intro should there be one.
    void newGameFromTheStartScreen() {
        passes(1);
        ASSERT_EQ(gUIState, UIStateStartScreen);
        passes(10);
        for (int i = 0; i < 4 && gUIState != UIStatePlay; ++i) {
            // A new game precaches behind a loading screen, whose lock swallows presses for 100 ms.
            passes(8);
            key(HostKeyEvent::Kind::Down, hostkey::Return);
            passes(1);
            key(HostKeyEvent::Kind::Up, hostkey::Return);
            passes(1);
        }
        ASSERT_EQ(gUIState, UIStatePlay);
    }
    static void key(HostKeyEvent::Kind kind, int32_t keycode) { postTestKey(kind, keycode); }
    static const char* lowerTexture() {
        return gPlayer && gPlayer->lowerAnim ? gPlayer->lowerAnim->texture : "";
    }
    int footstepsPlayed() const {
        int n = 0;
        for (const RecordingSoundKit::Play& p : kit.plays) {
            if (p.path.find("SoundEffects/cad_feet_0") != std::string::npos) ++n;
        }
        return n;
    }
    // ZELQORIN_E2E_DUMP=DIR writes the last frame of each step as a PPM picture.
    void dumpFrameIfAsked() {
        const char* dir = std::getenv("ZELQORIN_E2E_DUMP");
        if (!dir) return;
        const std::vector<uint8_t> rgba = readWholeFrame();
        const std::string path = std::string(dir) + "/frame" + std::to_string(myDumps++) + ".ppm";
        if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
            std::fprintf(f, "P6 320 240 255\n");
            for (int y = 239; y >= 0; --y) {
                for (int x = 0; x < 320; ++x) std::fwrite(&rgba[(y * 320 + x) * 4], 1, 3, f);
            }
            std::fclose(f);
        }
    }

    int myDumps = 0;
};

TEST_F(EndToEndTest, ArrowKeysWalkTheAvatarShootButtonsPoseItAndTheShellIsHeard) {
    using Kind = HostKeyEvent::Kind;
    // From the title menu into the first level; let the avatar's arrival play.
    newGameFromTheStartScreen();
    ASSERT_NE(gPlayer, nullptr) << "no avatar on the first level";
    // The nutcracker patrolling beside the start would land a blow, whose pull drags the avatar
    // toward it: the walk below is measured without it.
    gPlayer->bInvulnerable = 1;
    EXPECT_TRUE(kit.started);
    playFor(1500);
    EXPECT_EQ(uiSeam().uiState(), 0);

    // A second of the right arrow: the avatar walks right, with its walk, to its footsteps.
    const Vec3 start = gPlayer->myPos;
    const int stepsBefore = footstepsPlayed();
    key(Kind::Down, hostkey::Right);
    playFor(1000);
    EXPECT_GT(gPlayer->myPos.x, start.x + 0.2_fx) << "from " << fixedToFloat(start.x) << " to "
                                                 << fixedToFloat(gPlayer->myPos.x);
    // Mostly right: a push from a monster or a slide along a wall may move it a little up or down.
    EXPECT_LT(fixedAbs(gPlayer->myPos.y - start.y), fixedAbs(gPlayer->myPos.x - start.x) / fixedFromInt(4))
        << "from " << fixedToFloat(start.y) << " to " << fixedToFloat(gPlayer->myPos.y);
    EXPECT_STREQ(gPlayer->lowerAnim->name, "run");
    EXPECT_GE(footstepsPlayed() - stepsBefore, 1);
    EXPECT_GT(gCameraFocus.x, start.x) << "the camera follows";

    // A shoot button held while walking: the walking shooting pose; standing: the still one.
    key(Kind::Down, hostkey::LeftCtrl);
    playFor(200);
    EXPECT_EQ(gShootUp, 1);
    EXPECT_STREQ(lowerTexture(), "cad_lwalk1");
    EXPECT_EQ(gPlayer->upperLayer.alpha, 1.0_fx);
    key(Kind::Up, hostkey::Right);
    playFor(200);
    EXPECT_STREQ(lowerTexture(), "cad_shootstill");
    key(Kind::Up, hostkey::LeftCtrl);
    playFor(200);
    EXPECT_EQ(gShootUp, 0);
    EXPECT_EQ(gPlayer->upperLayer.alpha, fixedZero);
    EXPECT_STRNE(lowerTexture(), "cad_shootstill");

    // The shell's low-battery notice reaches the UI within the pass it arrives in.
    injectShellNotice(ShellNotice::BatteryLow);
    passes(1);
    EXPECT_EQ(gUiStateRequests, (std::vector<int>{19}));
}

TEST_F(EndToEndTest, MonstersPlacedOnTheLevelWakeAndMove) {
    using Kind = HostKeyEvent::Kind;
    newGameFromTheStartScreen();
    ASSERT_NE(gPlayer, nullptr);
    playFor(500);
    auto monstersAwake = [] {
        std::map<Critter*, Vec3> awake;
        for (Critter* c = gLiveCritterList; c; c = c->next) {
            if (c != gPlayer && c->moveAi > kAiNoMove) awake[c] = c->myPos;
        }
        return awake;
    };
    EXPECT_TRUE(monstersAwake().empty()) << "a newcomer starts out of the monsters' sight";
    // A few steps east along the top wall bring the gingerbread man into sight.
    key(Kind::Down, hostkey::Right);
    std::map<Critter*, Vec3> before;
    for (int ms = 0; ms < 3000 && before.empty(); ms += 100) {
        playFor(100);
        before = monstersAwake();
    }
    key(Kind::Up, hostkey::Right);
    ASSERT_FALSE(before.empty()) << "no monster woke on the way from the start";
    playFor(3000);
    int moved = 0;
    for (Critter* c = gLiveCritterList; c; c = c->next) {
        const auto it = before.find(c);
        if (it != before.end() && !(it->second == c->myPos)) ++moved;
    }
    EXPECT_GE(moved, 1);
}

}  // namespace

namespace {

TEST_F(EndToEndTest, ADoubleTapOfAnArrowDashes) {
    using Kind = HostKeyEvent::Kind;
    newGameFromTheStartScreen();
    ASSERT_NE(gPlayer, nullptr);
    playFor(1500);
    const int stepsBefore = footstepsPlayed();
    // Two short taps of the left arrow, 100 ms each with 100 ms between them.
    key(Kind::Down, hostkey::Left);
    passes(5);
    key(Kind::Up, hostkey::Left);
    passes(5);
    key(Kind::Down, hostkey::Left);
    passes(2);
    EXPECT_EQ(gPlayer->bStance, 1) << "no dash";
    EXPECT_STREQ(gPlayer->lowerAnim->name, "dash");
    EXPECT_GT(footstepsPlayed(), stepsBefore);
    key(Kind::Up, hostkey::Left);
    playFor(1000);
    EXPECT_EQ(gPlayer->bStance, 0) << "the dash ends with its animation";
}

}  // namespace

namespace {

int liveCritterCount() {
    int n = 0;
    for (Critter* c = gLiveCritterList; c; c = c->next) ++n;
    return n;
}

// A game controller plugged in as the player would: SDL's virtual joystick with the standard
// layout, its events through the real event pass into the game.
TEST_F(EndToEndTest, AGameControllerWalksShootsAndPauses) {
    ASSERT_TRUE(attachVirtualController());
    newGameFromTheStartScreen();
    ASSERT_NE(gPlayer, nullptr);
    gPlayer->bInvulnerable = 1;
    playFor(1500);

    // The d-pad walks the avatar.
    const Vec3 start = gPlayer->myPos;
    setVirtualControllerButton(PadButton::DpadRight, true);
    playFor(1000);
    EXPECT_GT(gPlayer->myPos.x, start.x + 0.2_fx) << "from " << fixedToFloat(start.x) << " to "
                                                 << fixedToFloat(gPlayer->myPos.x);
    EXPECT_STREQ(gPlayer->lowerAnim->name, "run");
    setVirtualControllerButton(PadButton::DpadRight, false);
    playFor(300);
    EXPECT_STRNE(gPlayer->lowerAnim->name, "run") << "the d-pad's release stops the walk";

    // A face button shoots toward its side: A, the bottom one, down.
    // The bolt is a critter of its own, gone again once it hits something.
    const int before = liveCritterCount();
    int most = before;
    setVirtualControllerButton(PadButton::A, true);
    for (int i = 0; i < 20; ++i) {
        passes(1);
        most = std::max(most, liveCritterCount());
    }
    EXPECT_EQ(gShootDown, 1);
    EXPECT_STREQ(lowerTexture(), "cad_shootstill");
    EXPECT_GT(most, before) << "no shot left the avatar";
    setVirtualControllerButton(PadButton::A, false);
    playFor(200);
    EXPECT_EQ(gShootDown, 0);

    // Start opens the game menu.
    setVirtualControllerButton(PadButton::Start, true);
    passes(2);
    setVirtualControllerButton(PadButton::Start, false);
    passes(2);
    EXPECT_EQ(gUIState, UIStateGameMenu);
    detachVirtualController();
    passes(1);
}

}  // namespace

namespace {

// The keys the help names for casting: Tab held, then three shoot keys for the spell's glyphs.
TEST_F(EndToEndTest, HoldingTabAndPressingASpellsGlyphsCastsIt) {
    using Kind = HostKeyEvent::Kind;
    newGameFromTheStartScreen();
    ASSERT_NE(gPlayer, nullptr);
    gPlayer->bInvulnerable = 1;
    playFor(1500);
    int row = -1;
    for (int r = kFirstComboRow; r <= kLastComboRow && row < 0; ++r) {
        const SpellDef& s = gSpellTable[r];
        if ((s.learned & 0xFF) && std::strchr(s.combo, 'P') == nullptr && s.remainingMs <= 0 &&
            fixedFromInt(static_cast<int32_t>(s.manaCost)) <= gPlayer->mana)
            row = r;
    }
    ASSERT_GE(row, 0) << "a new game knows no spell it can pay for";
    const int32_t shootKeys[] = {hostkey::Return, hostkey::LeftCtrl, hostkey::LeftShift, hostkey::Space};
    const char* glyphs = "_^<>";

    // The ring and the glyphs' hit effects are the card's effect critters, made by the game's
    // combat where the avatar stands.
    const auto distanceToAvatar = [](const Critter* c) {
        return std::hypot(fixedToFloat(c->myPos.x - gPlayer->myPos.x), fixedToFloat(c->myPos.y - gPlayer->myPos.y));
    };
    const char* const pipFiles[] = {"data/dynamic/spell_gui_piphit_01.txt", "data/dynamic/spell_gui_piphit_02.txt",
                                    "data/dynamic/spell_gui_piphit_03.txt"};
    std::vector<Critter*> pipsSeen;

    key(Kind::Down, hostkey::Tab);
    passes(2);
    EXPECT_EQ(gCasting, 1) << "Tab held is the casting mode";
    const std::vector<Critter*> rings = CombatContent::liveOf(kCastRingEffectFile);
    ASSERT_EQ(rings.size(), 1u) << "the casting ring comes up";
    EXPECT_EQ(gCastRingEffect, rings[0]);
    EXPECT_LT(distanceToAvatar(rings[0]), 0.01) << "round the avatar";
    for (const char* g = gSpellTable[row].combo; *g; ++g) {
        const int32_t k = shootKeys[std::strchr(glyphs, *g) - glyphs];
        key(Kind::Down, k);
        passes(2);
        std::vector<Critter*> fresh;
        for (const char* file : pipFiles)
            for (Critter* c : CombatContent::liveOf(file))
                if (std::find(pipsSeen.begin(), pipsSeen.end(), c) == pipsSeen.end()) fresh.push_back(c);
        ASSERT_EQ(fresh.size(), 1u) << "glyph " << *g << " hits once";
        EXPECT_NEAR(distanceToAvatar(fresh[0]), 1.0, 0.1) << "a tile from the avatar";
        pipsSeen.push_back(fresh[0]);
        key(Kind::Up, k);
        passes(2);
    }
    EXPECT_GT(gSpellTable[row].remainingMs, 0) << gSpellTable[row].name << " (" << gSpellTable[row].combo
                                               << ") was not cast";
    EXPECT_EQ(gLastSpellCast, row);
    key(Kind::Up, hostkey::Tab);
    passes(2);
    EXPECT_EQ(gCasting, 0);
    playFor(1000);
    EXPECT_EQ(gCastRingEffect, nullptr) << "the ring shrinks away once Tab is let go";
    EXPECT_TRUE(CombatContent::liveOf(kCastRingEffectFile).empty());
}

// The shield pickup gives the orbiting shield; while a shot key is held it fires its bolts, real
// shots of the card's bolt in the critter list, the avatar's, along its aim.
TEST_F(EndToEndTest, TheShieldFiresItsBoltsWhileAShotIsHeld) {
    using Kind = HostKeyEvent::Kind;
    newGameFromTheStartScreen();
    ASSERT_NE(gPlayer, nullptr);
    gPlayer->bInvulnerable = 1;
    playFor(1500);
    Critter* pickup = spawnCritter("data/static/282 - shield_pickup.txt");
    ASSERT_NE(pickup, nullptr);
    placeCritter(pickup, gPlayer->myPos);
    playFor(200);
    ASSERT_GT(gPlayer->spellTimers[kSpellRowShield], 0) << "touching the pickup raises the shield";
    ASSERT_NE(gPlayer->companion, nullptr);
    const char* const boltFile = "data/dynamic/shield_bolt.txt";
    EXPECT_TRUE(CombatContent::liveOf(boltFile).empty()) << "no bolt without a shot held";

    key(Kind::Down, hostkey::Space);
    std::vector<Critter*> bolts;
    for (int guard = 0; guard < 50 && bolts.empty(); ++guard) {
        passes(1);
        bolts = CombatContent::liveOf(boltFile);
    }
    ASSERT_EQ(bolts.size(), 1u);
    EXPECT_EQ(bolts[0]->firedBy, gPlayer);
    EXPECT_EQ(bolts[0]->facing, gPlayer->aim);
    EXPECT_NEAR(std::hypot(fixedToFloat(bolts[0]->velocity.x), fixedToFloat(bolts[0]->velocity.y)), 25.0, 1.0);
    playFor(1000);
    key(Kind::Up, hostkey::Space);
    passes(2);
    int fired = 0;
    for (Critter* b : CombatContent::liveOf(boltFile)) fired += b->firedBy == gPlayer;
    EXPECT_GE(fired, 2) << "one every third of a second while held";
}

// 1-2 has a familiar pickup on the way east from its start, just past the ambush line. Touched,
// it brings the familiar, which keeps by the avatar: it wanders up against the wall the ambush's
// elves stand behind and slides along it, follows the avatar into the room's mouth, and there
// fires a copy of every shot the avatar fires at the elves until both have fallen.
TEST_F(EndToEndTest, TheFamiliarKeepsByTheAvatarAndFiresWithItAtTheMonstersThatComeForIt) {
    using Kind = HostKeyEvent::Kind;
    walkToLevel(1, 800);
    if (HasFatalFailure()) return;
    ASSERT_STREQ(gCurrentMapPath, levelMapPath(1));
    playFor(500);
    const char* const pickupFile = "data/static/283 - familiar_pickup.txt";
    const char* const elfFile = "data/dynamic/dark_elf02.txt";
    EXPECT_TRUE(CombatContent::liveOf(pickupFile).empty()) << "the pickup lies out of the start's sight";
    const auto apart = [](const Critter* a, const Critter* b) {
        return std::hypot(fixedToFloat(a->myPos.x - b->myPos.x), fixedToFloat(a->myPos.y - b->myPos.y));
    };
    const auto elvesStanding = [&] {
        int n = 0;
        for (Critter* e : CombatContent::liveOf(elfFile)) n += !isCritterDying(e);
        return n;
    };
    const auto walk = [&](int32_t arrow, auto until) {
        key(Kind::Down, arrow);
        for (int i = 0; i < 150 && !until(); ++i) passes(1);
        key(Kind::Up, arrow);
        passes(2);
    };

    // East over the ambush line onto the pickup; the elves come out beyond the room's east wall.
    walk(hostkey::Right, [] { return gPlayer->companion != nullptr; });
    Critter* familiar = gPlayer->companion;
    ASSERT_NE(familiar, nullptr) << "touching the pickup brings the familiar";
    EXPECT_TRUE(madeFrom(familiar, kFamiliarDef));
    EXPECT_EQ(familiar->owner, gPlayer);
    EXPECT_LT(apart(familiar, gPlayer), 1.5) << "it comes beside the avatar";
    EXPECT_TRUE(CombatContent::liveOf(pickupFile).empty()) << "the pickup is used up";
    ASSERT_EQ(elvesStanding(), 2) << "the ambush line brought its two elves";

    // On east until that wall stops the avatar; the familiar, wandering about it, meets the wall too.
    Fixed lastX = gPlayer->myPos.x;
    int stillPasses = 0;
    walk(hostkey::Right, [&] {
        stillPasses = gPlayer->myPos.x == lastX ? stillPasses + 1 : 0;
        lastX = gPlayer->myPos.x;
        return stillPasses >= 5;
    });
    // The wall's face is the east edge of the avatar's tile.
    const float wallFace = static_cast<float>(fixedToInt(gPlayer->myPos.x) + 1);
    float nearestToWall = 1e9f;
    for (int i = 0; i < 12; ++i) {
        playFor(250);
        ASSERT_EQ(gPlayer->companion, familiar) << "the familiar is gone " << (i + 1) * 250 << " ms by the wall";
        nearestToWall = std::min(nearestToWall, wallFace - fixedToFloat(familiar->myPos.x));
    }
    EXPECT_LT(nearestToWall, 0.5f) << "it came up against the wall";

    // Two rows down to the gap in that wall and east through it into the mouth of the elves' room.
    const Fixed fromY = gPlayer->myPos.y, wallX = gPlayer->myPos.x;
    walk(hostkey::Down, [&] { return gPlayer->myPos.y >= fromY + 2_fx; });
    walk(hostkey::Right, [&] { return gPlayer->myPos.x >= wallX + 2.5_fx; });
    // The avatar shoots at the nearest elf with the fire key of its side (Enter down, Ctrl up,
    // Shift left, Space right); the familiar's copies go out with each shot.
    const auto nearestElf = [&]() -> Critter* {
        Critter* best = nullptr;
        for (Critter* e : CombatContent::liveOf(elfFile))
            if (!isCritterDying(e) && (!best || apart(e, gPlayer) < apart(best, gPlayer))) best = e;
        return best;
    };
    int32_t held = 0;
    const auto hold = [&](int32_t k) {
        if (k == held) return;
        if (held) key(Kind::Up, held);
        held = k;
        if (k) key(Kind::Down, k);
    };
    std::set<const Critter*> copies;
    float farthest = 0;
    for (int i = 0; i < 600 && elvesStanding() > 0; ++i) {
        if (const Critter* elf = nearestElf(); elf && i % 5 == 0) {
            const float dx = fixedToFloat(elf->myPos.x - gPlayer->myPos.x);
            const float dy = fixedToFloat(elf->myPos.y - gPlayer->myPos.y);
            if (std::fabs(dx) >= std::fabs(dy)) hold(dx > 0 ? hostkey::Space : hostkey::LeftShift);
            else hold(dy > 0 ? hostkey::Return : hostkey::LeftCtrl);
        }
        passes(1);
        ASSERT_EQ(gPlayer->companion, familiar) << "the familiar is gone " << i << " passes into the fight";
        for (Critter* c = gLiveCritterList; c; c = c->next)
            if (c->firedBy == familiar) copies.insert(c);
        farthest = std::max(farthest, apart(familiar, gPlayer));
    }
    hold(0);
    EXPECT_EQ(elvesStanding(), 0) << "the elves fell to the shots";
    EXPECT_GE(copies.size(), 2u) << "the familiar fired copies of the avatar's shots";
    EXPECT_LT(farthest, 6.0f) << "it fought within its defend range of the avatar";
}

}  // namespace

namespace {

// Shut, a sliding door is immovable and its spawn cell counts as taken by it; sliding back onto
// that cell after the player has passed, it must not be stopped by itself.
TEST_F(EndToEndTest, ASlidingDoorSlidesOpenWhenReleasedAndShutsBackOntoItsCell) {
    newGameFromTheStartScreen();
    ASSERT_NE(gPlayer, nullptr);
    gPlayer->bInvulnerable = 1;
    playFor(500);
    const Vec3 start = gPlayer->myPos;
    // A free block of floor four tiles square, three to six tiles from the avatar: the door's cell,
    // the tiles before it and the two it slides over, whichever way its sprite lies.
    auto freeTile = [](int x, int y) {
        const MapTile& t = gWorld->rows[x][y];
        return !hasWall(t) && t.triggerId == 0;
    };
    int cellX = 0, cellY = 0;
    const int px = fixedToInt(start.x) + 1, py = fixedToInt(start.y) + 1;
    for (int d = 3; d <= 6 && cellX == 0; ++d) {
        for (int dy = -d; dy <= d && cellX == 0; ++dy) {
            for (int dx = -d; dx <= d && cellX == 0; ++dx) {
                const int x = px + dx, y = py + dy;
                bool run = true;
                for (int i = -1; i <= 2; ++i)
                    for (int k = -1; k <= 2; ++k) run = run && freeTile(x + i, y + k);
                if (run) cellX = x, cellY = y;
            }
        }
    }
    ASSERT_NE(cellX, 0) << "no free floor near the avatar for the door";
    Critter* door = spawnCritter("data/dynamic/slide_door.txt");
    ASSERT_NE(door, nullptr);
    const Vec3 cell = {fixedFromInt(cellX) - 0.5_fx, fixedFromInt(cellY) - 0.5_fx, fixedZero};
    placeCritter(door, cell);
    playFor(1000);
    EXPECT_EQ(door->bNonMoveable, 1);
    EXPECT_LT(fixedToFloat(fixedAbs(door->myPos.x - cell.x)), 0.1f) << "a shut door holds its cell";

    // A lock-door target on the door's cell, its group fired twice as a map's switches would:
    // locked, then released.
    MapTile& t = gWorld->rows[cellX][cellY];
    t.triggerId = 240;
    t.triggerGroup = 201;
    fireTriggerGroup(201, nullptr, kTriggerGroupFired);
    fireTriggerGroup(201, nullptr, kTriggerGroupFired);
    ASSERT_EQ(door->doorState, 2);
    playFor(3000);
    EXPECT_EQ(door->bNonMoveable, 0);
    const Fixed slid = std::max(fixedAbs(door->myPos.x - cell.x), fixedAbs(door->myPos.y - cell.y));
    EXPECT_GT(fixedToFloat(slid), 1.0f) << "released, it slides its 1.5 tiles";

    // The player comes past the open door and goes away again: it shuts and slides home.
    setCritterPosition(gPlayer, {cell.x, cell.y + fixedOne, gPlayer->myPos.z});
    playFor(400);
    setCritterPosition(gPlayer, start);
    playFor(4000);
    EXPECT_EQ(door->bNonMoveable, 1);
    EXPECT_EQ(door->aiState[30], 0);
    EXPECT_LT(fixedToFloat(fixedAbs(door->myPos.x - cell.x) + fixedAbs(door->myPos.y - cell.y)), 0.33f)
        << "shut at " << fixedToFloat(door->myPos.x) << ", " << fixedToFloat(door->myPos.y) << "; its cell at "
        << fixedToFloat(cell.x) << ", " << fixedToFloat(cell.y);
}

}  // namespace

namespace {

// A press on the start screen is read in the next pass, and its picture, the title menu, goes to
// the desktop in that same pass (a frame the same as the one on screen is not sent again).
TEST_F(EndToEndTest, APressOnTheStartScreenShowsItsAnswerInTheSamePass) {
    passes(1);
    ASSERT_EQ(gUIState, UIStateStartScreen);
    passes(20);
    const long before = presentsShown();
    key(HostKeyEvent::Kind::Down, hostkey::Return);
    passes(1);
    EXPECT_EQ(gUIState, UIStateTitleMenu);
    EXPECT_EQ(presentsShown() - before, 1);
    key(HostKeyEvent::Kind::Up, hostkey::Return);
}

}  // namespace
