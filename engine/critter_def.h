// Critter definitions: the keyword text every game object is made from, and CritterDef, the record
// it is parsed into once and kept for the whole run. Also the behaviour and death-handler names.
#pragma once

#include "engine/globals.h"

#include <cstdint>
#include <functional>
#include <string_view>

#include "engine/fixed.h"
#include "engine/sprite_def.h"

struct Critter;

// Behaviour number: 1 to 51 movement, 52 to 99 attack; dispatched by the AI tick.
using AiId = int32_t;
inline constexpr AiId kAiNoMove = 1;     // ai_nomove
inline constexpr AiId kAiNoAttack = 52;  // ai_noattack

struct AiName {
    const char* name;
    AiId id;
};
// In the order the names are tried: the first one found anywhere in a value wins.
extern const AiName AiNameTable[98];

using DeathHandler = void (*)(Critter* critter, int32_t code);
struct DeathHandlerRow {
    char name[64];
    DeathHandler handler;
};
// 40 rows and an empty one that ends the table; defined beside the handlers
// (critters/death_handlers.cpp).
extern const DeathHandlerRow DeathHandlerTable[41];

inline constexpr int kSpriteBucketCount = 16;

struct CritterDef {
    CritterDef* nextSpriteSet = nullptr;  // gSpriteSets, newest first
    SpriteDef* spriteBuckets[kSpriteBucketCount] = {};
    CritterDef* nextInRegistry = nullptr;
    CritterDef* child = nullptr;
    SpriteDef* mainSprite = nullptr;  // "default", or the "run" animation when there is one
    // Definition files of effects and missiles, sound base names; strings of the arena.
    char* animOnSpawn = nullptr;
    char* animOnHit = nullptr;
    char* animOnDestroyed = nullptr;
    char* name = nullptr;  // the file name, lower case
    char* rightMissile = nullptr;
    char* leftMissile = nullptr;
    char* myChild = nullptr;
    char* missile = nullptr;
    char* animMissileTrail = nullptr;
    char* spawnSound = nullptr;
    char* shootSound = nullptr;
    char* meleeSound = nullptr;
    char* deathSound = nullptr;
    char* hitSound = nullptr;
    uint8_t precached = 0;  // pinned: keeps its textures over a level change
    // Given at the first parse and kept: the fixed order of definitions that orders critters of
    // equal sprite height (a later definition first), the same in every run wherever the records
    // lie in memory. 0 only in definitions never parsed.
    uint32_t parseNumber = 0;

    uint8_t hasrandomrotation : 1 = 0;
    uint8_t hasFlicker : 1 = 0;
    uint8_t smooth_turning : 1 = 0;
    uint8_t bFadeOutCritterOnAnimComplete : 1 = 0;
    uint8_t playAnimOnSuicide : 1 = 0;
    uint8_t spawnSoundLoop : 1 = 0;
    uint8_t spawnSoundSpam : 1 = 0;
    uint8_t deathSoundSpam : 1 = 0;

    uint8_t forwardShield : 1 = 0;
    uint8_t hasRightWeapon : 1 = 0;
    uint8_t hasLeftWeapon : 1 = 0;
    uint8_t isTrackingAvatar : 1 = 0;
    uint8_t isAlwaysTrackingAvatar : 1 = 0;
    uint8_t isAlwaysShooting : 1 = 0;
    uint8_t generateAtRand : 1 = 0;
    uint8_t rightIsTrajectoryOnTarget : 1 = 0;

    uint8_t leftIsTrajectoryOnTarget : 1 = 0;
    uint8_t isStatic : 1 = 0;
    uint8_t isboss : 1 = 0;
    uint8_t isbullet : 1 = 0;
    uint8_t hasmissiletrail : 1 = 0;
    uint8_t isexplosive : 1 = 0;
    uint8_t ischild : 1 = 0;
    uint8_t ispersistentaoe : 1 = 0;

    uint8_t isexpanding : 1 = 0;
    uint8_t isdoor : 1 = 0;
    uint8_t fireProof : 1 = 0;
    uint8_t invulnerable : 1 = 0;
    uint8_t ethereal : 1 = 0;
    uint8_t bulletproof : 1 = 0;
    uint8_t wallwalker : 1 = 0;
    uint8_t moveWhenShooting : 1 = 0;

    uint8_t isnonmoveable : 1 = 0;
    uint8_t ignoresforce : 1 = 0;
    uint8_t ignoresbulletForce : 1 = 0;

    AiId ai_move = 0;
    AiId ai_close_attack = 0;
    AiId ai_range_attack = 0;
    DeathHandler deathhandler = nullptr;

