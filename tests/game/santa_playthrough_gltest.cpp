// Santa's fight on level 1-3, played by the real game in-process: a new game, the ways out of 1-1
// and 1-2, then the avatar walks from 1-3's start into Santa's hall with the arrow keys and shoots
// him with the game's own weapon through his three bodies. His talk, dashes, dust blasts, punches,
// flying arms and rockets all come from his behaviours; his fall opens Jerry's words and the next
// world's first level follows.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "critters/boss_common.h"
#include "critters/boss_santa.h"
#include "critters/critter.h"
#include "critters/critter_store.h"
#include "critters/movement.h"
#include "critters/player_weapons.h"
#include "engine/critter_def.h"
#include "engine/file_layer.h"
#include "engine/globals.h"
#include "engine/timed_events.h"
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

constexpr int kLevel1_3 = 2;  // in the level table
constexpr int kLevel2_1 = 3;

// Tiles of 1-3 (x, y as the map numbers them): the start, the turn south at the end of the first
// corridor, the door into Santa's hall and the spot in the hall the avatar fights from.
struct TileXY {
    int x, y;
};
constexpr TileXY kTurnSouth{136, 126};
constexpr TileXY kHallDoor{138, 132};
constexpr TileXY kFightSpot{142, 133};
// The floor of the hall the avatar fights on, in map units, a tile in from its walls.
constexpr float kHallWest = 139.5f, kHallEast = 155.5f, kHallNorth = 126.5f, kHallSouth = 140.5f;

bool isOpenFloor(int x, int y) {
    if (x < 0 || y < 0 || x >= kMapSize || y >= kMapSize) return false;
    const MapTile& t = gWorld->rows[x][y];
    return t.wallHeight == 0 && t.floorSet != 0;
}

// No wall on the way from a to b (map units), looked at every quarter tile: a shot could fly it.
bool inSight(float ax, float ay, float bx, float by) {
    const int steps = static_cast<int>(std::hypot(bx - ax, by - ay) * 4) + 1;
    for (int i = 0; i <= steps; ++i) {
        const float f = static_cast<float>(i) / static_cast<float>(steps);
        if (!isOpenFloor(static_cast<int>(ax + (bx - ax) * f), static_cast<int>(ay + (by - ay) * f))) return false;
    }
    return true;
}

// The middle of the next tile on a shortest walk over open floor (the four ways, within 24 tiles)
// from a's tile to b's; b itself when a stands on b's tile or no walk leads there.
std::pair<float, float> nextStepToward(float ax, float ay, float bx, float by) {
    constexpr int kReach = 24, kSide = 2 * kReach + 1;
    const int x0 = static_cast<int>(ax), y0 = static_cast<int>(ay);
    const int tx = static_cast<int>(bx), ty = static_cast<int>(by);
    if ((x0 == tx && y0 == ty) || std::abs(tx - x0) > kReach || std::abs(ty - y0) > kReach) return {bx, by};
    // Searched outward from b's tile: the tile the search reaches a's from is a's next step.
    std::vector<bool> seen(kSide * kSide, false);
    auto cell = [&](int x, int y) { return (x - x0 + kReach) * kSide + (y - y0 + kReach); };
    std::vector<std::pair<int, int>> frontier{{tx, ty}};
    seen[cell(tx, ty)] = true;
    for (size_t i = 0; i < frontier.size(); ++i) {
        const auto [x, y] = frontier[i];
        for (const auto& [sx, sy] : {std::pair{1, 0}, std::pair{-1, 0}, std::pair{0, 1}, std::pair{0, -1}}) {
            const int nx = x + sx, ny = y + sy;
            if (std::abs(nx - x0) > kReach || std::abs(ny - y0) > kReach || seen[cell(nx, ny)]) continue;
            if (nx == x0 && ny == y0) return {static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f};
            if (!isOpenFloor(nx, ny)) continue;
            seen[cell(nx, ny)] = true;
            frontier.emplace_back(nx, ny);
        }
    }
    return {bx, by};
}

