/*
 * Exercises loading, aliasing, precaching and cleanup of critter definitions, first on small files
 * the tests write themselves and then on a sample card. The registry, the gSpriteSets list and the
 * sound variant list are process-wide, so the base fixture empties them before a test and clears
 * or restores them after it. Its service callbacks append to vectors, and a test reads its outcome
 * from those vectors, from findCritterDef and from the gSpriteSets list. Derived fixtures run the
 * base SetUp first and the base TearDown last. One sample card test puts the default services back
 * to run the sprite module itself.
 */
#include <gtest/gtest.h>

#include "tests/support/recording_uploader.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/definition_registry.h"
#include "engine/file_layer.h"
#include "engine/keyword_text.h"
#include "engine/sound.h"
#include "platform/exit_hook.h"
#include "tests/support/card_root.h"
#include "tools/writers/definition_writer.h"
#include "ui/data_root.h"
#include "world/world.h"

namespace fs = std::filesystem;

namespace {

// Every definition a test parses is freed at its end, and the registry starts empty; the sprite
// and loading-screen services are recorders.
class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        // With this on, a fatal exit arrives as an ExitRequested exception that a test can catch,
        // instead of ending the whole test process.
        setExitThrowsForTests(true);
        // Definitions other tests left behind stay out of the walks of this one.
        mySpriteSetsBefore = gSpriteSets;
        gSpriteSets = nullptr;
        // The registry is a separate store from the list detached above, so it needs its own
        // clearing; otherwise a path registered by an earlier test would be a hit here and its
        // file would never be read.
        clearDefinitionRegistry();
        forgetSoundVariantsForTests();
        // The reference is to the shared services object, so these callbacks stay in force for the
        // whole process until TearDown resets them. They capture this and must not outlive the
        // fixture.
        DefinitionRegistryServices& s = definitionRegistryServices();
        s.precacheSprite = [this](SpriteDef* sprite) { precached.push_back(sprite); };
        s.releaseSpriteTextures = [this](SpriteDef* sprite, bool onlyUnused) {
            // The flag is stored next to the sprite because the cleanup test tells the two release
            // passes apart by it.
            released.push_back({sprite, onlyUnused});
        };
        s.beginLoadingScreen = [this](const char* image, const char* barBg, const char* bar, uint32_t colour) {
            // The colour is written in decimal, so 0xFF4040FF appears as 4282401023; an expected
            // string has to go through std::to_string as well.
            screen.push_back(std::string("begin ") + image + " " + barBg + " " + bar + " " + std::to_string(colour));
        };
        s.drawLoadingProgress = [this](int percent, bool force) {
            // A forced redraw gets its own suffix, so an expected "bar 8" also asserts that the
            // step was not forced.
            screen.push_back("bar " + std::to_string(percent) + (force ? " forced" : ""));
        };
        s.endLoadingScreen = [this] { screen.push_back("end"); };
    }
    void TearDown() override {
        // The head moves on before the record is freed, because the link to the next one lives
        // inside that record. deleteSpriteSet needs the definition still alive, so it comes before
        // delete.
        while (gSpriteSets) {
            CritterDef* def = gSpriteSets;
            gSpriteSets = def->nextSpriteSet;
            deleteSpriteSet(def);
            delete def;
        }
        // Put back only after the loop above has emptied the list; any earlier and the loop would
        // free definitions that belong to other tests.
        gSpriteSets = mySpriteSetsBefore;
        // The registered names still point at the definitions just freed, so they have to go
        // before anything looks one up again.
        clearDefinitionRegistry();
        resetDefinitionRegistryServices();
        forgetSoundVariantsForTests();
        setExitThrowsForTests(false);
    }

    void write(const std::string& rel, const DefinitionText& text) { writeDefinition(card.card(), rel, text); }
    // Counts parsed records, not registered names: a definition reached through two link files has
    // three names but counts once.
    int definitionsParsed() const {
        int n = 0;
        for (CritterDef* d = gSpriteSets; d; d = d->nextSpriteSet) ++n;
        return n;
    }
    // The textures of the sprites precached so far, in order.
    std::vector<std::string> precachedTextures() const {
        std::vector<std::string> out;
        for (SpriteDef* s : precached) out.push_back(s->texture);
        return out;
    }
    static bool hasVariantSet(const char* base) {
        for (SoundVariantSet* v = gSoundVariants; v; v = v->next)
            if (v->name == base) return true;
        return false;
    }

    CardRootFixture card;
    std::vector<SpriteDef*> precached;
    // The bool is the onlyUnused argument of the release call.
    std::vector<std::pair<SpriteDef*, bool>> released;
    std::vector<std::string> screen;

