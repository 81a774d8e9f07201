/*
 * Checks the effect player against a recording sound kit that notes loads, frees, plays and the
 * master volume word. playSound works out volume and pan from positions, looks for the sample in a
 * fixed set of slots, loads it if needed and holds back quick repeats; playSoundVariant picks one
 * of several numbered files and plays it the same way. The tests steer this through shared
 * globals: the game clock, camera focus, effects level, data root and random source. The fixture
 * sets these before initSound and puts them back after closeSound, so no test sees the state of
 * another.
 */
#include "engine/sound.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/file_layer.h"
#include "engine/globals.h"
#include "engine/sound_listener.h"
#include "platform/path_resolver.h"
#include "platform/random.h"
#include "tests/support/recording_sound_kit.h"
#include "tests/support/unanswered_pipe.h"
#include "tools/writers/card_writer.h"
#include "tools/writers/wav_writer.h"

namespace {

// Empty means that there is no player, which makes the pan fall back to the camera focus.
std::optional<Vec3> gTestPlayer;

// Leaves out untouched when there is no player; the return value tells the caller which case it
// is.
bool testPlayerPosition(Vec3& out) {
    if (gTestPlayer) out = *gTestPlayer;
    return gTestPlayer.has_value();
}

Vec3 at(Fixed x, Fixed y, Fixed z = 0.0_fx) { return {x, y, z}; }

// The recording kit accepts a path whether or not the file exists, so tests can play names they
// never wrote. Files are needed where the code looks at the card itself, as when counting
// variants, and a failed load has to be asked for through failingPaths.
class SoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string root = card.writer().dataRoot().string() + "/";
        // Strictly smaller, to leave room for the terminating zero. A failure returns from SetUp
        // before the copy can overrun the array.
        ASSERT_LT(root.size(), sizeof gDataRoot);
        std::strcpy(gDataRoot, root.c_str());
        // Has to come before the assignments below, which it could otherwise undo.
        resetGameGlobals();
        gGameClock = 10000;
        gEffectsVolume = 13;
        gTestPlayer.reset();
        setPlayerPositionSource(testPlayerPosition);
        forgetSoundVariantsForTests();
        // A fixed seed makes the random variant choices the same in every run.
        gameSrand(1);
        initSound();
    }

    void TearDown() override {
        // Comes first, while the data root and the player source are still in place.
        closeSound();
        setPlayerPositionSource(nullptr);
        forgetSoundVariantsForTests();
        gDataRoot[0] = 0;
        resetGameGlobals();
        gGameClock = 0;
    }

    std::string path(const std::string& name) const { return std::string(gDataRoot) + name; }

    void writeSound(const std::string& name) {
        writeWav(card.writer(), name, toneBurst(kWavDefaultRate, 20, 440.0, 440.0, 0.5, 0.0));
    }

    // Clears what was recorded but keeps closeCount, the master word and the failing paths.
    void forgetRecords() {
        rec.kit.loads.clear();
        rec.kit.frees.clear();
        rec.kit.plays.clear();
        rec.kit.stopAllCount = 0;
    }

    TempCard card;
    ScopedRecordingSoundKit rec;  // installed before initSound runs in SetUp
};

TEST_F(SoundTest, InitOpensTheKitAtTheGameRateAndKeepsTheMasterWord) {
    // The word stays exactly as the player left it, even with two different halves.
    RecordingSoundKit& kit = rec.kit;
    // SetUp has already started the kit, so it is closed first to watch a fresh start with a known
    // word.
    closeSound();
    kit.word = 0xCCCCCCCCu;
    initSound();
    EXPECT_EQ(kit.initRate, 22050);
    EXPECT_EQ(kit.initChannels, 40);
    // During the kit's own start the word is at full, and the former value is back afterwards.
    EXPECT_EQ(kit.wordAtInit, 0xFFFFFFFFu);
    EXPECT_EQ(kit.word, 0xCCCCCCCCu);
    for (const SoundSlot& slot : gSoundSlots) {
        EXPECT_EQ(slot.sample, nullptr);
        EXPECT_EQ(slot.name, " ");
    }
}

