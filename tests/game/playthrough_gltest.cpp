// The whole game played through in-process, as a player would: a first run without a save, a level
// exit, a death, the in-game menu and continuing from the save, and a storage card pulled during
// play. The program's own bindings and the real window layer (headless) run it; the main loop's
// passes run on a clock the test moves, and keys are posted as the desktop would send them. Only the
// sound kit is a recorder. Two small forwarders watch the loading screens and the card screens on
// their way to the game's own.
#include "critters/critter.h"
#include "critters/critter_store.h"
#include "critters/damage.h"
#include "critters/movement.h"
#include "critters/spell_table.h"
#include "engine/card_screens.h"
#include "engine/globals.h"
#include "engine/input.h"
#include "engine/sound.h"
#include "engine/ui_seam.h"
#include "engine/device_shell.h"
#include "engine/overlay.h"
#include "game/frame.h"
#include "game/game_bindings.h"
#include "game/main_loop.h"
#include "game/one_time_load.h"
#include "platform/card_folder.h"
#include "platform/clock.h"
#include "platform/exit_hook.h"
#include "platform/host_keys.h"
#include "platform/path_resolver.h"
#include "platform/shell_notices.h"
#include "platform/sound_kit.h"
#include "platform/user_files.h"
#include "platform/window.h"
#include "tests/support/game_session.h"
#include "tests/support/gl_fixture.h"
#include "tests/support/recording_sound_kit.h"
#include "tests/support/unanswered_pipe.h"
#include "tools/writers/card_writer.h"
#include "ui/conversations.h"
#include "ui/level_table.h"
#include "ui/localised_texts.h"
#include "ui/menu_cache.h"
#include "ui/menu_pages.h"
#include "ui/save_file.h"
#include "ui/startup_screens.h"
#include "ui/ui_state.h"
#include "world/level_load.h"
#include "world/trigger_fire.h"
#include "world/world.h"
#include "world/world_services.h"

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr uint32_t kPassMs = 20;
constexpr uint16_t kStartKind = 81;
constexpr uint16_t kCheckpointKind = 85;
constexpr uint16_t kExitTo1_2 = 801;  // level change to "data/maps/1_2_SS.rux"

// A clock that can do something while the game sleeps, as the card screens do between rounds.
struct SleepHookClock : ManualClock {
    std::function<void(uint32_t sleptMs)> onSleep;
    uint32_t slept = 0;
    void sleepMs(uint32_t ms) override {
        ManualClock::sleepMs(ms);
        slept += ms;
        if (onSleep) onSleep(slept);
    }
};

// Hands every level service on to the game's own and notes the loading screens.
struct LoadWatch : LevelServices {
    LevelServices* real = nullptr;
    std::vector<std::string> screens;  // image base of each loading screen begun
    int ended = 0;

    bool avatarExists() override { return real->avatarExists(); }
    void removeAllCritters() override { real->removeAllCritters(); }
    void createAvatar(const char* p) override { real->createAvatar(p); }
    void placeAvatar(const Vec3& at) override { real->placeAvatar(at); }
    bool isImmovableCritterOn(int x, int y, const Critter* m) override { return real->isImmovableCritterOn(x, y, m); }
    void preCacheCritterDef(const char* p, int pin) override { real->preCacheCritterDef(p, pin); }
    void precacheCritterDefTree(CritterDef* d, int s, int p) override { real->precacheCritterDefTree(d, s, p); }
    void precacheWorld1Critters() override { real->precacheWorld1Critters(); }
    CritterDef* loadCritterDef(const char* p) override { return real->loadCritterDef(p); }
    void releaseSpriteTextures() override { real->releaseSpriteTextures(); }
    void beginLoadingScreen(const LoadingScreenArt& art) override {
        screens.emplace_back(art.imageBase);
        real->beginLoadingScreen(art);
    }
    void drawLoadingProgress(int percent, int force) override { real->drawLoadingProgress(percent, force); }
    void endLoadingScreen() override {
        ++ended;
        real->endLoadingScreen();
    }
    void writeSaveFile() override { real->writeSaveFile(); }
    void clearSpawnGenerator() override { real->clearSpawnGenerator(); }
};

// The one-time load as the game runs it, noting when the start-up screens are shown.
struct StartupWatch : OneTimeLoadServices {
    int startupScreens = 0;
    void showStartupScreens() override {
        ++startupScreens;
        OneTimeLoadServices::showStartupScreens();
    }
};

// Hands the card screens on to the game's painter and counts the frames they present.
struct CardScreenWatch : CardPainter {
    CardPainter* real = nullptr;
    int presented = 0;
    void begin2D() override { real->begin2D(); }
    void quad(const char* t, int x, int y, int w, int h) override { real->quad(t, x, y, w, h); }
    void text(int x, int y, const std::string& s, int style) override { real->text(x, y, s, style); }
    int measureTextWidth(const std::string& s) override { return real->measureTextWidth(s); }
    void present() override {
        ++presented;
        real->present();
    }
    void end2D() override { real->end2D(); }
};

