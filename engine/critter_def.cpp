/*
 * Turns the keyword text of a critter definition file into a CritterDef. loadCritterDefFile
 * follows link files, cuts the text at its child marker and parses both halves. parseCritterDef
 * puts the definition on the gSpriteSets list, clears it, sets defaults, reads the keys over them,
 * and last builds the default sprite and the named animations; each step overwrites or relies on
 * an earlier one, so the order has to stay. Besides the definition, a parse also writes the player
 * weapon tables, which all definitions share.
 */
#include "engine/critter_def.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "engine/keyword_text.h"
#include "platform/exit_hook.h"

CritterDef* gSpriteSets = nullptr;
char gPlayerWeaponFile[kPlayerWeaponCount][256] = {};

// Rows are found by name and not by position, so they need not be sorted by id. The id beside a
// name is what ends up in the definition.
const AiName AiNameTable[98] = {
    {"ai_melee", 54}, {"ai_beacon", 53}, {"ai_shooter", 55}, {"ai_spiral_shot", 57}, {"ai_wave_shot", 58},
    {"ai_bazooka", 59}, {"ai_build_to_shooter", 60}, {"ai_build_to_aoe", 61}, {"ai_build_to_ranged_aoe", 62},
    {"ai_aoe", 63}, {"ai_build_to_charge", 64}, {"ai_charge", 65}, {"ai_build_to_ranged_charge", 66}, {"ai_cone", 67},
    {"ai_explosives", 68}, {"ai_generator", 69}, {"ai_lock_on", 70}, {"ai_multi_shot", 71}, {"ai_multiply", 72},
    {"ai_shield", 73}, {"ai_noattack", 52}, {"ai_suicide", 56}, {"ai_reindeer", 75}, {"ai_cyber_reindeer", 74},
    {"ai_jack", 76}, {"ai_pervisattack", 78}, {"ai_adolf", 77}, {"ai_1_fred209", 79}, {"ai_2_fred209", 80},
    {"ai_bigmotherattack", 81}, {"ai_motherBeacon", 82}, {"ai_santa_stage1", 83}, {"ai_santa_stage2", 84},
    {"ai_santa_stage3", 85}, {"ai_cheshire_attack", 86}, {"ai_cheshire_paw", 87}, {"ai_red_queen_stage1", 88},
    {"ai_red_queen_stage2", 89}, {"ai_red_queen_stage3", 90}, {"ai_red_queen_shrink", 91}, {"ai_noggin_attack", 92},
    {"ai_tentacle_1_attack", 93}, {"ai_tentacle_2_attack", 94}, {"ai_tentacle_3_attack", 95},
    {"ai_tentacle_4_attack", 96}, {"ai_tentacle_5_attack", 97}, {"ai_tentacle_6_attack", 98},
    {"ai_tentacle_7_attack", 99}, {"ai_stationary", 9}, {"ai_avatarnodes", 7}, {"ai_piston", 5},
    {"ai_homingmissile", 2}, {"ai_fish", 4}, {"ai_bumper", 6}, {"ai_door_hinge", 29}, {"ai_door_slide", 30},
    {"ai_forcefield_1key", 31}, {"ai_forcefield_2key", 32}, {"ai_forcefield_4key", 33}, {"ai_manadust", 8},
    {"ai_snake", 3}, {"ai_wander", 17}, {"ai_robbie", 10}, {"ai_intercept", 11}, {"ai_erratic", 12},
    {"ai_patrol", 13}, {"ai_defend", 15}, {"ai_defplayer", 16}, {"ai_ambush", 18}, {"ai_teleport", 19},
    {"ai_delayedteleport", 20}, {"ai_dive_reindeer", 24}, {"ai_nc_white_rabbit", 26}, {"ai_nc_jerry", 27},
    {"ai_strafe_cyber_reindeer", 23}, {"ai_dive_adolf", 25}, {"ai_distance", 21}, {"ai_circle_strafe", 22},
    {"ai_pervismove", 28}, {"ai_nomove", 1}, {"ai_santa_move_stage1", 34}, {"ai_santa_move_stage2", 35},
    {"ai_santa_move_stage3", 36}, {"ai_santa_arm_move", 37}, {"ai_cheshire_move", 38},
    {"ai_red_queen_move_stage1", 39}, {"ai_red_queen_move_stage2", 40}, {"ai_red_queen_move_stage3", 41},
    {"ai_red_queen_move_shrink", 42}, {"ai_tentacle_1_move", 43}, {"ai_tentacle_2_move", 44},
    {"ai_tentacle_3_move", 45}, {"ai_tentacle_4_move", 46}, {"ai_tentacle_5_move", 47}, {"ai_tentacle_6_move", 48},
    {"ai_tentacle_7_move", 49}, {"ai_alien_egg", 50}, {"ai_noggin_move", 51},
};

