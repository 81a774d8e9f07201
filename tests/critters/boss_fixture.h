// A critter store for the bosses and death handlers: definitions made in code and registered under
// their (lower-case) paths, the bosses' shots and blast effects as the card has them, a player who
// can take many hits, conversations recorded, the generator scriptable. The game's own combat
// runs; the shots that came into play are read back from the critter list, seen before and after
// every step of runTimed and at every look.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "critters/ai_tick.h"
#include "critters/animation.h"
#include "critters/boss_common.h"
#include "critters/critter.h"
#include "critters/critter_store.h"
#include "critters/movement.h"
#include "engine/critter_def.h"
#include "engine/definition_registry.h"
#include "engine/globals.h"
#include "engine/random.h"
#include "engine/sprite_def.h"
#include "tests/critters/critter_store_fixture.h"
#include "tests/support/combat_content.h"
#include "tests/support/critter_helpers.h"
#include "engine/timed_events.h"

// A shot as it came into play, read back from the critter: its heading, speed and life as fired,
// where it stood from its owner, the game clock it was seen at, and the critter itself.
struct BossShot {
    Critter* owner;
    std::string file;  // the definition's registered (lower-case) path
    Fixed heading, speed;
    int32_t lifeMs;
    Fixed offsetX, offsetY, offsetZ;
    int32_t clock;
    Critter* made;
};

// The shots and blast effects the bosses fire and leave, as the card has them.
inline constexpr const char* kBossShotFiles[] = {
    "data/dynamic/FinalLevel/noggin_spread.txt",
    "data/dynamic/FinalLevel/noggin_egg.txt",
    "data/dynamic/FinalLevel/noggin_LSDrain.txt",
    "data/dynamic/FinalLevel/noggin_shot.txt",
    "data/dynamic/FinalLevel/tentacle_bolt.txt",
    "data/dynamic/santa_fist_left.txt",
    "data/dynamic/santa_fist_right.txt",
    "data/dynamic/santa_rocket_R.txt",
    "data/dynamic/santa_rocket_G.txt",
    "data/dynamic/mother_bullet_spit.txt",
    "data/dynamic/mother_bullet_leaf.txt",
    "data/dynamic/PlanetX/BM_HealthGen_Bullet.txt",
    "data/dynamic/PlanetX/fred_bullet.txt",
    "data/dynamic/Wonderland/red_queen_club_bullet_artillery.txt",
    "data/dynamic/Wonderland/red_queen_diamond_bullet_shotgun.txt",
    "data/dynamic/Wonderland/red_queen_spade_bullet_direct_explosive.txt",
    "data/dynamic/Wonderland/red_queen_heart_bullet_homing.txt",
    "data/dynamic/Wonderland/red_queen_card_hearts.txt",
    "data/dynamic/Wonderland/red_queen_card_clubs.txt",
    "data/dynamic/Wonderland/red_queen_card_spades.txt",
    "data/dynamic/Wonderland/red_queen_card_diamonds.txt",
};
inline constexpr const char* kBossEffectFiles[] = {
    "data/dynamic/pervis_aoe.txt",
    "data/dynamic/Wonderland/rq_aoe.txt",
    "data/dynamic/dust_blast.txt",
    "data/dynamic/noggin_bullet_eggburster_hit_01.txt",
};
inline constexpr int kBossPlayerHitpoints = 1000;

inline std::vector<std::string>& bossConversations() {
    static std::vector<std::string> opened;
    return opened;
}

class BossTest : public CritterStoreTest {
protected:
    void SetUp() override {
        CritterStoreTest::SetUp();
        for (const char* file : kBossShotFiles) defineShot(file);
        for (const char* file : kBossEffectFiles) {
            const std::string t = CombatContent::baseOf(file);
            animation(t + "_anim", CombatContent::effectAnimationText(t));
            define(lowerCased(file), CombatContent::effectText(t));
        }
        myShots.clear();
        mySeenShots.clear();
        bossConversations().clear();
        setBossConversationOpener([](const char* file) { bossConversations().push_back(file); });
        gScreenFlipTarget = fixedZero;
        gCameraFocus = vec3Set(100_fx, 100_fx, fixedZero);
    }
    void TearDown() override {
        setBossConversationOpener(nullptr);
        gScreenFlipTarget = fixedZero;
        gPlayer = nullptr;
        CritterStoreTest::TearDown();
    }

