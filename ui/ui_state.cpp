/*
 * Maps UI states to a draw function and a key handler through a table: drawUI runs the draw
 * function, or two of them while one page slides over another, and handleUIButtonDown offers
 * presses to the current state's handler. setUIState moves between states; on the way it resets
 * slide, cursor and entry tick and stops the music where the new state does not keep it. The step
 * before each page draw also times the held volume button and starts the music tracks. initUI
 * picks the first state and makes a music player, and bindUI installs the functions that other
 * layers call.
 */
#include "ui/ui_state.h"

#include <GLES/gl.h>

#include <cstdio>

#include "critters/critter_store.h"
#include "engine/device_shell.h"
#include "engine/file_layer.h"
#include "engine/globals.h"
#include "engine/input.h"
#include "engine/overlay.h"
#include "engine/sound.h"
#include "engine/texture_cache.h"
#include "engine/ui_seam.h"
#include "platform/clock.h"
#include "platform/window.h"
#include "ui/localised_texts.h"
#include "ui/menu_cache.h"
#include "ui/menu_pages.h"
#include "ui/startup_screens.h"
#include "ui/ui_screens.h"
#include "world/level_settings.h"

int32_t gUIState = UIStateTitleMenu;
int32_t gPreviousUIState = UIStateTitleMenu;
int32_t gMenuCursor = 0;
uint32_t gUIStateEntryTick = 0;
int32_t gPageSlideDirection = 0;
int32_t gPageSlideOffset = 0;
uint32_t gInputLockUntil = 0;
// Tick of the last updateUIPage call. During a slide that function runs twice per frame, so the
// outgoing page gets the frame's time and the incoming one a dt near 0.
uint32_t gLastUIPageTick = 0;
uint8_t gVolumeButtonDown = 0;
// Keeps one long press from toggling the mute again on every frame; cleared on release.
uint8_t gVolumeHoldHandled = 0;
uint8_t gMuted = 0;
uint32_t gVolumeButtonDownTime = 0;
int32_t gVolumeBeforeMute = 0;
MusicPlayer* gMusicPlayer = nullptr;
uint8_t gLevelMusicStarted = 0;
int32_t gTitleThemePlayed = 0;
uint32_t gLogoTexture = 0;