bool animIs(const SpriteDef* s, const char* name) { return s && std::strcmp(s->name, name) == 0; }

std::vector<Critter*> living(const char* part) {
    std::vector<Critter*> found;
    for (Critter* c = gLiveCritterList; c; c = c->next)
        if (nameHas(c, part) && !isCritterDying(c)) found.push_back(c);
    return found;
}
Critter* theOne(const char* part) {
    const std::vector<Critter*> all = living(part);
    return all.size() == 1 ? all.front() : nullptr;
}

float distanceBetween(const Vec3& a, const Vec3& b) {
    return std::hypot(fixedToFloat(a.x - b.x), fixedToFloat(a.y - b.y));
}

// What the player saw of one body while it fought.
struct StageSeen {
    bool punched = false;     // its "fire" animation played
    bool dustBlast = false;   // a dust blast went off at it
    int leftFists = 0, rightFists = 0;  // thrown, or landed (their splats)
    int redRockets = 0, greenRockets = 0;
    int shotsTowardAvatar = 0;  // of those, thrown at the avatar
    int fullHp = 0, lowestHp = 0;
    float closestArm = 1e9f;    // how near its flying arm came to the avatar
    bool fell = false;          // it went down playing its "die"
};

class SantaPlayThroughTest : public PlaySessionTest {
protected:
    SantaPlayThroughTest() : PlaySessionTest({.keepMissingNames = true}) {}
    void afterBinding() override { resetSantaDashTargets(); }  // a fresh run of the program
    void TearDown() override {
        releaseAll();
        PlaySessionTest::TearDown();
    }

