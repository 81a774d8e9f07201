// Big Mother's fight on the last level of Planet X, played by the real game in-process (the
// program's own bindings, the headless window, the main loop's passes on a clock the test moves):
// from a new game the avatar walks onto each way out up to 2-3, steps into the den, and the
// plant's own behaviours, her health generators and the avatar's laser take it from there to her
// death, the farewell conversation and the first level of the hollow.
#include "critters/critter.h"
#include "critters/death_handlers.h"
#include "critters/critter_store.h"
#include "critters/movement.h"
#include "critters/player_weapons.h"
#include "engine/critter_def.h"
#include "engine/globals.h"
#include "game/main_loop.h"
#include "platform/clock.h"
#include "platform/host_keys.h"
#include "tests/support/game_session.h"
#include "tests/support/gl_fixture.h"
#include "tests/support/recording_sound_kit.h"
#include "tools/writers/card_writer.h"
#include "ui/conversations.h"
#include "ui/level_table.h"
#include "ui/save_file.h"
#include "ui/ui_state.h"
#include "world/level_kinds.h"
#include "world/map_file.h"
#include "world/world.h"

#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kPassMs = 20;
constexpr int kMotherLevel = 5;  // 2-3 in the level table
constexpr const char* kMother = "data/dynamic/bigmother.txt";
constexpr const char* kGenerator = "data/static/296 - bm_healthgen.txt";
constexpr const char* kSpit = "data/dynamic/mother_bullet_spit.txt";
constexpr const char* kLeaf = "data/dynamic/mother_bullet_leaf.txt";
constexpr const char* kHealBolt = "data/dynamic/planetx/bm_healthgen_bullet.txt";
constexpr const char* kLaserBolt = "data/dynamic/laserbolt.txt";

bool madeFrom(const Critter* c, const char* file) { return c->def && c->def->name && std::strcmp(c->def->name, file) == 0; }

std::vector<Critter*> liveCrittersFrom(const char* file) {
    std::vector<Critter*> found;
    for (Critter* c = gLiveCritterList; c; c = c->next)
        if (madeFrom(c, file)) found.push_back(c);
    return found;
}

Critter* liveCritterFrom(const char* file) {
    const std::vector<Critter*> found = liveCrittersFrom(file);
    return found.empty() ? nullptr : found.front();
}

// A dead critter's record goes back to the pool and may come out again as something else.
bool isLive(const Critter* c, const char* file) {
    for (const Critter* o = gLiveCritterList; o; o = o->next)
        if (o == c) return madeFrom(o, file);
    return false;
}

bool plays(const Critter* c, const char* animation) {
    return c->lowerAnim && std::strcmp(c->lowerAnim->name, animation) == 0;
}

float lengthXY(Fixed x, Fixed y) { return std::hypot(fixedToFloat(x), fixedToFloat(y)); }