private:
    CritterDef* mySpriteSetsBefore = nullptr;
};

// The file is written as XMas/Snowman.txt and asked for as XMAS/SnowMan.txt, so the loader must
// find it despite the different case. The record is then kept under the all-lower-case path, which
// is the form findCritterDef is given throughout.
TEST_F(RegistryTest, ReadsADefinitionOnceWhateverTheCaseOfItsPath) {
    write("data/dynamic/XMas/Snowman.txt", DefinitionText::withTexture("snowman").set("hitpoints", 20));

    CritterDef* first = loadCritterDef("Data/Dynamic/XMAS/SnowMan.txt", true);
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first->name, "data/dynamic/xmas/snowman.txt");
    EXPECT_EQ(first->hitpoints, 20);
    // Gone from the card: a second read would now fail, so the same record proves there is none.
    fs::remove(card.card().dataRoot() / "data/dynamic/XMas/Snowman.txt");
    EXPECT_EQ(loadCritterDef("data/dynamic/xmas/snowman.txt", true), first);
    // Passing false here allows precaching, which makes the empty precached list below a statement
    // about registry hits and not about the argument.
    EXPECT_EQ(loadCritterDef("DATA/DYNAMIC/XMAS/SNOWMAN.TXT", false), first);
    EXPECT_EQ(findCritterDef("data/dynamic/xmas/snowman.txt"), first);
    EXPECT_EQ(definitionsParsed(), 1);
    EXPECT_TRUE(precached.empty());  // a hit precaches nothing, whatever noPrecache says
}

TEST_F(RegistryTest, NullEmptyMissingAndOverlongPathsLoadNothing) {
    write("data/dynamic/empty.txt", DefinitionText());
    EXPECT_EQ(loadCritterDef(nullptr, true), nullptr);
    EXPECT_EQ(loadCritterDef("", true), nullptr);
    EXPECT_EQ(loadCritterDef("data/dynamic/none.txt", true), nullptr);
    // The path is 13 + 600 + 4 = 617 characters long and has to end in null like a missing file,
    // not in a fatal exit.
    EXPECT_EQ(loadCritterDef(("data/dynamic/" + std::string(600, 'a') + ".txt").c_str(), true), nullptr);
    preCacheCritterDef("data/dynamic/none.txt", true);
    EXPECT_EQ(definitionsParsed(), 0);
    // A missing file gives null, but a file that exists and holds no text is fatal. The message
    // repeats the path as the caller spelled it, "Empty.txt", although the file was written as
    // "empty.txt".
    try {
        loadCritterDef("data/dynamic/Empty.txt", true);
        ADD_FAILURE() << "an empty definition file must be fatal";
    } catch (const ExitRequested& e) {
        EXPECT_STREQ(e.what(), "data/dynamic/Empty.txt: textToParse[0] != 0");
    }
}

TEST_F(RegistryTest, LinkFilesAliasTheirTarget) {
    write("data/dynamic/dark_elf02.txt", DefinitionText::withTexture("elf"));
    write("data/dynamic/XMas/dark_elf02_no_balloon.txt", DefinitionText().link("data/dynamic/dark_elf02.txt"));
    // This makes a chain of two links: twice.txt leads to dark_elf02_no_balloon.txt, which leads
    // to dark_elf02.txt.
    write("data/dynamic/XMas/twice.txt", DefinitionText().link("data/dynamic/XMas/dark_elf02_no_balloon.txt"));
    write("data/dynamic/broken.txt", DefinitionText().link("data/dynamic/missing.txt"));
    write("data/dynamic/ring_a.txt", DefinitionText().link("data/dynamic/ring_b.txt"));
    // The ring closes with a different spelling, Ring_A against ring_a, so the check that stops it
    // cannot depend on the two paths being equal byte for byte.
    write("data/dynamic/ring_b.txt", DefinitionText().link("data/dynamic/Ring_A.txt"));

    // Loading the outermost link is enough to register every path along the chain, so the lookups
    // below succeed without further loads.
    CritterDef* elf = loadCritterDef("data/dynamic/XMas/twice.txt", true);
    ASSERT_NE(elf, nullptr);
    EXPECT_STREQ(elf->name, "data/dynamic/dark_elf02.txt");  // the target under its own path
    EXPECT_EQ(findCritterDef("data/dynamic/dark_elf02.txt"), elf);
    EXPECT_EQ(findCritterDef("data/dynamic/xmas/twice.txt"), elf);
    EXPECT_EQ(findCritterDef("data/dynamic/xmas/dark_elf02_no_balloon.txt"), elf);
    EXPECT_EQ(loadCritterDef("data/dynamic/XMAS/Dark_Elf02_No_Balloon.txt", true), elf);
    EXPECT_EQ(definitionsParsed(), 1);

    EXPECT_EQ(loadCritterDef("data/dynamic/broken.txt", true), nullptr);
    // A link whose target is missing leaves no name behind, so the registry never holds an entry
    // that leads nowhere.
    EXPECT_EQ(findCritterDef("data/dynamic/broken.txt"), nullptr);
    EXPECT_EQ(loadCritterDef("data/dynamic/ring_a.txt", true), nullptr);  // ends instead of recursing
    EXPECT_EQ(definitionsParsed(), 1);
}

