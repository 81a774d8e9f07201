// The menu pages' key handlers: cursor moves, what each choice does, the tab ring, the timed
// pages. Nothing is drawn; the pages' calls into the rest of the game go to recorders.
#include "tests/ui/ui_state_fixture.h"

#include <string>
#include <vector>

#include "engine/globals.h"
#include "engine/sound.h"
#include "platform/user_files.h"
#include "ui/save_file.h"

namespace {

// What the replaced services record and what they answer. SetUp assigns a fresh value, so a test
// changes only the answer it cares about.
struct Calls {
    std::vector<std::string> log;  // "load <path>", "load null", "slideshow intro.txt", "write", "reset", ...
    // Returned by the resetSaveFile recorder. A test sets it to 0 to make the first save fail,
    // which leads to the save-failed box.
    int resetResult = 257;
    int learned = 0;  // rows 3 .. 3 + learned - 1 are learned
};
// A global because the recorder lambdas capture nothing and have to reach it by name.
Calls gCalls;

// Puts recorders in place of the pages' calls into level loading, slideshow, save file and shell,
// so a test can compare the exact order of calls with a list of strings. Keys go through the UI's
// own dispatcher rather than straight to a page's handler, so the routing by current state is
// tested too.
class MenuPagesTest : public UiStateTest {
protected:
    void SetUp() override {
        UiStateTest::SetUp();
        gCalls = Calls{};
        MenuPageServices& s = menuPageServices();
        // A null path is recorded as "load null", to keep it apart from a named level; the death
        // delay passes null to reload.
        s.loadLevel = [](const char* p) { gCalls.log.push_back(p ? std::string("load ") + p : "load null"); };
        // Also enters the slideshow state, since the tests check the state after the press and not
        // only the call.
        s.startSlideshow = [](const char* f) {
            gCalls.log.push_back(std::string("slideshow ") + f);
            setUIState(UIStateSlideshow, 0, 0);
            return true;
        };
        s.precacheWorld1Critters = [] { gCalls.log.push_back("precache"); };
        s.isSpellLearned = [](int row) { return row >= 3 && row < 3 + gCalls.learned; };
        s.spellCombo = [](int) { return "_<>"; };
        s.writeSaveFile = [] {
            gCalls.log.push_back("write");
            return 257;
        };
        s.resetSaveFile = [] {
            gCalls.log.push_back("reset");
            return gCalls.resetResult;
        };
        s.readSaveFile = [] {
            gCalls.log.push_back("read");
            return true;
        };
        s.handOverToShell = [](int w) { gCalls.log.push_back("shell " + std::to_string(w)); };
        gConversationActive = 0;
        gSmsNotice = 0;
        gCurrentLevel = 0;
        gHighestLevel = 0;
        gDifficulty = 2;
        gLanguage = 0;
    }
    void TearDown() override {
        // Takes the recorders out again, so tests that use the real services do not end up writing
        // into gCalls.
        resetMenuPageServices();
        gConversationActive = 0;
        gSmsNotice = 0;
        gCurrentLevel = 0;
        gHighestLevel = 0;
        gDifficulty = 2;
        clearLocalisedTexts();
        UiStateTest::TearDown();
    }
    // Presses b through the UI's own dispatcher.
    void press(LogicalButton b) { handleUIButtonDown(b); }
    void presses(std::initializer_list<LogicalButton> bs) {
        for (LogicalButton b : bs) press(b);
    }
    // The state as it is entered from another one.
    void open(int state, int from, int cursor = 0) {
        // The order matters: setUIState remembers the state it leaves, so entering from first
        // makes it the previous state. Several pages depend on that, for example options, which
        // has a different set of rows when reached from the title side.
        enter(from);
        setUIState(state, 0, cursor);
    }
};

TEST_F(MenuPagesTest, CursorMovesOfEveryPage) {
    struct Case {
        const char* what;
        int state;
        int from;
        uint8_t sms;
        int startCursor;
        std::vector<LogicalButton> keys;
        int cursor;
    };
    using enum LogicalButton;
    // States are given by number: 5 is the title menu, 4 the game menu, 6 options, 10 level
    // select, 16 the language choice. Most menus wrap, and the language choice stops at both ends.
    // Options has six rows in play and eight on the title side, where rows 6 and 7 are erase and
    // back.
    const std::vector<Case> cases = {
        {"title wraps up from the first item", 5, 17, 0, 0, {ButtonUp}, 5},
        {"title wraps down from the last", 5, 17, 0, 5, {ButtonDown}, 0},
        {"title walks down", 5, 17, 0, 0, {ButtonDown, ButtonDown, ButtonDown}, 3},
        {"game menu toggles two items", 4, 0, 0, 0, {ButtonDown, ButtonDown, ButtonUp}, 1},
        {"game menu wraps over three with a text message", 4, 0, 1, 0, {ButtonUp}, 2},
        {"game menu three items down", 4, 0, 1, 1, {ButtonDown, ButtonDown}, 0},
        {"options in play: six rows", 6, 0, 0, 0, {ButtonUp}, 5},
        {"options in play: last row wraps to the first", 6, 4, 0, 5, {ButtonDown}, 0},
        {"options from the title: eight rows", 6, 5, 0, 0, {ButtonUp}, 7},
        {"options from the erase confirmation: eight rows", 6, 22, 0, 7, {ButtonDown}, 0},
        {"options from the level select count as title side", 6, 10, 0, 0, {ButtonUp}, 7},
        {"options from the world map count as play", 6, 3, 0, 0, {ButtonUp}, 5},
        {"level select toggles", 10, 5, 0, 0, {ButtonUp}, 1},
        {"quit confirmation toggles", 11, 5, 0, 0, {ButtonDown, ButtonDown}, 0},
        {"language choice clamps at the top", 16, 16, 0, 0, {ButtonUp}, 0},
        {"language choice clamps at the bottom", 16, 16, 0, 3, {ButtonDown, ButtonDown, ButtonDown}, 4},
        {"save failed toggles", 18, 16, 0, 0, {ButtonDown}, 1},
        {"erase confirmation toggles", 22, 6, 0, 1, {ButtonUp}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gSmsNotice = c.sms;
        open(c.state, c.from, c.startCursor);
        // A false return means the press was used up by the menu and is not passed on to the game.
        for (LogicalButton b : c.keys) EXPECT_FALSE(handleUIButtonDown(b)) << "menus consume every press";
        EXPECT_EQ(gUIState, c.state);
        EXPECT_EQ(gMenuCursor, c.cursor);
    }
}

TEST_F(MenuPagesTest, WhatEachChoiceDoes) {
    struct Case {
        const char* what;
        int state;
        int from;
        int cursor;
        LogicalButton key;
        uint8_t gameInProgress;
        uint8_t conversation;
        int after;
        std::vector<std::string> calls;
    };
    // The after column is the state once the press is handled, and calls is the complete list of
    // service calls in order. An empty list is a check too: resuming a game in progress must not
    // load a level, while continue without one loads the saved level. Quit with yes stays on its
    // page, since it only writes the save and requests the end.
    const std::vector<Case> cases = {
        {"title: new game plays the intro", 5, 17, 0, ButtonPlay, 0, 0, UIStateSlideshow,
         {"precache", "slideshow intro.txt"}},
        {"title: continue loads the saved level", 5, 17, 1, ButtonPlay, 0, 0, UIStatePlay,
         {"load data/maps/1_1_SS.rux"}},
        {"title: continue with a game in progress resumes", 5, 4, 1, ButtonPlay, 1, 0, UIStatePlay, {}},
        {"title: continue resumes the conversation", 5, 4, 1, ButtonPlay, 1, 1, UIStateConversation, {}},
        {"title: level select", 5, 17, 2, ButtonPlay, 0, 0, UIStateLevelSelect, {}},
        {"title: options", 5, 17, 3, ButtonPlay, 0, 0, UIStateOptions, {}},
        {"title: credits", 5, 17, 4, ButtonPlay, 0, 0, UIStateCredits, {}},
        {"title: quit asks first", 5, 17, 5, ButtonPlay, 0, 0, UIStateQuitConfirm, {}},
        {"title: stop does nothing", 5, 17, 2, ButtonStop, 0, 0, UIStateTitleMenu, {}},
        {"game menu: resume", 4, 0, 0, ButtonPlay, 1, 0, UIStatePlay, {}},
        {"game menu: resume the conversation", 4, 2, 0, ButtonPlay, 1, 1, UIStateConversation, {}},
        {"game menu: menu resumes", 4, 0, 1, ButtonMenu, 1, 0, UIStatePlay, {}},
        {"game menu: leave asks first", 4, 0, 1, ButtonPlay, 1, 0, UIStateLeaveGameConfirm, {}},
        {"options from the title: erase asks first", 6, 5, 6, ButtonPlay, 0, 0, UIStateEraseConfirm, {}},
        {"options from the title: back", 6, 5, 7, ButtonPlay, 0, 0, UIStateTitleMenu, {}},
        {"options from the title: stop goes back", 6, 5, 2, ButtonStop, 0, 0, UIStateTitleMenu, {}},
        {"options from the title: menu does nothing", 6, 5, 2, ButtonMenu, 0, 0, UIStateOptions, {}},
        {"options in play: stop resumes", 6, 0, 0, ButtonStop, 1, 0, UIStatePlay, {}},
        {"options from the world map: menu resumes play", 6, 3, 0, ButtonMenu, 1, 0, UIStatePlay, {}},
        {"options over the slideshow: stop restarts the script", 6, 1, 0, ButtonStop, 1, 0, UIStateSlideshow,
         {"slideshow intro.txt"}},
        {"options in play: play on a row does nothing", 6, 0, 3, ButtonPlay, 1, 0, UIStateOptions, {}},
        {"spell book: stop resumes", 7, 4, 0, ButtonStop, 1, 0, UIStatePlay, {}},
        {"level select: play loads the chosen level", 10, 5, 0, ButtonPlay, 0, 0, UIStatePlay,
         {"load data/maps/1_1_SS.rux"}},
        {"level select: back", 10, 5, 1, ButtonPlay, 0, 0, UIStateTitleMenu, {}},
        {"level select: stop", 10, 5, 0, ButtonStop, 0, 0, UIStateTitleMenu, {}},
        {"quit: no", 11, 5, 0, ButtonPlay, 0, 0, UIStateTitleMenu, {}},
        {"quit: stop", 11, 5, 1, ButtonStop, 0, 0, UIStateTitleMenu, {}},
        {"quit: yes saves and ends", 11, 5, 1, ButtonPlay, 0, 0, UIStateQuitConfirm, {"write"}},
        {"leave: no", 12, 4, 0, ButtonPlay, 1, 0, UIStateGameMenu, {}},
        {"leave: stop", 12, 4, 1, ButtonStop, 1, 0, UIStateGameMenu, {}},
        {"leave: yes", 12, 4, 1, ButtonPlay, 1, 0, UIStateTitleMenu, {}},
        {"erase: no", 22, 6, 0, ButtonPlay, 1, 0, UIStateOptions, {}},
        {"erase: yes resets the save", 22, 6, 1, ButtonPlay, 1, 0, UIStateOptions, {"reset"}},
        {"language: chosen and saved", 16, 16, 2, ButtonPlay, 0, 0, UIStateStartScreen, {"reset", "read"}},
        {"save failed: yes plays on without a save", 18, 16, 1, ButtonPlay, 0, 0, UIStateTitleMenu, {}},
        {"save failed: no ends", 18, 16, 0, ButtonPlay, 0, 0, UIStateSaveFailed, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gCalls.log.clear();
        // Cases in the table request the end of the program, so the flag is cleared before each
        // one. The progress and conversation flags are set before the page opens, because they
        // decide where a resume leads.
        gQuitRequested = 0;
        gGameInProgress = c.gameInProgress;
        gConversationActive = c.conversation;
        open(c.state, c.from, c.cursor);
        press(c.key);
        EXPECT_EQ(gUIState, c.after);
        EXPECT_EQ(gCalls.log, c.calls);
    }
}

TEST_F(MenuPagesTest, ChoicesThatEndOrLeaveTheGame) {
    open(UIStateQuitConfirm, 5, 1);
    press(ButtonPlay);
    EXPECT_EQ(gQuitRequested, 1);
    // Cleared so that the next check proves the save-failed box set it, and not the quit page
    // before it.
    gQuitRequested = 0;
    open(UIStateSaveFailed, 16, 0);
    press(ButtonPlay);
    EXPECT_EQ(gQuitRequested, 1) << "the save-failed box's no ends the program";
    gQuitRequested = 0;
    gGameInProgress = 1;
    gMenuFromSlideshow = 1;
    open(UIStateLeaveGameConfirm, 4, 1);
    press(ButtonPlay);
    // Leaving drops both the running game and the link to the slideshow. Without the first, the
    // title's continue would resume a game the player has just left.
    EXPECT_EQ(gGameInProgress, 0);
    EXPECT_EQ(gMenuFromSlideshow, 0);
    // After leaving, continue reloads the saved level instead of resuming.
    gCurrentLevel = 2;
    gCalls.log.clear();
    open(UIStateTitleMenu, 12, 1);
    press(ButtonPlay);
    // The saved level index 2 is the third map, 1_3_SS, and loading it marks a game as in progress
    // again.
    EXPECT_EQ(gCalls.log, std::vector<std::string>{"load data/maps/1_3_SS.rux"});
    EXPECT_EQ(gGameInProgress, 1);
}

TEST_F(MenuPagesTest, TheLanguageChoiceGoesToTheSaveFailedBoxWhenTheFirstSaveIsNotWritten) {
    // Zero makes the reset report failure. The log then holds only "reset": the save is not read
    // back, and the chosen language 3 stays in memory.
    gCalls.resetResult = 0;
    open(UIStateLanguageSelect, 16, 3);
    press(ButtonPlay);
    EXPECT_EQ(gUIState, UIStateSaveFailed);
    EXPECT_EQ(gLanguage, 3);
    EXPECT_EQ(gCalls.log, std::vector<std::string>{"reset"});
}

TEST_F(MenuPagesTest, TabsSlideAroundTheRingInBothDirections) {
    struct Case {
        int from;
        LogicalButton key;
        int to;
        int direction;
    };
    // Right runs game menu, options, spell book and back to the game menu with direction 1; left
    // runs the same ring backwards with direction 2.
    const std::vector<Case> cases = {
        {UIStateGameMenu, ButtonShoulderRight, UIStateOptions, 1},
        {UIStateOptions, ButtonShoulderRight, UIStateSpellBook, 1},
        {UIStateSpellBook, ButtonShoulderRight, UIStateGameMenu, 1},
        {UIStateGameMenu, ButtonShoulderLeft, UIStateSpellBook, 2},
        {UIStateSpellBook, ButtonShoulderLeft, UIStateOptions, 2},
        {UIStateOptions, ButtonShoulderLeft, UIStateGameMenu, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(uiStateName(c.from)) + " -> " + uiStateName(c.to));
        open(c.from, UIStatePlay);
        if (c.from == UIStateOptions) open(c.from, UIStateGameMenu);
        press(c.key);
        EXPECT_EQ(gUIState, c.to);
        EXPECT_EQ(gPageSlideDirection, c.direction);
        EXPECT_EQ(gPreviousUIState, c.from);
        // The leave confirmation is not a tab but is built along with the three that are.
        for (int page : {UIStateGameMenu, UIStateOptions, UIStateSpellBook, UIStateLeaveGameConfirm})
            EXPECT_TRUE(isMenuPageCached(gMenuPageCache, page)) << "the tabs slide between built pages";
    }
}

TEST_F(MenuPagesTest, NoTabsOverTheSlideshowOrFromTheTitleSide) {
    // The same page and key as in the ring test, but with this flag set the shoulder button has no
    // effect. The two later cases leave the flag at 0 and are held back only by the state that
    // options was opened from.
    gMenuFromSlideshow = 1;
    open(UIStateGameMenu, UIStateSlideshow);
    press(ButtonShoulderRight);
    EXPECT_EQ(gUIState, UIStateGameMenu);
    gMenuFromSlideshow = 0;
    open(UIStateOptions, UIStateTitleMenu);
    press(ButtonShoulderLeft);
    EXPECT_EQ(gUIState, UIStateOptions);
    open(UIStateOptions, UIStateCredits);
    press(ButtonShoulderRight);
    EXPECT_EQ(gUIState, UIStateOptions) << "credits are on the title side";
}

TEST_F(MenuPagesTest, ResumeFromTheSlideshowRestartsItsScript) {
    for (uint8_t outro : {0, 1}) {
        gCalls.log.clear();
        gMenuFromSlideshow = 1;
        // Picks the script to restart. Resuming starts that script over rather than continuing
        // where it was.
        gSlideshowIsOutro = outro;
        open(UIStateGameMenu, UIStateSlideshow);
        press(ButtonStop);
        EXPECT_EQ(gCalls.log, std::vector<std::string>{outro ? "slideshow outro.txt" : "slideshow intro.txt"});
    }
    // The loop ends with the outro flag set, so it goes back to 0 for later tests.
    gSlideshowIsOutro = 0;
}

TEST_F(MenuPagesTest, ReadingTheTextMessageHandsOverToTheShell) {
    gSmsNotice = 1;
    // Cursor 2 is the third item, which exists only while a message is waiting. Reading it clears
    // the notice and shrinks the menu to two items, so the cursor has to return to 0 or it would
    // point past the end.
    open(UIStateGameMenu, UIStatePlay, 2);
    press(ButtonPlay);
    EXPECT_EQ(gCalls.log, std::vector<std::string>{"shell 1"});
    EXPECT_EQ(gSmsNotice, 0);
    EXPECT_EQ(gMenuCursor, 0);
    EXPECT_EQ(gUIState, UIStateGameMenu);
}

TEST_F(MenuPagesTest, OptionValuesChangeWithinTheirRanges) {
    struct Case {
        int row;
        LogicalButton key;
        int times;
        // Points at the global that the row edits, so one loop can set the start value and check
        // the result for different options.
        int32_t* value;
        int32_t start;
        int32_t expected;
    };
    // Repeated presses show where a value stops: backlight at 0 and 3, system volume at 0 and 13,
    // difficulty at 1 and 3. Language is the exception and wraps, from 4 to 0 and from 0 to 4.
    const std::vector<Case> cases = {
        {0, ButtonRight, 5, &gBacklightLevel, 1, 3},  {0, ButtonLeft, 5, &gBacklightLevel, 1, 0},
        {1, ButtonRight, 3, &gSystemVolume, 12, 13},  {1, ButtonLeft, 20, &gSystemVolume, 12, 0},
        {2, ButtonLeft, 2, &gEffectsVolume, 13, 11},  {3, ButtonRight, 1, &gMusicVolume, 13, 13},
        {3, ButtonLeft, 1, &gMusicVolume, 13, 12},    {4, ButtonRight, 4, &gDifficulty, 2, 3},
        {4, ButtonLeft, 4, &gDifficulty, 2, 1},       {5, ButtonRight, 1, &gLanguage, 4, 0},
        {5, ButtonLeft, 1, &gLanguage, 0, 4},         {5, ButtonRight, 2, &gLanguage, 1, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("row " + std::to_string(c.row) + " start " + std::to_string(c.start));
        *c.value = c.start;
        gCalls.log.clear();
        open(UIStateOptions, UIStatePlay, c.row);
        for (int i = 0; i < c.times; ++i) press(c.key);
        EXPECT_EQ(*c.value, c.expected);
        // Each language change must make exactly one service call, so the log length equals the
        // number of presses.
        if (c.row == 5) {
            EXPECT_EQ(gCalls.log.size(), static_cast<size_t>(c.times)) << "saved after each change";
        }
        if (c.row == 1) {
            // A volume step is worth 5041, so the top value 13 gives 65533, which still fits in 16
            // bits.
            EXPECT_EQ(getMasterVolume(), static_cast<uint32_t>(c.expected) * 5041u);
        }
    }
}

TEST_F(MenuPagesTest, MusicVolumeReachesThePlayer) {
    RecordingMusicPlayer music;
    gMusicPlayer = &music;
    gMusicVolume = 10;
    open(UIStateOptions, UIStatePlay, 3);
    press(ButtonRight);
    // The step from 10 to 11 must reach the player at once, and it arrives there as 44.
    EXPECT_EQ(music.calls, std::vector<std::string>{"volume 44"});
    gMusicPlayer = nullptr;
}

TEST_F(MenuPagesTest, SpellBookScrollsOnlyWhenTheLearnedSpellsDoNotFit) {
    struct Case {
        int learned;
        int downs;
        int scroll;
    };
    // Two spells fit on the page, and each one beyond that allows 60 more units of scrolling. Five
    // learned spells stop at -(5 - 2) * 60 = -180 however often down is pressed, and twenty stop
    // at -1080. With none, one or two learned, the value stays at 0.
    const std::vector<Case> cases = {{0, 3, 0}, {2, 3, 0}, {3, 3, -60}, {4, 1, -60}, {5, 5, -180}, {20, 30, -1080}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.learned) + " learned");
        gCalls.learned = c.learned;
        gSpellBookScroll = 0;
        open(UIStateSpellBook, UIStateGameMenu);
        for (int i = 0; i < c.downs; ++i) press(ButtonDown);
        EXPECT_EQ(gSpellBookScroll, c.scroll);
        // One press more than needed, to show that the scroll stops at 0 and does not turn
        // positive.
        for (int i = 0; i < c.downs + 1; ++i) press(ButtonUp);
        EXPECT_EQ(gSpellBookScroll, 0);
    }
    gCalls.learned = 5;
    gSpellBookScroll = -120;
    open(UIStateSpellBook, UIStateGameMenu);
    press(ButtonShoulderRight);
    EXPECT_EQ(gSpellBookScroll, 0) << "a tab slide starts the book at the top";
}

TEST_F(MenuPagesTest, LevelSelectStopsAtTheHighestLevelReached) {
    gHighestLevel = 2;
    gSelectedLevel = 0;
    open(UIStateLevelSelect, UIStateTitleMenu);
    // The first left is pressed at level 0 and must not go below it; of the four rights only two
    // count, since level 2 is the highest reached.
    presses({ButtonLeft, ButtonRight, ButtonRight, ButtonRight, ButtonRight});
    EXPECT_EQ(gSelectedLevel, 2);
    press(ButtonPlay);
    EXPECT_EQ(gCalls.log, std::vector<std::string>{"load data/maps/1_3_SS.rux"});
    EXPECT_EQ(gGameInProgress, 1);
    // The selection is still 2 when the page opens again, so three lefts include one too many.
    open(UIStateLevelSelect, UIStateTitleMenu);
    presses({ButtonLeft, ButtonLeft, ButtonLeft});
    EXPECT_EQ(gSelectedLevel, 0);
}

TEST_F(MenuPagesTest, TheCriticalBatteryBoxEndsTheProgramAfterEightSeconds) {
    open(UIStateCriticalBattery, UIStatePlay);
    gBatteryCriticalMs = 0;
    // The box counts the time it is given, not the clock. 400 x 20 is exactly 8000 ms, which is
    // not yet enough; one more millisecond ends the program.
    for (int i = 0; i < 400; ++i) drawCriticalBatteryPage(20);  // 8000 ms
    EXPECT_EQ(gQuitRequested, 0);
    drawCriticalBatteryPage(1);
    EXPECT_EQ(gQuitRequested, 1);
}

TEST_F(MenuPagesTest, TheDeathDelayHoldsTheWorldDimThenReloadsTheLevel) {
    open(UIStateDeathDelay, UIStatePlay);
    // 65 x 20 is exactly 1300 ms, and the delay ends only beyond that. Until then the conversation
    // flag is held at 1; when the delay ends, the flag and the timer go back to 0 and the level
    // reloads.
    for (int i = 0; i < 65; ++i) updateDeathDelay(20);  // 1300 ms
    EXPECT_EQ(gUIState, UIStateDeathDelay);
    EXPECT_EQ(gConversationActive, 1);
    EXPECT_TRUE(gCalls.log.empty());
    updateDeathDelay(1);
    EXPECT_EQ(gUIState, UIStatePlay);
    EXPECT_EQ(gConversationActive, 0);
    EXPECT_EQ(gDeathDelayMs, 0);
    EXPECT_EQ(gCalls.log, std::vector<std::string>{"load null"});
}

TEST_F(MenuPagesTest, CreditsEndOnceTheLastButOneLineLeavesTheTop) {
    // Three lines: the third is never shown, the second ends the page once it is above y 0.
    gLocalisedCreditCount = 3;
    open(UIStateCredits, UIStateTitleMenu);
    // Line 1 sits at y = 240 - t / 32 + 20: below 0 from t = 260 x 32 + 1 pixel on.
    clock.now += 260 * 32;
    // At 260 x 32 ms the line stands at 240 - 260 + 20 = 0, which is not yet above the top.
    // Another 32 ms moves it to -1 and ends the page. The position follows the clock, so the time
    // passed in can be 0.
    drawCreditsPage(0);
    EXPECT_EQ(gUIState, UIStateCredits);
    clock.now += 32;
    drawCreditsPage(0);
    EXPECT_EQ(gUIState, UIStateTitleMenu);
}

TEST_F(MenuPagesTest, CreditsWithoutAFileWaitForAButton) {
    // The loader leaves this count when the credits file does not open. There is no last-but-one
    // line to wait for, so no amount of time ends the page.
    gLocalisedCreditCount = 1;
    open(UIStateCredits, UIStateTitleMenu);
    clock.now += 1000000;
    drawCreditsPage(0);
    EXPECT_EQ(gUIState, UIStateCredits);
}

}  // namespace

namespace {

TEST_F(MenuPagesTest, AfterAnEraseTheLevelSelectOffersNoLevelAboveTheHighest) {
    gHighestLevel = 5;
    // A selection left over from before the erase, now above the highest level. Opening the page
    // has to bring it down to 0, or play would load a level the player no longer has.
    gSelectedLevel = 5;
    gHighestLevel = 0;  // progress erased
    open(UIStateLevelSelect, UIStateTitleMenu);
    press(ButtonPlay);
    EXPECT_EQ(gCalls.log, std::vector<std::string>{"load data/maps/1_1_SS.rux"});
}

}  // namespace

namespace {

// The first run with the game's own save file: the language choice writes the first save, or
// shows the save-failed box when it cannot.
class FirstRunTest : public UiStateTest {
protected:
    void SetUp() override {
        UiStateTest::SetUp();
        // Uses the real services here, so choosing a language goes through the actual save file
        // code.
        resetMenuPageServices();
        gLanguage = 0;
    }
    void TearDown() override {
        // An empty path takes back the folder override, so later tests do not look for a save in
        // this test's temporary folder.
        setSaveFolderForTests({});
        clearLocalisedTexts();
        UiStateTest::TearDown();
    }
    TempCard home;
};

TEST_F(FirstRunTest, TheChosenLanguageIsSavedAndThePlayerGoesOnToTheTitleMenu) {
    setSaveFolderForTests(home.writer().dataRoot() / "save");
    createSaveFolder();
    enter(UIStateLanguageSelect);
    handleUIButtonDown(ButtonDown);
    handleUIButtonDown(ButtonPlay);
    EXPECT_EQ(gUIState, UIStateStartScreen);
    EXPECT_EQ(gLanguage, 1);
    ASSERT_TRUE(saveFileExists());
    // Overwriting the value in memory first means that only the file can bring the 1 back.
    gLanguage = 0;
    EXPECT_TRUE(readSaveFile());
    EXPECT_EQ(gLanguage, 1) << "the save holds the choice";
    handleUIButtonDown(ButtonPlay);
    EXPECT_EQ(gUIState, UIStateTitleMenu);
}

TEST_F(FirstRunTest, AnUnwritableSaveFolderShowsTheSaveFailedBoxAndYesPlaysOn) {
    home.writer().writeText("blocked", "a file");
    // The parent of this folder is a plain file, so the folder cannot be created and writing the
    // save must fail.
    setSaveFolderForTests(home.writer().dataRoot() / "blocked" / "folder");
    enter(UIStateLanguageSelect);
    handleUIButtonDown(ButtonPlay);
    EXPECT_EQ(gUIState, UIStateSaveFailed);
    // The box opens on no, which would end the program; down moves to yes, and the quit flag must
    // stay 0.
    handleUIButtonDown(ButtonDown);
    handleUIButtonDown(ButtonPlay);
    EXPECT_EQ(gUIState, UIStateTitleMenu);
    EXPECT_EQ(gQuitRequested, 0);
}

}  // namespace

namespace {

TEST_F(MenuPagesTest, TheMenuButtonOpensTheInGameMenuFromPlayAndClosesItAgain) {
    enter(UIStatePlay);
    EXPECT_FALSE(handleUIButtonDown(ButtonMenu)) << "the game does not see it";
    EXPECT_EQ(gUIState, UIStateGameMenu);
    // The same button closes the menu it opened, because the game menu treats it as resume.
    handleUIButtonDown(ButtonMenu);
    EXPECT_EQ(gUIState, UIStatePlay);
    EXPECT_TRUE(gCalls.log.empty()) << "resuming loads nothing";
}

}  // namespace
