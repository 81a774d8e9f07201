// A critter store with a player for the spell and weapon tests: definitions built in code and
// registered under their paths (so spawnCritter finds them), a recorder in place of the blast,
// projectile, kill and damage calls, the spell table and the shooting globals at their start.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "critters/critter.h"
#include "critters/critter_store.h"
#include "critters/player_weapons.h"
#include "critters/spell_effects.h"
#include "critters/spell_table.h"
#include "engine/critter_def.h"
#include "engine/definition_registry.h"
#include "engine/globals.h"
#include "engine/input.h"
#include "engine/lighting.h"
#include "engine/random.h"
#include "game/frame.h"
#include "platform/keyboard_state.h"
#include "tests/critters/critter_store_fixture.h"
#include "engine/timed_events.h"

struct BlastCall {
    Critter* at;
    Fixed radius;
    std::string file;
    Critter* effect;
};
struct ShotCall {
    Critter* owner;
    std::string file;
    Fixed heading;
    Fixed speed;
    int32_t lifeMs;
    Fixed offsetX, offsetY;
    int32_t clock;  // gGameClock when fired
};
struct DamageCall {
    Critter* attacker;
    Critter* victim;
    Fixed extra;
};

// Blasts leave an ethereal effect critter, as the game's effect definitions do, so that the aura
// links can be seen; kills end the critter's life the way the game's do.
class RecordingCombat : public SpellCombatServices {
public:
    Critter* explodeAtCritter(Critter* critter, Fixed radius, Fixed, Fixed, const char* file) override {
        Critter* effect = effectDef ? spawnCritterFromDef(effectDef) : nullptr;
        if (effect) placeCritterXY(effect, critter->myPos.x, critter->myPos.y);
        blasts.push_back({critter, radius, file, effect});
        return effect;
    }
    Critter* fireProjectile(Critter* owner, const char* file, Fixed heading, Fixed speed, int32_t lifeMs, Fixed ox,
                            Fixed oy, Fixed, Fixed) override {
        shots.push_back({owner, file, heading, speed, lifeMs, ox, oy, gGameClock});
        return nullptr;
    }
    void killCritter(Critter* victim, Critter*) override {
        kills.push_back(victim);
        if (victim) victim->lifeTimer = kLifeExpireNext;
    }
    void damageCritter(Critter* attacker, Critter* victim, Fixed extra) override {
        damages.push_back({attacker, victim, extra});
    }
    std::vector<std::string> blastFiles() const {
        std::vector<std::string> out;
        for (const BlastCall& b : blasts) out.push_back(b.file);
        return out;
    }

    CritterDef* effectDef = nullptr;
    std::vector<BlastCall> blasts;
    std::vector<ShotCall> shots;
    std::vector<Critter*> kills;
    std::vector<DamageCall> damages;
};

class SpellTest : public CritterStoreTest {
protected:
    void SetUp() override {
        CritterStoreTest::SetUp();
        resetSpellTable();
        clearLightFlashes();
        gDifficulty = 2;
        for (int k = 0; k < kPlayerWeaponCount; ++k) {
            gPlayerWeaponDelay[k] = 1000;
            gPlayerBulletSpeed[k] = 35;
        }
        for (int& c : gAvatarLightColour) c = 255;
        gShootLeft = gShootRight = gShootUp = gShootDown = 0;
        gScreenFlip = fixedZero;
        gShotCooldown = 0;
        gRapidBoltColour = 0;
        setHostKeyHeldOverride([this](int32_t key) { return key == 32 && spaceHeld; });
        combat.effectDef = makeDef("data/dynamic/test_effect.txt");
        combat.effectDef->ethereal = 1;
        setSpellCombatServices(&combat);

        playerDef = makeDef("data/dynamic/cadbury.txt");
        playerDef->hitpoints = 20;
        playerDef->mana = 30;
        playerDef->armor = 10;
        playerDef->movespeed = 2.0_fx;
        playerDef->diameter = 1.5_fx;
        player = spawnCritterFromDef(playerDef);
        placeCritterXY(player, 100_fx, 100_fx);
        gPlayer = player;
        player->mana = 30_fx;
        player->hitpoints = 10_fx;
    }
    void TearDown() override {
        setSpellCombatServices(nullptr);
        setHostKeyHeldOverride(nullptr);
        resetSpellTable();
        clearLightFlashes();
        CritterStoreTest::TearDown();
        gDifficulty = 2;
        gScreenFlip = fixedZero;
        gShotCooldown = 0;
        gShootLeft = gShootRight = gShootUp = gShootDown = 0;
    }

    // Definition defaults, registered under path.
    CritterDef* makeDef(const char* path) {
        myDefs.push_back(std::make_unique<CritterDef>());
        CritterDef* def = myDefs.back().get();
        setCritterDefDefaults(def);
        def->ai_move = kAiNoMove;
        def->ai_close_attack = kAiNoAttack;
        def->ai_range_attack = kAiNoAttack;
        def->diameter = fixedOne;
        def->movespeed = fixedOne;
        def->rate_of_turning = fixedOne;
        def->friction = 0.3_fx;
        def->hitpoints = 10;
        def->armor = 10;
        registerCritterDef(path, def);
        return def;
    }
    // A monster that hurts the player, at (x, y) from the player's position.
    Critter* monsterAt(Fixed dx, Fixed dy, const char* path = "data/dynamic/monster.txt") {
        CritterDef* def = findCritterDef(path);
        if (!def) {
            def = makeDef(path);
            def->damagepc = 5;
        }
        Critter* cr = spawnCritterFromDef(def);
        placeCritterXY(cr, player->myPos.x + dx, player->myPos.y + dy);
        return cr;
    }
    void learnEverything() {
        for (SpellDef& s : gSpellTable) s.learned = 1;
    }
    // The live critters that follow host as an effect.
    std::vector<Critter*> effectsOn(const Critter* host) const {
        std::vector<Critter*> out;
        for (Critter* cr = gLiveCritterList; cr; cr = cr->next)
            if (cr->attachedTo == host) out.push_back(cr);
        return out;
    }

    RecordingCombat combat;
    CritterDef* playerDef = nullptr;
    Critter* player = nullptr;
    bool spaceHeld = false;

private:
    std::vector<std::unique_ptr<CritterDef>> myDefs;
};