namespace {

// Divides a tap from a hold: a release after 499 ms opens the options, a button still down after
// 501 ms toggles the mute.
constexpr uint32_t kVolumeHoldMs = 500;
constexpr uint32_t kInputLockStepMs = 100;
// Master volume units per level: level 13 is 13 * 5041 = 65533, just inside 16 bits.
constexpr uint32_t kDeviceVolumeStep = 5041;
constexpr int kSlideStepPx = 16;
constexpr int kSlideWidthPx = 320;
constexpr const char* kAcceptSound = "data/Sounds/SoundEffects/interface_accept.wav";

// Indexed by the state's value, so the order must follow the enum. A state added without a name
// here would leave a null pointer at the end.
const char* const kStateNames[kUIStateCount] = {
    "UIStatePlay",           "UIStateSlideshow",    "UIStateConversation",   "UIStateWorldMap",
    "UIStateGameMenu",       "UIStateTitleMenu",    "UIStateOptions",        "UIStateSpellBook",
    "UIStateCredits",        "UIStateOutroCredits", "UIStateLevelSelect",    "UIStateQuitConfirm",
    "UIStateLeaveGameConfirm", "UIStateUnused13",   "UIStateUnused14",       "UIStateUnused15",
    "UIStateLanguageSelect", "UIStateStartScreen",  "UIStateSaveFailed",     "UIStateLowBattery",
    "UIStateCriticalBattery", "UIStateDeathDelay",  "UIStateEraseConfirm",
};

bool validState(int state) { return state >= 0 && state < kUIStateCount; }

// The credits, the start screen and the battery boxes handle their few buttons here.
bool creditsButton(LogicalButton b) {
    // Other buttons also count as handled, which keeps them from the game.
    if (b == ButtonPlay || b == ButtonStop) setUIState(UIStateTitleMenu, 0, 0);
    return true;
}
bool startScreenButton(LogicalButton b) {
    if (b == ButtonPlay) setUIState(UIStateTitleMenu, 0, 0);
    return true;
}
bool lowBatteryButton(LogicalButton b) {
    if (b != ButtonPlay) return true;
    // Leaving the slideshow for the box dropped its script: it starts again, as from the menu.
    if (gPreviousUIState == UIStateSlideshow) {
        menuPageServices().startSlideshow(gSlideshowIsOutro ? "outro.txt" : "intro.txt");
    } else {
        // The argument is passed by value, so it survives setUIState overwriting gPreviousUIState
        // with the battery state.
        setUIState(gPreviousUIState, 0, 0);
    }
    return true;
}
bool criticalBatteryButton(LogicalButton b) {
    if (b == ButtonPlay) {
        gQuitRequested = 1;
        closeSound();
    }
    return true;
}

// A new state needs its case here, or it falls to the default and neither draws nor reacts.
UIPage gameTable(int state) {
    switch (state) {
    case UIStatePlay: return {drawHud, handlePlayButton};
    case UIStateSlideshow: return {drawSlideshow, handleSlideshowButton};
    case UIStateConversation: return {drawConversation, handleConversationButton};
    case UIStateWorldMap: return {drawWorldMapScreen, nullptr};
    case UIStateGameMenu: return {drawGameMenuPage, handleGameMenuButton};
    case UIStateTitleMenu: return {drawTitleMenuPage, handleTitleMenuButton};
    case UIStateOptions: return {drawOptionsPage, handleOptionsButton};
    case UIStateSpellBook: return {drawSpellBookPage, handleSpellBookButton};
    case UIStateCredits:
    case UIStateOutroCredits: return {drawCreditsPage, creditsButton};
    case UIStateLevelSelect: return {drawLevelSelectPage, handleLevelSelectButton};
    case UIStateQuitConfirm: return {drawQuitConfirmPage, handleQuitConfirmButton};
    case UIStateLeaveGameConfirm: return {drawLeaveGameConfirmPage, handleLeaveGameConfirmButton};
    case UIStateLanguageSelect: return {drawLanguageSelectPage, handleLanguageSelectButton};
    case UIStateStartScreen: return {drawStartScreen, startScreenButton};
    case UIStateSaveFailed: return {drawSaveFailedPage, handleSaveFailedButton};
    case UIStateLowBattery: return {drawLowBatteryPage, lowBatteryButton};
    case UIStateCriticalBattery: return {drawCriticalBatteryPage, criticalBatteryButton};
    case UIStateDeathDelay: return {updateDeathDelay, nullptr};
    case UIStateEraseConfirm: return {drawEraseConfirmPage, handleEraseConfirmButton};
    default: return {nullptr, nullptr};
    }
}

UIPage gPages[kUIStateCount];
UIPage gNoPage;
bool gPagesFilled = false;

void fillPages() {
    for (int s = 0; s < kUIStateCount; ++s) gPages[s] = gameTable(s);
    gPagesFilled = true;
}

void playAcceptSound() { playSound(gCameraFocus, kAcceptSound, 1, 1, 0); }

// The flag is cleared even without a player, so the level track counts as due again the next time
// the game is in play.
void stopMusic() {
    if (gMusicPlayer) {
        gMusicPlayer->stop();
        gMusicPlayer->close();
    }
    gLevelMusicStarted = 0;
}

// name is a file of data/Sounds/Music/. The path is kept whole: a data root deep in a Linux
// folder tree must not cut it.
void startMusic(const char* name) {
    // The 64 extra bytes take the 18 characters of data/Sounds/Music/ and, even with a full data
    // root, leave 46 for the name.
    char path[sizeof gDataRoot + 64];
    std::snprintf(path, sizeof path, "%sdata/Sounds/Music/%s", gDataRoot, name);
    // The player is used untested here, so callers check it first. The old track is closed before
    // the new one opens.
    gMusicPlayer->stop();
    gMusicPlayer->close();
    gMusicPlayer->openFile(path);
    // Level 13, the start value, becomes 52 on the player's scale of 0..256.
    gMusicPlayer->setVolume(gMusicVolume * 4);
    gMusicPlayer->play(true);
}

// The tick count wraps after 49.7 days; a lock end "ahead" of now by less than half the range
// still counts as ahead.
bool tickBefore(uint32_t now, uint32_t until) { return static_cast<int32_t>(until - now) > 0; }

}  // namespace