    // Definition defaults registered under path (lower-cased, as the registry keys it).
    CritterDef* makeDef(const std::string& path) {
        myDefs.push_back(std::make_unique<CritterDef>());
        CritterDef* def = myDefs.back().get();
        setCritterDefDefaults(def);
        def->ai_move = kAiNoMove;
        def->ai_close_attack = kAiNoAttack;
        def->ai_range_attack = kAiNoAttack;
        def->diameter = fixedOne;
        def->movespeed = fixedOne;
        def->hitpoints = 10;
        def->armor = 10;
        registerCritterDef(lowerCased(path).c_str(), def);
        return def;
    }
    // An animation the definition can play: 4 frames at 10 a second, cue at its first frame.
    SpriteDef* addAnimation(CritterDef* def, const char* name, int frames = 4) {
        return addTestAnimation(mySprites, def, name, frames);
    }
    Critter* make(CritterDef* def, Fixed x, Fixed y) { return placeActiveCritter(def, x, y); }
    Critter* makePlayer(Fixed x, Fixed y) {
        CritterDef* def = makeDef("data/dynamic/cadbury.txt");
        def->hitpoints = kBossPlayerHitpoints;
        gPlayer = make(def, x, y);
        return gPlayer;
    }
    // A shot at path as the card has its monsters' shots.
    void defineShot(const char* path) {
        define(lowerCased(path), CombatContent::monsterShotText(CombatContent::baseOf(path)));
    }
    // Live critters made from the definition at path.
    static std::vector<Critter*> liveOf(const std::string& path) {
        std::vector<Critter*> out;
        const std::string key = lowerCased(path);
        for (Critter* c = gLiveCritterList; c; c = c->next)
            if (c->def && c->def->name && key == c->def->name) out.push_back(c);
        return out;
    }
    // Runs the timed events for ms of game time, 5 ms at a time.
    void runTimed(int32_t ms) {
        seeShots();
        for (int32_t t = 0; t < ms; t += 5) {
            gGameClock += 5;
            tickTimedEvents(5);
            seeShots();
        }
    }
    // The shots that came into play so far; the shots of one look in order of heading from the
    // highest, then of file and of where they stand (the critter list keeps the draw order only).
    const std::vector<BossShot>& shots() {
        seeShots();
        return myShots;
    }
    void forgetShots() {
        seeShots();
        myShots.clear();
    }
    std::vector<std::string> shotFiles() {
        std::vector<std::string> out;
        for (const BossShot& s : shots()) out.push_back(s.file);
        return out;
    }
    // The effect critters of file in play.
    static std::vector<Critter*> effectsOf(const char* file) { return CombatContent::liveOf(file); }
    // The live critters that killCritter has taken.
    static std::vector<Critter*> killed() {
        std::vector<Critter*> out;
        for (Critter* cr = gLiveCritterList; cr; cr = cr->next)
            if (cr->bDying) out.push_back(cr);
        return out;
    }
    static Fixed lostHitpoints(const Critter* c) { return fixedFromInt(c->def->hitpoints) - c->hitpoints; }
    static std::string lowerCased(std::string s) {
        lowerCaseAZ(s);
        return s;
    }

    std::vector<std::unique_ptr<CritterDef>> myDefs;
    std::vector<std::unique_ptr<SpriteDef>> mySprites;

private:
    void seeShots() {
        std::vector<Critter*> fresh;
        for (Critter* p = gLiveCritterList; p; p = p->next)
            if (p->firedBy && !mySeenShots.contains(p)) fresh.push_back(p);
        std::sort(fresh.begin(), fresh.end(), [](const Critter* a, const Critter* b) {
            if (a->facing.raw != b->facing.raw) return a->facing.raw > b->facing.raw;
            const std::string fa = a->def->name ? a->def->name : "", fb = b->def->name ? b->def->name : "";
            return std::tie(fa, a->myPos.y.raw, a->myPos.x.raw) < std::tie(fb, b->myPos.y.raw, b->myPos.x.raw);
        });
        for (Critter* p : fresh) {
            mySeenShots.insert(p);
            Critter* o = p->firedBy;
            const Vec3 own = vec3Add(o->velocity, o->steerVelocity);
            const double vx = fixedToFloat(p->velocity.x - own.x), vy = fixedToFloat(p->velocity.y - own.y);
            myShots.push_back({o, p->def->name ? p->def->name : "", p->facing,
                               fixedFromDouble(std::sqrt(vx * vx + vy * vy)), fixedToInt(p->lifeTimer),
                               p->myPos.x - o->myPos.x, p->myPos.y - o->myPos.y, p->myPos.z - o->myPos.z,
                               gGameClock, p});
        }
    }

    std::vector<BossShot> myShots;
    std::set<const Critter*> mySeenShots;
};

inline float fx(Fixed f) { return fixedToFloat(f); }