namespace {

uint32_t gDefinitionsParsed = 0;

// "link file" aliases may chain; a cycle ends here as a missing file.
constexpr int kMaxLinkDepth = 8;
constexpr std::string_view kAnimationFolder = "data/dynamic/animDefs/";

// Two words after "anim ", read as "%255s %255s" would: blanks skipped, at most 255 characters a
// word (a longer word goes on as the next one).
void readWord(std::string_view& rest, char (&word)[256]) {
    // Line breaks count as blanks, so the two words of an entry need not stand on the same line.
    size_t i = 0;
    while (i < rest.size() && (rest[i] == ' ' || (rest[i] >= '\t' && rest[i] <= '\r'))) ++i;
    size_t n = 0;
    while (i + n < rest.size() && n < 255 && !(rest[i + n] == ' ' || (rest[i + n] >= '\t' && rest[i + n] <= '\r')))
        ++n;
    std::memcpy(word, rest.data() + i, n);
    // At most 255 characters were copied, so the zero always fits.
    word[n] = 0;
    rest.remove_prefix(i + n);
}

void readAnimations(CritterDef* def, std::string_view text, const char* sourceName,
                    const AnimationLoader& loadAnimation) {
    constexpr std::string_view kAnimKey = "anim ";
    size_t from = 0;
    for (;;) {
        size_t at = findKeyword(text.substr(from), kAnimKey);
        if (at == kKeyNotFound) return;
        at += from;
        from = at + 1;  // each line is read once: the next search starts past its first letter
        std::string_view rest = text.substr(at + kAnimKey.size());
        char name[256];
        char file[256];
        readWord(rest, name);
        readWord(rest, file);
        // Room for the folder, a file word of up to 255 characters, ".txt" and the closing zero.
        // The word "walk" gives data/dynamic/animDefs/walk.txt.
        char path[kAnimationFolder.size() + 256 + 5];
        std::snprintf(path, sizeof path, "%.*s%s.txt", static_cast<int>(kAnimationFolder.size()),
                      kAnimationFolder.data(), file);
        SpriteDef* sprite = loadAnimation(name, path, def->mainSprite, def);
        if (!sprite) fatalError("%s: Animation Missing!", sourceName);
        addSpriteDef(def, sprite);
        // From here on the loader gets the run sprite as the main sprite, so animations listed
        // before "run" are loaded with the default one and those after it with this one.
        if (std::strcmp(name, "run") == 0) def->mainSprite = sprite;
    }
}

// Clears by assigning a fresh CritterDef over the old one, after copying across the members that
// must survive. A new pointer or string member that has to outlive the clearing needs a line here.
// The sprite buckets are not carried over.
void zeroNumericFields(CritterDef* def) {
    CritterDef zero;
    // Everything but the links, sprites and strings: those are the caller's or set below.
    zero.nextSpriteSet = def->nextSpriteSet;
    zero.nextInRegistry = def->nextInRegistry;
    zero.child = def->child;
    zero.mainSprite = def->mainSprite;
    zero.animOnSpawn = def->animOnSpawn;
    zero.animOnHit = def->animOnHit;
    zero.animOnDestroyed = def->animOnDestroyed;
    zero.name = def->name;
    zero.rightMissile = def->rightMissile;
    zero.leftMissile = def->leftMissile;
    zero.myChild = def->myChild;
    zero.missile = def->missile;
    zero.animMissileTrail = def->animMissileTrail;
    zero.spawnSound = def->spawnSound;
    zero.shootSound = def->shootSound;
    zero.meleeSound = def->meleeSound;
    zero.deathSound = def->deathSound;
    zero.hitSound = def->hitSound;
    zero.deathhandler = def->deathhandler;
    // Kept so that a definition that already has a number does not get a second one.
    zero.parseNumber = def->parseNumber;
    *def = zero;
}

CritterDef* loadLinked(const char* path, int depth) {
    // depth starts at 0, so eight links after the first file still load, and a ninth gives null
    // before its file is opened.
    if (depth > kMaxLinkDepth) return nullptr;
    KeywordFileText file;
    if (!readKeywordFile(path, file)) return nullptr;
    // A file that cannot be read gives the caller null, but one that is there and empty is a fatal
    // error.
    if (file.length == 0) fatalError("%s: textToParse[0] != 0", path);
    char link[kKeyStringMax + 1] = {};
    // Looked for in the whole text before the child is split off. When a target is named, the rest
    // of this file is ignored.
    if (readStringKey(link, "link file", file.view()) && link[0] != 0) return loadLinked(link, depth + 1);
    DefinitionParts parts = splitChildText(file.view());
    // The child is parsed before the parent, so the parent ends up ahead of it on the gSpriteSets
    // list, and the parent's player weapon files are the ones that remain.
    CritterDef* child = parts.hasChild ? parseCritterDef(new CritterDef, parts.child, path) : nullptr;
    CritterDef* parent = parseCritterDef(new CritterDef, parts.parent, path);
    parent->child = child;
    return parent;
}

int spriteBucket(const char* name) {
    int sum = 0;
    // Bytes from 0x80 up count as negative, 0xE9 as -23 for instance, so the sum and its remainder
    // can fall below 0. The last line moves such a remainder back into the range of the buckets.
    for (const char* p = name; *p; ++p) sum += static_cast<int8_t>(*p);
    int b = sum % kSpriteBucketCount;
    return b < 0 ? b + kSpriteBucketCount : b;
}

}  // namespace