SaveData readSave() {
    std::ifstream in(saveFilePath(), std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    SaveData data;
    data.highestLevel = data.currentLevel = -1;
    const std::string why = decodeSaveFile(bytes.data(), bytes.size(), data);
    EXPECT_EQ(why, "") << "the save at " << saveFilePath() << " does not read back";
    return data;
}

// The tile a position lies in: floor(p) + 1.
int tileOf(Fixed p) { return fixedToInt(p) + 1; }

bool findTileOfKind(uint16_t kind, int* outX, int* outY) {
    for (int x = 1; x < kMapSize - 1; ++x) {
        for (int y = 1; y < kMapSize - 1; ++y) {
            if (tileAt(*gWorld, x, y).triggerId == kind) {
                *outX = x;
                *outY = y;
                return true;
            }
        }
    }
    return false;
}

class PlaythroughTest : public GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        attachGameTestDoubles(&clock, &kit, home.root());
        clock.now = 50000;
        // A stop of the game (quitting, a broken content file) ends the test, not the test run.
        setExitThrowsForTests(true);
    }
    void TearDown() override {
        detachGame();
        // Whatever the test did with its own card, and wherever it stopped, the next test reads the
        // sample card.
        setCardFolder(ZELQORIN_SAMPLE_CARD);
        setExitThrowsForTests(false);
        setLevelServices(nullptr);
        setOneTimeLoadServices(nullptr);
        setCardPainter(nullptr);
    }

    // What a start of the program does, up to its first pass; whatever save the folder holds stays.
    void bootGame() {
        resetAndBindGame();
        installCardScreenWatch();
        setLevelServices(nullptr);
        loads.real = &levelServices();
        setLevelServices(&loads);
        setOneTimeLoadServices(&startup);
        connectKeysAndStartGame();
        states.clear();
    }
    // A start of the program whose save folder would lie inside a plain file: nothing can be
    // created there.
    void bootUnableToSave() {
        const fs::path blocker = home.root() / "not-a-folder";
        std::ofstream(blocker) << "x";
        setSaveFolderForTests(blocker / "save");
        bootGame();
    }
    void bootWithSave() {
        createSaveFolder();
        resetSaveFile();
        bootGame();
    }
    // A copy of the sample card for the test to break or pull, in place of any copy made before;
    // gone when the test ends. The game reads it once the test sets it as the card folder.
    const fs::path& copyOfTheSampleCard() {
        myCardCopy.reset();
        myCardCopy = std::make_unique<TempCard>(false);
        fs::copy(ZELQORIN_SAMPLE_CARD, myCardCopy->root(), fs::copy_options::recursive);
        return myCardCopy->root();
    }
    void installCardScreenWatch() {
        if (&cardPainter() != &cards) cards.real = &cardPainter();
        setCardPainter(&cards);
    }

    void passes(int n) {
        for (int i = 0; i < n; ++i) {
            clock.now += kPassMs;
            mainLoopPass();
            if (states.empty() || states.back() != gUIState) states.push_back(gUIState);
        }
    }
    void playFor(int32_t ms) {
        const int32_t until = gGameClock + ms;
        for (int guard = 0; gGameClock < until && guard < 10000; ++guard) passes(1);
    }
    // Passes until the state is reached; false when it is not within the limit.
    bool passUntil(int state, int limit = 500) {
        for (int i = 0; i < limit && gUIState != state; ++i) passes(1);
        return gUIState == state;
    }
    static void key(HostKeyEvent::Kind kind, int32_t keycode) { postTestKey(kind, keycode); }
    // A press and its release, a pass each, after the lock a loading screen leaves has run out.
    void press(int32_t keycode) {
        passes(8);
        key(HostKeyEvent::Kind::Down, keycode);
        passes(1);
        key(HostKeyEvent::Kind::Up, keycode);
        passes(1);
    }
    // The start screen of a player with a save -> title menu -> new game -> the intro skipped.
    void newGameFromStartScreen() {
        passes(1);
        ASSERT_EQ(gUIState, UIStateStartScreen);
        press(hostkey::Return);
        ASSERT_EQ(gUIState, UIStateTitleMenu);
        press(hostkey::Return);
        ASSERT_EQ(gUIState, UIStateSlideshow);
        press(hostkey::Return);
        ASSERT_EQ(gUIState, UIStatePlay);
        ASSERT_NE(gPlayer, nullptr);
    }
    // The first level's exit to the second, laid on tile (tx, ty) and fired under the avatar.
    void takeTheExitToTheSecondLevel(int tx = 5, int ty = 5) {
        gWorld->rows[tx][ty].triggerId = kExitTo1_2;
        fireTriggerAt(tx, ty, gPlayer, 1);
        passes(1);
    }
    // The avatar's tile matches the map's start marker and it can walk.
    void expectOnStartMarker(const char* when) {
        int sx = 0, sy = 0;
        ASSERT_TRUE(findTileOfKind(kStartKind, &sx, &sy)) << when << ": the map has no start marker";
        ASSERT_NE(gPlayer, nullptr) << when;
        EXPECT_EQ(tileOf(gPlayer->myPos.x), sx) << when;
        EXPECT_EQ(tileOf(gPlayer->myPos.y), sy) << when;
    }
    void expectAvatarWalks(const char* when) {
        ASSERT_NE(gPlayer, nullptr) << when;
        gPlayer->bInvulnerable = 1;
        // Presses in the first moments after a loading screen are not taken.
        passes(8);
        const Vec3 from = gPlayer->myPos;
        const int32_t clockBefore = gGameClock;
        key(HostKeyEvent::Kind::Down, hostkey::Down);
        playFor(600);
        key(HostKeyEvent::Kind::Up, hostkey::Down);
        passes(1);
        EXPECT_GT(gGameClock, clockBefore) << when << ": the game clock stands still";
        EXPECT_FALSE(gPlayer->myPos == from) << when << ": the avatar does not move";
    }

    SleepHookClock clock;
    RecordingSoundKit kit;
    TempCard home{false};
    LoadWatch loads;
    StartupWatch startup;
    CardScreenWatch cards;
    std::vector<int> states;  // each UI state the passes went through, in order