TEST_F(RegistryTest, BucketsSumSignedBytes) {
    struct Case {
        std::string name;
        int bucket;
    };
    // The bucket is the sum of the bytes modulo 256: "ab" gives 195 and "zzz" gives 366 - 256 =
    // 110. Bytes from 0x80 up count as negative, so three of 0x80 sum to -384, whose remainder
    // -128 becomes 128 after adding 256.
    const std::vector<Case> cases{
        {"", 0},
        {"a", 97},
        {"ab", (97 + 98) % 256},
        {std::string(3, 'z'), (3 * 122) % 256},
        {"\xff", 255},          // -1 as a signed byte: the remainder is made non-negative
        {"\x80\x80\x80", 128},  // -384
    };
    for (const Case& c : cases) EXPECT_EQ(definitionBucket(c.name.c_str()), c.bucket) << c.name;

    // Two definitions in one bucket are told apart by their whole names.
    CritterDef a, b;
    // Both names sum to 195 and share a bucket, so only a comparison of the full name can separate
    // them. "aa" sums to 194 and must not be found at all.
    registerCritterDef("ab", &a);
    registerCritterDef("ba", &b);
    EXPECT_EQ(findCritterDef("ab"), &a);
    EXPECT_EQ(findCritterDef("ba"), &b);
    EXPECT_EQ(findCritterDef("aa"), nullptr);
    // The registry holds the addresses of a and b, which are locals; clearing here keeps it from
    // pointing at them after they go out of scope.
    clearDefinitionRegistry();
}

// Here the second argument of loadCritterDef is false, so the load itself precaches. It hands over
// the parent's main sprite and its animation and leaves the child's sprites to a tree walk.
TEST_F(RegistryTest, LoadingPrecachesOnlyTheParentsOwnSprites) {
    write("data/dynamic/animDefs/toy_run.txt", DefinitionText::withTexture("toy_run"));
    write("data/dynamic/animDefs/arm_fire.txt", DefinitionText::withTexture("arm_fire"));
    // The animations are named without folder or extension; "toy_run" is the file
    // data/dynamic/animDefs/toy_run.txt written above.
    write("data/dynamic/toy.txt", DefinitionText::withTexture("toy").anim("run", "toy_run").child(
                                      DefinitionText::withTexture("arm").anim("fire", "arm_fire")));

    CritterDef* toy = loadCritterDef("data/dynamic/toy.txt", false);
    ASSERT_NE(toy, nullptr);
    ASSERT_NE(toy->child, nullptr);
    std::vector<std::string> textures = precachedTextures();
    // Sorted because this test is about which sprites are handed over, not in what order.
    std::sort(textures.begin(), textures.end());
    EXPECT_EQ(textures, (std::vector<std::string>{"toy", "toy_run"}));
    EXPECT_EQ(findCritterDef("data/dynamic/toy.txt"), toy);
    EXPECT_EQ(toy->child->name, nullptr);  // the child is not registered

    precached.clear();
    // The first flag asks for skipping and the second for pinning. With both false the walk takes
    // the whole tree, child included: four sprites against the two of the load.
    precacheCritterDefTree(toy, false, false);
    textures = precachedTextures();
    std::sort(textures.begin(), textures.end());
    EXPECT_EQ(textures, (std::vector<std::string>{"arm", "arm_fire", "toy", "toy_run"}));
}

