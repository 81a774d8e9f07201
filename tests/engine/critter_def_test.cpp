/*
 * Checks how critter definition text becomes a CritterDef, first from strings in memory and then
 * from files on a temporary card. The in-memory tests pass text through the fixture's parse, which
 * hands parseCritterDef a loader that serves animation texts from a map. A table of keys drives
 * the checks on defaults and on single keys: each row can read its field back as a string, so
 * fields of different types compare alike. Fatal errors arrive as exceptions while a test runs,
 * which lets a test compare their messages. The parser also writes to globals such as gSpriteSets
 * and the player weapon arrays, and these outlive a single test.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "critters/death_handlers.h"
#include "engine/critter_def.h"
#include "engine/file_layer.h"
#include "engine/keyword_text.h"
#include "platform/exit_hook.h"
#include "tools/writers/definition_writer.h"

namespace {

// Compares Fixed values by their stored integer, so a difference in the last bit fails a test
// instead of vanishing in a rounded decimal.
std::string raw(Fixed f) { return std::to_string(f.raw); }
std::string fx(float f) { return raw(fixedFromFloat(f)); }
// Building a std::string from a null pointer is undefined, so null gets a marker text; TEXT_ROW
// uses the same marker as its default.
std::string str(const char* s) { return s ? std::string(s) : "(null)"; }

// Animation files served from memory: name -> text; a name not listed is a missing file.
struct AnimationFiles {
    // The loader looks entries up by path, so a key must be the whole path, such as
    // data/dynamic/animDefs/cad_run.txt, and not the bare animation name.
    std::map<std::string, std::string> files;
    std::vector<std::string> pathsAsked;
    AnimationLoader loader() {
        // The lambda holds a pointer to this object, so the AnimationFiles must outlive each
        // loader taken from it.
        return [this](const char* name, const char* path, SpriteDef* parent, CritterDef* owner) -> SpriteDef* {
            // The path is noted before the lookup, so requests for files that do not exist are
            // recorded too.
            pathsAsked.push_back(path);
            auto it = files.find(path);
            if (it == files.end()) return nullptr;
            auto sprite = std::make_unique<SpriteDef>();
            // The sprite stays in the unique_ptr during the parse, so an exception thrown from
            // there frees it; release then passes ownership to the caller.
            parseSpriteDef(sprite.get(), name, it->second, parent, owner);
            return sprite.release();
        };
    }
};

class CritterDefTest : public ::testing::Test {
protected:
    // With this switch on, a fatal error reaches the test as ExitRequested. TearDown switches it
    // back, because the setting is global.
    void SetUp() override { setExitThrowsForTests(true); }
    void TearDown() override { setExitThrowsForTests(false); }

    CritterDef* parse(const std::string& text, const char* source = "data/dynamic/test.txt") {
        // The definition is left allocated: gSpriteSets points at it after the parse, so deleting
        // it here would leave that global dangling.
        return parseCritterDef(new CritterDef, text, source, anims.loader());
    }
    // Returns the message of the fatal error that the text causes. If the parse succeeds, the
    // result is a marker that equals no expected message, so the caller's comparison fails.
    std::string fatalOf(const std::string& text, const char* source = "data/dynamic/bolt.txt") {
        try {
            parse(text, source);
        } catch (const ExitRequested& e) {
            EXPECT_EQ(e.status, 1);
            return e.what();
        }
        return "(no fatal error)";
    }

    AnimationFiles anims;
};

// One row a key: how to read its field, its default, a value to write and what that value gives.
struct KeyRow {
    // The macros below make this from the field's own name, so key and field must be spelled
    // alike, capitals included.
    const char* key;
    std::function<std::string(const CritterDef&)> read;
    // What read returns when the text leaves the key out, in the same string form as expected.
    std::string byDefault;
    // Written into the definition text as it stands, so it may be out of range or a name instead
    // of a number.
    std::string fileValue;
    std::string expected;
};

// Expands to two initialisers, the key's name and its reader, so a row in braces adds three more
// strings to fill KeyRow. A one-byte field is promoted to int by to_string and prints as a number,
// not as a character.
#define FIELD(f) #f, [](const CritterDef& d) { return std::to_string(d.f); }
#define FIXED(f) #f, [](const CritterDef& d) { return raw(d.f); }
#define TEXT(f) #f, [](const CritterDef& d) { return str(d.f); }
// Writes the opposite of the default, because a 1 here could not show whether the key was read.
#define FLAG_ON(f) {FIELD(f), "1", "0", "0"}
// Writes 2 and expects 1: a flag keeps whether the number was nonzero, not the number itself.
#define FLAG_OFF(f) {FIELD(f), "0", "2", "1"}
// The value written, 2.5, is the default of no row, so an ignored key cannot pass. Defaults go
// through fixedFromFloat to get the same rounding as a Fixed value.
#define FIXED_ROW(f, byDefault) {FIXED(f), fx(byDefault), "2.5", fx(2.5f)}
// The default is turned into text by the preprocessor and compared with to_string output, so it
// must be a plain decimal literal; 1000u or a named constant would not match.
#define INT_ROW(f, byDefault) {FIELD(f), #byDefault, "7", "7"}
#define TEXT_ROW(f) {TEXT(f), "(null)", "data/dynamic/" #f ".txt", "data/dynamic/" #f ".txt"}

// Some keys have a second row for a value that does not fit the field or has a fraction. For
// hitpoints -40000 + 65536 gives 25536, for armor 300 - 256 gives 44, and -1 in the unsigned
// 16-bit damagepc gives 65535. For movespeed, 2 x 0.6 x 0.775 gives 0.93. The ids at the end of
// the table are the numbers that the AI names stand for.
std::vector<KeyRow> keyTable() {
    return {
        INT_ROW(auto_key, 0),
        FIXED_ROW(weave_freq, 0),
        FIXED_ROW(weave_amp, 0),
        FIXED_ROW(leadTargetRandom, 1.0f),
        FIXED_ROW(leadTargetConstant, 0),
        FIXED_ROW(diameter, 0),
        INT_ROW(hitpoints, 1),
        {FIELD(hitpoints), "1", "-40000", "25536"},  // s16 wraps
        INT_ROW(mana, 0),
        {FIELD(armor), "100", "300", "44"},  // u8 wraps
        INT_ROW(snakeLength, 8),
        FLAG_OFF(isbullet),
        FLAG_OFF(hasmissiletrail),
        FLAG_OFF(isexplosive),
        FLAG_OFF(ischild),
        FLAG_OFF(ispersistentaoe),
        FLAG_OFF(isexpanding),
        FLAG_OFF(isdoor),
        {FIELD(damagepc), "0", "-1", "65535"},
        INT_ROW(damagenpc, 0),
        FIXED_ROW(mass, 5.0f),
        // Speeds and radii come in billboard units: x 0.6 x 0.775 and x 0.775.
        {FIXED(collisionradius), "0", "2", raw(fixedMul(2.0_fx, 0.775_fx))},
        FIXED_ROW(friction, 0.3f),
        FIXED_ROW(elasticity, 0.9f),
        {FIXED(movespeed), fx(0.465f), "2", fx(0.93f)},
        FIXED_ROW(gravityoverride, 1.0f),
        FLAG_OFF(isnonmoveable),
        FLAG_OFF(ignoresforce),
        FLAG_OFF(ignoresbulletForce),
        FLAG_ON(hasrandomrotation),
        FIXED_ROW(rate_of_turning, 1.0f),
        FLAG_OFF(smooth_turning),
        FIXED_ROW(moveWhenClose, 4.0f),
        FIXED_ROW(moveWhenFar, 12.0f),
        FIXED_ROW(runrange, 6.0f),
        FIXED_ROW(defendrange, 6.0f),
        FIXED_ROW(shootrange, 8.0f),
        FIXED_ROW(ambushrange, 2.0f),
        FLAG_ON(isTrackingAvatar),
        FLAG_OFF(isAlwaysTrackingAvatar),
        FIXED_ROW(lifetime, 0),
        FIXED_ROW(bulletspeed, 35.0f),
        FIXED_ROW(bulletOffsetDistance, 0.05f),
        FIXED_ROW(aoeOffsetDistance, 0),
        FIXED_ROW(aoeOffsetX, 0),
        FIXED_ROW(aoeOffsetY, 0),
        FIXED_ROW(bulletOffsetX, 0),
        FIXED_ROW(bulletOffsetY, 0),
        FIXED_ROW(bulletOffsetZ, 0),
        FIXED_ROW(bulletUpwardForce, -1.0f),
        INT_ROW(moveDelay, 2000),
        FLAG_OFF(moveWhenShooting),
        INT_ROW(effectDelay, 500),
        FIXED_ROW(effectRadius, 2.0f),
        FIXED_ROW(effectForce, 1.0f),
        FIXED_ROW(effectDamage, 1.0f),
        FIXED_ROW(effectCharge, 100.0f),
        INT_ROW(effectBurst, 0),
        INT_ROW(effectBTempo, 0),
        FIXED_ROW(effectBRandom, 0.01f),
        INT_ROW(bulletlife, 800),
        {FIELD(bulletlife), "800", "-3.9", "-3"},  // toward zero
        INT_ROW(reloadtime, 1000),
        INT_ROW(creaturesGenerated, 1),
        FLAG_OFF(generateAtRand),
        TEXT_ROW(missile),
        TEXT_ROW(animOnSpawn),
        TEXT_ROW(animOnHit),
        TEXT_ROW(animOnDestroyed),
        TEXT_ROW(animMissileTrail),
        TEXT_ROW(myChild),
        FIXED_ROW(sizeOfAnim_On_Spawn, -1.0f),
        FIXED_ROW(sizeOfAnimOnHit, -1.0f),
        FIXED_ROW(sizeOfAnimOnDestroyed, -1.0f),
        FLAG_OFF(playAnimOnSuicide),
        FIXED_ROW(timeToPhaseIn, 0),
        FIXED_ROW(timeToPhaseOut, 0),
        FIXED_ROW(upwardForceOnSpawn, 0),
        FIXED_ROW(upwardForceOnAttack, 0),
        FLAG_OFF(forwardShield),
        FLAG_OFF(bFadeOutCritterOnAnimComplete),
        FLAG_OFF(isAlwaysShooting),
        INT_ROW(randomWeaponDropPercentage, 0),
        INT_ROW(spread, 1),
        FIXED_ROW(spreadAngle, 0),
        FLAG_OFF(hasRightWeapon),
        FLAG_OFF(hasLeftWeapon),
        TEXT_ROW(rightMissile),
        TEXT_ROW(leftMissile),
        FIXED_ROW(rightWeaponAngle, 0),
        FIXED_ROW(leftWeaponAngle, 0),
        FIXED_ROW(rightWeaponHypotenuse, 1.0f),
        FIXED_ROW(leftWeaponHypotenuse, 1.0f),
        FIXED_ROW(rightWeaponOffsetX, 0),
        FIXED_ROW(rightWeaponOffsetY, 0),
        FIXED_ROW(leftWeaponOffsetX, 0),
        FIXED_ROW(leftWeaponOffsetY, 0),
        INT_ROW(rightWeaponBurst, 0),
        INT_ROW(leftWeaponBurst, 0),
        INT_ROW(rightWeaponBTempo, 0),
        INT_ROW(leftWeaponBTempo, 0),
        FIXED_ROW(rightWeaponBRandom, 0.01f),
        FIXED_ROW(leftWeaponBRandom, 0.01f),
        FLAG_OFF(rightIsTrajectoryOnTarget),
        FLAG_OFF(leftIsTrajectoryOnTarget),
        FIXED_ROW(rightWeaponBulletSpeed, 35.0f),
        FIXED_ROW(leftWeaponBulletSpeed, 35.0f),
        INT_ROW(rightWeaponBulletLife, 800),
        INT_ROW(leftWeaponBulletLife, 800),
        FLAG_OFF(fireProof),
        FLAG_OFF(hasFlicker),
        FIXED_ROW(flash_Size, 0),
        FIXED_ROW(flash_R, 0),
        FIXED_ROW(flash_B, 0),
        FIXED_ROW(flash_G, 0),
        TEXT_ROW(spawnSound),
        TEXT_ROW(shootSound),
        TEXT_ROW(meleeSound),
        TEXT_ROW(deathSound),
        TEXT_ROW(hitSound),
        FLAG_OFF(spawnSoundLoop),
        FLAG_OFF(spawnSoundSpam),
        FLAG_OFF(deathSoundSpam),
        FLAG_OFF(isStatic),
        FLAG_OFF(isboss),
        INT_ROW(lootDropPercentage, 0),
        INT_ROW(lootDropQuantity, 0),
        INT_ROW(healthDropPercentage, 0),
        INT_ROW(healthDropQuantity, 0),
        INT_ROW(spellDropPercentage, 0),
        INT_ROW(spellDropType, 0),
        INT_ROW(weaponDropType, 0),
        INT_ROW(weaponDropPercentage, 0),
        INT_ROW(spellEffectOnTouchPC, 0),
        INT_ROW(spellEffectOnTouchNPC, 0),
        FIXED_ROW(senserange, 4.0f),
        FLAG_OFF(invulnerable),
        FLAG_OFF(ethereal),
        FLAG_OFF(bulletproof),
        FLAG_OFF(wallwalker),
        FIXED_ROW(attackAIBound, 2.0f),
        {FIELD(ai_move), "1", "ai_wander", "17"},
        {FIELD(ai_close_attack), "52", "ai_melee", "54"},
        {FIELD(ai_range_attack), "52", "ai_shooter", "55"},
    };
}

#undef FIELD
#undef FIXED
#undef TEXT
#undef FLAG_ON
#undef FLAG_OFF
#undef FIXED_ROW
#undef INT_ROW
#undef TEXT_ROW

TEST_F(CritterDefTest, ATextureAloneGivesEveryDefault) {
    CritterDef* def = parse("texture cad\r\n");
    // A new key needs a row in the table to be covered here and in the next test; the handler,
    // child and sprite have no rows and are checked separately below.
    for (const KeyRow& row : keyTable()) {
        SCOPED_TRACE(row.key);
        EXPECT_EQ(row.read(*def), row.byDefault);
    }
    EXPECT_EQ(def->deathhandler, nullptr);
    EXPECT_EQ(def->child, nullptr);
    // The definition parsed last is the one the global points at.
    EXPECT_EQ(gSpriteSets, def);
    ASSERT_NE(def->mainSprite, nullptr);
    EXPECT_STREQ(def->mainSprite->name, "default");
    EXPECT_EQ(def->mainSprite->owner, def);
    // The lookup by name must give the very same object as mainSprite, not a second sprite with an
    // equal name.
    EXPECT_EQ(findSpriteDef(def, "default"), def->mainSprite);
}

// Each key on its own changes its own field and no other: a key must not be read out of another
// key's name ("bulletspeed" inside "rightWeaponBulletSpeed").
TEST_F(CritterDefTest, EachKeySetsOnlyItsField) {
    const std::vector<KeyRow> table = keyTable();
    // Each row gets a parse of its own, and then the whole table is read back, so a key that leaks
    // into another field shows up under that field's name.
    for (const KeyRow& row : table) {
        SCOPED_TRACE(std::string(row.key) + " " + row.fileValue);
        CritterDef* def = parse(DefinitionText::withTexture("cad").set(row.key, row.fileValue).text());
        for (const KeyRow& other : table) {
            // Rows are matched by key and not by position, since hitpoints and bulletlife have two
            // rows each and both must show the value just written.
            if (std::strcmp(other.key, row.key) == 0) {
                EXPECT_EQ(other.read(*def), row.expected);
            } else if (std::strcmp(row.key, "isboss") == 0 && std::strcmp(other.key, "isStatic") == 0) {
                EXPECT_EQ(other.read(*def), "1");  // a boss never moves
            } else {
                EXPECT_EQ(other.read(*def), other.byDefault) << other.key;
            }
        }
    }
}

TEST_F(CritterDefTest, KeysMatchAsWordsInAnyCaseAndAnyOrder) {
    struct Case {
        const char* text;
        int hitpoints;
    };
    // The default is 1, so a 1 here means that the key was not found. A letter before the key
    // spoils the match but an underscore does not, a tab cannot stand in for the space after it,
    // and a rejected hit does not end the search: xhitpoints 5 followed by hitpoints 6 gives 6.
    const Case cases[] = {
        {"texture cad\r\nxhitpoints 5\r\n", 1},
        {"texture cad\r\n_hitpoints 5\r\n", 5},
        {"texture cad\r\nHitPoints 5\r\n", 5},
        {"hitpoints 5\r\ntexture cad", 5},
        {"texture cad\r\nxhitpoints 5\r\nhitpoints 6\r\n", 6},
        {"texture cad\r\nhitpoints\t5\r\n", 1},
        {"texture cad hitpoints 5", 5},  // keys need not begin a line
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parse(c.text)->hitpoints, c.hitpoints);
    }
}

TEST_F(CritterDefTest, BehaviourAndHandlerNamesPickTheFirstTableHit) {
    struct Case {
        const char* line;
        AiId closeAttack;
        DeathHandler handler;
    };
    // 52 is the default, so it stands for a line without a known name as well as for a line about
    // something else. Names match in any case. With two known names on a line the order of the
    // table decides, not the order in the text.
    const Case cases[] = {
        {"ai_close_attack ai_shooter ai_melee", 54, nullptr},  // ai_melee is tried first
        {"ai_close_attack AI_SHOOTER", 55, nullptr},
        {"ai_close_attack ai_nonsense", 52, nullptr},
        {"ai_close_attack ", 52, nullptr},
        {"deathhandler santaStage1Death", 52, santaStage1Death},
        {"deathhandler santaDeath", 52, santaDeath},
        {"deathhandler BMGENDEATHHANDLER", 52, BMGenDeathHandler},
        {"deathhandler nobody", 52, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        CritterDef* def = parse(DefinitionText::withTexture("cad").line(c.line).text());
        // Both fields are checked in each case, so a handler line must leave the AI id alone and
        // an AI line must leave the handler null.
        EXPECT_EQ(def->ai_close_attack, c.closeAttack);
        EXPECT_EQ(def->deathhandler, c.handler);
    }
    for (const AiName& row : AiNameTable) {
        SCOPED_TRACE(row.name);
        // Starting from 0 makes a failed lookup visible, which also means that no name in the
        // table may have the id 0.
        AiId id = 0;
        lookupAiName(id, "ai_move", std::string("ai_move ") + row.name + "\r\n");
        EXPECT_NE(id, 0);
    }
}

TEST_F(CritterDefTest, PlayerWeaponFilesResetButDelaysAndSpeedsStay) {
    // Weapon numbers in the text count from 1 and the arrays from 0, so playerweapon2 lands in
    // slot 1, playerweapondelay3 in slot 2 and playerbulletspeed5 in slot 4.
    parse(DefinitionText::withTexture("cad")
              .set("playerweapon2", "data/dynamic/fireball.txt")
              .set("playerweapondelay3", 250)
              .set("playerbulletspeed5", 50)
              .text());
    EXPECT_STREQ(gPlayerWeaponFile[1], "data/dynamic/fireball.txt");
    EXPECT_STREQ(gPlayerWeaponFile[0], kDefaultPlayerWeaponFile);
    EXPECT_EQ(gPlayerWeaponDelay[2], 250);
    EXPECT_EQ(gPlayerBulletSpeed[4], 50);
    EXPECT_EQ(gPlayerWeaponDelay[1], 1000);  // "playerweapondelay3" is not "playerweapon..." of weapon 2

    // A second definition that names no weapon puts the file back to its default, while the delay
    // and the speed set by the first one remain.
    parse("texture bolt\r\n");
    EXPECT_STREQ(gPlayerWeaponFile[1], kDefaultPlayerWeaponFile);
    EXPECT_EQ(gPlayerWeaponDelay[2], 250);
    EXPECT_EQ(gPlayerBulletSpeed[4], 50);
    // No later parse would reset these two, so they are put back by hand; otherwise tests that run
    // afterwards would see 250 and 50.
    gPlayerWeaponDelay[2] = 1000;
    gPlayerBulletSpeed[4] = 35;
}

TEST_F(CritterDefTest, AnimationLinesBuildSpritesAndRunBecomesMain) {
    anims.files["data/dynamic/animDefs/cad_run.txt"] = "texture cad_run\r\nframecount 8\r\n";
    anims.files["data/dynamic/animDefs/cad_shoot.txt"] = "framecount 4\r\n";  // keeps the texture
    anims.files["data/dynamic/animDefs/cad_die.txt"] = "texture cad_die\r\n";
    // The order of the lines matters. The shoot line follows run and so starts from the run
    // sprite; placed before it, shoot would show another texture, since its own file names none.
    CritterDef* def = parse(DefinitionText::withTexture("cad")
                                .anim("die", "cad_die")
                                .anim("run", "cad_run")
                                .anim("shoot", "cad_shoot")
                                .text());
    // Each file is asked for once, in the order of the lines, with the folder and the .txt ending
    // added to the bare name.
    EXPECT_EQ(anims.pathsAsked, (std::vector<std::string>{"data/dynamic/animDefs/cad_die.txt",
                                                           "data/dynamic/animDefs/cad_run.txt",
                                                           "data/dynamic/animDefs/cad_shoot.txt"}));
    SpriteDef* byDefault = findSpriteDef(def, "default");
    SpriteDef* run = findSpriteDef(def, "run");
    SpriteDef* shoot = findSpriteDef(def, "shoot");
    SpriteDef* die = findSpriteDef(def, "die");
    ASSERT_TRUE(byDefault && run && shoot && die);
    EXPECT_EQ(def->mainSprite, run);
    EXPECT_STREQ(die->texture, "cad_die");
    EXPECT_STREQ(shoot->texture, "cad_run");  // began as a copy of the run sprite, not of default
    EXPECT_EQ(shoot->owner, def);
    // An unknown name gives null, not the main sprite as a substitute.
    EXPECT_EQ(findSpriteDef(def, "walk"), nullptr);

    // Only a name of exactly "run" takes the main sprite's place.
    anims.files["data/dynamic/animDefs/x.txt"] = "texture x\r\n";
    // The file exists, so the line itself succeeds; the capitals alone keep this sprite from
    // becoming the main one.
    CritterDef* other = parse("texture cad\r\nanim RUN x\r\n");
    EXPECT_STREQ(other->mainSprite->name, "default");
}

TEST_F(CritterDefTest, AnOverlongAnimationLineStaysInItsBuffers) {
    // Longer than one read of 255 characters, so 400 - 255 = 145 characters are left over for the
    // file name.
    const std::string word(400, 'w');
    EXPECT_EQ(fatalOf("texture cad\r\nanim " + word + "\r\n"), "data/dynamic/bolt.txt: Animation Missing!");
    // The long word is read 255 characters at a time: the rest is taken for the file name.
    ASSERT_EQ(anims.pathsAsked.size(), 1u);
    EXPECT_EQ(anims.pathsAsked[0], "data/dynamic/animDefs/" + std::string(145, 'w') + ".txt");
}

TEST_F(CritterDefTest, BrokenDefinitionsStopWithTheirFileName) {
    struct Case {
        const char* text;
        const char* message;
    };
    // The mass is tested after conversion to Fixed, so a tiny number and a word that is no number
    // both count as 0. The animation cases fail because the map of files is empty in this test.
    const Case cases[] = {
        {"texture bolt\r\nmass 0\r\n", "data/dynamic/bolt.txt: Zero mass is NOT valid."},
        {"texture bolt\r\nmass 0.000001\r\n", "data/dynamic/bolt.txt: Zero mass is NOT valid."},  // 0 in Fixed
        {"texture bolt\r\nmass nothing\r\n", "data/dynamic/bolt.txt: Zero mass is NOT valid."},
        {"texture bolt\r\nanim run missing\r\n", "data/dynamic/bolt.txt: Animation Missing!"},
        {"texture bolt\r\nanim \r\n", "data/dynamic/bolt.txt: Animation Missing!"},  // no words
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(fatalOf(c.text), c.message);
    }
    // "mass" after a letter is another word: the default stands.
    EXPECT_EQ(parse("texture bolt\r\nxmass 0\r\n")->mass, 5.0_fx);
}

TEST_F(CritterDefTest, ChildSplitsAtTheFirstLineBeginningWithChild) {
    const std::string text = DefinitionText::withTexture("body")
                                 .set("hitpoints", 9)
                                 .child(DefinitionText::withTexture("head").set("deathhandler", "santaDeath"))
                                 .text();
    // The cut falls inside the word child, after its third letter: the parent keeps chi and the
    // child text begins with d. Neither part then has a line beginning with the whole word, and
    // the handler named after the cut is out of the parent's text.
    DefinitionParts parts = splitChildText(text);
    ASSERT_TRUE(parts.hasChild);
    EXPECT_EQ(parts.parent, "texture body\r\nhitpoints 9\r\nchi");
    EXPECT_EQ(parts.child, "d\r\ntexture head\r\ndeathhandler santaDeath\r\n");
    EXPECT_TRUE(splitChildText("texture a\r\nCHILD\r\n").hasChild);
    EXPECT_FALSE(splitChildText("texture a\r\nmychild 1\r\n").hasChild);
}

// Runs the same parser through real files: gDataRoot points at a temporary card for the length of
// each test, so paths like data/dynamic/santa.txt resolve there. The card is a member, so it
// exists before SetUp and until after TearDown.
class CritterDefFileTest : public CritterDefTest {
protected:
    void SetUp() override {
        CritterDefTest::SetUp();
        // The slash at the end is needed because the paths that the tests use begin with data and
        // bring none of their own.
        std::snprintf(gDataRoot, sizeof gDataRoot, "%s/", card.writer().dataRoot().c_str());
    }
    void TearDown() override {
        // Clears the global root first, so that later tests do not look inside a card that is
        // about to go.
        gDataRoot[0] = 0;
        CritterDefTest::TearDown();
    }
    TempCard card;
};

TEST_F(CritterDefFileTest, LoadsCrlfFilesWithChildLinksAndAnimations) {
    const CardWriter& w = card.writer();
    writeDefinition(w, "data/dynamic/animDefs/santa_run.txt", DefinitionText::withTexture("santa_run"));
    writeDefinition(w, "data/dynamic/santa.txt",
                    DefinitionText::withTexture("santa.tga")
                        .set("missile", "data/dynamic/present.txt")
                        .set("movespeed", 2.0)
                        .anim("run", "santa_run")
                        .child(DefinitionText::withTexture("santa_arm").set("deathhandler", "santaStage1Death")));
    // This file holds nothing but a link, so whatever the load returns must come from santa.txt.
    writeDefinition(w, "data/dynamic/alias.txt", DefinitionText().link("data/dynamic/santa.txt"));

    CritterDef* santa = loadCritterDefFile("data/dynamic/alias.txt");
    ASSERT_NE(santa, nullptr);
    EXPECT_STREQ(santa->missile, "data/dynamic/present.txt");  // no carriage return kept
    EXPECT_EQ(santa->movespeed, 0.93_fx);
    EXPECT_STREQ(santa->mainSprite->name, "run");
    EXPECT_STREQ(santa->mainSprite->texture, "santa_run");
    // The texture was written as santa.tga; its extension is dropped. The default sprite stays
    // findable although run has become the main one.
    EXPECT_STREQ(findSpriteDef(santa, "default")->texture, "santa");
    // The parent names no handler of its own, whatever its child has.
    EXPECT_EQ(santa->deathhandler, nullptr);
    ASSERT_NE(santa->child, nullptr);
    // The child is a full definition with its own sprite and handler, built from the text after
    // the cut.
    EXPECT_EQ(santa->child->deathhandler, santaStage1Death);
    EXPECT_STREQ(santa->child->mainSprite->texture, "santa_arm");
}

TEST_F(CritterDefFileTest, MissingEmptyAndCircularFiles) {
    const CardWriter& w = card.writer();
    // A missing file is an ordinary result, null, and not a fatal error; the empty file below is
    // the opposite case.
    EXPECT_EQ(loadCritterDefFile("data/dynamic/none.txt"), nullptr);

    writeDefinition(w, "data/dynamic/a.txt", DefinitionText().link("data/dynamic/b.txt"));
    writeDefinition(w, "data/dynamic/b.txt", DefinitionText().link("data/dynamic/a.txt"));
    EXPECT_EQ(loadCritterDefFile("data/dynamic/a.txt"), nullptr);  // ends instead of recursing

    w.writeText("data/dynamic/empty.txt", "");
    try {
        loadCritterDefFile("data/dynamic/empty.txt");
        // Reached only if the load returns normally, which would otherwise let the test pass
        // without checking anything.
        ADD_FAILURE() << "an empty definition must be fatal";
    } catch (const ExitRequested& e) {
        EXPECT_STREQ(e.what(), "data/dynamic/empty.txt: textToParse[0] != 0");
    }
}

}  // namespace