// Gives values only to the fields whose default is not 0; the others rely on zeroNumericFields
// having run before.
void setCritterDefDefaults(CritterDef* def) {
    def->leadTargetRandom = 1.0_fx;
    def->hitpoints = 1;
    def->armor = 100;
    def->snakeLength = 8;
    def->mass = 5.0_fx;
    def->friction = 0.3_fx;
    def->elasticity = 0.9_fx;
    def->movespeed = 1.0_fx;
    def->gravityoverride = 1.0_fx;
    def->hasrandomrotation = 1;
    def->rate_of_turning = 1.0_fx;
    def->moveWhenClose = 4.0_fx;
    def->moveWhenFar = 12.0_fx;
    def->runrange = 6.0_fx;
    def->defendrange = 6.0_fx;
    def->shootrange = 8.0_fx;
    def->ambushrange = 2.0_fx;
    def->isTrackingAvatar = 1;
    def->bulletspeed = 35.0_fx;
    def->bulletOffsetDistance = 0.05_fx;
    def->bulletUpwardForce = -1.0_fx;
    def->moveDelay = 2000;
    def->effectDelay = 500;
    def->effectRadius = 2.0_fx;
    def->effectForce = 1.0_fx;
    def->effectDamage = 1.0_fx;
    def->effectCharge = 100.0_fx;
    def->effectBRandom = 0.01_fx;
    def->bulletlife = 800;
    def->reloadtime = 1000;
    def->creaturesGenerated = 1;
    def->sizeOfAnim_On_Spawn = -1.0_fx;
    def->sizeOfAnimOnHit = -1.0_fx;
    def->sizeOfAnimOnDestroyed = -1.0_fx;
    def->spread = 1;
    def->rightWeaponHypotenuse = 1.0_fx;
    def->leftWeaponHypotenuse = 1.0_fx;
    def->rightWeaponBRandom = 0.01_fx;
    def->leftWeaponBRandom = 0.01_fx;
    def->rightWeaponBulletSpeed = 35.0_fx;
    def->leftWeaponBulletSpeed = 35.0_fx;
    def->rightWeaponBulletLife = 800;
    def->leftWeaponBulletLife = 800;
    def->senserange = 4.0_fx;
    def->attackAIBound = 2.0_fx;
    def->ai_move = kAiNoMove;
    def->ai_close_attack = kAiNoAttack;
    def->ai_range_attack = kAiNoAttack;
    // These names are shared, not part of def: each parse puts them all back to the default file,
    // so afterwards they reflect the definition parsed last.
    for (auto& file : gPlayerWeaponFile) {
        std::strncpy(file, kDefaultPlayerWeaponFile, sizeof file - 1);
        file[sizeof file - 1] = 0;
    }
}

