// The bosses of Alice's Blunderland played by the real game in-process (the program's own
// bindings, the headless window, the main loop's passes on a clock the test moves): from a new game
// the avatar walks onto every way out up to the boss's level, steps into its room and fights it
// with the laser: the caterpillar of 4-1, whose mushroom carries the avatar to 4-2; on 4-4 the
// Cheshire cat in its den and the Red Queen, who wakes, throws her cards and bullets and mushrooms
// on her own and falls, her death opening the world's last conversation and the way to the temple.
// The test moves the avatar and holds keys; every stage, attack and death comes from the game's
// own AI and combat.
#include <cmath>
#include <cstring>
#include <string>
#include <strings.h>

#include "critters/critter.h"
#include "critters/critter_store.h"
#include "critters/movement.h"
#include "critters/player_weapons.h"
#include "engine/file_layer.h"
#include "engine/globals.h"
#include "game/main_loop.h"
#include "platform/clock.h"
#include "platform/host_keys.h"
#include "tests/support/critter_names.h"
#include "tests/support/play_session_test.h"
#include "ui/conversations.h"
#include "ui/level_table.h"
#include "ui/save_file.h"
#include "ui/ui_state.h"
#include "world/level_kinds.h"
#include "world/map_file.h"
#include "world/world.h"

namespace {

constexpr int kCaterpillarLevel = 11;  // 4-1 in the level table
constexpr int kQueenLevel = 14;        // 4-4
constexpr uint16_t kCheshireKind = 129;
constexpr uint16_t kCaterpillarKind = 911;
constexpr const char* kCaterpillar = "data/dynamic/wonderland/caterpillar_boss.txt";
constexpr const char* kMushroom = "data/static/285 - mushroompickup.txt";
constexpr uint16_t kQueenObject = 744;
constexpr const char* kQueen = "data/dynamic/wonderland/red_queen.txt";
constexpr const char* kCatFace = "data/dynamic/cheshire_face.txt";
constexpr const char* kCatBody = "data/dynamic/cheshire_body.txt";

Critter* liveCritterFrom(const char* file) {
    for (Critter* c = gLiveCritterList; c; c = c->next)
        if (madeFromAnyCase(c, file) && !c->bDying) return c;
    return nullptr;
}
int liveCount(const char* part) {
    int n = 0;
    for (Critter* c = gLiveCritterList; c; c = c->next)
        if (nameHas(c, part)) ++n;
    return n;
}
bool playing(const Critter* c, const char* anim) { return c->lowerAnim && std::strcmp(c->lowerAnim->name, anim) == 0; }

int liveMadeFrom(const char* file) {
    int n = 0;
    for (Critter* c = gLiveCritterList; c; c = c->next)
        if (madeFromAnyCase(c, file) && !c->bDying) ++n;
    return n;
}

class WonderlandBossPlayThroughTest : public PlaySessionTest {
protected:
    WonderlandBossPlayThroughTest() : PlaySessionTest({.keepMissingNames = true}) {}

    void beforeEachPass() override {
        if (gPlayer && !mortal) gPlayer->bInvulnerable = 1;  // the fights are about the bosses, not the avatar
    }
    void leaveLevel(int level) override {
        ASSERT_STREQ(gCurrentMapPath, levelMapPath(level));
        walkOntoTheWayOut();
    }
    void standAt(int tileX, int tileY) {
        setCritterPositionXY(gPlayer, fixedFromInt(tileX) - 0.5_fx, fixedFromInt(tileY) - 0.5_fx);
        passes(2);
    }
    // Holds an arrow until the avatar's y passes `untilY` (walking toward it), at most 4 s.
    void walkUntilY(int32_t arrow, float untilY) {
        const bool down = fixedToFloat(gPlayer->myPos.y) < untilY;
        press(arrow);
        for (int i = 0; i < 200 && gUIState == UIStatePlay; ++i) {
            const float y = fixedToFloat(gPlayer->myPos.y);
            if (down ? y >= untilY : y <= untilY) break;
            passes(1);
        }
        release(arrow);
        passes(2);
    }
    std::string conversationText() const { return gConvNodes[1].npcText; }