    // Each key is sent down once however often it is asked for, so that releaseAll lets go of all.
    void press(int32_t key) override {
        if (held.insert(key).second) PlaySessionTest::press(key);
    }
    void release(int32_t key) override {
        if (held.erase(key)) PlaySessionTest::release(key);
    }
    void hold(int32_t key, bool on) { on ? press(key) : release(key); }
    void releaseAll() {
        while (!held.empty()) release(*held.begin());
    }
    // Walks the avatar with the arrow keys toward the middle of tile t; false when it got no
    // nearer than 0.3 in `ms` of game time. Stops early when a conversation takes the screen.
    bool walkTo(TileXY t, int32_t ms) {
        const float tx = t.x - 0.5f, ty = t.y - 0.5f;
        const int32_t until = gGameClock + ms;
        bool arrived = false;
        while (gGameClock < until && gUIState == UIStatePlay && gPlayer) {
            const float dx = tx - fixedToFloat(gPlayer->myPos.x), dy = ty - fixedToFloat(gPlayer->myPos.y);
            if (std::fabs(dx) < 0.3f && std::fabs(dy) < 0.3f) {
                arrived = true;
                break;
            }
            hold(hostkey::Right, dx > 0.2f);
            hold(hostkey::Left, dx < -0.2f);
            hold(hostkey::Down, dy > 0.2f);
            hold(hostkey::Up, dy < -0.2f);
            passes(1);
        }
        for (int32_t key : {hostkey::Right, hostkey::Left, hostkey::Down, hostkey::Up}) release(key);
        passes(1);
        return arrived;
    }
    // Taps Enter through a conversation; its first page's text comes back.
    std::string readConversation() {
        std::string text;
        if (currentConvNode >= 0) text = gConvNodes[currentConvNode].npcText;
        answerConversation(40);
        return text;
    }
    // Holds the shoot keys of the eight directions nearest the way to the target.
    void aimAt(const Critter* target) {
        const float dx = fixedToFloat(target->myPos.x - gPlayer->myPos.x);
        const float dy = fixedToFloat(target->myPos.y - gPlayer->myPos.y);
        const float len = std::hypot(dx, dy);
        const float ux = len > 0 ? dx / len : 0, uy = len > 0 ? dy / len : 0;
        hold(hostkey::Space, ux > 0.38f);       // right
        hold(hostkey::LeftShift, ux < -0.38f);  // left
        hold(hostkey::Return, uy > 0.38f);      // down
        hold(hostkey::LeftCtrl, uy < -0.38f);   // up
    }
    // Punches and blasts knock the avatar about: it walks back when more than a tile from its spot.
    // The spot follows Santa when he is over four tiles off (out of the fan's reach, or behind the
    // door's wall), but never leaves the hall. When a wall stands between them, the avatar walks
    // around it toward him over the floor, wherever he is, and fights from where it sees him.
    void keepNear(const Critter* body) {
        const float bx = fixedToFloat(body->myPos.x), by = fixedToFloat(body->myPos.y);
        const float px = fixedToFloat(gPlayer->myPos.x), py = fixedToFloat(gPlayer->myPos.y);
        if (!inSight(px, py, bx, by)) {
            const auto [wx, wy] = nextStepToward(px, py, bx, by);
            spotX = bx;
            spotY = by;
            hold(hostkey::Right, wx - px > 0.15f);
            hold(hostkey::Left, wx - px < -0.15f);
            hold(hostkey::Down, wy - py > 0.15f);
            hold(hostkey::Up, wy - py < -0.15f);
            return;
        }
        if (std::hypot(bx - px, by - py) > 4.0f) {
            spotX = std::clamp(bx, kHallWest, kHallEast);
            spotY = std::clamp(by, kHallNorth, kHallSouth);
        }
        const float dx = spotX - px, dy = spotY - py;
        const bool away = std::hypot(dx, dy) > 1.0f;
        hold(hostkey::Right, away && dx > 0.3f);
        hold(hostkey::Left, away && dx < -0.3f);
        hold(hostkey::Down, away && dy > 0.3f);
        hold(hostkey::Up, away && dy < -0.3f);
    }
    void stopShooting() {
        for (int32_t key : {hostkey::Right, hostkey::Left, hostkey::Down, hostkey::Up}) release(key);
        for (int32_t key : {hostkey::Space, hostkey::LeftShift, hostkey::Return, hostkey::LeftCtrl}) release(key);
    }
    // A shot seen for the first time: counted for the body that fired it, and whether it was thrown
    // at the avatar (within 60 degrees of the way from the thrower to it).
    void noteShot(Critter* shot, StageSeen& seen) {
        if (!seenShots.insert({shot, shot->createdAt}).second) return;
        if (nameHas(shot, "santa_fist_left")) ++seen.leftFists;
        else if (nameHas(shot, "santa_fist_right")) ++seen.rightFists;
        else if (nameHas(shot, "santa_rocket_r")) ++seen.redRockets;
        else if (nameHas(shot, "santa_rocket_g")) ++seen.greenRockets;
        // The way it was thrown (its heading; a dashing Santa's own speed rides along on it).
        const float h = fixedToFloat(shot->facing) - static_cast<float>(M_PI) / 4;
        const float vx = -std::cos(h), vy = -std::sin(h);
        const float ax = fixedToFloat(gPlayer->myPos.x - shot->firedBy->myPos.x);
        const float ay = fixedToFloat(gPlayer->myPos.y - shot->firedBy->myPos.y);
        const float la = std::hypot(ax, ay);
        if (la > 0 && (vx * ax + vy * ay) / la > 0.5f) ++seen.shotsTowardAvatar;
    }
    // Fights the body made from `part` until it falls or a conversation takes the screen; what was
    // seen meanwhile goes into `seen`. The avatar holds its fire until it has seen what the body
    // does (`seenEnough`), then shoots it down with the game's weapon.
    void fight(const char* part, const char* arm, StageSeen& seen, int32_t ms,
               const std::function<bool(const StageSeen&)>& seenEnough) {
        Critter* body = theOne(part);
        ASSERT_NE(body, nullptr) << part;
        seen.fullHp = body->def->hitpoints;
        seen.lowestHp = fixedToInt(body->hitpoints);
        const int32_t until = gGameClock + ms;
        while (gGameClock < until && gUIState == UIStatePlay) {
            body = theOne(part);
            if (!body) break;
            gPlayer->weaponShots = 1000;  // a full magazine all the way
            if (seenEnough(seen)) aimAt(body);
            keepNear(body);
            passes(1);
            if (!theOne(part)) {
                seen.fell = animIs(body->lowerAnim, "die");  // still in the list while it falls
                break;
            }
            seen.lowestHp = std::min(seen.lowestHp, fixedToInt(body->hitpoints));
            if (animIs(body->lowerAnim, "fire") || animIs(body->upperAnim, "fire")) seen.punched = true;
            for (Critter* c = gLiveCritterList; c; c = c->next) {
                if (c->firedBy == body) noteShot(c, seen);
                // A fist thrown from close by may land within the pass it was thrown in: its splat
                // stays a while where it hit.
                const bool leftSplat = nameHas(c, "energy_splat_01_red_01"), rightSplat = nameHas(c, "energy_splat_01_red_02");
                if ((leftSplat || rightSplat) && seenShots.insert({c, c->createdAt}).second) {
                    ++(leftSplat ? seen.leftFists : seen.rightFists);
                    if (distanceBetween(c->myPos, gPlayer->myPos) < 1.5f) ++seen.shotsTowardAvatar;
                }
                if (nameHas(c, "dust_blast") && distanceBetween(c->myPos, body->myPos) < 1.5f) seen.dustBlast = true;
            }
            if (arm)
                for (Critter* a : living(arm))
                    seen.closestArm = std::min(seen.closestArm, distanceBetween(a->myPos, gPlayer->myPos));
        }
        stopShooting();
        passes(1);
    }
    std::set<int32_t> held;
    // A record goes back to the pool and may come out again as the next shot: the time it was made
    // tells the two apart.
    std::set<std::pair<const Critter*, uint32_t>> seenShots;
    float spotX = kFightSpot.x - 0.5f, spotY = kFightSpot.y - 0.5f;
};

