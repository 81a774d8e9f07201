// A critter store for the bosses and death handlers: definitions made in code and registered under
// their (lower-case) paths, a player, the combat calls and conversations recorded, the generator
// scriptable. Shots, blasts and kills are recorded instead of run; kills end the critter's life.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "critters/ai_tick.h"
#include "critters/animation.h"
#include "critters/boss_common.h"
#include "critters/critter.h"
#include "critters/critter_store.h"
#include "critters/movement.h"
#include "critters/spell_effects.h"
#include "engine/critter_def.h"
#include "engine/definition_registry.h"
#include "engine/globals.h"
#include "engine/random.h"
#include "engine/sprite_def.h"
#include "tests/critters/critter_store_fixture.h"
#include "tests/support/critter_helpers.h"
#include "engine/timed_events.h"

struct BossShot {
    Critter* owner;
    std::string file;
    Fixed heading, speed;
    int32_t lifeMs;
    Fixed offsetX, offsetY, offsetZ, offsetScale;
    int32_t clock;
    Critter* made;
};
struct BossBlast {
    Critter* at;
    Fixed radius, damage, force;
    std::string file;
};
struct BossDamage {
    Critter* attacker;
    Critter* victim;
    Fixed extra;
};

class BossCombatRecorder : public SpellCombatServices {
public:
    Critter* explodeAtCritter(Critter* critter, Fixed radius, Fixed damage, Fixed force, const char* file) override {
        blasts.push_back({critter, radius, damage, force, file ? file : ""});
        return nullptr;
    }
    // A shot is a real critter when its definition is registered (so impulses and moves can be seen).
    Critter* fireProjectile(Critter* owner, const char* file, Fixed heading, Fixed speed, int32_t lifeMs, Fixed ox,
                            Fixed oy, Fixed oz, Fixed os) override {
        Critter* made = nullptr;
        if (file && findCritterDef(lowerCased(file).c_str())) {
            made = spawnCritter(file);
            if (made) placeCritterXY(made, owner->myPos.x, owner->myPos.y);
        }
        shots.push_back({owner, file ? file : "", heading, speed, lifeMs, ox, oy, oz, os, gGameClock, made});
        return made;
    }
    void killCritter(Critter* victim, Critter*) override {
        kills.push_back(victim);
        if (victim) victim->lifeTimer = kLifeExpireNext;
    }
    void damageCritter(Critter* attacker, Critter* victim, Fixed extra) override {
        damages.push_back({attacker, victim, extra});
    }
    std::vector<std::string> shotFiles() const {
        std::vector<std::string> out;
        for (const BossShot& s : shots) out.push_back(s.file);
        return out;
    }
    static std::string lowerCased(std::string s) {
        for (char& ch : s)
            if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
        return s;
    }

    std::vector<BossShot> shots;
    std::vector<BossBlast> blasts;
    std::vector<Critter*> kills;
    std::vector<BossDamage> damages;
};

inline std::vector<std::string>& bossConversations() {
    static std::vector<std::string> opened;
    return opened;
}

class BossTest : public CritterStoreTest {
protected:
    void SetUp() override {
        CritterStoreTest::SetUp();
        setSpellCombatServices(&combat);
        bossConversations().clear();
        setBossConversationOpener([](const char* file) { bossConversations().push_back(file); });
        gScreenFlipTarget = fixedZero;
        gCameraFocus = vec3Set(100_fx, 100_fx, fixedZero);
    }
    void TearDown() override {
        setSpellCombatServices(nullptr);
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
        registerCritterDef(BossCombatRecorder::lowerCased(path).c_str(), def);
        return def;
    }
    // An animation the definition can play: 4 frames at 10 a second, cue at its first frame.
    SpriteDef* addAnimation(CritterDef* def, const char* name, int frames = 4) {
        return addTestAnimation(mySprites, def, name, frames);
    }
    Critter* make(CritterDef* def, Fixed x, Fixed y) { return placeActiveCritter(def, x, y); }
    Critter* makePlayer(Fixed x, Fixed y) {
        gPlayer = make(makeDef("data/dynamic/cadbury.txt"), x, y);
        return gPlayer;
    }
    // Live critters made from the definition at path.
    static std::vector<Critter*> liveOf(const std::string& path) {
        std::vector<Critter*> out;
        const std::string key = BossCombatRecorder::lowerCased(path);
        for (Critter* c = gLiveCritterList; c; c = c->next)
            if (c->def && c->def->name && key == c->def->name) out.push_back(c);
        return out;
    }
    // Runs the timed events for ms of game time, 5 ms at a time.
    static void runTimed(int32_t ms) {
        for (int32_t t = 0; t < ms; t += 5) {
            gGameClock += 5;
            tickTimedEvents(5);
        }
    }

    BossCombatRecorder combat;
    std::vector<std::unique_ptr<CritterDef>> myDefs;
    std::vector<std::unique_ptr<SpriteDef>> mySprites;
};

inline float fx(Fixed f) { return fixedToFloat(f); }