private:
    std::unique_ptr<TempCard> myCardCopy;
};

TEST_F(PlaythroughTest, AFirstRunChoosesALanguageThenANewGameReachesTheFirstLevelAndSavesIt) {
    ASSERT_FALSE(fs::exists(saveFilePath()));
    bootGame();
    passes(1);
    ASSERT_EQ(gUIState, UIStateLanguageSelect) << "no save: the language comes first";
    EXPECT_EQ(startup.startupScreens, 0) << "the one-time load waits for the language";
    passes(5);
    // Down once: the second language; the choice writes the defaults in it.
    press(hostkey::Down);
    press(hostkey::Return);
    EXPECT_EQ(gUIState, UIStateStartScreen);
    EXPECT_EQ(gLanguage, 1);
    ASSERT_TRUE(fs::exists(saveFilePath()));
    passes(1);
    EXPECT_EQ(startup.startupScreens, 1) << "the logo and licence screens after the choice";
    press(hostkey::Return);
    ASSERT_EQ(gUIState, UIStateTitleMenu);
    press(hostkey::Return);
    ASSERT_EQ(gUIState, UIStateSlideshow) << "a new game opens with the intro";
    passes(10);
    EXPECT_EQ(gUIState, UIStateSlideshow) << "the intro runs until skipped or over";
    press(hostkey::Return);
    ASSERT_EQ(gUIState, UIStatePlay);
    EXPECT_EQ(states, (std::vector<int>{UIStateLanguageSelect, UIStateStartScreen, UIStateTitleMenu,
                                        UIStateSlideshow, UIStatePlay}));
    EXPECT_STREQ(gCurrentMapPath, gLevelTable[0].path);
    ASSERT_FALSE(loads.screens.empty());
    EXPECT_EQ(loads.screens.back(), "data/textures/ui/ss_load");
    EXPECT_EQ(loads.ended, static_cast<int>(loads.screens.size())) << "every loading screen ends";
    expectOnStartMarker("the first level");
    const SaveData save = readSave();
    EXPECT_EQ(save.currentLevel, 0);
    EXPECT_EQ(save.highestLevel, 0);
    EXPECT_EQ(save.language, 1);
    EXPECT_EQ(save.difficulty, 2);
    expectAvatarWalks("the first level");
}

TEST_F(PlaythroughTest, WalkingOntoALevelExitLoadsTheNextLevelAtItsStartAndSavesTheLevelReached) {
    // A player who has learned a scroll spell: a new game keeps it, as the save keeps it.
    createSaveFolder();
    resetSaveFile();
    gSpellTable[kSpellFrostbite].learned = 1;
    ASSERT_EQ(writeSaveFile(), kSaveItemsWritten);
    gSpellTable[kSpellFrostbite].learned = 0;
    bootGame();
    newGameFromStartScreen();
    playFor(500);
    Critter* before = gPlayer;
    before->bInvulnerable = 1;
    // An exit across the way, two tiles right of the avatar: walking right must cross it.
    const int tx = tileOf(gPlayer->myPos.x);
    const int ty = tileOf(gPlayer->myPos.y);
    for (int y = ty - 1; y <= ty + 1; ++y) {
        gWorld->rows[tx + 2][y].triggerId = kExitTo1_2;
        gWorld->rows[tx + 2][y].triggerGroup = 0;
    }
    const size_t screensBefore = loads.screens.size();
    key(HostKeyEvent::Kind::Down, hostkey::Right);
    for (int i = 0; i < 400 && std::string(gCurrentMapPath) != gLevelTable[1].path; ++i) passes(1);
    key(HostKeyEvent::Kind::Up, hostkey::Right);
    ASSERT_STREQ(gCurrentMapPath, gLevelTable[1].path) << "the exit did not take the avatar on";
    EXPECT_EQ(gUIState, UIStatePlay);
    ASSERT_EQ(loads.screens.size(), screensBefore + 1);
    EXPECT_EQ(loads.screens.back(), "data/textures/ui/ss_load");
    EXPECT_EQ(loads.ended, static_cast<int>(loads.screens.size()));
    expectOnStartMarker("the next level, at once");
    EXPECT_NE(gPlayer, before) << "a new avatar for the new level";
    // The rest of that frame went on with the new avatar, not the record the level change freed.
    EXPECT_EQ(gSceneCentre.x, gPlayer->myPos.x);
    EXPECT_EQ(gSceneCentre.y, gPlayer->myPos.y);
    const SaveData save = readSave();
    EXPECT_EQ(save.currentLevel, 1);
    EXPECT_EQ(save.highestLevel, 1);
    EXPECT_EQ(save.learned[kSpellFrostbite - kFirstSavedSpellRow], 1) << "the new game lost a learned spell";
    // The new level plays on: the avatar walks and the frames go on without a stale avatar.
    passes(20);
    expectAvatarWalks("the next level");
    int found = 0;
    for (Critter* c = gLiveCritterList; c; c = c->next) found += c == gPlayer ? 1 : 0;
    EXPECT_EQ(found, 1) << "the avatar is in the live list once";
}