// Leaves field as it was when the key is missing, its value is empty or no row fits, so the
// caller's default stands.
void lookupAiName(AiId& field, std::string_view key, std::string_view text) {
    char value[kKeyStringMax + 1] = {};
    if (!readStringKey(value, key, text) || value[0] == 0) return;
    for (const AiName& row : AiNameTable) {
        // The row's name is searched for inside the value, so extra text around it does no harm.
        // The first row that fits wins, so a name that begins another name would have to come
        // after it.
        if (findKeyword(value, row.name) != kKeyNotFound) {
            field = row.id;
            return;
        }
    }
}

void lookupDeathHandler(DeathHandler& field, std::string_view key, const DeathHandlerRow* table,
                        std::string_view text) {
    char value[kKeyStringMax + 1] = {};
    if (!readStringKey(value, key, text) || value[0] == 0) return;
    // The table ends at a row with an empty name; without that row the loop would run past the
    // end.
    for (const DeathHandlerRow* row = table; row->name[0] != 0; ++row) {
        // strnlen bounds the length, so a name that fills its whole array without a closing zero
        // is still read correctly.
        if (findKeyword(value, std::string_view(row->name, strnlen(row->name, sizeof row->name))) != kKeyNotFound) {
            field = row->handler;
            return;
        }
    }
}