TEST_F(SantaPlayThroughTest, SantaFightsThroughHisThreeBodiesAndHisFallCarriesTheAvatarToPlanetX) {
    walkToLevel(kLevel1_3, 1000);  // the test is about Santa's fight, not the avatar's survival
    if (HasFatalFailure()) return;
    gPlayer->weaponType = WeaponSpread;
    playFor(1000);
    EXPECT_TRUE(living("santa").empty()) << "Santa waits in his hall, out of sight of the start";

    // From the start along the first corridor, south past the toy soldier's post and in by the
    // hall's door; Santa comes out of his map object as the hall comes into sight and rushes the
    // avatar, and his words open when he is near.
    ASSERT_TRUE(walkTo(kTurnSouth, 15000)) << "east along the corridor";
    ASSERT_TRUE(walkTo({kTurnSouth.x, kHallDoor.y}, 8000)) << "south to the hall's row";
    walkTo(kHallDoor, 8000);
    if (gUIState == UIStatePlay) walkTo(kFightSpot, 8000);
    for (int i = 0; i < 300 && gUIState == UIStatePlay; ++i) passes(1);
    ASSERT_EQ(gUIState, UIStateConversation) << "Santa's greeting";
    ASSERT_NE(theOne("440 - santa"), nullptr) << "the first body is out";
    EXPECT_NE(readConversation().find("Christmas punch"), std::string::npos);
    ASSERT_EQ(gUIState, UIStatePlay);
    EXPECT_TRUE(played("santa_roar")) << "his roar as he first moves";

    // First body: dashes past the avatar, a dust blast where he stops, both fists thrown.
    StageSeen first;
    fight("440 - santa", nullptr, first, 90000, [](const StageSeen& s) {
        return s.punched && s.dustBlast && s.leftFists > 0 && s.rightFists > 0;
    });
    if (HasFatalFailure()) return;
    EXPECT_TRUE(first.punched);
    EXPECT_TRUE(first.dustBlast);
    EXPECT_GT(first.leftFists, 0);
    EXPECT_GT(first.rightFists, 0);
    EXPECT_GT(first.shotsTowardAvatar, 0);
    EXPECT_TRUE(played("santa_punch"));
    EXPECT_LT(first.lowestHp, first.fullHp) << "his health went down under the avatar's shots";
    ASSERT_EQ(theOne("440 - santa"), nullptr) << "the first body fell to the avatar's shots";

    // Second body: one arm left on him (right fists only), the other flying at the avatar. It
    // comes once the first has played its fall.
    EXPECT_TRUE(first.fell);
    for (int i = 0; i < 100 && !theOne("santa2"); ++i) passes(1);
    ASSERT_NE(theOne("santa2"), nullptr);
    ASSERT_NE(theOne("santa_arm_right"), nullptr);
    StageSeen second;
    fight("santa2", "santa_arm_right", second, 90000, [](const StageSeen& s) {
        return s.punched && s.dustBlast && s.rightFists > 0 && s.closestArm < 2.0f;
    });
    if (HasFatalFailure()) return;
    EXPECT_TRUE(second.punched);
    EXPECT_TRUE(second.dustBlast);
    EXPECT_EQ(second.leftFists, 0);
    EXPECT_GT(second.rightFists, 0);
    EXPECT_GT(second.shotsTowardAvatar, 0);
    EXPECT_LT(second.closestArm, 2.0f) << "the right arm went for the avatar";

    // His second fall brings the last body, the left arm and his words about them.
    for (int i = 0; i < 150 && gUIState == UIStatePlay; ++i) passes(1);
    ASSERT_EQ(gUIState, UIStateConversation);
    EXPECT_NE(readConversation().find("rockets"), std::string::npos);
    ASSERT_NE(theOne("santa3"), nullptr);
    ASSERT_NE(theOne("santa_arm_left"), nullptr);
    StageSeen third;
    fight("santa3", "santa_arm_left", third, 90000, [](const StageSeen& s) {
        return s.redRockets >= 4 && s.greenRockets >= 4 && s.closestArm < 2.0f;
    });
    if (HasFatalFailure()) return;
    EXPECT_TRUE(third.punched);
    EXPECT_GE(third.redRockets, 4) << "a salvo is four red and four green rockets";
    EXPECT_GE(third.greenRockets, 4);
    EXPECT_GT(third.shotsTowardAvatar, 0);
    EXPECT_LT(third.closestArm, 2.0f);
    EXPECT_EQ(third.leftFists + third.rightFists, 0);

    // The fall: Jerry's words, then the first level of Planet X.
    for (int i = 0; i < 150 && gUIState == UIStatePlay; ++i) passes(1);
    ASSERT_EQ(gUIState, UIStateConversation) << "Jerry's words";
    EXPECT_STREQ(gCurrentMapPath, levelMapPath(kLevel1_3)) << "the next level waits for the words";
    EXPECT_NE(readConversation().find("Planet X"), std::string::npos);
    for (int i = 0; i < 200 && std::string(gCurrentMapPath) != levelMapPath(kLevel2_1); ++i) passes(1);
    EXPECT_STREQ(gCurrentMapPath, levelMapPath(kLevel2_1));
    for (int i = 0; i < 200 && gUIState != UIStatePlay; ++i) passes(1);
    EXPECT_EQ(gUIState, UIStatePlay);
    EXPECT_NE(gPlayer, nullptr);

    // Every file the fight asked for (pictures, animations, sounds, words) is on the card.
    std::string missing;
    for (const std::string& name : missingNames()) missing += "\n  " + name;
    EXPECT_TRUE(missing.empty()) << "not on the card:" << missing;
}

}  // namespace