class BigMotherPlayThroughTest : public GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        clock.now = 50000;
        attachGameTestDoubles(&clock, &kit, home.root());
        resetAndBindGame();
        createSaveFolder();
        resetSaveFile();
        connectKeysAndStartGame();
    }
    void TearDown() override { detachGame(); }

    void passes(int n) {
        for (int i = 0; i < n; ++i) {
            clock.now += kPassMs;
            mainLoopPass();
        }
    }
    void playFor(int32_t ms) {
        const int32_t until = gGameClock + ms;
        for (int guard = 0; gGameClock < until && guard < 10000; ++guard) passes(1);
    }
    static void press(int32_t keycode) { postTestKey(HostKeyEvent::Kind::Down, keycode); }
    static void release(int32_t keycode) { postTestKey(HostKeyEvent::Kind::Up, keycode); }
    // From the start screen through the title menu into the first level, as the player goes.
    void startNewGame() {
        passes(11);
        for (int i = 0; i < 4 && gUIState != UIStatePlay; ++i) {
            // Each step may end behind a loading screen, whose lock swallows presses for 100 ms.
            passes(8);
            press(hostkey::Return);
            passes(1);
            release(hostkey::Return);
            passes(1);
        }
    }
    // Stands the avatar beside the level's way out and walks it in with the arrow key toward it.
    void walkOntoTheWayOut() {
        int wx = -1, wy = -1;
        for (int x = 2; x < 254 && wx < 0; ++x)
            for (int y = 1; y < 255 && wx < 0; ++y)
                if (levelChangeKindPath(gWorld->rows[x][y].triggerId) != nullptr) wx = x, wy = y;
        ASSERT_GE(wx, 0) << "no way out of " << gCurrentMapPath;
        const bool fromWest = gWorld->rows[wx - 1][wy].wallHeight == 0 && gWorld->rows[wx - 1][wy].triggerId == 0;
        const int standX = fromWest ? wx - 1 : wx + 1;
        setCritterPositionXY(gPlayer, fixedFromInt(standX) - 0.5_fx, fixedFromInt(wy) - 0.5_fx);
        passes(2);
        const int32_t arrow = fromWest ? hostkey::Right : hostkey::Left;
        const std::string from = gCurrentMapPath;
        press(arrow);
        for (int i = 0; i < 100 && from == gCurrentMapPath && gUIState == UIStatePlay; ++i) passes(1);
        release(arrow);
        passes(2);
    }

    // Walks the avatar with the arrow keys to (x, y), first along x, then along y, letting go of
    // each key on arrival and stepping back when it ran past.
    void walkTo(Fixed x, Fixed y) {
        for (int axis = 0; axis < 2; ++axis) {
            for (int attempt = 0; attempt < 6; ++attempt) {
                const Fixed off = axis == 0 ? x - gPlayer->myPos.x : y - gPlayer->myPos.y;
                if (std::fabs(fixedToFloat(off)) < 0.15f) break;
                const int32_t key = axis == 0 ? (off > fixedZero ? hostkey::Right : hostkey::Left)
                                              : (off > fixedZero ? hostkey::Down : hostkey::Up);
                press(key);
                for (int i = 0; i < 300; ++i) {
                    passes(1);
                    const Fixed now = axis == 0 ? x - gPlayer->myPos.x : y - gPlayer->myPos.y;
                    if ((off > fixedZero) != (now > fixedZero) || std::fabs(fixedToFloat(now)) < 0.1f) break;
                }
                release(key);
                passes(5);
            }
        }
    }
    // Where a shoot key sends the avatar's shots on the map (a unit vector): the turned camera
    // makes each side of the screen a diagonal of the map. Read off the first shot it fires.
    Vec3 shotDirection(int32_t key) {
        std::set<const Critter*> before;
        for (Critter* c : liveCrittersFrom(kLaserBolt)) before.insert(c);
        Vec3 d{};
        press(key);
        for (int i = 0; i < 10 && d.x == fixedZero && d.y == fixedZero; ++i) {
            passes(1);
            for (Critter* c : liveCrittersFrom(kLaserBolt))
                if (!before.count(c) && c->firedBy == gPlayer) d = c->velocity;
        }
        release(key);
        playFor(600);  // the laser's reload
        const float len = lengthXY(d.x, d.y);
        return len > 0.0f ? Vec3{fixedFromFloat(fixedToFloat(d.x) / len), fixedFromFloat(fixedToFloat(d.y) / len), fixedZero}
                          : Vec3{};
    }
    // Every shoot key with the way it sends the shots.
    void learnShootKeys() {
        for (int32_t key : {hostkey::LeftCtrl, hostkey::LeftShift, hostkey::Space, hostkey::Return}) {
            const Vec3 d = shotDirection(key);
            if (d.x != fixedZero || d.y != fixedZero) shootKeys.push_back({key, d});
        }
    }
    // Walks to 2.2 tiles from the target on the open floor of a shoot key's line through it and
    // holds that key until `done` or the time is up.
    template <typename Done>
    void shootAt(const Critter* target, int32_t ms, Done done) {
        const ShootKey* chosen = nullptr;
        Fixed sx{}, sy{};
        for (const ShootKey& k : shootKeys) {
            const Fixed x = target->myPos.x - fixedMul(k.direction.x, 2.2_fx);
            const Fixed y = target->myPos.y - fixedMul(k.direction.y, 2.2_fx);
            bool open = true;
            for (Fixed ox : {-0.5_fx, 0.5_fx})
                for (Fixed oy : {-0.5_fx, 0.5_fx}) {
                    const MapTile& t = gWorld->rows[fixedToInt(x + ox) + 1][fixedToInt(y + oy) + 1];
                    open = open && t.wallHeight == 0 && t.triggerId == 0;
                }
            if (open) {
                chosen = &k;
                sx = x, sy = y;
                break;
            }
        }
        ASSERT_NE(chosen, nullptr) << "no open floor to shoot from";
        walkTo(sx, sy);
        press(chosen->key);
        const int32_t until = gGameClock + ms;
        while (gGameClock < until && gUIState == UIStatePlay && !done()) passes(1);
        release(chosen->key);
        passes(2);
    }

    struct ShootKey {
        int32_t key;
        Vec3 direction;
    };
    std::vector<ShootKey> shootKeys;
    ManualClock clock;
    RecordingSoundKit kit;
    TempCard home{false};
};