// Volume depends on the distance to the camera focus, pan on the x offset from the player. The
// clamp cases keep the two apart: the effect sits on the focus at full volume while the player is
// 10 tiles to one side.
TEST_F(SoundTest, VolumeAndPanFollowThePlayerAndTheCameraFocus) {
    struct Case {
        const char* what;
        std::optional<Vec3> player;
        Vec3 focus;
        Vec3 effect;
        int32_t effectsLevel;
        int volume;  // -1: silent, nothing loaded
        int pan;
    };
    // The volumes follow roughly 255 - 9.2 * squared distance: 3 tiles give 255 - 82.8, so 172,
    // and 5.3 tiles fall below zero. Level 6 gives 255 * 6 / 13, so 117. Pan moves about 12.75 per
    // tile from 127 and stops at 63 and 191. In 16.16, 182 squared is 33124 and 130 squared twice
    // is 33800, both past the limit of 32768.
    const std::vector<Case> cases = {
        {"at the focus", at(0.0_fx, 0.0_fx), at(0.0_fx, 0.0_fx), at(0.0_fx, 0.0_fx), 13, 255, 127},
        {"3 right", at(0.0_fx, 0.0_fx), at(0.0_fx, 0.0_fx), at(3.0_fx, 0.0_fx), 13, 172, 165},
        {"3 left", at(0.0_fx, 0.0_fx), at(0.0_fx, 0.0_fx), at(-3.0_fx, 0.0_fx), 13, 172, 89},
        {"3 right, 4 down", at(0.0_fx, 0.0_fx), at(0.0_fx, 0.0_fx), at(3.0_fx, 4.0_fx), 13, 25, 165},
        {"4 down: no pan", at(0.0_fx, 0.0_fx), at(0.0_fx, 0.0_fx), at(0.0_fx, 4.0_fx), 13, 108, 127},
        {"height ignored", at(0.0_fx, 0.0_fx), at(0.0_fx, 0.0_fx), at(0.0_fx, 0.0_fx, 50.0_fx), 13, 255, 127},
        {"pan clamps right", at(0.0_fx, 0.0_fx), at(10.0_fx, 0.0_fx), at(10.0_fx, 0.0_fx), 13, 255, 191},
        {"pan clamps left", at(10.0_fx, 0.0_fx), at(0.0_fx, 0.0_fx), at(0.0_fx, 0.0_fx), 13, 255, 63},
        {"no player: pan from the focus", std::nullopt, at(5.0_fx, 5.0_fx), at(7.0_fx, 5.0_fx), 13, 218, 153},
        {"effects level 6 of 13", at(0.0_fx, 0.0_fx), at(0.0_fx, 0.0_fx), at(0.0_fx, 0.0_fx), 6, 117, 127},
        {"just inside the fade", at(0.0_fx, 0.0_fx), at(0.0_fx, 0.0_fx), at(5.2_fx, 0.0_fx), 13, 6, 191},
        {"just outside the fade", at(0.0_fx, 0.0_fx), at(0.0_fx, 0.0_fx), at(5.3_fx, 0.0_fx), 13, -1, 0},
        // Squaring these offsets would wrap 16.16 and turn a far effect loud.
        {"182 tiles away", at(0.0_fx, 0.0_fx), at(0.0_fx, 0.0_fx), at(182.0_fx, 0.0_fx), 13, -1, 0},
        {"130 tiles on both axes", at(0.0_fx, 0.0_fx), at(0.0_fx, 0.0_fx), at(130.0_fx, 130.0_fx), 13, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The clock stands still here and the plays are not forced. Without a fresh start the slot
        // from the case before would get the next play refused, and the silent cases would find it
        // still filled.
        initSound();
        forgetRecords();
        gTestPlayer = c.player;
        gCameraFocus = c.focus;
        gEffectsVolume = c.effectsLevel;
        playSound(c.effect, "data/Sounds/SoundEffects/beep.wav", 1, 0, 0);
        if (c.volume < 0) {
            EXPECT_TRUE(rec.kit.loads.empty());
            EXPECT_TRUE(rec.kit.plays.empty());
            EXPECT_EQ(findSoundSlot("data/Sounds/SoundEffects/beep.wav"), -1);
            continue;
        }
        ASSERT_EQ(rec.kit.plays.size(), 1u);
        EXPECT_EQ(rec.kit.plays[0].path, path("data/Sounds/SoundEffects/beep.wav"));
        EXPECT_EQ(rec.kit.plays[0].volume, c.volume);
        EXPECT_EQ(rec.kit.plays[0].pan, c.pan);
    }
}

// The limit is 1000 ms and includes its end: 999 after the last start is refused, 1000 plays.
// After the forced start at 11600, an ask at 12500 is refused although 1500 ms have passed since
// the start at 11000.
TEST_F(SoundTest, TheSameSampleRestartsOnlyAfterASecondUnlessForced) {
    struct Step {
        int32_t clock;
        int forced;
        bool plays;
    };
    const std::vector<Step> steps = {
        {10000, 0, true},
        {10900, 0, false},  // refused: the guard runs from the last start, not from this ask
        {10999, 0, false},
        {11000, 0, true},
        {11500, 0, false},
        {11600, 1, true},   // forced; it also restarts the guard
        {12500, 0, false},
        {12600, 0, true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.clock);
        const size_t before = rec.kit.plays.size();
        gGameClock = s.clock;
        playSound(gCameraFocus, "data/Sounds/SoundEffects/beep.wav", 1, s.forced, 0);
        EXPECT_EQ(rec.kit.plays.size() - before, s.plays ? 1u : 0u);
    }
    EXPECT_EQ(rec.kit.loads.size(), 1u);  // loaded once, then played from its slot
}

TEST_F(SoundTest, AMissingFileFillsNoSlotAndIsTriedAgain) {
    const std::string name = "data/Sounds/SoundEffects/missing.wav";
    rec.kit.failingPaths.insert(path(name));
    playSound(gCameraFocus, name.c_str(), 1, 0, 0);
    // Same clock and not forced, yet it loads again: a failed load does not start the one-second
    // guard.
    playSound(gCameraFocus, name.c_str(), 1, 0, 0);
    EXPECT_EQ(rec.kit.loads.size(), 2u);
    EXPECT_TRUE(rec.kit.plays.empty());
    EXPECT_EQ(findSoundSlot(name.c_str()), -1);
    EXPECT_EQ(gSoundSlots[0].sample, nullptr);
}

TEST_F(SoundTest, APipeOrALinkOffTheCardNeverReachesTheKit) {
    namespace fs = std::filesystem;
    const fs::path effects = card.writer().dataRoot() / "data/Sounds/SoundEffects";
    ASSERT_TRUE(makeUnansweredPipe(effects / "pipe.wav"));
    TempCard elsewhere(false);
    writeWav(elsewhere.writer(), "other.wav", toneBurst(kWavDefaultRate, 20, 440.0, 440.0, 0.5, 0.0));
    fs::create_symlink(elsewhere.writer().dataRoot() / "other.wav", effects / "away.wav");
    // The pipe and the link were made directly on disk, so remembered path lookups must go first.
    dropPathCache();
    for (const char* name : {"data/Sounds/SoundEffects/pipe.wav", "data/Sounds/SoundEffects/away.wav"}) {
        SCOPED_TRACE(name);
        // Forced, so the repeat guard cannot be what keeps it silent.
        playSound(gCameraFocus, name, 1, 1, 0);
        EXPECT_EQ(findSoundSlot(name), -1);
    }
    EXPECT_TRUE(rec.kit.loads.empty());
    writeSound("data/Sounds/SoundEffects/real.wav");
    playSound(gCameraFocus, "data/Sounds/SoundEffects/real.wav", 1, 1, 0);
    EXPECT_EQ(rec.kit.plays.size(), 1u);
}

// Fills the 40 slots at 100 ms intervals, from 10000 to 13900, so that each has its own age. Age
// counts from the last play and not from the load, which is why replaying fx0 moves the choice on
// to fx1, played at 10100.
TEST_F(SoundTest, FullCacheReusesTheSlotPlayedLongestAgo) {
    auto nameOf = [](int i) { return "data/Sounds/SoundEffects/fx" + std::to_string(i) + ".wav"; };
    for (int i = 0; i < kSoundSlotCount; ++i) {
        gGameClock = 10000 + 100 * i;
        playSound(gCameraFocus, nameOf(i).c_str(), 1, 0, 0);
    }
    ASSERT_EQ(rec.kit.loads.size(), 40u);
    EXPECT_TRUE(rec.kit.frees.empty());

    // Playing fx0 again makes fx1 the oldest.
    gGameClock = 20000;
    playSound(gCameraFocus, nameOf(0).c_str(), 1, 0, 0);
    const int slotOfFx1 = findSoundSlot(nameOf(1).c_str());
    ASSERT_GE(slotOfFx1, 0);

    gGameClock = 20100;
    playSound(gCameraFocus, "data/Sounds/SoundEffects/fx40.wav", 1, 0, 0);
    // Exactly one sample is freed, and the new one takes over its slot.
    EXPECT_EQ(rec.kit.frees, std::vector<std::string>{path(nameOf(1))});
    EXPECT_EQ(findSoundSlot("data/Sounds/SoundEffects/fx40.wav"), slotOfFx1);
    EXPECT_EQ(findSoundSlot(nameOf(1).c_str()), -1);
    EXPECT_EQ(rec.kit.plays.back().path, path("data/Sounds/SoundEffects/fx40.wav"));

    // fx0 is still cached: it plays without a load.
    const size_t loads = rec.kit.loads.size();
    gGameClock = 30000;
    playSound(gCameraFocus, nameOf(0).c_str(), 1, 0, 0);
    EXPECT_EQ(rec.kit.loads.size(), loads);
}

// The clock does not move, so the 40 slots all have the same age when the 41st name arrives. The
// first slot is then the one given up.
TEST_F(SoundTest, EqualAgesGiveUpTheFirstSlot) {
    for (int i = 0; i <= kSoundSlotCount; ++i) {
        const std::string name = "data/Sounds/SoundEffects/same" + std::to_string(i) + ".wav";
        playSound(gCameraFocus, name.c_str(), 1, 0, 0);
    }
    EXPECT_EQ(rec.kit.frees, std::vector<std::string>{path("data/Sounds/SoundEffects/same0.wav")});
    EXPECT_EQ(findSoundSlot("data/Sounds/SoundEffects/same40.wav"), 0);
}

// Files are named base_01.wav, base_02.wav and so on, and counting stops at the first missing
// number: 1, 2, 3, 5 count as three, and a lone 2 counts as none.
TEST_F(SoundTest, VariantsAreCountedWithoutAGap) {
    struct Case {
        const char* base;
        std::vector<int> present;
        int count;
    };
    const std::vector<Case> cases = {
        {"data/Sounds/SoundEffects/none", {}, 0},
        {"data/Sounds/SoundEffects/gap", {2}, 0},
        {"data/Sounds/SoundEffects/one", {1}, 1},
        {"data/Sounds/SoundEffects/three", {1, 2, 3, 5}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.base);
        for (int n : c.present) writeSound(std::string(c.base) + "_0" + std::to_string(n) + ".wav");
        forgetRecords();
        playSoundVariant(gCameraFocus, c.base, 1, 1, 0);
        // A set is kept even when its count is 0, and a new set goes to the head of the list, so
        // the head belongs to the case just played.
        ASSERT_NE(gSoundVariants, nullptr);
        EXPECT_EQ(gSoundVariants->name, c.base);
        EXPECT_EQ(gSoundVariants->count, c.count);
        EXPECT_EQ(rec.kit.plays.size(), c.count > 0 ? 1u : 0u);
        if (c.count == 1) {
            EXPECT_EQ(rec.kit.plays[0].path, path(std::string(c.base) + "_01.wav"));
        }
    }
}

TEST_F(SoundTest, AVariantNeverRepeatsTheOneBefore) {
    const std::string base = "data/Sounds/SoundEffects/step";
    for (int n = 1; n <= 3; ++n) writeSound(base + "_0" + std::to_string(n) + ".wav");
    std::vector<std::string> played;
    for (int i = 0; i < 300; ++i) {
        // Moves past the one-second guard, so every call can play even when a variant comes back.
        gGameClock += 2000;
        playSoundVariant(gCameraFocus, base.c_str(), 1, 0, 0);
    }
    played = rec.kit.playedPaths();
    // A refused draw is drawn again within the same call and does not cost a play.
    ASSERT_EQ(played.size(), 300u);
    for (size_t i = 1; i < played.size(); ++i) ASSERT_NE(played[i], played[i - 1]) << "at play " << i;
    for (int n = 1; n <= 3; ++n)
        EXPECT_NE(std::find(played.begin(), played.end(), path(base + "_0" + std::to_string(n) + ".wav")),
                  played.end());
}

// A scripted draw of 0 stands for variant 1 and a draw of 1 for variant 2. Registering ahead
// creates the set with variant 1 as the last one, while a set created by its first play accepts
// any first draw.
TEST_F(SoundTest, TheFirstDrawMayRepeatVariantOneAndLaterDrawsRedraw) {
    const std::string base = "data/Sounds/SoundEffects/knock";
    for (int n = 1; n <= 3; ++n) writeSound(base + "_0" + std::to_string(n) + ".wav");
    registerSoundVariants(base.c_str());
    // Registered ahead: the set exists, so even the first play refuses variant 1 (last = 1).
    scriptGameRand({0, 0, 1});  // 1, 1 again, then 2
    playSoundVariant(gCameraFocus, base.c_str(), 1, 1, 0);
    EXPECT_EQ(rec.kit.playedPaths(), std::vector<std::string>{path(base + "_02.wav")});

    // Never registered: the first draw is taken as it comes, even variant 1.
    const std::string other = "data/Sounds/SoundEffects/clang";
    for (int n = 1; n <= 2; ++n) writeSound(other + "_0" + std::to_string(n) + ".wav");
    forgetRecords();
    scriptGameRand({0, 0, 1});  // 1; then 1 again is refused and 2 plays
    playSoundVariant(gCameraFocus, other.c_str(), 1, 1, 0);
    // Forced like the call before it, so with the clock standing still only the variant rule
    // decides what plays.
    playSoundVariant(gCameraFocus, other.c_str(), 1, 1, 0);
    EXPECT_EQ(rec.kit.playedPaths(), (std::vector<std::string>{path(other + "_01.wav"), path(other + "_02.wav")}));
}

// The second registration of the same name finds the existing set, and empty or null names add
// none, so the list ends after one entry.
TEST_F(SoundTest, RegisteringCountsOnceAndLoadsNothing) {
    const std::string base = "data/Sounds/SoundEffects/roar";
    writeSound(base + "_01.wav");
    registerSoundVariants(base.c_str());
    registerSoundVariants(base.c_str());
    registerSoundVariants("");
    registerSoundVariants(nullptr);
    ASSERT_NE(gSoundVariants, nullptr);
    EXPECT_EQ(gSoundVariants->name, base);
    EXPECT_EQ(gSoundVariants->next, nullptr);
    EXPECT_EQ(gSoundVariants->count, 1);
    EXPECT_TRUE(rec.kit.loads.empty());
    // The count is for the whole run: a variant added later is not seen.
    writeSound(base + "_02.wav");
    playSoundVariant(gCameraFocus, base.c_str(), 1, 1, 0);
    EXPECT_EQ(rec.kit.playedPaths(), std::vector<std::string>{path(base + "_01.wav")});
}

// Null and the empty string count as the same name, and comparison is case-sensitive. Neither may
// reach the kit or create a variant set, even when forced.
TEST_F(SoundTest, NamesAreExactAndNullIsEmpty) {
    EXPECT_TRUE(compareSoundNames(nullptr, ""));
    EXPECT_TRUE(compareSoundNames(nullptr, nullptr));
    EXPECT_FALSE(compareSoundNames("data/a.wav", "data/A.wav"));
    playSound(gCameraFocus, nullptr, 1, 1, 0);
    playSound(gCameraFocus, "", 1, 1, 0);
    playSoundVariant(gCameraFocus, nullptr, 1, 1, 0);
    EXPECT_TRUE(rec.kit.loads.empty());
    EXPECT_EQ(gSoundVariants, nullptr);
}

TEST_F(SoundTest, LongNamesKeepTheirSlot) {
    // A name longer than a fixed 63-character field must still be found again, not reloaded.
    const std::string name = "data/Sounds/SoundEffects/" + std::string(80, 'x') + ".wav";
    playSound(gCameraFocus, name.c_str(), 1, 0, 0);
    // Moves past the repeat guard, so the second play happens and the single load shows that the
    // 109-character name was found in its slot.
    gGameClock += 5000;
    playSound(gCameraFocus, name.c_str(), 1, 0, 0);
    EXPECT_EQ(rec.kit.loads.size(), 1u);
    EXPECT_EQ(rec.kit.plays.size(), 2u);
}

TEST_F(SoundTest, MasterVolumeIsOneLevelInBothHalves) {
    struct Case {
        uint32_t level;
        uint32_t word;
        uint32_t readBack;
    };
    // The 16-bit level is copied into both halves: 5041 is 0x13B1 and gives 0x13B113B1.
    const std::vector<Case> cases = {
        {65533, 0xFFFDFFFDu, 65533},  // level 13 x 5041
        {5041, 0x13B113B1u, 5041},
        {0, 0, 0},
        {0x12345, 0xFFFFFFFFu, 0xFFFF},  // beyond 16 bits saturates instead of mixing the halves
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        setMasterVolume(c.level);
        EXPECT_EQ(rec.kit.word, c.word);
        EXPECT_EQ(getMasterVolume(), c.readBack);
    }
    // The options page reads its 0..13 level back from this.
    setMasterVolume(13 * 5041);
    // The division is exact because 13 * 5041 = 65533 still fits into 16 bits, so the top level is
    // read back without loss.
    EXPECT_EQ(getMasterVolume() / 5041, 13u);
}

TEST_F(SoundTest, CallsBeforeTheKitStartsAreHarmless) {
    closeSound();
    EXPECT_EQ(rec.kit.closeCount, 1);
    forgetRecords();
    // The variant file exists, so the silence below comes from the closed kit and not from a count
    // of 0.
    writeSound("data/Sounds/SoundEffects/early_01.wav");
    playSound(gCameraFocus, "data/Sounds/SoundEffects/beep.wav", 1, 1, 0);
    playSoundVariant(gCameraFocus, "data/Sounds/SoundEffects/early", 1, 1, 0);
    stopAllSounds();
    // Volume is the exception among these calls: it takes effect while the kit is closed, and the
    // later initSound keeps it.
    setMasterVolume(5041);
    EXPECT_EQ(getMasterVolume(), 5041u);
    EXPECT_TRUE(rec.kit.loads.empty());
    EXPECT_TRUE(rec.kit.plays.empty());
    EXPECT_EQ(rec.kit.stopAllCount, 0);
    EXPECT_EQ(findSoundSlot("data/Sounds/SoundEffects/beep.wav"), -1);

    initSound();
    playSound(gCameraFocus, "data/Sounds/SoundEffects/beep.wav", 1, 1, 0);
    playSoundVariant(gCameraFocus, "data/Sounds/SoundEffects/early", 1, 1, 0);
    EXPECT_EQ(rec.kit.plays.size(), 2u);
    EXPECT_EQ(rec.kit.word, 0x13B113B1u);
}

// Stopping the sounds leaves the samples cached. Closing frees each of them once and empties the
// slots, so the name is no longer found.
TEST_F(SoundTest, CloseFreesTheCachedSamples) {
    playSound(gCameraFocus, "data/Sounds/SoundEffects/a.wav", 1, 0, 0);
    playSound(gCameraFocus, "data/Sounds/SoundEffects/b.wav", 1, 0, 0);
    stopAllSounds();
    EXPECT_EQ(rec.kit.stopAllCount, 1);
    closeSound();
    EXPECT_EQ(rec.kit.frees.size(), 2u);
    EXPECT_EQ(rec.kit.closeCount, 1);
    EXPECT_EQ(findSoundSlot("data/Sounds/SoundEffects/a.wav"), -1);
}

}  // namespace
