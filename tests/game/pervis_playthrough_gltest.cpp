// Pervis fought and beaten on the sample card by the real game in-process (the program's own bindings, the
// headless window, the main loop's passes on a clock the test moves): a returning player continues the save on
// the hollow's last level, walks from its start into Pervis's hall with the arrow keys and shoots him with the
// fire keys until he falls; the test only chooses the keys. His greeting, his retreats, his blinks and his
// furniture, his taunt at half his hit points, his farewell and the next world all come from the game.
#include "critters/boss_pervis.h"
#include "critters/critter.h"
#include "critters/critter_store.h"
#include "critters/movement.h"
#include "critters/player_weapons.h"
#include "engine/critter_def.h"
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
#include "world/map_file.h"
#include "world/world.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <string>
#include <strings.h>
#include <vector>

namespace {


// The first critter in play made from the file; one that is dying is out of the fight.
Critter* inPlay(const char* file) {
    for (Critter* c = gLiveCritterList; c; c = c->next)
        if (madeFromAnyCase(c, file) && !c->bDying) return c;
    return nullptr;
}

bool plays(const Critter* c, const char* name) {
    const SpriteDef* anim = findSpriteDef(c->def, name);
    return anim && c->lowerAnim == anim;
}

double toDouble(Fixed f) { return f.raw / 65536.0; }

double distance(const Vec3& a, const Vec3& b) { return std::hypot(toDouble(a.x - b.x), toDouble(a.y - b.y)); }

bool holds(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

constexpr const char* kPervisLevel = "data/maps/3_5_CH.rux";
constexpr const char* kPervis = "data/dynamic/Pervis.txt";
constexpr const char* kPervisGreeter = "data/dynamic/Pervis_NC.txt";
constexpr const char* kFurniture[] = {"data/dynamic/chair_purple.txt", "data/dynamic/chair_red.txt",
                                      "data/dynamic/chair_green.txt",  "data/dynamic/wardrobe1.txt",
                                      "data/dynamic/ArmoirFly.txt",    "data/dynamic/CandleabraFly.txt"};
constexpr int kHiddenByte = 28;  // Pervis's "hidden" flag among his behaviour's state bytes
constexpr int32_t kFurnitureLifeMs = 3000;

// What the player reads once a conversation has typed out: its lines, one after another.
std::string shownConversation() {
    std::string text;
    for (const auto& line : gNpcTextLines)
        if (line[0]) (text += line) += ' ';
    return text;
}

class PervisPlayThroughTest : public PlaySessionTest {
protected:
    PervisPlayThroughTest() : PlaySessionTest({.keepMissingNames = true}) {}
    void writeSave() override { writeReturningPlayersSave(); }
    void TearDown() override {
        releaseAll();
        PlaySessionTest::TearDown();
    }

    // Keys the test holds, so that a change of direction lets go of the old ones first.
    void hold(const std::vector<int32_t>& keys) {
        for (int32_t k : held)
            if (std::find(keys.begin(), keys.end(), k) == keys.end()) release(k);
        for (int32_t k : keys)
            if (std::find(held.begin(), held.end(), k) == held.end()) press(k);
        held = keys;
    }
    void releaseAll() { hold({}); }

    // A player who has played as far as the hollow's last level: the save names it as the level to
    // continue.
    static void writeReturningPlayersSave() {
        SaveData save;
        save.highestLevel = save.currentLevel = levelIndex(kPervisLevel);
        for (int row = 3; row <= 6; ++row) save.learned[row - kFirstSavedSpellRow] = 1;
        const auto bytes = encodeSaveFile(save);
        std::ofstream(saveFilePath(), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    static int levelIndex(const char* map) {
        for (int i = 0; i < kLevelCount; ++i)
            if (std::string(levelMapPath(i)) == map) return i;
        return -1;
    }
    // From the start screen to the title menu and its "Continue", as the player goes.
    void continueTheGame() {
        passes(11);
        for (int i = 0; i < 6 && gUIState != UIStatePlay; ++i) {
            passes(8);  // behind a loading screen, whose lock swallows presses for 100 ms
            if (gUIState == UIStateTitleMenu) tap(hostkey::Down);
            tap(hostkey::Return);
        }
    }
    // Walks along one axis with the arrow key toward the point until the avatar is within a fifth of a tile of it.
    void walkAlong(bool alongX, double to) {
        for (int i = 0; i < 1500; ++i) {
            const double at = toDouble(alongX ? gPlayer->myPos.x : gPlayer->myPos.y);
            if (std::fabs(at - to) < 0.2) break;
            hold({alongX ? (at < to ? hostkey::Right : hostkey::Left) : (at < to ? hostkey::Down : hostkey::Up)});
            passes(1);
        }
        releaseAll();
        passes(3);
    }
    // The fire keys toward the critter, one of the eight ways the avatar shoots: Space shoots along +x, Shift
    // along -x, Enter along +y and Ctrl along -y, two together on a diagonal.
    std::vector<int32_t> fireKeysToward(const Critter* c) const {
        const double dx = toDouble(c->myPos.x - gPlayer->myPos.x), dy = toDouble(c->myPos.y - gPlayer->myPos.y);
        const double d = std::hypot(dx, dy);
        std::vector<int32_t> keys;
        if (std::fabs(dx) > 0.38 * d) keys.push_back(dx > 0 ? hostkey::Space : hostkey::LeftShift);
        if (std::fabs(dy) > 0.38 * d) keys.push_back(dy > 0 ? hostkey::Return : hostkey::LeftCtrl);
        return keys;
    }
    // Lets the conversation type out, reads it and answers with Enter until it closes.
    std::string readAndAnswer() {
        releaseAll();
        for (int i = 0; i < 200 && gConvTyping; ++i) passes(1);
        const std::string text = shownConversation();
        for (int i = 0; i < 50 && gUIState == UIStateConversation; ++i) tap(hostkey::Return);
        return text;
    }

    std::vector<int32_t> held;
};

// What followed each stage he passed.
struct Stage {
    double hpWhenHit;      // the hit points that took him past it
    bool blinkUnderWay;    // his "tele" of a blink was already playing then
    int32_t hiddenMs = 0;  // from his next departure to his return; 0: he never went
    double hpOnReturn = 0;
};

TEST_F(PervisPlayThroughTest, PervisGreetsFightsThroughHisFourStagesFallsAndSaysFarewellOnTheWayToTheNextWorld) {
    // Nothing in the game resets his stage; a run of this whole binary may have fought him already.
    gPervisStage = 0;
    continueTheGame();
    ASSERT_EQ(gUIState, UIStatePlay);
    ASSERT_STREQ(gCurrentMapPath, kPervisLevel);
    ASSERT_NE(gPlayer, nullptr);
    // The avatar takes what the furniture deals (a player sees the health go) but outlasts it, and carries the
    // rapid bolts with shots to spare.
    gPlayer->hitpoints = 30000_fx;
    gPlayer->weaponType = WeaponRapid;
    gPlayer->weaponShots = 100000;
    playFor(500);

    // The hall's boss entry and the door south out of the start room.
    int px = -1, py = -1, doorY = -1;
    double doorX = 0;
    int doorTiles = 0;
    for (int x = 1; x < 255; ++x)
        for (int y = 1; y < 255; ++y) {
            const MapTile& t = gWorld->rows[x][y];
            if (t.triggerId == 200) px = x, py = y;
            if (t.triggerId == 1 && t.triggerGroup == 1 && y >= doorY) {
                if (y > doorY) doorX = 0, doorTiles = 0;
                doorY = y;
                doorX += x - 0.5;
                ++doorTiles;
            }
        }
    ASSERT_GE(px, 0) << "no boss entry on 3-5";
    ASSERT_GT(doorTiles, 0);
    EXPECT_EQ(inPlay(kPervisGreeter), nullptr) << "he waits in his hall";

    // Out of the start room by its door south, along the corridor and into the hall, five and a half tiles short
    // of his entry.
    walkAlong(true, doorX / doorTiles);
    walkAlong(false, doorY + 1.0);
    walkAlong(true, px - 5.5);
    ASSERT_EQ(gUIState, UIStatePlay);

    // Crossing the hall's sources brought the greeter out where the entry is: he stands and talks.
    Critter* greeter = inPlay(kPervisGreeter);
    ASSERT_NE(greeter, nullptr) << "stepping into the hall brings Pervis out";
    EXPECT_LT(distance(greeter->myPos, {fixedFromInt(px), fixedFromInt(py), fixedZero}), 1.0);
    const Vec3 greeterAt = greeter->myPos;
    passes(10);
    EXPECT_EQ(greeter->myPos, greeterAt) << "he stands where he came out";
    EXPECT_EQ(greeter->steerVelocity, Vec3{});
    EXPECT_EQ(inPlay(kPervis), nullptr);
    for (int i = 0; i < 100 && gUIState == UIStatePlay; ++i) passes(1);
    ASSERT_EQ(gUIState, UIStateConversation) << "his greeting";
    const std::string greeting = readAndAnswer();
    EXPECT_TRUE(holds(greeting, "toy-mender")) << greeting;
    ASSERT_EQ(gUIState, UIStatePlay);
    passes(2);

    // The greeter is gone and the fighting Pervis stands at the entry's corner.
    EXPECT_EQ(inPlay(kPervisGreeter), nullptr);
    Critter* pervis = inPlay(kPervis);
    ASSERT_NE(pervis, nullptr) << "after the greeting he fights";
    EXPECT_LT(distance(pervis->myPos, {fixedFromInt(px), fixedFromInt(py), fixedZero}), 1.0);
    EXPECT_EQ(pervis->group, 2);
    EXPECT_NE(pervis->deathHandler, nullptr);
    const double full = pervis->def->hitpoints;
    ASSERT_GT(full, 0);
    EXPECT_EQ(toDouble(pervis->hitpoints), full);
    const double avatarFull = toDouble(gPlayer->hitpoints);
    double avatarHp = avatarFull;

    // The fight: the avatar steps into the middle of the hall and shoots at him whenever he is there.
    walkAlong(true, px - 3.0);
    std::vector<Stage> stages;
    int blinks = 0, hits = 0, barrages = 0, homing = 0, towardAvatar = 0, awayFromAvatar = 0, landed = 0;
    bool teleSeen = false, spawnSeen = false, fireSeen = false;
    std::vector<double> returnDistances;
    std::string taunt;
    double hpAtTaunt = -1;
    int taunts = 0;
    std::string farewell;
    int stage = gPervisStage;
    bool hidden = false, wasTele = false;
    int32_t hiddenSince = 0;
    double lastHp = full;
    struct Flying {
        Critter* piece;
        const CritterDef* def;
        Vec3 last;
    };
    std::vector<Flying> flying;
    for (int pass = 0; pass < 8000; ++pass) {
        if (gUIState == UIStateConversation) {
            // The record of a critter gone from play may already serve another.
            const bool alive = inPlay(kPervis) == pervis;
            const double hp = alive ? toDouble(pervis->hitpoints) : 0;
            const std::string text = readAndAnswer();
            if (alive) {
                ++taunts;
                taunt = text;
                hpAtTaunt = hp;
                continue;
            }
            farewell = text;
            break;
        }
        if (inPlay(kPervis) != pervis) {
            releaseAll();
            passes(1);
            continue;  // his death plays out, then he says farewell
        }
        avatarHp = toDouble(gPlayer->hitpoints);
        const double hp = toDouble(pervis->hitpoints);
        const bool nowHidden = pervis->aiState[kHiddenByte] != 0;
        teleSeen |= plays(pervis, "tele");
        spawnSeen |= plays(pervis, "spawn");
        fireSeen |= plays(pervis, "fire");
        if (!nowHidden && hp < lastHp) ++hits;
        if (gPervisStage != stage) {
            stage = gPervisStage;
            stages.push_back({std::min(lastHp, hp), wasTele});
        }
        if (nowHidden && !hidden) hiddenSince = gGameClock;
        if (!nowHidden && hidden) {
            const int32_t away = gGameClock - hiddenSince;
            returnDistances.push_back(distance(pervis->myPos, gPlayer->myPos));
            if (!stages.empty() && stages.back().hiddenMs == 0) {
                stages.back().hiddenMs = away;
                stages.back().hpOnReturn = hp;
            }
            blinks += away < 2000;
        }
        hidden = nowHidden;
        wasTele = plays(pervis, "tele");
        lastHp = hp;

        // His furniture: what he has just thrown, and where each piece ends.
        int fresh = 0;
        for (Critter* c = gLiveCritterList; c; c = c->next) {
            bool piece = false;
            for (const char* f : kFurniture) piece |= madeFromAnyCase(c, f);
            if (!piece || c->firedBy != pervis || c->lifeTimer < fixedFromInt(kFurnitureLifeMs - kPassMs)) continue;
            ++fresh;
            flying.push_back({c, c->def, c->myPos});
            homing += c->moveAi == 11;
            const double vx = toDouble(c->velocity.x), vy = toDouble(c->velocity.y);
            const double tx = toDouble(gPlayer->myPos.x - c->myPos.x), ty = toDouble(gPlayer->myPos.y - c->myPos.y);
            (vx * tx + vy * ty > 0 ? towardAvatar : awayFromAvatar) += 1;
        }
        barrages += fresh == 3;
        for (auto it = flying.begin(); it != flying.end();) {
            bool live = false;
            for (Critter* c = gLiveCritterList; c && !live; c = c->next) live = c == it->piece && c->def == it->def;
            if (live) {
                it->last = it->piece->myPos;
                ++it;
                continue;
            }
            landed += distance(it->last, gPlayer->myPos) < 1.5;
            it = flying.erase(it);
        }

        // While he vanishes there is nothing to shoot at.
        hold(nowHidden || wasTele ? std::vector<int32_t>{} : fireKeysToward(pervis));
        passes(1);
    }
    releaseAll();

    // His four stages, each only after the one before: below 80, 60, 40 and 20 percent he vanishes for five
    // seconds and comes back at 100, 80, 60 and 40 percent. Two things may take a stage's place, as his
    // behaviour has it: a hit while a blink's "tele" is under way (the blink goes on, the stage is passed), and
    // the last one, when the shots already on their way kill him before he is gone.
    ASSERT_EQ(stages.size(), 4u) << "stage " << gPervisStage << ", hit points when last seen " << lastHp;
    EXPECT_EQ(gPervisStage, 4);
    const double below[4] = {0.8, 0.6, 0.4, 0.2};
    const double regainedTo[4] = {1.0, 0.8, 0.6, 0.4};
    int retreats = 0;
    for (size_t k = 0; k < stages.size(); ++k) {
        SCOPED_TRACE(testing::Message() << "stage " << k + 1);
        const Stage& st = stages[k];
        EXPECT_LT(st.hpWhenHit, below[k] * full);
        if (st.hiddenMs > 2000) {
            ++retreats;
            EXPECT_GE(st.hiddenMs, 5000);
            EXPECT_LT(st.hiddenMs, 6500);
            EXPECT_GE(st.hpOnReturn, regainedTo[k] * full);
            EXPECT_LT(st.hpOnReturn, regainedTo[k] * full + 1.5);
        } else if (!(k == 3 && st.hiddenMs == 0)) {
            EXPECT_TRUE(st.blinkUnderWay) << "a stage passed without a retreat, hidden " << st.hiddenMs << " ms";
        }
    }
    EXPECT_GE(retreats, 3);
    // Between the stages he blinks: a flash away and back within a second, beside the avatar.
    EXPECT_GE(blinks, 2);
    EXPECT_TRUE(teleSeen && spawnSeen && fireSeen);
    EXPECT_TRUE(playedFile("pervis_teleport_01.wav"));
    EXPECT_TRUE(playedFile("pervis_throw_01.wav"));
    for (double d : returnDistances) {
        EXPECT_GT(d, 3.0);
        EXPECT_LT(d, 5.5);
    }
    // The avatar's shots bring him down; his furniture flies at the avatar, in barrages of three and as single
    // pieces that chase it, and some of it lands.
    EXPECT_GT(hits, 15);
    EXPECT_GT(barrages, 0);
    EXPECT_GT(homing, 0);
    EXPECT_GT(towardAvatar, 3 * awayFromAvatar);
    EXPECT_GT(landed, 0);
    EXPECT_LT(avatarHp, avatarFull);

    // At half his hit points he taunts once; his death says farewell.
    EXPECT_EQ(taunts, 1);
    EXPECT_TRUE(holds(taunt, "You hurt me")) << taunt;
    EXPECT_LE(hpAtTaunt, 0.5 * full);
    ASSERT_FALSE(farewell.empty()) << "his death opens no conversation";
    EXPECT_TRUE(holds(farewell, "my hollow")) << farewell;
    EXPECT_EQ(inPlay(kPervis), nullptr);

    // The farewell's answer carries the avatar on to the first level of the next world.
    for (int i = 0; i < 200 && (std::string(gCurrentMapPath) != "data/maps/4_1_AB.rux" || gUIState != UIStatePlay); ++i)
        passes(1);
    EXPECT_STREQ(gCurrentMapPath, "data/maps/4_1_AB.rux");
    EXPECT_EQ(gUIState, UIStatePlay);
    EXPECT_NE(gPlayer, nullptr);

    // Every file the fight asked for is on the card.
    std::string missing;
    for (const std::string& name : missingNames()) missing += "\n  " + name;
    EXPECT_TRUE(missing.empty()) << "names not on the card:" << missing;
}

}  // namespace