// Keys are read in this order; each field has the name of its key.
#define NUMBER_KEY(field) readIntKey(def->field, #field, text)
#define FIXED_KEY(field) readFixedKey(def->field, #field, text)
#define TEXT_KEY(field) readArenaString(def->field, #field, text)
// A missing flag leaves the field alone, while a present one can also turn it off. That matters
// for hasrandomrotation and isTrackingAvatar, which start at 1.
#define FLAG_KEY(field)                                     \
    do {                                                    \
        if (auto on = readFlagKey(#field, text)) def->field = *on ? 1 : 0; \
    } while (0)

CritterDef* parseCritterDef(CritterDef* def, std::string_view text, const char* sourceName,
                            const AnimationLoader& loadAnimation) {
    // Everything after the first zero byte is dropped; text without one is kept whole.
    text = text.substr(0, text.find('\0'));
    if (!sourceName) sourceName = "definition";

    // zeroNumericFields has to carry this link over, or every older definition would fall off the
    // list.
    def->nextSpriteSet = gSpriteSets;
    gSpriteSets = def;
    for (auto& bucket : def->spriteBuckets) bucket = nullptr;
    zeroNumericFields(def);
    // Numbers start at 1, and 0 means not numbered yet. A child gets a lower number than its
    // parent, being parsed first.
    if (def->parseNumber == 0) def->parseNumber = ++gDefinitionsParsed;
    // Has to come after the clearing, which would wipe the defaults, and before the keys, which it
    // would overwrite.
    setCritterDefDefaults(def);

    NUMBER_KEY(auto_key);
    FIXED_KEY(weave_freq);
    FIXED_KEY(weave_amp);
    FIXED_KEY(leadTargetRandom);
    FIXED_KEY(leadTargetConstant);
    FIXED_KEY(diameter);
    NUMBER_KEY(hitpoints);
    NUMBER_KEY(mana);
    NUMBER_KEY(armor);
    NUMBER_KEY(snakeLength);
    FLAG_KEY(isbullet);
    FLAG_KEY(hasmissiletrail);
    FLAG_KEY(isexplosive);
    FLAG_KEY(ischild);
    FLAG_KEY(ispersistentaoe);
    FLAG_KEY(isexpanding);
    FLAG_KEY(isdoor);
    NUMBER_KEY(damagepc);
    NUMBER_KEY(damagenpc);
    FIXED_KEY(mass);
    // The default of 5.0 is already in place, so this stops a file that itself gives a mass of
    // zero.
    if (def->mass == fixedZero) fatalError("%s: Zero mass is NOT valid.", sourceName);
    FIXED_KEY(collisionradius);
    FIXED_KEY(friction);
    FIXED_KEY(elasticity);
    FIXED_KEY(movespeed);
    FIXED_KEY(gravityoverride);
    FLAG_KEY(isnonmoveable);
    FLAG_KEY(ignoresforce);
    FLAG_KEY(ignoresbulletForce);
    FLAG_KEY(hasrandomrotation);
    FIXED_KEY(rate_of_turning);
    FLAG_KEY(smooth_turning);
    // Files give speeds and radii in billboard units.
    def->movespeed = fixedMul(fixedMul(def->movespeed, 0.6_fx), gSpriteScale);
    // Both values are scaled in place after their keys are read, so the default movespeed is
    // scaled as well: 1.0 becomes 0.6 times gSpriteScale, and a file's 2.0 becomes 1.2 times it.
    def->collisionradius = fixedMul(def->collisionradius, gSpriteScale);
    FIXED_KEY(moveWhenClose);
    FIXED_KEY(moveWhenFar);
    FIXED_KEY(runrange);
    FIXED_KEY(defendrange);
    FIXED_KEY(shootrange);
    FIXED_KEY(ambushrange);
    FLAG_KEY(isTrackingAvatar);
    FLAG_KEY(isAlwaysTrackingAvatar);
    FIXED_KEY(lifetime);
    FIXED_KEY(bulletspeed);
    FIXED_KEY(bulletOffsetDistance);
    FIXED_KEY(aoeOffsetDistance);
    FIXED_KEY(aoeOffsetX);
    FIXED_KEY(aoeOffsetY);
    FIXED_KEY(bulletOffsetX);
    FIXED_KEY(bulletOffsetY);
    FIXED_KEY(bulletOffsetZ);
    FIXED_KEY(bulletUpwardForce);
    NUMBER_KEY(moveDelay);
    FLAG_KEY(moveWhenShooting);
    NUMBER_KEY(effectDelay);
    FIXED_KEY(effectRadius);
    FIXED_KEY(effectForce);
    FIXED_KEY(effectDamage);
    FIXED_KEY(effectCharge);
    NUMBER_KEY(effectBurst);
    NUMBER_KEY(effectBTempo);
    FIXED_KEY(effectBRandom);
    NUMBER_KEY(bulletlife);
    NUMBER_KEY(reloadtime);
    NUMBER_KEY(creaturesGenerated);
    FLAG_KEY(generateAtRand);
    TEXT_KEY(missile);
    TEXT_KEY(animOnSpawn);
    TEXT_KEY(animOnHit);
    TEXT_KEY(animOnDestroyed);
    TEXT_KEY(animMissileTrail);
    TEXT_KEY(myChild);
    FIXED_KEY(sizeOfAnim_On_Spawn);
    FIXED_KEY(sizeOfAnimOnHit);
    FIXED_KEY(sizeOfAnimOnDestroyed);
    FLAG_KEY(playAnimOnSuicide);
    FIXED_KEY(timeToPhaseIn);
    FIXED_KEY(timeToPhaseOut);
    FIXED_KEY(upwardForceOnSpawn);
    FIXED_KEY(upwardForceOnAttack);
    FLAG_KEY(forwardShield);
    FLAG_KEY(bFadeOutCritterOnAnimComplete);
    FLAG_KEY(isAlwaysShooting);
    NUMBER_KEY(randomWeaponDropPercentage);
    NUMBER_KEY(spread);
    FIXED_KEY(spreadAngle);
    FLAG_KEY(hasRightWeapon);
    FLAG_KEY(hasLeftWeapon);
    TEXT_KEY(rightMissile);
    TEXT_KEY(leftMissile);
    FIXED_KEY(rightWeaponAngle);
    FIXED_KEY(leftWeaponAngle);
    FIXED_KEY(rightWeaponHypotenuse);
    FIXED_KEY(leftWeaponHypotenuse);
    FIXED_KEY(rightWeaponOffsetX);
    FIXED_KEY(rightWeaponOffsetY);
    FIXED_KEY(leftWeaponOffsetX);
    FIXED_KEY(leftWeaponOffsetY);
    NUMBER_KEY(rightWeaponBurst);
    NUMBER_KEY(leftWeaponBurst);
    NUMBER_KEY(rightWeaponBTempo);
    NUMBER_KEY(leftWeaponBTempo);
    FIXED_KEY(rightWeaponBRandom);
    FIXED_KEY(leftWeaponBRandom);
    FLAG_KEY(rightIsTrajectoryOnTarget);
    FLAG_KEY(leftIsTrajectoryOnTarget);
    FIXED_KEY(rightWeaponBulletSpeed);
    FIXED_KEY(leftWeaponBulletSpeed);
    NUMBER_KEY(rightWeaponBulletLife);
    NUMBER_KEY(leftWeaponBulletLife);
    FLAG_KEY(fireProof);
    FLAG_KEY(hasFlicker);
    FIXED_KEY(flash_Size);
    FIXED_KEY(flash_R);
    FIXED_KEY(flash_B);
    FIXED_KEY(flash_G);
    TEXT_KEY(spawnSound);
    TEXT_KEY(shootSound);
    TEXT_KEY(meleeSound);
    TEXT_KEY(deathSound);
    TEXT_KEY(hitSound);
    FLAG_KEY(spawnSoundLoop);
    FLAG_KEY(spawnSoundSpam);
    FLAG_KEY(deathSoundSpam);
    FLAG_KEY(isStatic);
    FLAG_KEY(isboss);
    // Stands after both keys, so a boss is static even when its file turns isStatic off.
    if (def->isboss) def->isStatic = 1;
    NUMBER_KEY(lootDropPercentage);
    NUMBER_KEY(lootDropQuantity);
    NUMBER_KEY(healthDropPercentage);
    NUMBER_KEY(healthDropQuantity);
    NUMBER_KEY(spellDropPercentage);
    NUMBER_KEY(spellDropType);
    NUMBER_KEY(weaponDropType);
    NUMBER_KEY(weaponDropPercentage);
    NUMBER_KEY(spellEffectOnTouchPC);
    NUMBER_KEY(spellEffectOnTouchNPC);
    FIXED_KEY(senserange);
    FLAG_KEY(invulnerable);
    FLAG_KEY(ethereal);
    FLAG_KEY(bulletproof);
    FLAG_KEY(wallwalker);
    // The keys count from 1 and the tables from 0: playerweapon1 fills entry 0. The delay and
    // speed loops below number their keys the same way.
    for (int i = 0; i < kPlayerWeaponCount; ++i) {
        char key[32];
        std::snprintf(key, sizeof key, "playerweapon%d", i + 1);
        readStringKey(gPlayerWeaponFile[i], key, text);
    }
    for (int i = 0; i < kPlayerWeaponCount; ++i) {
        char key[32];
        std::snprintf(key, sizeof key, "playerweapondelay%d", i + 1);
        readIntKey(gPlayerWeaponDelay[i], key, text);
    }
    for (int i = 0; i < kPlayerWeaponCount; ++i) {
        char key[32];
        std::snprintf(key, sizeof key, "playerbulletspeed%d", i + 1);
        readIntKey(gPlayerBulletSpeed[i], key, text);
    }
    FIXED_KEY(attackAIBound);

    lookupAiName(def->ai_move, "ai_move", text);
    lookupAiName(def->ai_close_attack, "ai_close_attack", text);
    lookupAiName(def->ai_range_attack, "ai_range_attack", text);
    // The clearing kept the old handler, so it is dropped here; a definition whose key is missing
    // or unknown ends up with none.
    def->deathhandler = nullptr;
    lookupDeathHandler(def->deathhandler, "deathhandler", DeathHandlerTable, text);

    // Held until parsed: a fatal error in a test or fuzzer run must not leak it.
    auto main = std::make_unique<SpriteDef>();
    parseSpriteDef(main.get(), "default", text, nullptr, def, sourceName);
    def->mainSprite = main.release();
    // Has to precede readAnimations, which hands mainSprite to the loader and may replace it. The
    // default sprite stays in its bucket even when "run" takes over as the main one.
    addSpriteDef(def, def->mainSprite);
    readAnimations(def, text, sourceName, loadAnimation);
    return def;
}

#undef NUMBER_KEY
#undef FIXED_KEY
#undef TEXT_KEY
#undef FLAG_KEY

CritterDef* parseCritterDef(CritterDef* def, std::string_view text, const char* sourceName) {
    return parseCritterDef(def, text, sourceName, loadSpriteDef);
}

// Only the first marker splits the text; a later one stays inside the child's part.
DefinitionParts splitChildText(std::string_view text) {
    DefinitionParts parts;
    size_t at = findKeyword(text, "\nchild");
    if (at == kKeyNotFound) {
        parts.parent = text;
        return parts;
    }
    // The cut runs through the marker itself: the parent's part ends in "chi" and the child's
    // begins with "d", so neither half holds the whole word from this marker.
    parts.parent = text.substr(0, at + 4);
    parts.child = text.substr(at + 5);
    parts.hasChild = true;
    return parts;
}

// Null means that the file, or one it links to, could not be read or that the links went too deep.
// Otherwise the result is the parent, with its child set or null.
CritterDef* loadCritterDefFile(const char* path) { return loadLinked(path, 0); }

// Goes in at the front of its bucket, so of two sprites with the same name findSpriteDef returns
// the one added last. The sprite's next link is overwritten, so it can be in one definition's
// buckets at a time.
void addSpriteDef(CritterDef* def, SpriteDef* sprite) {
    int b = spriteBucket(sprite->name);
    sprite->next = def->spriteBuckets[b];
    def->spriteBuckets[b] = sprite;
}

// Different names can share a bucket, so the full name is compared along the chain. Case counts,
// and null means that the definition has no such sprite.
SpriteDef* findSpriteDef(const CritterDef* def, const char* name) {
    for (SpriteDef* s = def->spriteBuckets[spriteBucket(name)]; s; s = s->next)
        if (std::strcmp(s->name, name) == 0) return s;
    return nullptr;
}