    uint8_t rightWeaponBurst = 0, leftWeaponBurst = 0, auto_key = 0, spellEffectOnTouchPC = 0,
            spellEffectOnTouchNPC = 0, lootDropPercentage = 0, lootDropQuantity = 0, healthDropPercentage = 0,
            healthDropQuantity = 0, spellDropPercentage = 0, spellDropType = 0, weaponDropPercentage = 0,
            weaponDropType = 0, randomWeaponDropPercentage = 0, effectBurst = 0, armor = 0, snakeLength = 0;

    int16_t creaturesGenerated = 0, spread = 0, rightWeaponBulletLife = 0, leftWeaponBulletLife = 0,
            rightWeaponBTempo = 0, leftWeaponBTempo = 0, hitpoints = 0, mana = 0, bulletlife = 0;
    uint16_t damagenpc = 0, damagepc = 0, moveDelay = 0, effectDelay = 0, reloadtime = 0, effectBTempo = 0;

    Fixed diameter, sizeOfAnim_On_Spawn, sizeOfAnimOnHit, sizeOfAnimOnDestroyed, upwardForceOnSpawn,
        upwardForceOnAttack, timeToPhaseIn, timeToPhaseOut, flash_Size, flash_R, flash_B, flash_G, rate_of_turning,
        weave_freq, weave_amp, leadTargetConstant, leadTargetRandom, attackAIBound, senserange, defendrange,
        moveWhenClose, moveWhenFar, lifetime, spreadAngle, rightWeaponAngle, leftWeaponAngle, rightWeaponHypotenuse,
        leftWeaponHypotenuse, rightWeaponBulletSpeed, leftWeaponBulletSpeed, rightWeaponOffsetX, rightWeaponOffsetY,
        leftWeaponOffsetX, leftWeaponOffsetY, rightWeaponBRandom, leftWeaponBRandom, movespeed, mass,
        collisionradius, friction, elasticity, gravityoverride, runrange, shootrange, ambushrange, effectRadius,
        effectForce, effectDamage, effectCharge, effectBRandom, bulletspeed, bulletOffsetDistance,
        aoeOffsetDistance, aoeOffsetX, aoeOffsetY, bulletOffsetX, bulletOffsetY, bulletOffsetZ, bulletUpwardForce;
};

// Every parsed definition, child definitions included, newest first.
extern CritterDef* gSpriteSets;

// The avatar's weapons, written by whichever definition names them. The files fall back to the
// default with every parse; delays and speeds keep the last values given.
// gPlayerWeaponDelay and gPlayerBulletSpeed start in engine/globals.h.
extern char gPlayerWeaponFile[kPlayerWeaponCount][256];
inline constexpr const char* kDefaultPlayerWeaponFile = "data/dynamic/shotbolt.txt";

// The defaults of every key; also resets the five player weapon files.
void setCritterDefDefaults(CritterDef* def);

// Reads the key's string value and sets field to the first table name found in it (any case). An
// empty value, no hit or an absent key leave the field as it was.
void lookupAiName(AiId& field, std::string_view key, std::string_view text);
void lookupDeathHandler(DeathHandler& field, std::string_view key, const DeathHandlerRow* table,
                        std::string_view text);

// Loads the sprite of one "anim" line; null when its file is missing. The game reads the file from
// the card; tests and fuzzers hand in texts of their own.
using AnimationLoader =
    std::function<SpriteDef*(const char* name, const char* path, SpriteDef* parent, CritterDef* owner)>;

// Parses one definition text into def (the text stops at its first 0 byte). sourceName names the
// file in fatal messages. Definitions are added to gSpriteSets; their sprites to def's hash.
CritterDef* parseCritterDef(CritterDef* def, std::string_view text, const char* sourceName,
                            const AnimationLoader& loadAnimation);
// The same, with the animation files read from the card (loadSpriteDef).
CritterDef* parseCritterDef(CritterDef* def, std::string_view text, const char* sourceName);

// The first line beginning with "child" (any case) splits a definition text in two: the parent
// ends 4 characters into the "\nchild" marker, the child begins 5 characters into it.
struct DefinitionParts {
    std::string_view parent;
    std::string_view child;
    bool hasChild = false;
};
DefinitionParts splitChildText(std::string_view text);

// The definition file at path read and parsed, its child first; "link file" aliases followed (at
// most a few deep, so a cycle ends as a missing file). Null when the file is missing; an empty file
// is fatal. Nothing is registered or precached here.
CritterDef* loadCritterDefFile(const char* path);

// The sprite hash of a definition: bucket = sum of the name's bytes as signed 8-bit values, mod 16.
void addSpriteDef(CritterDef* def, SpriteDef* sprite);
SpriteDef* findSpriteDef(const CritterDef* def, const char* name);