// A monster with a child, a missile whose hit effect is drawn, an effect of size 0 (never shown, so
// never loaded) and sounds.
class PrecacheTreeTest : public RegistryTest {
protected:
    void SetUp() override {
        RegistryTest::SetUp();
        write("data/dynamic/soldier.txt",
              DefinitionText::withTexture("soldier")
                  .set("missile", "data/dynamic/Bullet.txt")
                  .set("animOnDestroyed", "data/dynamic/unused.txt")
                  .set("hitSound", "data/Sounds/SoundEffects/monster_hit")
                  .set("deathSound", "data/Sounds/SoundEffects/monster_death")
                  .child(DefinitionText::withTexture("soldier_arm")));
        // The size of 0.5 makes the flash count as shown. The soldier gives no size for its
        // animOnDestroyed, which is why unused.txt is left unread. The soldier also spells this
        // file Bullet.txt, so the walk meets another case mismatch.
        write("data/dynamic/bullet.txt", DefinitionText::withTexture("bullet")
                                             .set("animOnHit", "data/dynamic/flash.txt")
                                             .set("sizeOfAnimOnHit", 0.5)
                                             .set("spawnSound", "data/Sounds/SoundEffects/cad_shoot"));
        write("data/dynamic/flash.txt", DefinitionText::withTexture("flash"));
        write("data/dynamic/unused.txt", DefinitionText::withTexture("unused"));
    }
    CritterDef* def(const char* path) { return findCritterDef(path); }
};

TEST_F(PrecacheTreeTest, WalksChildMissilesAndShownEffects) {
    preCacheCritterDef("data/dynamic/Soldier.txt", false);
    // The order matters here: the child comes before its parent, then the missile, then the
    // missile's hit effect.
    EXPECT_EQ(precachedTextures(), (std::vector<std::string>{"soldier_arm", "soldier", "bullet", "flash"}));
    EXPECT_NE(def("data/dynamic/bullet.txt"), nullptr);
    // Null from the registry shows more than a missing sprite would: the file of the size 0 effect
    // was not even loaded.
    EXPECT_EQ(def("data/dynamic/unused.txt"), nullptr);
    EXPECT_TRUE(hasVariantSet("data/Sounds/SoundEffects/monster_hit"));
    EXPECT_TRUE(hasVariantSet("data/Sounds/SoundEffects/monster_death"));
    EXPECT_TRUE(hasVariantSet("data/Sounds/SoundEffects/cad_shoot"));
    EXPECT_EQ(def("data/dynamic/soldier.txt")->precached, 0);

    // Registered now, so a second unpinned precache skips: sprites again, sounds not.
    precached.clear();
    // With the sound list emptied, a sound set up again by the second precache would show, so the
    // null check below proves that the sounds were passed over.
    forgetSoundVariantsForTests();
    preCacheCritterDef("data/dynamic/soldier.txt", false);
    EXPECT_EQ(precached.size(), 4u);
    EXPECT_EQ(gSoundVariants, nullptr);
}

TEST_F(PrecacheTreeTest, PinnedTreesAreLeftAloneAndKeepTheirPin) {
    preCacheCritterDef("data/dynamic/soldier.txt", true);
    CritterDef* soldier = def("data/dynamic/soldier.txt");
    ASSERT_NE(soldier, nullptr);
    // The pin reaches the child, the missile and the missile's hit effect. The child has no
    // registered name, so it can only be reached through soldier->child.
    for (CritterDef* d : {soldier, soldier->child, def("data/dynamic/bullet.txt"), def("data/dynamic/flash.txt")})
        EXPECT_EQ(d->precached, 1);
    EXPECT_EQ(precached.size(), 4u);

    precached.clear();
    preCacheCritterDef("data/dynamic/soldier.txt", true);   // already pinned: nothing
    preCacheCritterDef("data/dynamic/soldier.txt", false);  // skips pinned definitions at once
    precacheCritterDefTree(soldier, true, false);
    EXPECT_TRUE(precached.empty());
    EXPECT_EQ(soldier->precached, 1);

    // An unskipped, unpinned walk (a static object's first precache) clears the child's pin only.
    precacheCritterDefTree(soldier, false, false);
    EXPECT_EQ(soldier->precached, 1);
    EXPECT_EQ(soldier->child->precached, 0);
    EXPECT_EQ(def("data/dynamic/bullet.txt")->precached, 1);
}