const char* uiStateName(int state) { return validState(state) ? kStateNames[state] : "UIStateInvalid"; }

UIPage& uiPage(int state) {
    // Filled on first access, so a test that swaps an entry through the returned reference changes
    // the finished table and is not overwritten by a later lookup.
    if (!gPagesFilled) fillPages();
    if (!validState(state)) {
        // Emptied on every such call, because an earlier caller may have written to the shared
        // entry.
        gNoPage = {nullptr, nullptr};
        return gNoPage;
    }
    return gPages[state];
}

void resetUIPages() { fillPages(); }

// The states left out are play, conversation, world map, start screen and death delay (0, 2, 3,
// 17, 21) and the unused 13 to 15.
bool isFullScreenUIState(int state) {
    switch (state) {
    case 1: case 4: case 5: case 6: case 7: case 8: case 9: case 10: case 11: case 12:
    case 16: case 18: case 19: case 20: case 22:
        return true;
    default:
        return false;
    }
}

bool isFullScreenUIState() { return isFullScreenUIState(gUIState); }

// The slideshow, conversations, the outro credits, the language choice and everything from 18 up
// silence the music. As stopMusic clears gLevelMusicStarted, coming back from a conversation to
// play opens the level track again.
bool keepsMusicOnEntry(int state) {
    switch (state) {
    case 0: case 3: case 4: case 5: case 6: case 7: case 8: case 10: case 11: case 12: case 17:
        return true;
    default:
        return false;
    }
}

void setUIState(int state, int slideDirection, int cursor) {
    // Tested before gUIState changes. The music stops here even when the next state is one that
    // would keep it, such as the title menu.
    if (gUIState == UIStateSlideshow) {
        releaseSlideshow();
        releaseMenuPages();
        stopMusic();
    }
    gPageSlideDirection = slideDirection;
    gPageSlideOffset = 0;
    // Setting the current state again restarts its cursor, slide and entry tick but keeps
    // gPreviousUIState, which would otherwise name the page itself and lose the way back.
    if (state != gUIState) {
        gPreviousUIState = gUIState;
        gUIState = state;
    }
    gMenuCursor = cursor;
    gUIStateEntryTick = platformTicksMs();
    clearStartScreenLogo();
    releaseTexture(&gLogoTexture);
    if (!keepsMusicOnEntry(state)) stopMusic();
}

void updateUIPage(int state) {
    const uint32_t now = platformTicksMs();
    // Unsigned subtraction stays right when the tick count wraps: now 5 and last 0xFFFFFFFB give
    // 10.
    const int32_t dt = static_cast<int32_t>(now - gLastUIPageTick);
    gLastUIPageTick = now;
    stepMenuPageClock(platformTicksMs());

    // Checked in the frame step, not on release, so the mute acts while the button is still down.
    if (gVolumeButtonDown && !gVolumeHoldHandled && platformTicksMs() - gVolumeButtonDownTime > kVolumeHoldMs) {
        gVolumeHoldHandled = 1;
        if (gMuted) {
            gMuted = 0;
            setMasterVolume(static_cast<uint32_t>(gVolumeBeforeMute) * kDeviceVolumeStep);
        } else {
            gMuted = 1;
            // Whole levels are kept, so the volume comes back rounded down to a step: 50000 is
            // stored as 9 and restored as 45369.
            gVolumeBeforeMute = static_cast<int32_t>(getMasterVolume() / kDeviceVolumeStep);
            setMasterVolume(0);
        }
        playAcceptSound();
    }

    // Without a player the flags stay as they are, so a track that is due starts once there is
    // one.
    if (gMusicPlayer) {
        if (gUIState == UIStatePlay && !gLevelMusicStarted) {
            startMusic(gLevelMusic);
            gLevelMusicStarted = 1;
        } else if (!gTitleThemePlayed && gUIState != UIStateLanguageSelect) {
            gTitleThemePlayed = 1;
            startMusic("Main_Theme.mp3");
        }
        gMusicPlayer->update();
    }

    // The argument chooses just the page. The music choice above goes by gUIState, so drawing the
    // outgoing page does not disturb it.
    const UIPage& page = uiPage(state == -1 ? gUIState : state);
    if (page.draw) page.draw(dt);
}