TEST_F(PlaythroughTest, TheAvatarDiesAndAfterTheDeathDelayRestartsTheLevelFromItsCheckpoint) {
    enum class Death { Killed, DamagedToZero, ByTheMonsters };
    struct Case {
        const char* name;
        bool checkpoint;
        Death death;
    };
    const std::vector<Case> cases = {
        {"killed, no checkpoint", false, Death::Killed},
        {"damaged to zero, past a checkpoint", true, Death::DamagedToZero},
        {"beaten by the monsters at the start", false, Death::ByTheMonsters},
    };
    bootWithSave();
    newGameFromStartScreen();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(gUIState, UIStatePlay);
        playFor(300);
        int cx = 0, cy = 0;
        if (c.checkpoint) {
            // A checkpoint two tiles below the start, reached through its group.
            cx = tileOf(gPlayer->myPos.x);
            cy = tileOf(gPlayer->myPos.y) + 2;
            gWorld->rows[cx][cy].triggerId = kCheckpointKind;
            gWorld->rows[cx][cy].triggerGroup = 7;
            fireTriggerGroup(7, gPlayer, 4);
            ASSERT_EQ(gCheckpointActive, 1);
        }
        Critter* dying = gPlayer;
        dying->bInvulnerable = 0;
        if (c.death == Death::DamagedToZero) {
            damageCritter(dying, dying, fixedFromInt(30000));
        } else if (c.death == Death::Killed) {
            killCritter(dying, nullptr);
        } else {
            // One blow is enough; the nutcracker patrolling beside the start lands one.
            dying->hitpoints = fixedFromInt(1);
            // The monster patrolling the yard is brought beside the avatar.
            Critter* monster = nullptr;
            for (Critter* m = gLiveCritterList; m; m = m->next)
                if (m != gPlayer && m->moveAi > 1 && m->def && std::strstr(m->def->name, "nutcracker")) monster = m;
            ASSERT_NE(monster, nullptr) << "no nutcracker on the first level";
            setCritterPosition(monster, vec3Add(gPlayer->myPos, vec3Set(0.7_fx, fixedZero, fixedZero)));
            for (int i = 0; i < 1000 && gUIState == UIStatePlay; ++i) passes(1);
        }
        passes(1);
        ASSERT_EQ(gUIState, UIStateDeathDelay);
        // Presses during the delay are swallowed; the game stands still.
        const int32_t clockAtDeath = gGameClock;
        press(hostkey::Return);
        passes(20);
        EXPECT_EQ(gUIState, UIStateDeathDelay) << "the delay lasts 1300 ms";
        EXPECT_EQ(gGameClock, clockAtDeath);
        ASSERT_TRUE(passUntil(UIStatePlay, 200)) << "stuck in state " << gUIState;
        EXPECT_EQ(gConversationActive, 0);
        EXPECT_EQ(gDeathDelayMs, 0);
        EXPECT_STREQ(gCurrentMapPath, gLevelTable[0].path) << "the same level again";
        ASSERT_NE(gPlayer, nullptr);
        EXPECT_GT(gPlayer->hitpoints, fixedZero) << "a fresh avatar";
        if (c.checkpoint) {
            EXPECT_EQ(tileOf(gPlayer->myPos.x), cx);
            EXPECT_EQ(tileOf(gPlayer->myPos.y), cy);
            gCheckpointActive = 0;
        } else {
            expectOnStartMarker("after the restart");
        }
        expectAvatarWalks("after the restart");
    }
}

TEST_F(PlaythroughTest, TheInGameMenuResumesLeavesForTheTitleAndContinueReturnsToTheSavedLevel) {
    bootWithSave();
    newGameFromStartScreen();
    // On to the second level, which the save then records.
    takeTheExitToTheSecondLevel();
    ASSERT_STREQ(gCurrentMapPath, gLevelTable[1].path);
    EXPECT_EQ(gUIState, UIStatePlay);

    // Open the menu (the first application button) and resume.
    press(hostkey::F1);
    ASSERT_EQ(gUIState, UIStateGameMenu);
    const int32_t clockInMenu = gGameClock;
    passes(20);
    EXPECT_EQ(gGameClock, clockInMenu) << "the game stands still under the menu";
    press(hostkey::Return);
    ASSERT_EQ(gUIState, UIStatePlay);
    expectAvatarWalks("resumed");

    // Leave the game: the menu's second item, then yes.
    press(hostkey::F1);
    ASSERT_EQ(gUIState, UIStateGameMenu);
    press(hostkey::Down);
    press(hostkey::Return);
    ASSERT_EQ(gUIState, UIStateLeaveGameConfirm);
    press(hostkey::Down);
    press(hostkey::Return);
    ASSERT_EQ(gUIState, UIStateTitleMenu);
    EXPECT_EQ(gGameInProgress, 0);

    // Continue (the second item) loads the saved level afresh.
    const size_t screensBefore = loads.screens.size();
    press(hostkey::Down);
    press(hostkey::Return);
    ASSERT_EQ(gUIState, UIStatePlay);
    EXPECT_EQ(loads.screens.size(), screensBefore + 1) << "continue after leaving loads the level";
    EXPECT_STREQ(gCurrentMapPath, gLevelTable[1].path);
    expectOnStartMarker("continued");

    // A later run of the program: the start screen, the title menu, continue.
    bootGame();
    passes(1);
    ASSERT_EQ(gUIState, UIStateStartScreen);
    press(hostkey::Return);
    ASSERT_EQ(gUIState, UIStateTitleMenu);
    press(hostkey::Down);
    press(hostkey::Return);
    ASSERT_EQ(gUIState, UIStatePlay);
    EXPECT_STREQ(gCurrentMapPath, gLevelTable[1].path) << "the next run continues where the save says";
    expectOnStartMarker("continued in a later run");
    expectAvatarWalks("continued in a later run");
}