// Returning at all is the main result, since a walk that followed these references without a stop
// would recurse until the stack ran out. The shot names itself as its missile and names the trail,
// and the trail names the shot back.
TEST_F(RegistryTest, CyclesOfPrecacheReferencesTerminate) {
    // A homing shot whose trail names the shot, its hit effect names it back, and a self-missile.
    write("data/dynamic/homing.txt", DefinitionText::withTexture("homing")
                                         .set("hasmissiletrail", 1)
                                         .set("animMissileTrail", "data/dynamic/Trail.txt")
                                         .set("missile", "data/dynamic/homing.txt"));
    write("data/dynamic/trail.txt", DefinitionText::withTexture("trail")
                                        .set("animOnSpawn", "data/dynamic/homing.txt")
                                        .set("sizeOfAnim_On_Spawn", 1.0));
    // Each pin value runs twice, so the cycle is walked with new definitions, with registered
    // ones, while pinning and when already pinned.
    for (bool pin : {false, false, true, true}) {
        precached.clear();
        preCacheCritterDef("data/dynamic/homing.txt", pin);
        // This enters the cycle from its other end. The lookup finds the trail because the line
        // above has already loaded it through the shot.
        precacheCritterDefTree(findCritterDef("data/dynamic/trail.txt"), false, pin);
    }
    // Four rounds from both ends still leave two records, so no reference caused a second parse.
    EXPECT_EQ(definitionsParsed(), 2);
    EXPECT_EQ(findCritterDef("data/dynamic/homing.txt")->precached, 1);
    EXPECT_EQ(findCritterDef("data/dynamic/trail.txt")->precached, 1);
}

TEST_F(RegistryTest, AnimationCleanupReleasesEverySpriteTwiceAndRearmsStaticObjects) {
    write("data/dynamic/animDefs/a_run.txt", DefinitionText::withTexture("a_run"));
    write("data/dynamic/a.txt", DefinitionText::withTexture("a").anim("run", "a_run"));
    write("data/dynamic/b.txt", DefinitionText::withTexture("b"));
    ASSERT_NE(loadCritterDef("data/dynamic/a.txt", true), nullptr);
    ASSERT_NE(loadCritterDef("data/dynamic/b.txt", true), nullptr);
    auto world = std::make_unique<World>();
    constructWorld(*world);
    World* savedWorld = gWorld;
    // levelAnimationCleanup takes no argument and finds the static objects through gWorld, so the
    // test's world is swapped in for the call.
    gWorld = world.get();
    // Every slot starts at 1, so a 0 afterwards can only come from the cleanup.
    for (StaticObjectSlot& slot : world->staticObjects) slot.bPrecached = 1;

    levelAnimationCleanup();
    // Restored before the first ASSERT, which would leave the function on failure and keep gWorld
    // pointing at a world about to be destroyed.
    gWorld = savedWorld;
    // Three sprites, a, a_run and b, are released in two passes, which makes six calls. The first
    // three carry onlyUnused and the last three do not.
    ASSERT_EQ(released.size(), 6u);
    for (size_t i = 0; i < released.size(); ++i) EXPECT_EQ(released[i].second, i < 3) << i;
    std::set<SpriteDef*> firstPass, secondPass;
    for (size_t i = 0; i < 3; ++i) firstPass.insert(released[i].first);
    for (size_t i = 3; i < 6; ++i) secondPass.insert(released[i].first);
    // Three distinct pointers out of three calls mean that no sprite was released twice within a
    // pass; comparing the sets then shows that both passes covered the same sprites in whatever
    // order.
    EXPECT_EQ(firstPass.size(), 3u);
    EXPECT_EQ(firstPass, secondPass);
    EXPECT_EQ(world->staticObjects[0].bPrecached, 1u);  // slot 0 names no object
    for (int i = 1; i < kStaticObjectCount; ++i) EXPECT_EQ(world->staticObjects[i].bPrecached, 0u) << i;
}

