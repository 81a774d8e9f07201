// A flat-world AI fixture whose combat calls (shots, damage, kills, blasts, explosions, sounds) are
// written down instead of carried out, with the game clock they came at, and a frame loop that
// runs the timed events, the AI tick and the animations of one critter as the game frame does.
#pragma once

#include <cmath>
#include <string>
#include <vector>

#include "critters/animation.h"
#include "critters/attack_behaviours.h"
#include "engine/lighting.h"
#include "tests/critters/ai_fixture.h"

struct CombatRecord {
    struct Shot {
        const Critter* owner;
        std::string file;
        float heading, speed;
        int32_t lifeMs;
        float ox, oy, oz, scale;
        int32_t at;  // gGameClock
    };
    struct Hit {
        const Critter* attacker;
        const Critter* victim;
        float extra;
    };
    struct Blast {  // explodeAtCritter
        const Critter* at;
        float radius, damage, force;
        std::string file;
    };
    struct Explosion {  // spawnExplosion
        Vec3 position, velocity;
        float facing, radius, damage, force;
        std::string file;
    };
    std::vector<Shot> shots;
    std::vector<Hit> hits;
    std::vector<const Critter*> kills;
    std::vector<Blast> blasts;
    std::vector<Explosion> explosions;
    std::vector<std::string> sounds;
    Critter* projectile = nullptr;  // what fireProjectile hands back (null: no shot critter)
};

inline CombatRecord* gCombatRecord = nullptr;

inline std::string nameOf(const char* s) { return s ? s : ""; }

inline void installCombatRecord(CombatRecord* record) {
    gCombatRecord = record;
    gAttackServices.fireProjectile = [](Critter* owner, const char* file, Fixed heading, Fixed speed, int32_t lifeMs,
                                        Fixed ox, Fixed oy, Fixed oz, Fixed scale) -> Critter* {
        gCombatRecord->shots.push_back({owner, nameOf(file), toFloat(heading), toFloat(speed), lifeMs, toFloat(ox),
                                        toFloat(oy), toFloat(oz), toFloat(scale), gGameClock});
        return gCombatRecord->projectile;
    };
    gAttackServices.damageCritter = [](Critter* attacker, Critter* victim, Fixed extra) {
        gCombatRecord->hits.push_back({attacker, victim, toFloat(extra)});
    };
    gAttackServices.killCritter = [](Critter* critter, Critter*) { gCombatRecord->kills.push_back(critter); };
    gAttackServices.explodeAtCritter = [](Critter* c, Fixed radius, Fixed damage, Fixed force,
                                          const char* file) -> Critter* {
        gCombatRecord->blasts.push_back({c, toFloat(radius), toFloat(damage), toFloat(force), nameOf(file)});
        return nullptr;
    };
    gAttackServices.spawnExplosion = [](Vec3 position, Vec3 velocity, Fixed facing, Fixed radius, Fixed damage,
                                        Fixed force, const char* file) -> Critter* {
        gCombatRecord->explosions.push_back(
            {position, velocity, toFloat(facing), toFloat(radius), toFloat(damage), toFloat(force), nameOf(file)});
        return nullptr;
    };
    gAttackServices.playSoundVariant = [](const Vec3&, const char* base) { gCombatRecord->sounds.push_back(base); };
}

class CombatFixture : public AiFixture {
protected:
    void SetUp() override {
        AiFixture::SetUp();
        myWorld.fill(defaultMapTile());
        record = CombatRecord{};
        installCombatRecord(&record);
        clearLightFlashes();
    }
    void TearDown() override {
        resetAttackServices();
        gCombatRecord = nullptr;
        clearLightFlashes();
        AiFixture::TearDown();
    }

public:
    // The frame's order for one critter: the clock, the timed events, the AI tick, the animations.
    void frame(Critter* c, int32_t ms) {
        gGameClock += ms;
        tickTimedEvents(ms);
        runCritterAI(c, ms);
        advanceCritterAnimations(c, ms);
    }
    // One decision's worth of game time in one frame.
    void decide(Critter* c) { frame(c, kAiDecisionMs); }
    void decide(Critter* c, int n) {
        for (int i = 0; i < n; ++i) decide(c);
    }
    // ms of play in 10 ms frames.
    void play(Critter* c, int32_t ms) {
        for (int32_t t = 0; t < ms; t += 10) frame(c, 10);
    }
    // Both attack slots, so the behaviour runs at any distance.
    static void attackWith(CritterDef& d, AiId id) {
        d.ai_close_attack = id;
        d.ai_range_attack = id;
    }
    // The drawn and the target facing both at `radians`.
    static void faceNow(Critter* c, Fixed radians) {
        c->facing = radians;
        c->aim = radians;
        c->lowerLayer.heading = radians;
        c->upperLayer.heading = radians;
    }
    // An upper layer (a child definition with a default sprite) for def.
    CritterDef* addUpperLayer(CritterDef* def) {
        CritterDef* child = makeDef(kAiNoMove);
        child->mainSprite = addAnimation(child, "default");
        def->child = child;
        return child;
    }

    CombatRecord record;
};

// The heading that looks along (dx, dy), as a float.
inline float headingAlong(float dx, float dy) {
    return static_cast<float>(-0.78539816 - std::atan2(static_cast<double>(dx), static_cast<double>(dy)));
}