    // The way the fire key (Space) shoots on the map, from a bolt of the avatar's laser.
    void learnTheLaserWay() {
        gPlayer->weaponType = WeaponLaser;
        gPlayer->weaponShots = 100000;
        press(hostkey::Space);
        const Critter* bolt = nullptr;
        for (int i = 0; i < 10 && !bolt; ++i) {
            passes(1);
            for (Critter* c = gLiveCritterList; c && !bolt; c = c->next)
                if (c->firedBy == gPlayer && nameHas(c, "laserbolt")) bolt = c;
        }
        release(hostkey::Space);
        ASSERT_NE(bolt, nullptr) << "the fire key shoots the laser";
        const float vx = fixedToFloat(bolt->velocity.x), vy = fixedToFloat(bolt->velocity.y);
        const float len = std::sqrt(vx * vx + vy * vy);
        ASSERT_GT(len, 0.0f);
        shotX = vx / len;
        shotY = vy / len;
        playFor(500);
    }
    // Whether the map point (x, y) is open floor with no trigger kind to set off: tile T covers
    // [T - 1, T) along each axis.
    static bool isOpenFloor(float x, float y) {
        const int tx = static_cast<int>(std::floor(x)) + 1, ty = static_cast<int>(std::floor(y)) + 1;
        if (tx < 1 || tx > 254 || ty < 1 || ty > 254) return false;
        const MapTile& t = gWorld->rows[tx][ty];
        return t.wallHeight == 0 && t.triggerId == 0;
    }
    // Stands the avatar on open floor `reach` tiles (or less, near a wall) from the target along the
    // line the fire keys shoot, on the side where there is room, and holds the key that shoots at
    // it: Space shoots one way, Shift the other (both turn round while the picture is upside down,
    // which turns the controls round). Only spots inside `within` are taken, so that a fight stays
    // in its room.
    struct Area {
        float x0, y0, x1, y1;
        bool holds(float x, float y) const { return x > x0 && x < x1 && y > y0 && y < y1; }
    };
    void standToShoot(const Critter* target, float reach, const Area& within) {
        const float flip = gScreenFlip > 0.5_fx ? -1.0f : 1.0f;
        for (float r = reach; r > 1.0f; r -= 0.4f) {
            for (int32_t key : {hostkey::Space, hostkey::LeftShift}) {
                const float s = flip * (key == hostkey::Space ? 1.0f : -1.0f);
                const float x = fixedToFloat(target->myPos.x) - s * r * shotX;
                const float y = fixedToFloat(target->myPos.y) - s * r * shotY;
                if (!within.holds(x, y) || !isOpenFloor(x, y)) continue;
                setCritterPositionXY(gPlayer, fixedFromFloat(x), fixedFromFloat(y));
                holdFireKey(key);
                return;
            }
        }
    }
    void holdFireKey(int32_t key) {
        if (key == heldFireKey) return;
        if (heldFireKey) release(heldFireKey);
        heldFireKey = key;
        if (key) press(key);
    }

    // Stands the avatar on open floor `reach` tiles from the target, on the side toward (towardX,
    // towardY) (the middle of the room the fight is in).
    void standAway(const Critter* target, float reach, float towardX, float towardY) {
        const float tx = fixedToFloat(target->myPos.x), ty = fixedToFloat(target->myPos.y);
        float dx = towardX - tx, dy = towardY - ty;
        const float len = std::sqrt(dx * dx + dy * dy);
        if (len < 0.5f) dx = 1.0f, dy = 0.0f;
        else dx /= len, dy /= len;
        for (int turn = 0; turn < 8; ++turn) {
            const float a = static_cast<float>(turn) * 0.785398f;
            const float ux = dx * std::cos(a) - dy * std::sin(a), uy = dx * std::sin(a) + dy * std::cos(a);
            if (!isOpenFloor(tx + reach * ux, ty + reach * uy)) continue;
            setCritterPositionXY(gPlayer, fixedFromFloat(tx + reach * ux), fixedFromFloat(ty + reach * uy));
            return;
        }
    }