TEST_F(RegistryTest, World1PrecacheShowsItsLoadingScreenOnce) {
    write("data/dynamic/reindeer.txt", DefinitionText::withTexture("reindeer"));
    write("data/dynamic/flash_purple.txt", DefinitionText::withTexture("flash_purple"));
    struct Case {
        int previousWorld;
        const char* screenSet;  // null: no loading screen at all
    };
    // The previous world chooses the image set: 0 and 3 give "ss" and 5 gives "ct". When it is
    // already 1, nothing is shown or precached.
    const std::vector<Case> cases{{0, "ss"}, {3, "ss"}, {5, "ct"}, {1, nullptr}};
    // The loop below uses only EXPECT checks, so the restore at the end is reached even when a
    // case fails.
    const int32_t savedWorld = gPrecachedWorld;
    for (const Case& c : cases) {
        screen.clear();
        precached.clear();
        // Each case starts with nothing registered, so its files are read again. The records of
        // the earlier cases stay on gSpriteSets until TearDown frees them.
        clearDefinitionRegistry();
        gPrecachedWorld = c.previousWorld;
        precacheWorld1Critters();
        EXPECT_EQ(gPrecachedWorld, 1);
        if (!c.screenSet) {
            EXPECT_TRUE(screen.empty());
            EXPECT_TRUE(precached.empty());
            continue;
        }
        const std::string s = c.screenSet;
        std::vector<std::string> expected{"begin data/textures/ui/" + s + "_load data/Textures/UI/" + s +
                                          "_barbg data/Textures/UI/" + s + "_bar " + std::to_string(0xFF4040FFu)};
        // The steps run from 0 to 96 by 8, so thirteen bar entries stand between one "begin" and
        // one "end", and none of them is forced.
        for (int p = 0; p <= 88; p += 8) expected.push_back("bar " + std::to_string(p));
        expected.push_back("bar 96");
        expected.push_back("end");
        EXPECT_EQ(screen, expected) << c.previousWorld;
        // The files missing from this card are passed over.
        EXPECT_EQ(precachedTextures(), (std::vector<std::string>{"reindeer", "flash_purple"}));
    }
    gPrecachedWorld = savedWorld;
}

// ---- The sample card ----

const fs::path kSampleCard = ZELQORIN_SAMPLE_CARD;

// Lists the definition files as paths relative to the data root with forward slashes, the form the
// loader takes.
std::vector<std::string> sampleDefinitionFiles(const fs::path& dataRoot) {
    std::vector<std::string> files;
    for (const char* folder : {"data/dynamic", "data/static"}) {
        // The directory iterator throws on a folder that does not exist, so a card without one of
        // the two is passed over here.
        if (!fs::exists(dataRoot / folder)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(dataRoot / folder)) {
            if (!entry.is_regular_file() || entry.path().extension() != ".txt") continue;
            const std::string rel = fs::relative(entry.path(), dataRoot).generic_string();
            // Files under animDefs hold the text of a single sprite instead of a whole definition;
            // the frame test goes through them separately.
            if (rel.find("/animDefs/") == std::string::npos) files.push_back(rel);
        }
    }
    // Directory iteration has no fixed order, so sorting keeps the load order the same from run to
    // run.
    std::sort(files.begin(), files.end());
    return files;
}

bool framePresent(const std::string& name) {
    std::string lower = name + ".dds";
    lowerCaseAZ(lower);
    return isFilePresent(lower.c_str());
}

// The frame files one sprite text asks for, read with the sprite's own keys; "" when all are there,
// else the first missing one.
std::string missingFrame(std::string_view spriteText) {
    char texture[kKeyStringMax + 1] = {};
    if (!readStringKey(texture, "texture", spriteText)) return "(no texture)";
    std::string t = texture;
    // Cuts at the first dot, so "toy.tga" becomes "toy"; without a dot, find gives npos and the
    // whole name stays.
    t = t.substr(0, t.find('.'));
    // A sprite packed into a library has no loose frame files.
    if (isFilePresent(("data/libraries/" + t + ".ruxlib").c_str())) return "";
    // One frame is the default when the text has no framecount key.
    uint8_t frames = 1;
    readIntKey(frames, "framecount", spriteText);
    const bool lighted = findKeyword(spriteText, "lighted") != kKeyNotFound;
    // A lighted still picture has four files, with the suffixes A to D. A lighted animation is
    // checked for its A files only, so it needs one direction.
    const int directions = lighted && frames == 1 ? 4 : 1;
    for (int f = 0; f < frames; ++f) {
        for (int d = 0; d < directions; ++d) {
            std::string name;
            if (frames == 1) {
                name = "data/textures/" + t + (lighted ? std::string(1, static_cast<char>('A' + d)) : "");
                // A still may also lie in an animation folder. For a lighted "toy" with d = 2,
                // data/textures/toyC is tried first and data/Animations/toy/toyC_0001 second; if
                // both are absent, the second name is the one reported.
                if (!framePresent(name))
                    name = "data/Animations/" + t + "/" + t + (lighted ? std::string(1, static_cast<char>('A' + d)) : "") +
                           "_0001";
            } else {
                char number[16];
                // File numbers start at 1 while f starts at 0, so the first frame ends in "_0001".
                std::snprintf(number, sizeof number, "_%04d", 1 + f);
                name = "data/Animations/" + t + "/" + t + (lighted ? "A" : "") + number;
            }
            if (!framePresent(name)) return name;
        }
    }
    return "";
}