void drawUI() {
    begin2D();
    // No player critter means no page step at all: the slide, the volume hold and the music
    // updates stand still too.
    if (!gPlayer) {
        end2D();
        return;
    }
    // Pages paint in call order, whatever depth the world left behind. Depth test and culling are
    // set to fixed values at the end, not to those found on entry.
    glDepthFunc(GL_ALWAYS);
    glDisable(GL_CULL_FACE);
    if (gPageSlideDirection != 0) {
        gPageSlideOffset += kSlideStepPx;
        // The offset runs 16, 32 up to 320 in 20 frames; the 21st would be 336, so it ends the
        // slide and draws the new page alone.
        if (gPageSlideOffset > kSlideWidthPx) {
            gPageSlideDirection = 0;
            gPageSlideOffset = 0;
            setMenuFrameEffect(1);
            setMenuFrameEffect(2);
            updateMenuFrameEffect();
        }
    }
    gMenuPageCache.bFrameStep = 1;
    if (gPageSlideDirection == 0) {
        updateUIPage(-1);
    } else {
        // The two pages stay 320 px apart. At offset 16, direction 1 puts the old page at 16 and
        // the new one at -304; direction 2 mirrors this to -16 and 304.
        const int offset = gPageSlideDirection == 1 ? gPageSlideOffset : -gPageSlideOffset;
        const int incoming = gPageSlideDirection == 1 ? gPageSlideOffset - kSlideWidthPx
                                                      : kSlideWidthPx - gPageSlideOffset;
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glTranslatex(fixedFromInt(offset).raw, 0, 0);
        // Text gets its page's shift through the renderer's own offset, set beside the matrix and
        // returned to 0 after the slide.
        if (gTextRenderer) gTextRenderer->offsetX = offset;
        updateUIPage(gPreviousUIState);
        // Translations add up, so this one moves by the difference: -304 - 16 = -320 on top of 16
        // gives -304.
        glTranslatex(fixedFromInt(incoming - offset).raw, 0, 0);
        if (gTextRenderer) gTextRenderer->offsetX = incoming;
        updateUIPage(-1);
        glPopMatrix();
        if (gTextRenderer) gTextRenderer->offsetX = 0;
    }
    glEnable(GL_CULL_FACE);
    glDepthFunc(GL_LEQUAL);
    end2D();
}

// The player test matches drawUI, which paints nothing without one.
bool uiCoversFrame() { return gPlayer && gPageSlideDirection == 0 && startScreenLogoCoversFrame(); }

bool handleUIButtonDown(LogicalButton b) {
    const uint32_t now = platformTicksMs();
    // A swallowed press also sets a new lock end: with the lock until 1000, a press at 950 moves
    // it to 1050. Repeated presses stay locked out until there is a pause of 100 ms.
    if (tickBefore(now, gInputLockUntil)) {
        gInputLockUntil = now + kInputLockStepMs;
        return false;
    }
    if (b == ButtonVolume) {
        // A repeated down event must not restart the hold timer. The press still goes on to the
        // page's handler below.
        if (!gVolumeButtonDown) {
            gVolumeButtonDownTime = platformTicksMs();
            gVolumeButtonDown = 1;
        }
    } else if (b == ButtonOptions && gUIState < UIStateQuitConfirm) {
        // Relies on the enum's order: from states 0 to 10 the button opens the options, from 11 on
        // it goes to the page like any other press.
        setUIState(UIStateOptions, 0, 0);
        return true;
    }
    const UIPage& page = uiPage(gUIState);
    const bool handled = page.key ? page.key(b) : true;
    // The meanings are opposite: a page reports true for handled, while the caller takes true as
    // leave to pass the button to the game.
    return !handled;
}