    // From a new game onto every way out before level `level` of the table.
    void arriveAtLevel(int level) {
        walkToLevel(level, 300);
        if (HasFatalFailure()) return;
        playFor(300);
    }
    // From a new game onto every way out up to 4-4, then a first look round: where the den's
    // cat and the Queen's spot are, and the way the fire keys shoot.
    void arriveAtTheLastLevelOfTheWorld() {
        arriveAtLevel(kQueenLevel);
        if (HasFatalFailure()) return;
        for (int x = 1; x < 255; ++x)
            for (int y = 1; y < 255; ++y) {
                if (gWorld->rows[x][y].triggerId == kCheshireKind) catX = x, catY = y;
                if (gWorld->rows[x][y].item == kQueenObject) queenX = x, queenY = y;
            }
        ASSERT_GE(catX, 0) << "the Cheshire's spawn tile";
        ASSERT_GE(queenX, 0) << "the Queen's spot";
        standAt(catX - 1, catY + 4);  // the corridor between the den and the throne room
        learnTheLaserWay();
    }

    // From the corridor below the den, in through its door with Up across its sources.
    void stepIntoTheDen() {
        int doorX = -1;
        for (int x = catX - 12; x < catX + 12 && doorX < 0; ++x)
            if (gWorld->rows[x][catY + 3].triggerId == 1) doorX = x;
        ASSERT_GE(doorX, 0) << "the den's door";
        standAt(doorX, catY + 4);
        walkUntilY(hostkey::Up, static_cast<float>(catY) - 1.5f);
    }