TEST_F(PlaythroughTest, ANewGameWithoutItsIntroStartsOnTheFirstLevel) {
    const fs::path& card = copyOfTheSampleCard();
    fs::remove(card / "QLVR583716/data/Localized/English/intro.txt");
    setCardFolder(card);
    bootWithSave();
    passes(1);
    ASSERT_EQ(gUIState, UIStateStartScreen);
    press(hostkey::Return);
    ASSERT_EQ(gUIState, UIStateTitleMenu);
    press(hostkey::Return);
    ASSERT_EQ(gUIState, UIStatePlay) << "the new game stays in the title menu";
    EXPECT_STREQ(gCurrentMapPath, gLevelTable[0].path);
    expectOnStartMarker("a new game without its intro");
    expectAvatarWalks("a new game without its intro");
    EXPECT_EQ(readSave().currentLevel, 0) << "the level load saved as ever";
}

// The game cannot be played without its avatar: whatever keeps its definition from being read stops
// the program with one line that names the file.
TEST_F(PlaythroughTest, AnAvatarDefinitionThatCannotBeHadStopsTheGameWithALineNamingIt) {
    struct Case {
        const char* what;
        void (*breakIt)(const fs::path& def);
        const char* said;  // besides the file's name
    };
    const std::vector<Case> cases = {
        {"missing", [](const fs::path& def) { fs::remove(def); }, "cannot be read"},
        {"a folder", [](const fs::path& def) {
             fs::remove(def);
             fs::create_directory(def);
         }, "cannot be read"},
        {"a named pipe", [](const fs::path& def) {
             fs::remove(def);
             makeUnansweredPipe(def);
         }, "cannot be read"},
        {"its own sprite without a texture",
         [](const fs::path& def) { std::ofstream(def) << "hitpoints 100\nmass 1\n"; }, "has no texture"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path& card = copyOfTheSampleCard();
        const fs::path def = card / "QLVR583716/data/dynamic/cadBury.txt";
        c.breakIt(def);
        setCardFolder(card);
        dropPathCache();
        std::string stopped;
        EXPECT_TRUE(runWithoutBlocking(def, [&] {
            try {
                bootGame();
                passes(3);
            } catch (const ExitRequested& e) {
                stopped = e.what();
                EXPECT_EQ(e.status, 1);
            }
        }));
        EXPECT_EQ(stopped.rfind("data/dynamic/cadBury.txt: ", 0), 0u) << "stopped with \"" << stopped << "\"";
        EXPECT_NE(stopped.find(c.said), std::string::npos) << stopped;
        EXPECT_EQ(stopped.find('\n'), std::string::npos) << "one line";
        detachGame();
        attachGameTestDoubles(&clock, &kit, home.root());
    }
}

TEST_F(PlaythroughTest, ACardPulledInPlayShowsTheCardScreenAndTheGameGoesOnInItsMenuOnceItIsBack) {
    // A card of the test's own, so that pulling it leaves the other tests' card alone.
    const fs::path& card = copyOfTheSampleCard();
    setCardFolder(card);
    bootWithSave();
    newGameFromStartScreen();
    playFor(500);
    gPlayer->bInvulnerable = 1;
    const fs::path pulled = card.string() + ".pulled";
    const int screensBefore = cards.presented;
    // Pulled now; it goes back in after two seconds of the card screen.
    fs::rename(card, pulled);
    clock.slept = 0;
    clock.onSleep = [&](uint32_t slept) {
        if (slept >= 2000 && fs::exists(pulled)) fs::rename(pulled, card);
    };
    passes(20);
    clock.onSleep = nullptr;
    ASSERT_TRUE(fs::exists(card)) << "slept " << clock.slept << " ms, " << cards.presented - screensBefore
                                  << " card screens, in state " << gUIState;
    EXPECT_GT(cards.presented, screensBefore + 10) << "no card screen while the card was out";
    EXPECT_EQ(gUIState, UIStateGameMenu) << "back from the card, the game waits in its menu";
    press(hostkey::Return);
    ASSERT_EQ(gUIState, UIStatePlay);
    expectAvatarWalks("after the card came back");
}


TEST_F(PlaythroughTest, AFirstRunThatCannotWriteItsSaveOffersToPlayOnWithoutOne) {
    bootUnableToSave();
    passes(1);
    ASSERT_EQ(gUIState, UIStateLanguageSelect);
    press(hostkey::Return);
    ASSERT_EQ(gUIState, UIStateSaveFailed) << "the choice could not be saved";
    // The second answer plays on without a save.
    press(hostkey::Down);
    press(hostkey::Return);
    ASSERT_EQ(gUIState, UIStateTitleMenu);
    press(hostkey::Return);
    ASSERT_EQ(gUIState, UIStateSlideshow);
    press(hostkey::Return);
    ASSERT_EQ(gUIState, UIStatePlay);
    EXPECT_STREQ(gCurrentMapPath, gLevelTable[0].path);
    EXPECT_FALSE(fs::exists(saveFilePath()));
    expectOnStartMarker("the first level without a save");
    expectAvatarWalks("the first level without a save");
}

// The account the unreadable-save test plays as: permissions mean nothing to root.
constexpr uid_t kPlayerId = 65534;

// Whether this process may become kPlayerId (tried in a child, which ends straight away).
bool canBecomePlayer() {
    if (::geteuid() != 0) return false;
    const pid_t child = ::fork();
    if (child == 0) _exit(::setgid(kPlayerId) == 0 && ::setuid(kPlayerId) == 0 ? 0 : 1);
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::vector<uint8_t> bytesOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST_F(PlaythroughTest, ASaveThePlayerCannotReadIsKeptByteForByteAndTheGamePlaysOnWithoutWritingIt) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child that plays is a fresh run of this test: it finds the folder by the test process's id.
    const bool inChild = testing::internal::InDeathTestChild();
    const fs::path folder =
        fs::temp_directory_path() / ("zelqorin-unreadable-save-" + std::to_string(inChild ? ::getppid() : ::getpid()));
    setSaveFolderForTests(folder);
    SaveData progress;
    progress.highestLevel = 6;
    progress.currentLevel = 4;
    progress.language = 3;
    const auto saved = encodeSaveFile(progress);
    if (!inChild) {
        if (!canBecomePlayer()) GTEST_SKIP() << "this test needs root, to play as the ordinary user " << kPlayerId;
        // The player's own folder and save, with progress in it, that the player cannot read.
        fs::remove_all(folder);
        createSaveFolder();
        std::ofstream(saveFilePath(), std::ios::binary)
            .write(reinterpret_cast<const char*>(saved.data()), static_cast<std::streamsize>(saved.size()));
        ASSERT_EQ(::chown(folder.c_str(), kPlayerId, kPlayerId), 0);
        ASSERT_EQ(::chown(saveFilePath().c_str(), kPlayerId, kPlayerId), 0);
        ASSERT_EQ(::chmod(saveFilePath().c_str(), 0), 0);
    }

    // The child plays; what goes wrong it says on standard error and in its exit status.
    const auto play = [this] {
        std::string problems;
        if (::setgroups(0, nullptr) != 0 || ::setgid(kPlayerId) != 0 || ::setuid(kPlayerId) != 0) _exit(2);
        if (::access(saveFilePath().c_str(), R_OK) == 0) problems += "the player can read the save; ";
        bootGame();
        passes(1);
        if (gUIState != UIStateLanguageSelect) problems += "no language choice; ";
        press(hostkey::Return);
        if (gUIState != UIStateSaveFailed) problems += "the choice was taken as saved; ";
        press(hostkey::Down);
        press(hostkey::Return);
        press(hostkey::Return);
        press(hostkey::Return);
        if (gUIState != UIStatePlay || std::strcmp(gCurrentMapPath, gLevelTable[0].path) != 0)
            problems += "no play on the first level; ";
        std::fprintf(stderr, "%s\n", problems.c_str());
        std::fflush(stderr);
        _exit(problems.empty() ? 0 : 1);
    };
    EXPECT_EXIT(play(), testing::ExitedWithCode(0), "save file cannot be read: Permission denied");

    EXPECT_EQ(bytesOf(saveFilePath()), std::vector<uint8_t>(saved.begin(), saved.end())) << "the progress is gone";
    struct stat st {};
    ASSERT_EQ(::stat(saveFilePath().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0u);
    EXPECT_FALSE(fs::exists(saveFilePath().string() + ".tmp"));
    fs::remove_all(folder);
}


// Exits into every other world: each change of world precaches that world's definitions behind
// its own loading screen and starts the avatar on the new map's start marker.
TEST_F(PlaythroughTest, LevelExitsIntoEachWorldLoadBehindThatWorldsLoadingScreen) {
    struct Case {
        uint16_t kind;
        int level;  // index in the level table
        const char* screen;
    };
    const std::vector<Case> cases = {
        {803, 3, "data/textures/ui/px_load"}, {806, 6, "data/textures/ui/ch_load"},
        {812, 12, "data/textures/ui/ab_load"}, {811, 11, "data/textures/ui/ab_load"},
        {816, 16, "data/textures/ui/ct_load"}, {800, 0, "data/textures/ui/ss_load"},
    };
    bootWithSave();
    newGameFromStartScreen();
    int highest = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        ASSERT_EQ(gUIState, UIStatePlay);
        passes(10);
        const int tx = tileOf(gPlayer->myPos.x);
        const int ty = tileOf(gPlayer->myPos.y);
        gWorld->rows[tx][ty].triggerId = c.kind;
        fireTriggerAt(tx, ty, gPlayer, 1);
        passes(1);
        ASSERT_STREQ(gCurrentMapPath, gLevelTable[c.level].path);
        EXPECT_EQ(loads.screens.back(), c.screen);
        expectOnStartMarker(c.screen);
        highest = std::max(highest, c.level);
        const SaveData save = readSave();
        EXPECT_EQ(save.currentLevel, c.level);
        EXPECT_EQ(save.highestLevel, highest);
        expectAvatarWalks(c.screen);
    }
}


// The menu opened over the intro restarts the intro when closed; the intro then still ends in play,
// and the world map held in play gives play back when let go.
TEST_F(PlaythroughTest, TheMenuOverTheIntroRestartsItAndTheWorldMapGivesPlayBack) {
    bootWithSave();
    passes(1);
    press(hostkey::Return);
    ASSERT_EQ(gUIState, UIStateTitleMenu);
    press(hostkey::Return);
    ASSERT_EQ(gUIState, UIStateSlideshow);
    passes(30);
    press(hostkey::F1);
    ASSERT_EQ(gUIState, UIStateGameMenu);
    EXPECT_EQ(gMenuFromSlideshow, 1);
    press(hostkey::Return);
    ASSERT_EQ(gUIState, UIStateSlideshow) << "closing the menu restarts the intro";
    // Left to run, the intro ends in the first level.
    ASSERT_TRUE(passUntil(UIStatePlay, 1000)) << "the intro never ends, in state " << gUIState;
    passes(1);
    EXPECT_STREQ(gCurrentMapPath, gLevelTable[0].path);
    expectOnStartMarker("after the intro");
    EXPECT_EQ(gMenuFromSlideshow, 0);

    // The menu in play is the in-game one again, and Esc pauses with it, as on any desktop game:
    // its tabs lead to the options.
    press(hostkey::Escape);
    ASSERT_EQ(gUIState, UIStateGameMenu) << "Esc pauses";
    press('m');
    EXPECT_EQ(gUIState, UIStateOptions) << "the right shoulder (M) slides to the options in play";
    press(hostkey::Escape);
    ASSERT_EQ(gUIState, UIStatePlay) << "the menu button on the options goes back to play";

    passes(10);
    key(HostKeyEvent::Kind::Down, 'm');
    passes(5);
    EXPECT_EQ(gUIState, UIStateWorldMap) << "M held shows the world map";
    key(HostKeyEvent::Kind::Up, 'm');
    passes(2);
    EXPECT_EQ(gUIState, UIStatePlay);
    expectAvatarWalks("after the world map");
}


TEST_F(PlaythroughTest, QuittingFromTheTitleMenuSavesAndEndsTheProgram) {
    bootWithSave();
    newGameFromStartScreen();
    takeTheExitToTheSecondLevel();
    ASSERT_STREQ(gCurrentMapPath, gLevelTable[1].path);
    // Leave the game, then the title menu's last item (up from the first wraps to it), then yes.
    press(hostkey::F1);
    press(hostkey::Down);
    press(hostkey::Return);
    press(hostkey::Down);
    press(hostkey::Return);
    ASSERT_EQ(gUIState, UIStateTitleMenu);
    press(hostkey::Up);
    press(hostkey::Return);
    ASSERT_EQ(gUIState, UIStateQuitConfirm);
    passes(8);
    key(HostKeyEvent::Kind::Down, hostkey::Down);
    passes(1);
    key(HostKeyEvent::Kind::Up, hostkey::Down);
    passes(1);
    key(HostKeyEvent::Kind::Down, hostkey::Return);
    try {
        passes(1);
        ADD_FAILURE() << "the program did not end";
    } catch (const ExitRequested& e) {
        EXPECT_EQ(e.status, 0);
    }
    EXPECT_EQ(gQuitRequested, 1);
    const SaveData save = readSave();
    EXPECT_EQ(save.currentLevel, 1);
    EXPECT_EQ(save.highestLevel, 1);
}


// A loading screen seen from the clock: endLoadingScreen holds its last picture, the bar full, for
// 50 ms before it lets go. What the window showed then is kept.
struct FinishedLoadingScreens {
    int count = 0;
    int pictured = 0;  // of those, how many showed a picture above a bar in the bar colour
    uint32_t lastSlept = 0;

    void onSleep(uint32_t slept) {
        const uint32_t ms = slept - lastSlept;
        lastSlept = slept;
        if (ms != 50 || !gLoadingInProgress || lastLoadingPercent() != 100) return;
        ++count;
        const WindowPicture pic = lastPresentedPicture();
        if (!pic.rgba) return;
        const int scale = pic.width / 320;
        auto at = [&](int x, int y) {  // screen pixels, y down
            return pic.rgba + (static_cast<size_t>(239 - y) * scale * pic.width + x * scale) * 4;
        };
        int lit = 0;
        for (int y = 0; y < 200; y += 10)
            for (int x = 5; x < 320; x += 10) lit += at(x, y)[0] + at(x, y)[1] + at(x, y)[2] > 60;
        // The bar is tinted with 0xFF4040FF: red well above green and blue.
        const uint8_t* bar = at(160, 224);
        if (lit > 32 * 20 * 3 / 4 && bar[0] > bar[1] + 60 && bar[0] > bar[2] + 60) ++pictured;
    }
};

// The first world's definitions are precached behind that world's loading screen, with its bar
// and the presses swallowed after it, whenever the game needs them: on a new game, and on the way
// back into world 1 from another world, where the level's own loading screen follows.
TEST_F(PlaythroughTest, TheFirstWorldsPrecacheRunsBehindItsLoadingScreen) {
    bootWithSave();
    setPresentCapture(true);
    FinishedLoadingScreens screens;
    clock.onSleep = [&](uint32_t slept) { screens.onSleep(slept); };
    passes(1);
    press(hostkey::Return);
    ASSERT_EQ(gUIState, UIStateTitleMenu);
    screens = FinishedLoadingScreens{};
    screens.lastSlept = clock.slept;
    const uint32_t pressedAt = clock.now;
    press(hostkey::Return);
    ASSERT_EQ(gUIState, UIStateSlideshow);
    EXPECT_EQ(screens.count, 1) << "a new game";
    EXPECT_EQ(screens.pictured, 1) << "a new game";
    EXPECT_GT(gInputLockUntil, pressedAt) << "the presses after the precache are swallowed";
    press(hostkey::Return);
    ASSERT_EQ(gUIState, UIStatePlay);

    // Into world 5, then back into world 1 through a level exit.
    for (uint16_t exitKind : {816, 800}) {
        passes(10);
        screens = FinishedLoadingScreens{};
        screens.lastSlept = clock.slept;
        const int tx = tileOf(gPlayer->myPos.x);
        const int ty = tileOf(gPlayer->myPos.y);
        gWorld->rows[tx][ty].triggerId = exitKind;
        fireTriggerAt(tx, ty, gPlayer, 1);
        passes(1);
    }
    ASSERT_STREQ(gCurrentMapPath, gLevelTable[0].path);
    EXPECT_EQ(screens.count, 2) << "the precache's and the level's";
    EXPECT_EQ(screens.pictured, 2);
    clock.onSleep = nullptr;
    setPresentCapture(false);
}


// Keys held when the card is pulled and let go while the card screen waits are let go in the game
// too: back in play the avatar neither walks nor shoots on its own.
TEST_F(PlaythroughTest, KeysLetGoDuringTheCardWaitAreNotHeldAfterIt) {
    const fs::path& card = copyOfTheSampleCard();
    setCardFolder(card);
    bootWithSave();
    newGameFromStartScreen();
    playFor(500);
    gPlayer->bInvulnerable = 1;
    passes(8);
    key(HostKeyEvent::Kind::Down, hostkey::Right);
    key(HostKeyEvent::Kind::Down, hostkey::LeftCtrl);
    passes(5);
    ASSERT_NE(gMoveAxes.x, fixedZero);
    ASSERT_EQ(gShootUp, 1);

    const fs::path pulled = card.string() + ".pulled";
    fs::rename(card, pulled);
    clock.slept = 0;
    bool letGo = false;
    clock.onSleep = [&](uint32_t slept) {
        if (slept >= 1000 && !letGo) {
            letGo = true;
            key(HostKeyEvent::Kind::Up, hostkey::Right);
            key(HostKeyEvent::Kind::Up, hostkey::LeftCtrl);
        }
        if (slept >= 2000 && fs::exists(pulled)) fs::rename(pulled, card);
    };
    passes(20);
    clock.onSleep = nullptr;
    ASSERT_TRUE(letGo);
    ASSERT_TRUE(fs::exists(card));
    ASSERT_EQ(gUIState, UIStateGameMenu);
    press(hostkey::Return);
    ASSERT_EQ(gUIState, UIStatePlay);
    const Vec3 at = gPlayer->myPos;
    playFor(600);
    EXPECT_EQ(gMoveAxes.x, fixedZero);
    EXPECT_EQ(gShootUp, 0);
    EXPECT_LT(fixedAbs(gPlayer->myPos.x - at.x), 0.1_fx) << "from " << fixedToFloat(at.x) << " to "
                                                         << fixedToFloat(gPlayer->myPos.x);
}


// The options page opened in play is a tab page, with its slide arrows and the in-game frame
// effect, whichever way the game menu was reached: straight from play, or back from the question
// whether to leave the game.
TEST_F(PlaythroughTest, TheOptionsTabInPlayIsTheSamePageOnEveryRouteToIt) {
    struct Route {
        const char* name;
        std::vector<int32_t> keys;  // pressed in play, one after the other
    };
    const std::vector<Route> routes = {
        {"menu, right shoulder", {hostkey::F1, 'm'}},
        {"menu, leave the game, no, right shoulder", {hostkey::F1, hostkey::Down, hostkey::Return, hostkey::Return, 'm'}},
        {"menu, left shoulder to the spell book, left shoulder", {hostkey::F1, hostkey::Tab, hostkey::Tab}},
    };
    bootWithSave();
    newGameFromStartScreen();
    for (const Route& r : routes) {
        SCOPED_TRACE(r.name);
        ASSERT_EQ(gUIState, UIStatePlay);
        for (int32_t k : r.keys) press(k);
        passes(30);  // the slide runs its course
        ASSERT_EQ(gUIState, UIStateOptions);
        EXPECT_NE(getMenuPageTexture(gMenuPageCache, UIStateOptions, 4), 0u) << "the slide arrow";
        EXPECT_NE(getMenuPageTexture(gMenuPageCache, UIStateOptions, 5), 0u) << "the slide arrow's flash";
        EXPECT_EQ(gMenuPageCache.effectId, 2) << "the in-game frame effect";
        press(hostkey::F1);
        ASSERT_EQ(gUIState, UIStatePlay) << "the menu button on the options goes back to play";
    }
    // From the title the same page has no tabs: the cached in-play page is not shown there.
    press(hostkey::F1);
    press(hostkey::Down);
    press(hostkey::Return);
    press(hostkey::Down);
    press(hostkey::Return);
    ASSERT_EQ(gUIState, UIStateTitleMenu);
    for (int i = 0; i < 3; ++i) press(hostkey::Down);
    press(hostkey::Return);
    ASSERT_EQ(gUIState, UIStateOptions);
    passes(5);
    EXPECT_EQ(getMenuPageTexture(gMenuPageCache, UIStateOptions, 4), 0u);
    EXPECT_EQ(gMenuPageCache.effectId, 1);
}


// Played on without a save, a level exit cannot write the save: nothing is recorded as reached, so
// the level select offers no more than the disk would give back.
TEST_F(PlaythroughTest, ALevelExitWhoseSaveCannotBeWrittenRecordsNoLevelReached) {
    bootUnableToSave();
    passes(1);
    press(hostkey::Return);
    ASSERT_EQ(gUIState, UIStateSaveFailed);
    press(hostkey::Down);
    press(hostkey::Return);
    press(hostkey::Return);
    press(hostkey::Return);
    ASSERT_EQ(gUIState, UIStatePlay);
    passes(10);
    const int tx = tileOf(gPlayer->myPos.x);
    const int ty = tileOf(gPlayer->myPos.y);
    takeTheExitToTheSecondLevel(tx, ty);
    ASSERT_STREQ(gCurrentMapPath, gLevelTable[1].path);
    EXPECT_EQ(gHighestLevel, 0);
    EXPECT_EQ(gCurrentLevel, 0);
    EXPECT_FALSE(fs::exists(saveFilePath()));
}

}  // namespace
