// A critter store with a player for the spell and weapon tests: definitions built in code and
// registered under their paths (so spawnCritter finds them), the avatar's shots and the spells'
// effects as the card has them, the game's own blast, projectile, kill and damage calls, the
// spell table and the shooting globals at their start. The shots that came into play are read
// back from the critter list.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <set>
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
#include "tests/support/combat_content.h"
#include "engine/timed_events.h"

// A shot as it came into play, read back from the critter: its heading, speed and life as fired,
// and where it stood from its owner.
struct ShotCall {
    Critter* critter;
    Critter* owner;
    std::string file;
    Fixed heading;
    Fixed speed;
    int32_t lifeMs;
    Fixed offsetX, offsetY;
    int32_t clock;  // gGameClock when it was seen
};

// The avatar's shot files and the effects the spells blast and hang on critters, as the card has
// them (each effect plays once and goes; nothing here plays animations, so they stay).
inline constexpr const char* kSpellShotFiles[] = {
    "data/dynamic/bolt.txt",     "data/dynamic/bolt_r.txt",     "data/dynamic/bolt_g.txt",
    "data/dynamic/bolt_b.txt",   "data/dynamic/shotbolt.txt",   "data/dynamic/homingbolt.txt",
    "data/dynamic/laserbolt.txt", "data/dynamic/my_shot.txt",
};
inline constexpr const char* kSpellEffectFiles[] = {
    "data/dynamic/sf.txt",
    "data/dynamic/woh.txt",
    "data/dynamic/lal.txt",
    "data/dynamic/tidal_shift.txt",
    "data/dynamic/flame_aspect_buff_aura.txt",
    "data/dynamic/frost_aspect_buff_aura.txt",
    "data/dynamic/water_aspect_buff_aura.txt",
    "data/dynamic/lightning_aspect_buff_aura.txt",
    "data/dynamic/metal_aspect_buff_aura.txt",
    "data/dynamic/cold_snap.txt",
    "data/dynamic/onice.txt",
    "data/dynamic/fire_shield.txt",
    "data/dynamic/onfire.txt",
    "data/dynamic/lightning_storm.txt",
    "data/dynamic/onlightning.txt",
    "data/dynamic/tornado.txt",
    "data/dynamic/healing_wind.txt",
    "data/dynamic/mondo_mana.txt",
    "data/dynamic/explosion_test.txt",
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
        for (const char* file : kSpellShotFiles)
            define(file, CombatContent::playerShotText(CombatContent::baseOf(file)));
        for (const char* file : kSpellEffectFiles) {
            const std::string t = CombatContent::baseOf(file);
            animation(t + "_anim", CombatContent::effectAnimationText(t));
            define(file, CombatContent::effectText(t));
        }
        myShots.clear();
        mySeenShots.clear();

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

    // The shots that came into play so far, the player's before the others' within one look,
    // each in order of heading from the highest (the critter list keeps the draw order only).
    const std::vector<ShotCall>& shots() {
        std::vector<Critter*> fresh;
        for (Critter* p = gLiveCritterList; p; p = p->next)
            if (p->firedBy && p->def && p->def->isbullet && !mySeenShots.contains(p)) fresh.push_back(p);
        std::sort(fresh.begin(), fresh.end(), [](const Critter* a, const Critter* b) {
            const bool pa = a->firedBy == gPlayer, pb = b->firedBy == gPlayer;
            if (pa != pb) return pa;
            return a->facing.raw > b->facing.raw;
        });
        for (Critter* p : fresh) {
            mySeenShots.insert(p);
            Critter* o = p->firedBy;
            const Vec3 own = vec3Add(o->velocity, o->steerVelocity);
            const double vx = fixedToFloat(p->velocity.x - own.x), vy = fixedToFloat(p->velocity.y - own.y);
            myShots.push_back({p, o, p->def->name ? p->def->name : "", p->facing,
                               fixedFromDouble(std::sqrt(vx * vx + vy * vy)), fixedToInt(p->lifeTimer),
                               p->myPos.x - o->myPos.x, p->myPos.y - o->myPos.y, gGameClock});
        }
        return myShots;
    }
    // Forgets the shots seen so far; later looks report only newer ones.
    void forgetShots() {
        shots();
        myShots.clear();
    }
    // The effect critters of file in play.
    static std::vector<Critter*> effectsOf(const char* file) { return CombatContent::liveOf(file); }
    // Hit points the critter has lost since it came into play.
    static Fixed lostHitpoints(const Critter* c) { return fixedFromInt(c->def->hitpoints) - c->hitpoints; }
    // The live critters that killCritter has taken.
    static std::vector<Critter*> dying() {
        std::vector<Critter*> out;
        for (Critter* cr = gLiveCritterList; cr; cr = cr->next)
            if (cr->bDying) out.push_back(cr);
        return out;
    }

    CritterDef* playerDef = nullptr;
    Critter* player = nullptr;
    bool spaceHeld = false;

private:
    std::vector<std::unique_ptr<CritterDef>> myDefs;
    std::vector<ShotCall> myShots;
    std::set<const Critter*> mySeenShots;
};