class SampleCardTest : public RegistryTest {
protected:
    void SetUp() override {
        RegistryTest::SetUp();
        // gDataRoot is a fixed character array, so it is saved and restored as raw bytes of the
        // same size.
        std::memcpy(mySavedRoot, gDataRoot, sizeof mySavedRoot);
        findDataRoot(kSampleCard, kCardMarkerFile + 5);  // the marker's name inside data/
        myDataRoot = fs::path(gDataRoot);
    }
    void TearDown() override {
        // Files are closed while the root still names the sample card, before the old root returns
        // and the base class frees the definitions.
        closeAllFiles();
        std::memcpy(gDataRoot, mySavedRoot, sizeof mySavedRoot);
        RegistryTest::TearDown();
    }
    fs::path myDataRoot;

private:
    char mySavedRoot[sizeof gDataRoot] = {};
};

TEST_F(SampleCardTest, EveryDefinitionLoadsAndPrecaches) {
    const std::vector<std::string> files = sampleDefinitionFiles(myDataRoot);
    ASSERT_GE(files.size(), 15u) << "sample card at " << myDataRoot;
    for (const std::string& file : files) preCacheCritterDef(file.c_str(), false);

    std::set<SpriteDef*> precachedSet(precached.begin(), precached.end());
    int sprites = 0;
    for (CritterDef* def = gSpriteSets; def; def = def->nextSpriteSet) {
        // Each bucket heads a chain of sprites, so both loops are needed to visit every sprite of
        // a definition. Children are on the gSpriteSets list too, without a name, hence the
        // "(child)" in the messages.
        for (SpriteDef* bucket : def->spriteBuckets) {
            for (SpriteDef* s = bucket; s; s = s->next) {
                ++sprites;
                EXPECT_TRUE(precachedSet.count(s)) << (def->name ? def->name : "(child)") << " " << s->name;
            }
        }
        // Every sound a definition names has its numbered variants on the card.
        for (const char* soundName : {def->spawnSound, def->deathSound, def->hitSound, def->shootSound, def->meleeSound}) {
            if (!soundName) continue;
            const std::string first = std::string(soundName) + "_01.wav";
            EXPECT_TRUE(isFilePresent(first.c_str())) << (def->name ? def->name : "(child)") << ": " << first;
        }
    }
    // A lower bound, because the loops above would pass without checking anything if no definition
    // had been loaded.
    EXPECT_GT(sprites, 50);
    for (const std::string& file : files) {
        // The registry keys are lower case, while the list carries the spelling found on disk.
        std::string lower = file;
        lowerCaseAZ(lower);
        EXPECT_NE(findCritterDef(lower.c_str()), nullptr) << file;
    }
    EXPECT_EQ(findCritterDef("data/dynamic/xmas/dark_elf02_no_balloon.txt"),
              findCritterDef("data/dynamic/dark_elf02.txt"));
}

TEST_F(SampleCardTest, RealPrecacheLoadsEveryFrameOfEveryDefinition) {
    // The sprite module itself this time, with uploads recorded instead of sent to GL.
    RecordingUploader uploader;
    // The base SetUp has installed the recording callbacks; this puts the default services back,
    // so that precaching really loads frames.
    resetDefinitionRegistryServices();
    for (const std::string& file : sampleDefinitionFiles(myDataRoot)) preCacheCritterDef(file.c_str(), false);

    int sprites = 0;
    for (CritterDef* def = gSpriteSets; def; def = def->nextSpriteSet) {
        for (SpriteDef* bucket : def->spriteBuckets) {
            for (SpriteDef* s = bucket; s; s = s->next) {
                ++sprites;
                EXPECT_FALSE(s->flags & kSpriteLoadFailed) << (def->name ? def->name : "(child)") << " " << s->name;
                // In GL the texture name 0 stands for no texture, so a nonzero value shows that
                // the first frame got an upload.
                EXPECT_NE(getFrameTexture(s, 0, 0, true), 0u) << (def->name ? def->name : "(child)") << " " << s->name;
            }
        }
    }
    EXPECT_GT(sprites, 50);
    EXPECT_GT(uploader.uploads.size(), 100u);
}