bool handleUIButtonUp(LogicalButton b) {
    // Runs for every release, before the switch, so the cancel for the left shoulder button comes
    // after it and has the last word.
    armSpellCombo();
    switch (b) {
    case ButtonVolume:
        gVolumeHoldHandled = 0;
        gVolumeButtonDown = 0;
        if (platformTicksMs() - gVolumeButtonDownTime < kVolumeHoldMs && gUIState < UIStateQuitConfirm) {
            // Opens with item 1 selected, where the options button selects item 0.
            setUIState(UIStateOptions, 0, 1);
            return true;
        }
        return true;
    case ButtonPower:
        handOverToShell(0);
        return true;
    case ButtonShoulderLeft:
        cancelSpellCombo();
        return false;
    case ButtonShoulderRight:
        if (gUIState == UIStateWorldMap) {
            clearWorldMapMarker();
            setUIState(UIStatePlay, 0, 0);
        }
        // Cleared in any state, so the flag does not stick when another page replaced the map
        // while the button was down.
        gMapButtonHeld = 0;
        return false;
    default:
        return true;
    }
}

void initUI() {
    showGamesLogo();
    gPreviousUIState = UIStateStartScreen;
    const bool saveOpens = saveFileExists();
    // The save is read only if it exists; a missing or unreadable one both lead to the language
    // choice. The state is written directly, without the side effects of setUIState.
    gUIState = saveOpens && readSaveFile() ? UIStateStartScreen : UIStateLanguageSelect;
    // Reading a save loads its language's texts; without one the language choice still needs its
    // heading, in English.
    if (!saveOpens) loadLocalisedTexts();
    registerSoundVariants("data/Sounds/Chatter/cadbury_damagecrit");
    registerSoundVariants("data/Sounds/Chatter/cadbury_onhit");
    registerSoundVariants("data/Sounds/Chatter/Cadbury_Combat");
    static const char* const kSpellIcons[] = {"powerup_familiar", "weapon_laser", "weapon_rapid",
                                              "weapon_missile", "weapon_spread", "powerup_shield"};
    for (const char* icon : kSpellIcons) {
        char name[128];
        // Kept for the run, under the very name the spell popup asks for, so it finds them cached.
        std::snprintf(name, sizeof name, "data\\Textures\\UI\\spells\\%s", icon);
        loadTexture(name, false);
    }
    loadHudTextures();
    loadButtonGlyphTextures();
    initConversations();
    createSaveFolder();
    gSystemVolume = static_cast<int32_t>(getMasterVolume() / kDeviceVolumeStep);
    gMusicVolume = 13;
    gEffectsVolume = 13;
    gBacklightLevel = getBacklightLevel();
    setShownBacklight(gBacklightLevel);
    gMusicPlayer = createMusicPlayer();
    if (gMusicPlayer) gMusicPlayer->setVolume(gMusicVolume * 4);
}

void bindUI() {
    uiSeam().uiState = [] { return static_cast<int>(gUIState); };
    uiSeam().setUIState = [](int state, int a, int b) { setUIState(state, a, b); };
    inputUiHooks().buttonDown = handleUIButtonDown;
    inputUiHooks().buttonUp = handleUIButtonUp;
    bindLocalisedTexts();
}

void resetUIStateForTests() {
    gUIState = UIStateTitleMenu;
    gPreviousUIState = UIStateTitleMenu;
    gMenuCursor = 0;
    gUIStateEntryTick = 0;
    gPageSlideDirection = 0;
    gPageSlideOffset = 0;
    gInputLockUntil = 0;
    gLastUIPageTick = 0;
    gVolumeButtonDown = 0;
    gVolumeHoldHandled = 0;
    gMuted = 0;
    gVolumeButtonDownTime = 0;
    gVolumeBeforeMute = 0;
    // Drops the pointer without deleting the player, which remains its maker's to free.
    gMusicPlayer = nullptr;
    gLevelMusicStarted = 0;
    gTitleThemePlayed = 0;
    gLogoTexture = 0;
}