// The last level of Planet X from its start. Stepping into the den brings Big Mother out of her
// boss entry; she spits fans and throws leaves at the avatar on her own, and the two generators in
// the den's corners heal her with their bolts. Each generator the avatar's laser destroys takes
// three tenths of her hit points; once she falls, the farewell conversation opens and the first
// level of the hollow follows.
TEST_F(BigMotherPlayThroughTest, SheIsFoughtAndBeatenAndHerDeathLeadsToTheNextWorld) {
    startNewGame();
    ASSERT_EQ(gUIState, UIStatePlay);
    for (int level = 0; level < kMotherLevel; ++level) {
        ASSERT_NE(gPlayer, nullptr);
        gPlayer->bInvulnerable = 1;
        playFor(1000);
        walkOntoTheWayOut();
        if (HasFatalFailure()) return;
    }
    ASSERT_STREQ(gCurrentMapPath, "data/maps/2_3_PX.rux");
    ASSERT_NE(gPlayer, nullptr);
    // The fight is about her stages and death, not the avatar's; the laser makes it short.
    gPlayer->bInvulnerable = 1;
    gPlayer->weaponType = WeaponLaser;
    gPlayer->weaponShots = 100000;
    playFor(1000);
    EXPECT_EQ(liveCritterFrom(kMother), nullptr) << "she waits for the avatar";
    // Out in the open along the top of the level, away from the den: nine tiles east of the start,
    // between the band's two rows.
    const Fixed sx = gPlayer->myPos.x, sy = gPlayer->myPos.y;
    walkTo(sx + 9_fx, sy + 0.5_fx);
    learnShootKeys();
    EXPECT_GE(shootKeys.size(), 3u) << "the shoot keys fire";

    int bx = -1, by = -1;
    for (int x = 1; x < 255 && bx < 0; ++x)
        for (int y = 1; y < 255 && bx < 0; ++y)
            if (gWorld->rows[x][y].triggerId == 201) bx = x, by = y;
    ASSERT_GE(bx, 0) << "her boss entry is on the map";
    // Down the west side of the level into the corridor below the den, then in across its line
    // of sources.
    walkTo(sx + 0.5_fx, sy + 0.5_fx);
    walkTo(sx + 0.5_fx, sy + 10_fx);
    walkTo(fixedFromInt(bx) - 0.5_fx, sy + 10_fx);
    EXPECT_EQ(liveCritterFrom(kMother), nullptr);
    walkTo(fixedFromInt(bx) - 0.5_fx, fixedFromInt(by + 2) - 0.5_fx);
    Critter* mother = liveCritterFrom(kMother);
    ASSERT_NE(mother, nullptr) << "crossing the den's sources brings her out";
    EXPECT_EQ(mother->deathHandler, &motherDeath);
    EXPECT_NEAR(fixedToFloat(mother->myPos.x), bx - 0.5f, 0.01f);
    EXPECT_NEAR(fixedToFloat(mother->myPos.y), by - 0.5f, 0.01f);
    const Fixed full = fixedFromInt(mother->def->hitpoints);
    EXPECT_EQ(mother->hitpoints, full);

    // Left alone she spits and throws at the avatar, and the generators find her and pulse.
    bool fired = false, threw = false, spitAtAvatar = false, leaves = false, healBolt = false;
    // A shot is new when its record was not live in the pass before (records are reused).
    std::set<const Critter*> before;
    for (int i = 0; i < 1500 && !(fired && threw && spitAtAvatar && leaves && healBolt); ++i) {
        passes(1);
        fired = fired || plays(mother, "fire");
        threw = threw || plays(mother, "throw");
        healBolt = healBolt || liveCritterFrom(kHealBolt) != nullptr;
        std::set<const Critter*> now;
        for (Critter* c = gLiveCritterList; c; c = c->next) {
            now.insert(c);
            if (before.count(c) || c->firedBy != mother) continue;
            if (madeFrom(c, kLeaf)) leaves = true;
            const Fixed tx = gPlayer->myPos.x - mother->myPos.x, ty = gPlayer->myPos.y - mother->myPos.y;
            const float along = (fixedToFloat(c->velocity.x) * fixedToFloat(tx) + fixedToFloat(c->velocity.y) * fixedToFloat(ty)) /
                                (lengthXY(c->velocity.x, c->velocity.y) * lengthXY(tx, ty));
            if (madeFrom(c, kSpit) && along > 0.9f) spitAtAvatar = true;
        }
        before = now;
    }
    EXPECT_TRUE(fired) << "she plays \"fire\" to spit";
    EXPECT_TRUE(spitAtAvatar) << "a fan of spit flies at the avatar";
    EXPECT_TRUE(threw) << "she plays \"throw\" to throw";
    EXPECT_TRUE(leaves) << "leaves fly out of her";
    EXPECT_TRUE(healBolt) << "a generator's healing bolt flies to her";
    EXPECT_EQ(mother->hitpoints, full) << "healing never takes her past her maximum";
    const std::vector<Critter*> generators = liveCrittersFrom(kGenerator);
    ASSERT_EQ(generators.size(), 2u) << "two generators stand in the den";
    for (const Critter* g : generators) EXPECT_EQ(g->owner, mother);

    // The laser hurts her; a pause, and a generator heals her by 16.
    shootAt(mother, 3000, [&] { return mother->hitpoints <= full - 60_fx; });
    ASSERT_TRUE(isLive(mother, kMother));
    const Fixed hurt = mother->hitpoints;
    EXPECT_LT(hurt, full) << "the avatar's shots bring her health down";
    bool healed = false;
    for (int i = 0; i < 150 && !healed; ++i) {
        const Fixed before = mother->hitpoints;
        passes(1);
        if (mother->hitpoints > before) {
            healed = true;
            EXPECT_EQ(mother->hitpoints, before + 16_fx);
        }
    }
    EXPECT_TRUE(healed) << "a generator's pulse heals her";

    // Each generator destroyed takes three tenths of her hit points.
    for (size_t n = 0; n < generators.size(); ++n) {
        Critter* gen = generators[n];
        ASSERT_TRUE(isLive(gen, kGenerator));
        Fixed before = mother->hitpoints;
        shootAt(gen, 8000, [&] {
            if (isLive(gen, kGenerator)) before = mother->hitpoints;
            return !isLive(gen, kGenerator);
        });
        ASSERT_FALSE(isLive(gen, kGenerator)) << "generator " << n << " is destroyed";
        const float left = fixedToFloat(mother->hitpoints), expected = fixedToFloat(before) * 0.7f;
        // A pulse of the other generator may land in the same pass.
        EXPECT_TRUE(std::fabs(left - expected) < 0.01f || std::fabs(left - expected - 16.0f) < 0.01f)
            << "generator " << n << ": " << fixedToFloat(before) << " -> " << left;
        passes(2);
    }
    // Without generators nothing heals her any more.
    const Fixed alone = mother->hitpoints;
    playFor(3000);
    EXPECT_EQ(mother->hitpoints, alone);

    // Brought down, she plays "die"; her death opens the farewell.
    bool died = false;
    // Her leaves take some of the shots, and the shots push her back: the avatar follows her.
    for (int round = 0; round < 8 && isLive(mother, kMother) && gUIState == UIStatePlay; ++round) {
        shootAt(mother, 3000, [&] {
            if (isLive(mother, kMother) && plays(mother, "die")) died = true;
            return !isLive(mother, kMother);
        });
        if (HasFatalFailure()) return;
    }
    EXPECT_TRUE(died) << "she plays \"die\"";
    for (int i = 0; i < 50 && gUIState == UIStatePlay; ++i) passes(1);
    ASSERT_EQ(gUIState, UIStateConversation) << "her death opens the farewell";
    EXPECT_EQ(liveCritterFrom(kMother), nullptr);
    passes(60);  // the text types out
    EXPECT_STREQ(gNpcTextLines[0], "The mother plant has withered.");
    for (int i = 0; i < 100 && gUIState == UIStateConversation; ++i) {
        press(hostkey::Return);
        passes(1);
        release(hostkey::Return);
        passes(3);
    }
    playFor(500);
    EXPECT_EQ(gUIState, UIStatePlay);
    EXPECT_STREQ(gCurrentMapPath, "data/maps/3_1_CH.rux") << "the hollow follows";
    ASSERT_NE(gPlayer, nullptr);
    EXPECT_EQ(liveCritterFrom(kGenerator), nullptr);
}

}  // namespace