    bool mortal = false;  // the avatar can be hurt
    float shotX = 0, shotY = 0;
    int32_t heldFireKey = 0;
    int catX = -1, catY = -1, queenX = -1, queenY = -1;
};

// The cat comes out when the avatar steps into its den, hunts and spits, circles unseen while
// its paws strike, shows itself again, and falls to the laser with its body; the avatar holds
// its key.
TEST_F(WonderlandBossPlayThroughTest, TheCheshireHuntsInTwoPhasesAndIsShotDownWithItsBody) {
    arriveAtTheLastLevelOfTheWorld();
    if (HasFatalFailure()) return;
    EXPECT_EQ(liveCritterFrom(kCatFace), nullptr) << "the cat waits for the avatar";
    stepIntoTheDen();
    if (HasFatalFailure()) return;
    Critter* cat = liveCritterFrom(kCatFace);
    ASSERT_NE(cat, nullptr) << "crossing the den's sources brings the cat out";
    ASSERT_NE(cat->companion, nullptr) << "the cat has its visible body";
    Critter* body = cat->companion;
    EXPECT_TRUE(madeFromAnyCase(body, kCatBody));

    bool spat = false, strafed = false, faded = false, pawed = false, huntedAgain = false;
    for (int i = 0; i < 700 && !(spat && pawed && huntedAgain); ++i) {
        passes(1);
        ASSERT_EQ(liveCritterFrom(kCatFace), cat);
        spat = spat || liveCount("cheshire_grin_shot") > 0;
        pawed = pawed || liveCount("cheshire_attack_") > 0;
        if (cat->aiState[38] == 1) strafed = true;
        if (strafed && body->lowerLayer.alpha < 0.5_fx) faded = true;
        if (faded && cat->aiState[38] == 0) huntedAgain = true;
    }
    EXPECT_TRUE(spat) << "hunting, the cat spits at the avatar";
    EXPECT_TRUE(strafed);
    EXPECT_TRUE(faded) << "circling, its body fades away";
    EXPECT_TRUE(pawed) << "paws strike beside the avatar";
    EXPECT_TRUE(huntedAgain) << "it comes back to hunt";

    const int32_t keys = gPlayer->keysHeld;
    const Fixed full = cat->hitpoints;
    bool hurt = false;
    // The den, the corridors round it and the top row of the throne room, out of the Queen's
    // reach: the cat goes where it likes, the avatar after it.
    const Area around{static_cast<float>(catX) - 12.0f, static_cast<float>(catY) - 6.0f,
                      static_cast<float>(catX) + 13.0f, static_cast<float>(catY) + 6.0f};
    for (int i = 0; i < 2500 && liveCritterFrom(kCatFace) == cat; ++i) {
        if (gUIState == UIStateConversation) {  // pushed onto the throne room's doorway
            holdFireKey(0);
            answerConversation();
            continue;
        }
        if (i % 5 == 0) standToShoot(cat, 2.0f, around);
        passes(1);
        if (cat->hitpoints < full) hurt = true;
    }
    holdFireKey(0);
    EXPECT_TRUE(hurt);
    ASSERT_EQ(liveCritterFrom(kCatFace), nullptr) << "the cat falls to the laser";
    // In the pass it falls the body is gone from sight and dying, while the grin plays its "die"
    // a little longer on its own.
    EXPECT_TRUE(playing(cat, "die")) << "the grin dies where it was shot";
    EXPECT_TRUE(body->bDying) << "its body goes with it";
    EXPECT_EQ(body->lowerLayer.alpha, fixedZero) << "at once, not after the grin";
    EXPECT_EQ(gPlayer->keysHeld, keys) << "the key comes with the grin's end";
    playFor(1500);
    EXPECT_EQ(liveCount("cheshire_face"), 0);
    EXPECT_EQ(liveCount("cheshire_body"), 0) << "no body is left behind, nor grows again";
    EXPECT_EQ(gPlayer->keysHeld, keys + 1);
    expectEveryNameOnTheCard();
}

// An avatar that falls to the cat plays 4-4 again, and the cat it meets again is whole: the level
// brings it out with its visible body, as the first time.
TEST_F(WonderlandBossPlayThroughTest, TheCheshireMetAgainAfterTheAvatarFallsHasItsBody) {
    arriveAtTheLastLevelOfTheWorld();
    if (HasFatalFailure()) return;
    stepIntoTheDen();
    if (HasFatalFailure()) return;
    Critter* cat = liveCritterFrom(kCatFace);
    ASSERT_NE(cat, nullptr);
    ASSERT_NE(cat->companion, nullptr) << "the cat has its visible body";

    // One blow is enough: the cat's spit and paws find the avatar standing in the den.
    mortal = true;
    gPlayer->bInvulnerable = 0;
    gPlayer->hitpoints = fixedFromInt(1);
    for (int i = 0; i < 2000 && gUIState == UIStatePlay; ++i) passes(1);
    ASSERT_EQ(gUIState, UIStateDeathDelay) << "the cat brings the avatar down";
    for (int i = 0; i < 300 && gUIState != UIStatePlay; ++i) passes(1);  // the delay, then the level again
    ASSERT_EQ(gUIState, UIStatePlay) << "stuck in state " << gUIState;
    mortal = false;
    ASSERT_STREQ(gCurrentMapPath, levelMapPath(kQueenLevel)) << "the same level again";
    EXPECT_EQ(liveCritterFrom(kCatFace), nullptr) << "the cat waits for the avatar again";
    playFor(1000);  // the level's opening turn of the picture

    stepIntoTheDen();
    if (HasFatalFailure()) return;
    cat = liveCritterFrom(kCatFace);
    ASSERT_NE(cat, nullptr) << "crossing the den's sources brings the cat out again";
    ASSERT_NE(cat->companion, nullptr) << "with its visible body";
    EXPECT_TRUE(madeFromAnyCase(cat->companion, kCatBody));
    playFor(1000);
    EXPECT_EQ(liveCount("cheshire_body"), 1) << "one body, at the cat's side";
    EXPECT_EQ(cat->companion->myPos.x, cat->myPos.x);
}

// The throne room's doorway opens the Queen's greeting; she waits on her spot until the avatar
// comes near, transforms, and fights on her own: cards that stand up as soldiers, card bullets, a
// mushroom thrown or eaten, the rapid barrage close by. The laser brings her down, with a word at
// half her health; her death opens the world's last conversation and carries the avatar on to
// the temple.
TEST_F(WonderlandBossPlayThroughTest, TheRedQueenFightsThroughHerStagesAndHerDeathLeadsOnToTheTemple) {
    arriveAtTheLastLevelOfTheWorld();
    if (HasFatalFailure()) return;
    int doorX = -1;
    for (int x = queenX - 12; x < queenX + 12 && doorX < 0; ++x)
        if (gWorld->rows[x][queenY - 6].triggerId == 1) doorX = x;
    ASSERT_GE(doorX, 0) << "the throne room's doorway";
    standAt(doorX, queenY - 7);
    walkUntilY(hostkey::Down, static_cast<float>(queenY - 6));
    for (int i = 0; i < 20 && gUIState == UIStatePlay; ++i) passes(1);
    ASSERT_EQ(gUIState, UIStateConversation) << "the doorway opens the Queen's greeting";
    EXPECT_NE(conversationText().find("Off with your head"), std::string::npos) << conversationText();
    answerConversation();
    ASSERT_EQ(gUIState, UIStatePlay);

    // She stands on her spot as the avatar comes into sight, and waits.
    walkUntilY(hostkey::Down, static_cast<float>(queenY) - 4.8f);
    passes(10);
    Critter* queen = liveCritterFrom(kQueen);
    ASSERT_NE(queen, nullptr) << "the Queen stands on her spot";
    EXPECT_EQ(queen->moveAi, 39);
    EXPECT_TRUE(playing(queen, "default"));
    EXPECT_EQ(liveCount("red_queen_card_"), 0);
    const Fixed full = queen->hitpoints;
    const float roomX = static_cast<float>(queenX) - 1.0f, roomY = static_cast<float>(queenY) - 0.5f;
    // Shrunk she wanders, out through the doorway too: the avatar goes after her anywhere.
    const Area anywhere{roomX - 12.0f, roomY - 17.0f, roomX + 12.0f, roomY + 5.5f};

    // Near her she transforms and turns to the fight.
    setCritterPositionXY(gPlayer, queen->myPos.x, queen->myPos.y - 3.0_fx);
    bool transformed = false;
    for (int i = 0; i < 200 && queen->moveAi != 40; ++i) {
        passes(1);
        if (playing(queen, "trans")) transformed = true;
    }
    EXPECT_TRUE(transformed) << "she plays her transformation";
    ASSERT_EQ(queen->moveAi, 40) << "and fights";

    // What she does on her own, watched for the rest of the fight.
    bool cards = false, soldiers = false, bullets = false, mushroom = false, rapid = false;
    auto watch = [&] {
        cards = cards || liveCount("red_queen_card_") > 0;
        soldiers = soldiers || liveCount("_rq.txt") > 0;
        bullets = bullets || liveCount("red_queen_heart_bullet") + liveCount("red_queen_spade_bullet") +
                                     liveCount("red_queen_diamond_bullet") + liveCount("red_queen_club_bullet") >
                                 0;
        mushroom = mushroom || liveCount("rq_aoe") > 0 || queen->aiState[40] == 1;
        rapid = rapid || playing(queen, "throwRapid");
    };
    // Far off she throws four cards at a time, then a mushroom: thrown it bursts, eaten it shrinks
    // her. A thrown card that falls stands up as a soldier of its suit.
    for (int i = 0; i < 600 && !(cards && soldiers && mushroom) && gUIState == UIStatePlay; ++i) {
        if (i % 25 == 0) standAway(queen, 4.6f, roomX, roomY);
        passes(1);
        watch();
    }
    EXPECT_EQ(queen->hitpoints, full) << "none of that hurt her";
    // Close by she throws fast and follows with the rapid barrage.
    for (int i = 0; i < 600 && !rapid && gUIState == UIStatePlay; ++i) {
        if (i % 5 == 0 && queen->aiState[40] == 0) standAway(queen, 1.0f, roomX, roomY);
        passes(1);
        watch();
    }

    // The laser brings her down: at half her health she says so, at the end she falls.
    bool hurt = false, halfway = false;
    for (int i = 0; i < 4000 && liveCritterFrom(kQueen) == queen; ++i) {
        if (gUIState == UIStateConversation) {
            holdFireKey(0);
            halfway = halfway || conversationText().find("tiring") != std::string::npos;
            answerConversation();
            continue;
        }
        if (i % 5 == 0) standToShoot(queen, 2.5f, anywhere);
        passes(1);
        watch();
        if (queen->hitpoints < full) hurt = true;
    }
    holdFireKey(0);
    EXPECT_TRUE(cards) << "she throws her cards";
    EXPECT_TRUE(soldiers) << "fallen cards stand up as soldiers";
    EXPECT_TRUE(bullets) << "she throws card bullets";
    EXPECT_TRUE(mushroom) << "she throws or eats a mushroom";
    EXPECT_TRUE(rapid) << "close by she starts the rapid barrage";
    EXPECT_TRUE(hurt);
    EXPECT_TRUE(halfway) << "at half her health the mid-fight conversation opens";
    ASSERT_EQ(liveCritterFrom(kQueen), nullptr) << "the Queen falls to the laser";
    for (int i = 0; i < 50 && gUIState == UIStatePlay; ++i) passes(1);
    ASSERT_EQ(gUIState, UIStateConversation) << "her death opens the world's last conversation";
    EXPECT_NE(conversationText().find("The Queen is beaten"), std::string::npos) << conversationText();
    answerConversation();
    playFor(500);
    EXPECT_EQ(gUIState, UIStatePlay);
    EXPECT_STREQ(gCurrentMapPath, "data/maps/5_1_CT.rux") << "on to the temple";
    EXPECT_NE(gPlayer, nullptr);
    expectEveryNameOnTheCard();
}

// 4-1: the caterpillar comes out of its spawn tile when the avatar steps into its den, grows its
// body behind its head and blows smoke rings; shot down piece by piece, its last piece leaves the
// mushroom, whose taking opens the conversation, turns the world over and carries the avatar to
// 4-2.
TEST_F(WonderlandBossPlayThroughTest, TheCaterpillarIsShotDownPieceByPieceAndItsMushroomLeadsOnTo42) {
    arriveAtLevel(kCaterpillarLevel);
    if (HasFatalFailure()) return;
    int kx = -1, ky = -1;
    for (int x = 1; x < 255; ++x)
        for (int y = 1; y < 255; ++y)
            if (gWorld->rows[x][y].triggerId == kCaterpillarKind) kx = x, ky = y;
    ASSERT_GE(kx, 0) << "the caterpillar's spawn tile";
    standAt(kx - 3, ky + 2);  // the corridor below the den
    learnTheLaserWay();
    if (HasFatalFailure()) return;
    EXPECT_EQ(liveMadeFrom(kCaterpillar), 0) << "it waits for the avatar";
    walkUntilY(hostkey::Up, static_cast<float>(ky) - 0.3f);
    ASSERT_GT(liveMadeFrom(kCaterpillar), 0) << "crossing the den's sources brings it out";

    // Left alone, it grows to its full length and blows smoke rings at the avatar.
    bool grown = false, smoke = false;
    for (int i = 0; i < 500 && !(grown && smoke); ++i) {
        passes(1);
        grown = grown || liveMadeFrom(kCaterpillar) >= 4;
        smoke = smoke || liveCount("caterpillar_smoke_ring") > 0;
    }
    EXPECT_TRUE(grown) << "its body grows behind its head";
    EXPECT_TRUE(smoke) << "it blows smoke rings";

    // The laser takes it apart, whichever piece is nearest; its last piece leaves the mushroom.
    const Area den{static_cast<float>(kx) - 9.0f, static_cast<float>(ky) - 2.0f, static_cast<float>(kx) + 8.0f,
                   static_cast<float>(ky) + 3.0f};
    for (int i = 0; i < 2500 && liveMadeFrom(kCaterpillar) > 0; ++i) {
        if (i % 5 == 0) {
            Critter* piece = nullptr;
            for (Critter* c = gLiveCritterList; c && !piece; c = c->next)
                if (madeFromAnyCase(c, kCaterpillar) && !c->bDying) piece = c;
            if (piece) standToShoot(piece, 2.0f, den);
        }
        passes(1);
        if (liveMadeFrom(kCaterpillar) > 0) {
            ASSERT_EQ(liveMadeFrom(kMushroom), 0) << "no mushroom while a piece lives";
        }
    }
    holdFireKey(0);
    ASSERT_EQ(liveMadeFrom(kCaterpillar), 0) << "the laser takes every piece";
    Critter* mushroom = nullptr;
    for (int i = 0; i < 100 && !mushroom; ++i) {
        passes(1);
        for (Critter* c = gLiveCritterList; c && !mushroom; c = c->next)
            if (madeFromAnyCase(c, kMushroom)) mushroom = c;
    }
    ASSERT_NE(mushroom, nullptr) << "the last piece leaves the mushroom";
    playFor(1000);  // it flies up and lands

    // The avatar takes it.
    setCritterPositionXY(gPlayer, mushroom->myPos.x, mushroom->myPos.y);
    for (int i = 0; i < 50 && gUIState == UIStatePlay; ++i) passes(1);
    ASSERT_EQ(gUIState, UIStateConversation) << "taking the mushroom opens the conversation";
    EXPECT_NE(conversationText().find("mushroom"), std::string::npos) << conversationText();
    EXPECT_LT(gScreenFlipTarget, 0.0_fx) << "the world turns over";
    answerConversation();
    playFor(2000);
    EXPECT_EQ(gUIState, UIStatePlay);
    EXPECT_STREQ(gCurrentMapPath, "data/maps/4_2_AB.rux") << "on to 4-2";
    expectEveryNameOnTheCard();
}

}  // namespace
