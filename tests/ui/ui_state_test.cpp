/*
 * Drives the UI state machine through its public entry points: state changes, button presses and
 * releases, and the per-frame page step. Most tests first swap the pages for recorders and put the
 * machine into a state with enter(), then send input or move the clock and compare the globals,
 * the page log or the music player's calls. The table of screen kinds and the battery and credits
 * buttons run on the real page handlers instead. Time comes from the fixture's clock alone, so
 * limits such as the input lock or the volume hold can be hit to the millisecond.
 */
#include "tests/ui/ui_state_fixture.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/file_layer.h"
#include "engine/sound.h"
#include "world/level_settings.h"

namespace {

// Runs on the real pages, without recorders, because the missing key handlers are part of what is
// checked. The table has a row for each state from 0 to 22, and a new state needs its own row
// here.
TEST_F(UiStateTest, EveryStateHasItsScreenKindMusicRuleAndKeyHandling) {
    struct Case {
        int state;
        bool fullScreen;
        bool keepsMusic;
        bool swallowsEveryPress;  // no key handler of its own
    };
    const std::vector<Case> cases = {
        {0, false, true, false},  {1, true, false, false},  {2, false, false, false}, {3, false, true, true},
        {4, true, true, false},   {5, true, true, false},   {6, true, true, false},   {7, true, true, false},
        {8, true, true, false},   {9, true, false, false},  {10, true, true, false},  {11, true, true, false},
        {12, true, true, false},  {13, false, false, true}, {14, false, false, true}, {15, false, false, true},
        {16, true, false, false}, {17, false, true, false}, {18, true, false, false}, {19, true, false, false},
        {20, true, false, false}, {21, false, false, true}, {22, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(uiStateName(c.state));
        resetUIStateForTests();
        RecordingMusicPlayer music;
        gMusicPlayer = &music;
        gLevelMusicStarted = 1;
        // The change must come from a different state, so 5 is entered from 4 and the others from
        // 5.
        enter(c.state == 5 ? 4 : 5);
        setUIState(c.state, 0, 0);
        EXPECT_EQ(gUIState, c.state);
        EXPECT_EQ(isFullScreenUIState(), c.fullScreen);
        // A state that does not keep the music stops the player and also clears
        // gLevelMusicStarted, so that the level music can start again later.
        EXPECT_EQ(music.count("stop") > 0, !c.keepsMusic);
        EXPECT_EQ(gLevelMusicStarted == 1, c.keepsMusic);
        EXPECT_EQ(uiPage(c.state).key == nullptr, c.swallowsEveryPress);
        if (c.swallowsEveryPress) {
            EXPECT_FALSE(handleUIButtonDown(ButtonLeft)) << "the game must not see it";
            EXPECT_FALSE(handleUIButtonDown(ButtonPlay));
        }
        // The player lives on this loop's stack, so the global must let go of it before the pass
        // ends.
        gMusicPlayer = nullptr;
    }
    // One past the last state and one below the first: names outside 0 to 22 fall back to a fixed
    // text instead of reading beyond the table.
    EXPECT_STREQ(uiStateName(23), "UIStateInvalid");
    EXPECT_STREQ(uiStateName(-1), "UIStateInvalid");
}

// The return value is the handler's answer turned round: a press the page handled gives false and
// stays away from the game, an unhandled one gives true.
TEST_F(UiStateTest, PressesGoToTheCurrentStatesHandlerAndItsAnswerDecidesWhetherTheGameSeesThem) {
    recordAllPages();
    for (int state = 0; state < kUIStateCount; ++state) {
        for (bool handled : {true, false}) {
            // A fresh log for each pass, so that the single key counted below belongs to this
            // press.
            gPageLog = PageLog{};
            gPageLog.keyResult = handled;
            enter(state);
            EXPECT_EQ(handleUIButtonDown(ButtonFastForward), !handled) << uiStateName(state);
            ASSERT_EQ(gPageLog.keys.size(), 1u) << uiStateName(state);
            EXPECT_EQ(gPageLog.keys[0].state, state);
            EXPECT_EQ(gPageLog.keys[0].button, ButtonFastForward);
        }
    }
}

TEST_F(UiStateTest, TheFewButtonsOfCreditsStartScreenAndBatteryBoxes) {
    struct Case {
        int state;
        int previous;
        LogicalButton button;
        int after;
        bool quits;
    };
    // The low battery box goes back to the state it came from, here the conversation, while the
    // critical one asks to quit and stays where it is. Buttons without a meaning leave the state
    // alone.
    const std::vector<Case> cases = {
        {UIStateCredits, 5, ButtonPlay, UIStateTitleMenu, false},
        {UIStateCredits, 5, ButtonStop, UIStateTitleMenu, false},
        {UIStateCredits, 5, ButtonUp, UIStateCredits, false},
        {UIStateOutroCredits, 1, ButtonStop, UIStateTitleMenu, false},
        {UIStateStartScreen, 16, ButtonPlay, UIStateTitleMenu, false},
        {UIStateStartScreen, 16, ButtonStop, UIStateStartScreen, false},
        {UIStateLowBattery, UIStateConversation, ButtonPlay, UIStateConversation, false},
        {UIStateLowBattery, UIStatePlay, ButtonLeft, UIStateLowBattery, false},
        {UIStateCriticalBattery, UIStatePlay, ButtonPlay, UIStateCriticalBattery, true},
        {UIStateCriticalBattery, UIStatePlay, ButtonStop, UIStateCriticalBattery, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(uiStateName(c.state)) + " button " + std::to_string(c.button));
        gQuitRequested = 0;
        // Set by hand, as enter() would make both states the same and the battery box needs a
        // different one to return to.
        gUIState = c.state;
        gPreviousUIState = c.previous;
        // False even for buttons that do nothing here, so the game does not act behind these
        // screens.
        EXPECT_FALSE(handleUIButtonDown(c.button));
        EXPECT_EQ(gUIState, c.after);
        EXPECT_EQ(gQuitRequested == 1, c.quits);
    }
}

TEST_F(UiStateTest, SettingTheSameStateKeepsThePreviousOneButRestartsSlideAndEntryTick) {
    enter(UIStatePlay);
    setUIState(UIStateGameMenu, 0, 0);
    EXPECT_EQ(gPreviousUIState, UIStatePlay);
    // A leftover offset and 700 ms on the clock make sure that the restart below is visible. The
    // second and third arguments of setUIState end up as slide direction and menu cursor.
    gPageSlideOffset = 96;
    clock.now += 700;
    setUIState(UIStateGameMenu, 2, 1);
    EXPECT_EQ(gPreviousUIState, UIStatePlay);
    EXPECT_EQ(gPageSlideOffset, 0);
    EXPECT_EQ(gPageSlideDirection, 2);
    EXPECT_EQ(gMenuCursor, 1);
    EXPECT_EQ(gUIStateEntryTick, clock.now);
}

// With the start at 0, the lock ends at 50; the first press moves that to 100, the one at 80 moves
// it to 180, and the press at 180 gets through. Hammering a button therefore keeps the lock alive.
TEST_F(UiStateTest, PressesInsideTheInputLockAreSwallowedAndEachExtendsIt) {
    recordAllPages();
    enter(UIStateTitleMenu);
    gInputLockUntil = clock.now + 50;
    EXPECT_FALSE(handleUIButtonDown(ButtonPlay));
    EXPECT_EQ(gInputLockUntil, clock.now + 100);
    clock.now += 80;
    EXPECT_FALSE(handleUIButtonDown(ButtonPlay));
    EXPECT_EQ(gInputLockUntil, clock.now + 100);
    EXPECT_TRUE(gPageLog.keys.empty());
    clock.now += 100;  // exactly at the lock's end the press goes through
    handleUIButtonDown(ButtonPlay);
    EXPECT_EQ(gPageLog.keys.size(), 1u);
}

TEST_F(UiStateTest, TheInputLockHoldsAcrossTheTickCountWrap) {
    recordAllPages();
    enter(UIStateTitleMenu);
    // 16 ms remain to the wrap and 32 follow it. A plain "now < until" would see a huge number
    // against a small one and take the lock as over, so the comparison must work on the
    // difference.
    clock.now = 0xFFFFFFF0u;
    gInputLockUntil = 0x20;  // 48 ms ahead, past the wrap
    EXPECT_FALSE(handleUIButtonDown(ButtonPlay));
    EXPECT_TRUE(gPageLog.keys.empty());
}

TEST_F(UiStateTest, VolumeButtonTapOpensTheVolumeRowAndAHoldTogglesMuteOncePerHold) {
    struct Case {
        uint32_t heldMs;
        int stateAfter;   // from play
        int cursorAfter;
        bool muted;
    };
    // Below 500 ms the release counts as a tap and opens the options with the cursor on row 1.
    // Exactly 500 is neither a tap nor yet a hold, and from 501 on the mute toggles. The 3000 ms
    // row shows that it toggles once and not again with each further frame.
    const std::vector<Case> cases = {
        {0, UIStateOptions, 1, false},   {499, UIStateOptions, 1, false},
        {500, UIStatePlay, 0, false},    {501, UIStatePlay, 0, true},
        {3000, UIStatePlay, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("held " + std::to_string(c.heldMs));
        resetUIStateForTests();
        recordAllPages();
        enter(UIStatePlay);
        kit.word = 0x99999999u;
        // Set again for each case, since a case that muted leaves the volume at 0.
        setMasterVolume(13 * 5041);
        handleUIButtonDown(ButtonVolume);
        // Frames every 10 ms while the button is held, then the last at the release time.
        const uint32_t down = clock.now;
        // The step is cut at the release time: for 501 ms the frames fall at 10, 20 and so on to
        // 500, then at 501. The mute happens in updateUIPage() while the button is down, so the
        // last frame decides between 500 and 501.
        while (clock.now - down < c.heldMs) {
            clock.now = std::min(clock.now + 10, down + c.heldMs);
            updateUIPage(-1);
        }
        handleUIButtonUp(ButtonVolume);
        EXPECT_EQ(gUIState, c.stateAfter);
        EXPECT_EQ(gMenuCursor, c.cursorAfter);
        EXPECT_EQ(gMuted == 1, c.muted);
        EXPECT_EQ(getMasterVolume(), c.muted ? 0u : 13u * 5041u);
    }
}

// The mute has to remember the level it replaced: the first hold takes 35287 to 0, the second
// brings 35287 back.
TEST_F(UiStateTest, ASecondHoldUnmutesToTheLevelBeforeTheMute) {
    recordAllPages();
    enter(UIStatePlay);
    setMasterVolume(7 * 5041);
    for (int hold = 0; hold < 2; ++hold) {
        handleUIButtonDown(ButtonVolume);
        // 60 frames of 10 ms make 600 ms, beyond the 500 ms limit of a hold.
        for (int i = 0; i < 60; ++i) {
            clock.now += 10;
            updateUIPage(-1);
        }
        handleUIButtonUp(ButtonVolume);
        EXPECT_EQ(getMasterVolume(), hold == 0 ? 0u : 7u * 5041u);
    }
    EXPECT_EQ(gMuted, 0);
}

TEST_F(UiStateTest, VolumeTapAndOptionsButtonOnlyOpenOptionsBelowTheQuitConfirmation) {
    recordAllPages();
    // Samples on both sides of the limit: 10 is the last state that opens the options, 11 the
    // first that does not.
    for (int state : {0, 5, 10, 11, 12, 16, 22}) {
        SCOPED_TRACE(uiStateName(state));
        gPageLog = PageLog{};
        enter(state);
        handleUIButtonDown(ButtonVolume);
        handleUIButtonUp(ButtonVolume);
        EXPECT_EQ(gUIState, state < 11 ? UIStateOptions : state);
        // Entered again, because the volume tap may have moved the machine to the options.
        enter(state);
        const bool gameSeesIt = handleUIButtonDown(ButtonOptions);
        if (state < 11) {
            // Unlike presses handled by a page, this one is passed on to the game although it
            // already changed the state.
            EXPECT_TRUE(gameSeesIt);
            EXPECT_EQ(gUIState, UIStateOptions);
            EXPECT_EQ(gMenuCursor, 0);
        } else {
            EXPECT_EQ(gUIState, state);
            ASSERT_FALSE(gPageLog.keys.empty());
            EXPECT_EQ(gPageLog.keys.back().button, ButtonOptions) << "the state's own handler gets it";
        }
    }
}

// Releases go to the game even where the press was swallowed, so a direction held when a page
// opened does not stay stuck down.
TEST_F(UiStateTest, ReleasesReachTheGameInEveryStateExceptTheShoulders) {
    recordAllPages();
    for (int state = 0; state < kUIStateCount; ++state) {
        for (LogicalButton b : {ButtonUp, ButtonDown, ButtonLeft, ButtonRight, ButtonPlay, ButtonStop}) {
            enter(state);
            EXPECT_TRUE(handleUIButtonUp(b)) << uiStateName(state) << " button " << b;
            EXPECT_EQ(gUIState, state);
        }
        enter(state);
        EXPECT_FALSE(handleUIButtonUp(ButtonShoulderLeft));
    }
}

// The held flag is cleared in all three states, but only the world map changes state, going back
// to play.
TEST_F(UiStateTest, ReleasingTheRightShoulderLeavesTheWorldMapAndAlwaysLetsGoOfTheMapButton) {
    for (int state : {UIStateWorldMap, UIStatePlay, UIStateGameMenu}) {
        enter(state);
        gMapButtonHeld = 1;
        EXPECT_FALSE(handleUIButtonUp(ButtonShoulderRight));
        EXPECT_EQ(gMapButtonHeld, 0);
        EXPECT_EQ(gUIState, state == UIStateWorldMap ? UIStatePlay : state);
    }
}

TEST_F(UiStateTest, PageFunctionGetsTheTimeSinceThePreviousPageStep) {
    recordAllPages();
    enter(UIStateTitleMenu);
    // The time step is measured from this tick, which each page step moves on: 33 ms for the
    // first, then 17 counted from the first and not 50 from the start.
    gLastUIPageTick = clock.now;
    clock.now += 33;
    // -1 stands for the current state.
    updateUIPage(-1);
    clock.now += 17;
    updateUIPage(UIStateOptions);  // an explicit state draws that page
    ASSERT_EQ(gPageLog.draws.size(), 2u);
    EXPECT_EQ(gPageLog.draws[0].state, UIStateTitleMenu);
    EXPECT_EQ(gPageLog.draws[0].dt, 33);
    EXPECT_EQ(gPageLog.draws[1].state, UIStateOptions);
    EXPECT_EQ(gPageLog.draws[1].dt, 17);
    EXPECT_EQ(gMenuPageCache.frameDelta, 17);
}

TEST_F(UiStateTest, TitleThemeStartsOnceAndNeverInTheLanguageChoice) {
    recordAllPages();
    RecordingMusicPlayer music;
    gMusicPlayer = &music;
    enter(UIStateLanguageSelect);
    updateUIPage(-1);
    EXPECT_EQ(music.count("open"), 0);
    setUIState(UIStateStartScreen, 0, 0);
    updateUIPage(-1);
    ASSERT_EQ(music.count("open"), 1);
    // The open is third from the end: one more call comes between it and the looping play.
    EXPECT_NE(music.calls[music.calls.size() - 3].find("data/Sounds/Music/Main_Theme.mp3"), std::string::npos);
    EXPECT_EQ(music.calls.back(), "play 1");
    // These three states keep the music, so wandering between them neither stops the theme nor
    // opens it again.
    setUIState(UIStateTitleMenu, 0, 0);
    setUIState(UIStateCredits, 0, 0);
    setUIState(UIStateTitleMenu, 0, 0);
    updateUIPage(-1);
    EXPECT_EQ(music.count("open"), 1);
    EXPECT_EQ(music.count("stop"), 1) << "only the sequence's own stop before opening";
    gMusicPlayer = nullptr;
}

TEST_F(UiStateTest, LevelMusicRestartsWhenPlayResumesAfterAConversation) {
    recordAllPages();
    RecordingMusicPlayer music;
    gMusicPlayer = &music;
    // Marks the title theme as already played, leaving the level's own music as the only one to
    // open.
    gTitleThemePlayed = 1;
    std::snprintf(gLevelMusic, sizeof gLevelMusic, "%s", "level1.mp3");
    enter(UIStatePlay);
    updateUIPage(-1);
    // The second frame must not open the file again; gLevelMusicStarted remembers that it is
    // running.
    updateUIPage(-1);
    EXPECT_EQ(music.count("open"), 1);
    EXPECT_NE(music.calls[music.calls.size() - 3].find("data/Sounds/Music/level1.mp3"), std::string::npos);
    setUIState(UIStateConversation, 0, 0);
    EXPECT_EQ(gLevelMusicStarted, 0);
    updateUIPage(-1);
    EXPECT_EQ(music.count("open"), 1) << "no music during the conversation";
    setUIState(UIStatePlay, 0, 0);
    updateUIPage(-1);
    EXPECT_EQ(music.count("open"), 2);
    gMusicPlayer = nullptr;
}

TEST_F(UiStateTest, WithoutAMusicPlayerNothingPlaysAndNothingBreaks) {
    recordAllPages();
    enter(UIStatePlay);
    updateUIPage(-1);
    setUIState(UIStateConversation, 0, 0);
    // The flag is cleared although there is no player to stop, so a player that turns up later can
    // start the level music.
    EXPECT_EQ(gLevelMusicStarted, 0);
}

}  // namespace

namespace {

TEST_F(UiStateTest, MusicPathsKeepADeepDataRootWhole) {
    recordAllPages();
    RecordingMusicPlayer music;
    gMusicPlayer = &music;
    char saved[sizeof gDataRoot];
    std::memcpy(saved, gDataRoot, sizeof saved);
    // The root has 214 characters and the music path adds 32, so the joined path of 246 must come
    // through uncut.
    const std::string root = "/home/player/" + std::string(200, 'd') + "/";
    std::snprintf(gDataRoot, sizeof gDataRoot, "%s", root.c_str());
    enter(UIStateTitleMenu);
    updateUIPage(-1);
    // The index is fixed because two calls on the player come before the open.
    EXPECT_EQ(music.calls[2], "open " + root + "data/Sounds/Music/Main_Theme.mp3");
    std::memcpy(gDataRoot, saved, sizeof saved);
    gMusicPlayer = nullptr;
}

}  // namespace

namespace {

std::vector<std::string> gSlideshowsStarted;

TEST_F(UiStateTest, BackFromTheLowBatteryBoxTheSlideshowStartsItsScriptAgain) {
    menuPageServices().startSlideshow = [](const char* f) {
        gSlideshowsStarted.push_back(f);
        // The service itself must switch to the slideshow, as the expected state after the button
        // press depends on it.
        setUIState(UIStateSlideshow, 0, 0);
        return true;
    };
    for (uint8_t outro : {0, 1}) {
        gSlideshowsStarted.clear();
        gSlideshowIsOutro = outro;
        enter(UIStateSlideshow);
        // Makes the slideshow the previous state, which Play in the box then goes back to through
        // the service, with the script picked by gSlideshowIsOutro.
        setUIState(UIStateLowBattery, 0, 0);
        handleUIButtonDown(ButtonPlay);
        EXPECT_EQ(gUIState, UIStateSlideshow);
        EXPECT_EQ(gSlideshowsStarted, std::vector<std::string>{outro ? "outro.txt" : "intro.txt"});
    }
    gSlideshowIsOutro = 0;
}

}  // namespace