TEST_F(SampleCardTest, EverySpriteTextFindsItsFrames) {
    std::vector<std::string> texts;
    for (const std::string& file : sampleDefinitionFiles(myDataRoot)) {
        KeywordFileText text;
        ASSERT_TRUE(readKeywordFile(file.c_str(), text)) << file;
        char link[kKeyStringMax + 1] = {};
        // A link file has no sprite keys of its own, and its target is in the same list under its
        // own path.
        if (readStringKey(link, "link file", text.view())) continue;
        // Parent and child use the same keys, so the text is split first; each "texture" is then
        // read from its own part.
        const DefinitionParts parts = splitChildText(text.view());
        EXPECT_EQ(missingFrame(parts.parent), "") << file;
        if (parts.hasChild) {
            EXPECT_EQ(missingFrame(parts.child), "") << file << " (child)";
        }
    }
    for (const auto& entry : fs::directory_iterator(myDataRoot / "data/dynamic/animDefs")) {
        const std::string rel = fs::relative(entry.path(), myDataRoot).generic_string();
        KeywordFileText text;
        ASSERT_TRUE(readKeywordFile(rel.c_str(), text)) << rel;
        EXPECT_EQ(missingFrame(text.view()), "") << rel;
    }
}

TEST_F(SampleCardTest, AvatarShotsAndWorldOneHaveWhatPlayAsksFor) {
    CritterDef* avatar = loadCritterDef("data/dynamic/cadBury.txt", true);
    ASSERT_NE(avatar, nullptr);
    ASSERT_NE(avatar->child, nullptr);
    for (const char* anim : {"run", "idle", "fire", "still", "dash", "die", "spawn"})
        EXPECT_NE(findSpriteDef(avatar, anim), nullptr) << "lower " << anim;
    for (const char* anim : {"fire", "spawn"}) EXPECT_NE(findSpriteDef(avatar->child, anim), nullptr) << "upper " << anim;
    // The frame tells the shooting poses apart by their textures.
    EXPECT_STREQ(findSpriteDef(avatar, "fire")->texture, "cad_lwalk1");
    EXPECT_STREQ(findSpriteDef(avatar, "still")->texture, "cad_shootstill");
    // The main sprite must be the very record found under "run", not a copy with the same texture.
    EXPECT_EQ(avatar->mainSprite, findSpriteDef(avatar, "run"));

    for (const char* shot : {"bolt", "bolt_r", "bolt_g", "bolt_b", "shotbolt", "homingbolt", "laserbolt"}) {
        const std::string path = std::string("data/dynamic/") + shot + ".txt";
        CritterDef* def = loadCritterDef(path.c_str(), true);
        ASSERT_NE(def, nullptr) << path;
        EXPECT_TRUE(def->isbullet) << path;
        for (const char* buff : {"buffnormal", "flame", "buffflame", "frost", "bufffrost", "water", "buffwater",
                                 "lightning", "bufflightning", "metal", "buffmetal"})
            EXPECT_NE(findSpriteDef(def, buff), nullptr) << path << " " << buff;
    }

    // Cleared so that the final check speaks only for the world precache.
    precached.clear();
    const int32_t savedWorld = gPrecachedWorld;
    // Any value but 1 would do for the reset; with 1 the precache would take the world as done and
    // return without loading.
    gPrecachedWorld = 0;
    precacheWorld1Critters();
    gPrecachedWorld = savedWorld;
    for (const char* file : {"data/dynamic/reindeer.txt", "data/dynamic/toysoldier.txt", "data/dynamic/snowman.txt",
                             "data/dynamic/dark_elf02.txt", "data/dynamic/blood_splat_01_grn.txt",
                             "data/dynamic/blood_splat_01_yel.txt", "data/dynamic/flash_purple.txt"})
        EXPECT_NE(findCritterDef(file), nullptr) << file;
    EXPECT_FALSE(precached.empty());
}

}  // namespace
