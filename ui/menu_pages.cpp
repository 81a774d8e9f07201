/*
 * Draws the menu pages and reacts to their buttons. Most pages are built on first draw: ensurePage
 * opens a cache entry with the frame textures, the page stores its texts there, and later draws
 * read them back until the entry is dropped. Handlers move the shared gMenuCursor, which the draws
 * compare with their rows, and change page through setUIState. Level loading, slideshows and save
 * work go through the gServices table, so they can be replaced. The tab pages are built together
 * by ensureGameMenuPages before a slide to one of them begins.
 */
#include "ui/menu_pages.h"

#include <cstdio>

#include "engine/definition_registry.h"
#include "engine/device_shell.h"
#include "engine/globals.h"
#include "engine/overlay.h"
#include "engine/sound.h"
#include "platform/clock.h"
#include "platform/report.h"
#include "ui/localised_texts.h"
#include "ui/menu_cache.h"
#include "ui/ui_screens.h"
#include "ui/ui_state.h"
#include "world/level_load.h"
#include "world/world.h"

int32_t gSelectedLevel = 0;
// Pixel offset of the spell list, 0 at the top and negative further down, changed in steps of
// kSpellBookStep.
int32_t gSpellBookScroll = 0;
int32_t gDeathDelayMs = 0;
int32_t gBatteryCriticalMs = 0;
// Decides what the title menu's second row does: nonzero returns to the running game, zero loads
// the current level first.
uint8_t gGameInProgress = 0;
// While set, leaving the in-game menu or the options restarts the slideshow instead of play, and
// the in-game menu ignores the shoulder buttons.
uint8_t gMenuFromSlideshow = 0;

namespace {

void loadLevelInWorld(const char* path) {
    if (gWorld) loadLevel(*gWorld, path);
}

// Initialised by position, so the entries have to stay in the order of the fields of
// MenuPageServices.
const MenuPageServices kGameServices = {
    loadLevelInWorld,
    [](const char* file) { return ::startSlideshow(file); },
    [] { ::precacheWorld1Critters(); },
    [](int row) { return ::isSpellLearned(row); },
    [](int row) { return ::spellCombo(row); },
    [] { return ::writeSaveFile(); },
    [] { return ::resetSaveFile(); },
    [] { return ::readSaveFile(); },
    [](int wParam) { ::handOverToShell(wParam); },
};
// The working copy that the pages call. menuPageServices lets callers replace entries, and
// resetMenuPageServices copies the constant table back.
MenuPageServices gServices = kGameServices;

constexpr const char* kSelectSound = "data/Sounds/SoundEffects/interface_select.wav";
constexpr const char* kAcceptSound = "data/Sounds/SoundEffects/interface_accept.wav";

// Frame pieces, items 0..5 of every page's cache entry.
enum FrameItem { kCorner = 0, kTop = 1, kBottom = 2, kCornerFlash = 3, kSlideArrow = 4, kSlideArrowFlash = 5 };
// Same order as FrameItem: ensurePage loads entry i into texture item i, and drawPageFrame reads
// it by the enum name.
const char* const kFrameTextures[6] = {
    "data/Textures/UI/ver2/menu_corner",       "data/Textures/UI/ver2/menu_top",
    "data/Textures/UI/ver2/menu_bottom",       "data/Textures/UI/ver2/menu_corner_flash",
    "data/Textures/UI/ver2/menu_slide_arrow",  "data/Textures/UI/ver2/menu_slide_arrow_flash",
};

// Language names as the options page and the language choice show them (Latin-1).
const char* const kLanguageNames[kLanguageCount] = {"English", "Fran\xE7" "ais", "Italiano", "Deutsch",
                                                    "Espa\xF1" "ol"};

constexpr int kEffectTitle = 1;
constexpr int kEffectInGame = 2;
// Rows 3 to 22 are twenty spells of three text lines each, which exactly fills the 60 entries of
// gSpellTexts.
constexpr int kSpellFirstRow = 3;
constexpr int kSpellLastRow = 22;
constexpr int kSpellBookStep = 60;
// 1000 / 32 gives a scroll of about 31 pixels a second.
constexpr uint32_t kCreditsMsPerPixel = 32;
// The top setting 13 gives 13 x 5041 = 65533, just inside 16 bits.
constexpr uint32_t kDeviceVolumeStep = 5041;

void selectSound() { playSound(gCameraFocus, kSelectSound, 1, 1, 0); }
void acceptSound() { playSound(gCameraFocus, kAcceptSound, 1, 1, 0); }

// Raises the flag and returns; the code after the call still runs.
void quitGame() {
    gQuitRequested = 1;
    closeSound();
}

// Opens the page's cache entry with its frame textures when it is not cached, and sets the
// page's frame effect. Tab pages skip the particle burst while a slide brings them in.
bool ensurePage(int page, int effect, bool tabPage) {
    // True is returned just when the entry was newly opened, which tells the caller to store its
    // texts. A cached page keeps both its texts and the effect now running.
    if (isMenuPageCached(gMenuPageCache, page)) return false;
    openMenuPage(gMenuPageCache, page);
    // The two slide arrows are items 4 and 5, which pages without tabs neither load nor draw.
    const int frameItems = tabPage ? 6 : 4;
    for (int i = 0; i < frameItems; ++i) setMenuPageTexture(gMenuPageCache, page, i, kFrameTextures[i]);
    // The effect comes before the burst, because the burst skips emitters that have no texture or
    // particle buffer yet.
    setMenuFrameEffect(gMenuPageCache, effect);
    if (!tabPage || gPageSlideDirection == 0) updateMenuFrameEffect(gMenuPageCache);
    return true;
}

// Texts of a page live in its cache entry from item 0 on; texture items are a separate array.
void setPageText(int page, int item, const char* text) { setMenuPageText(gMenuPageCache, page, item, text); }
const char* pageText(int page, int item) { return getMenuPageText(gMenuPageCache, page, item); }

void drawPageFrame(int page, bool tabPage, const char* heading) {
    // Drawn first so that the particles lie behind the frame and the texts.
    drawMenuFrame(gMenuPageCache);
    const uint32_t white = kColourOpaqueWhite;
    drawScreenQuadUV(getMenuPageTexture(gMenuPageCache, page, kTop), 64_fx, 0_fx, 193_fx, 32_fx, 0_fx, 1_fx,
                     0.75_fx, 0_fx, white, false);
    const uint32_t corner = getMenuPageTexture(gMenuPageCache, page, kCorner);
    drawScreenQuadUV(corner, 0_fx, 0_fx, 64_fx, 32_fx, 0_fx, 1_fx, 1_fx, 0_fx, white, false);
    // The right corner is the left one mirrored, by running u from 1 to 0. The left slide arrow
    // below is made the same way.
    drawScreenQuadUV(corner, 257_fx, 0_fx, 64_fx, 32_fx, 1_fx, 1_fx, 0_fx, 0_fx, white, false);
    drawScreenQuadUV(getMenuPageTexture(gMenuPageCache, page, kBottom), 32_fx, 224_fx, 256_fx, 16_fx, 0_fx, 1_fx,
                     1_fx, 0_fx, white, false);
    if (tabPage) {
        const uint32_t arrow = getMenuPageTexture(gMenuPageCache, page, kSlideArrow);
        drawScreenQuadUV(arrow, 0_fx, 176_fx, 64_fx, 64_fx, 1_fx, 1_fx, 0_fx, 0_fx, white, false);
        drawScreenQuadUV(arrow, 256_fx, 176_fx, 64_fx, 64_fx, 0_fx, 1_fx, 1_fx, 0_fx, white, false);
    }
    if (heading) drawCentredText(gTextRenderer, 0, 12, heading, kTextStyleBlack);
}

void drawItem(const char* text, int y, bool selected) {
    drawCentredText(gTextRenderer, 0, y, text, selected ? kTextStyleHighlight : kTextStylePlain);
}

// Back to where the menus were opened from: the conversation or play.
void resumePlay() {
    // Gives back the page textures and the effect before leaving, so the next menu builds its
    // pages afresh.
    releaseMenuPages();
    setUIState(gConversationActive ? UIStateConversation : UIStatePlay, 0, 0);
}

void restartSlideshow() { gServices.startSlideshow(gSlideshowIsOutro ? "outro.txt" : "intro.txt"); }

// In C++ the remainder of a negative number is negative, hence the added count: -1 of 6 becomes 5,
// and 6 becomes 0.
int wrapCursor(int cursor, int count) { return (cursor % count + count) % count; }
int clampValue(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

bool optionsHasTitleItems() {
    // Depends on the state the options came from, including the erase question, so the two extra
    // rows are still there after answering it. When the previous state is the slideshow, neither
    // this nor optionsOpenedInPlay holds.
    return gPreviousUIState == UIStateTitleMenu || gPreviousUIState == UIStateEraseConfirm ||
           gPreviousUIState == UIStateCredits || gPreviousUIState == UIStateOutroCredits ||
           gPreviousUIState == UIStateLevelSelect;
}

int learnedSpellCount() {
    int n = 0;
    for (int row = kSpellFirstRow; row <= kSpellLastRow; ++row) n += gServices.isSpellLearned(row) ? 1 : 0;
    return n;
}

void startLevel(const char* path) {
    gConversationActive = 0;
    // A null path skips the load but still enters play with the world as it stands.
    if (path) gServices.loadLevel(path);
    gGameInProgress = 1;
    setUIState(UIStatePlay, 0, 0);
}

// A yes/no page: item 0 no, item 1 yes.
void drawConfirmPage(int page, int effect, int questionY, const char* const* question, int questions, int itemY) {
    // Texts 0 and 1 are reserved for up to two question lines and 2 and 3 for the answers. The
    // leave and erase pages fill their entry before calling this, so the block is skipped for
    // them.
    if (ensurePage(page, effect, false)) {
        for (int q = 0; q < questions; ++q) setPageText(page, q, question[q]);
        setPageText(page, 2, menuText(11));
        setPageText(page, 3, menuText(10));
    }
    drawPageFrame(page, false, nullptr);
    // Question lines are 16 pixels apart: with questionY 80 and two lines they stand at 80 and 96.
    for (int q = 0; q < questions; ++q) drawItem(pageText(page, q), questionY + 16 * q, false);
    drawItem(pageText(page, 2), itemY, gMenuCursor == 0);
    drawItem(pageText(page, 3), itemY + 15, gMenuCursor == 1);
}

// True means the button was used up, so a handler can return at once. It suits two-row pages; any
// cursor other than 0 goes to 0.
bool toggleCursor(LogicalButton b) {
    if (b != ButtonUp && b != ButtonDown) return false;
    selectSound();
    gMenuCursor = gMenuCursor == 0 ? 1 : 0;
    return true;
}

}  // namespace

bool optionsOpenedInPlay() {
    // Checked before the previous state, because a menu opened from the slideshow must not count
    // as play even when that state is in the list.
    if (gMenuFromSlideshow) return false;
    switch (gPreviousUIState) {
    case UIStatePlay: case UIStateConversation: case UIStateWorldMap: case UIStateGameMenu: case UIStateSpellBook:
        return true;
    default:
        return false;
    }
}

// ---- Title menu ----

void drawTitleMenuPage(int32_t) {
    const int page = UIStateTitleMenu;
    if (ensurePage(page, kEffectTitle, false)) {
        // Menu text numbers in row order. Row i here is case i in handleTitleMenuButton, so both
        // have to change together.
        static const int kItems[6] = {15, 0, 13, 16, 17, 14};
        setPageText(page, 0, menuText(19));
        for (int i = 0; i < 6; ++i) setPageText(page, 1 + i, menuText(kItems[i]));
    }
    drawPageFrame(page, false, pageText(page, 0));
    for (int i = 0; i < 6; ++i) drawItem(pageText(page, 1 + i), 70 + 25 * i, gMenuCursor == i);
}

bool handleTitleMenuButton(LogicalButton b) {
    switch (b) {
    case ButtonUp:
    case ButtonDown:
        selectSound();
        gMenuCursor = wrapCursor(gMenuCursor + (b == ButtonUp ? -1 : 1), 6);
        return true;
    case ButtonPlay:
        break;
    default:
        return true;
    }
    // Returning to a game in progress is the one choice made without the accept sound.
    if (!(gMenuCursor == 1 && gGameInProgress)) acceptSound();
    switch (gMenuCursor) {
    case 0:
        gConversationActive = 0;
        gGameInProgress = 1;
        gServices.precacheWorld1Critters();
        // Cleared before the start, since restartSlideshow chooses between intro and outro by this
        // flag.
        gSlideshowIsOutro = 0;
        if (!gServices.startSlideshow("intro.txt")) {
            // The intro is what would load the first level at its end: without it the game goes
            // straight there, or a later "Continue" would enter play with no level at all.
            reportFileProblem("intro.txt", "the intro slideshow cannot be read; the new game starts on the first level");
            releaseMenuPages();
            startLevel(levelMapPath(0));
        }
        break;
    case 1:
        // gCurrentLevel is clamped to the level table before its path is looked up. With a game in
        // progress nothing is loaded, and the player returns to the conversation or to play.
        if (!gGameInProgress) startLevel(levelMapPath(clampValue(gCurrentLevel, 0, kLevelCount - 1)));
        else setUIState(gConversationActive ? UIStateConversation : UIStatePlay, 0, 0);
        break;
    case 2: setUIState(UIStateLevelSelect, 0, 0); break;
    case 3: setUIState(UIStateOptions, 0, 0); break;
    case 4: setUIState(UIStateCredits, 0, 0); break;
    case 5: setUIState(UIStateQuitConfirm, 0, 0); break;
    default: break;
    }
    return true;
}

// ---- In-game menu ----

void buildGameMenuPage() {
    const int page = UIStateGameMenu;
    if (!ensurePage(page, kEffectInGame, true)) return;
    setPageText(page, 0, menuText(18));
    setPageText(page, 1, menuText(0));
    setPageText(page, 2, menuText(1));
    // Stored even without a notice, because the page stays cached while gSmsNotice can change; the
    // draw decides whether to show it.
    setPageText(page, 3, menuText(25));
}

void drawGameMenuPage(int32_t) {
    const int page = UIStateGameMenu;
    buildGameMenuPage();
    drawPageFrame(page, true, pageText(page, 0));
    drawItem(pageText(page, 1), 100, gMenuCursor == 0);
    drawItem(pageText(page, 2), 125, gMenuCursor == 1);
    if (gSmsNotice) drawItem(pageText(page, 3), 150, gMenuCursor == 2);
    drawCentredText(gTextRenderer, 0, 220, kBuildVersionText, kTextStylePlain);
}

bool handleGameMenuButton(LogicalButton b) {
    auto resume = [] {
        if (gMenuFromSlideshow) restartSlideshow();
        else resumePlay();
    };
    switch (b) {
    case ButtonUp:
    case ButtonDown:
        selectSound();
        // The third row can be reached just while the notice is shown; otherwise the cursor flips
        // between 0 and 1.
        if (gSmsNotice) gMenuCursor = wrapCursor(gMenuCursor + (b == ButtonUp ? -1 : 1), 3);
        else gMenuCursor = gMenuCursor == 0 ? 1 : 0;
        break;
    case ButtonShoulderRight:
        if (!gMenuFromSlideshow) {
            selectSound();
            // The pages are built before the state changes, so the slide has its pages ready. In
            // the tab handlers the right shoulder passes 1 and the left passes 2, and going right
            // runs from game menu to options to spell book and round again.
            ensureGameMenuPages();
            setUIState(UIStateOptions, 1, 0);
        }
        break;
    case ButtonShoulderLeft:
        if (!gMenuFromSlideshow) {
            selectSound();
            ensureGameMenuPages();
            setUIState(UIStateSpellBook, 2, 0);
        }
        break;
    case ButtonPlay:
        if (gMenuCursor == 0) {
            acceptSound();
            // The slideshow branch of resume does not release the pages itself. On the other
            // branch resumePlay calls it again, which does nothing the second time.
            releaseMenuPages();
            resume();
        } else if (gMenuCursor == 1) {
            acceptSound();
            setUIState(UIStateLeaveGameConfirm, 0, 0);
        } else if (gMenuCursor == 2 && gSmsNotice) {
            gServices.handOverToShell(1);
            // The third row disappears with the notice, so the cursor must not stay on it.
            gMenuCursor = 0;
            gSmsNotice = 0;
        }
        break;
    case ButtonStop:
    case ButtonMenu:
        acceptSound();
        releaseMenuPages();
        resume();
        break;
    default:
        break;
    }
    return true;
}

// ---- Options ----

// Opened in play the options page is a tab page (slide arrows, the in-game effect); opened from the
// title it is not. The tab pages build it before a slide brings it in, while the state it will be
// opened from is not yet the previous one, so the caller says which it is; a page cached as the
// other kind is built again.
namespace {
// Describes the cached options page and has meaning just while that page is in the cache.
bool gOptionsPageBuiltInPlay = false;
}  // namespace

void buildOptionsPage(bool inPlay) {
    const int page = UIStateOptions;
    // Closing the entry makes ensurePage below build it again with the right textures and effect;
    // otherwise the cached page would be kept as it is.
    if (isMenuPageCached(gMenuPageCache, page) && gOptionsPageBuiltInPlay != inPlay) closeMenuPage(gMenuPageCache, page);
    if (!ensurePage(page, inPlay ? kEffectInGame : kEffectTitle, inPlay)) return;
    gOptionsPageBuiltInPlay = inPlay;
    setPageText(page, 0, menuText(16));
    for (int i = 0; i < 6; ++i) setPageText(page, 1 + i, menuText(2 + i));
    // Items 7 and 8 are stored for both kinds of page, but drawn just when optionsHasTitleItems
    // holds.
    setPageText(page, 7, menuText(30));
    setPageText(page, 8, menuText(1));
}

void drawOptionsPage(int32_t) {
    const int page = UIStateOptions;
    buildOptionsPage(optionsOpenedInPlay());
    drawPageFrame(page, optionsOpenedInPlay(), pageText(page, 0));
    for (int i = 0; i < 6; ++i) {
        // Values are formatted on each draw rather than cached, so a change made with left or
        // right shows at once.
        char value[32];
        switch (i) {
        case 0: std::snprintf(value, sizeof value, "%d", gBacklightLevel); break;
        case 1: std::snprintf(value, sizeof value, "%d", gSystemVolume); break;
        case 2: std::snprintf(value, sizeof value, "%d", gEffectsVolume); break;
        case 3: std::snprintf(value, sizeof value, "%d", gMusicVolume); break;
        // Difficulties 1 to 3 select menu texts 32 to 34; the clamp keeps an odd value from
        // choosing an unrelated text.
        case 4: std::snprintf(value, sizeof value, "%s", menuText(31 + clampValue(gDifficulty, 1, 3))); break;
        default: std::snprintf(value, sizeof value, "%s", kLanguageNames[clampValue(gLanguage, 0, 4)]); break;
        }
        const int style = gMenuCursor == i ? kTextStyleHighlight : kTextStylePlain;
        const int y = 37 + 25 * i;
        drawText(gTextRenderer, 60, y, pageText(page, 1 + i), style);
        // Right-aligned at x = 260: a value 20 pixels wide starts at 240.
        drawText(gTextRenderer, 260 - measureTextWidth(gTextRenderer, value), y, value, style);
    }
    if (optionsHasTitleItems()) {
        drawItem(pageText(page, 7), 187, gMenuCursor == 6);
        drawItem(pageText(page, 8), 212, gMenuCursor == 7);
    }
}

bool handleOptionsButton(LogicalButton b) {
    // The last selectable row: 7 with the two title rows, otherwise 5, the language.
    const int last = optionsHasTitleItems() ? 7 : 5;
    switch (b) {
    case ButtonUp:
        selectSound();
        gMenuCursor = gMenuCursor <= 0 ? last : gMenuCursor - 1;
        break;
    case ButtonDown:
        selectSound();
        gMenuCursor = gMenuCursor >= last ? 0 : gMenuCursor + 1;
        break;
    case ButtonLeft:
    case ButtonRight: {
        const int step = b == ButtonLeft ? -1 : 1;
        switch (gMenuCursor) {
        case 0:
            gBacklightLevel = clampValue(gBacklightLevel + step, 0, 3);
            setBacklightLevel(gBacklightLevel);
            acceptSound();
            break;
        case 1:
            gSystemVolume = clampValue(gSystemVolume + step, 0, 13);
            setMasterVolume(static_cast<uint32_t>(gSystemVolume) * kDeviceVolumeStep);
            acceptSound();
            break;
        case 2:
            gEffectsVolume = clampValue(gEffectsVolume + step, 0, 13);
            acceptSound();
            break;
        case 3:
            gMusicVolume = clampValue(gMusicVolume + step, 0, 13);
            // The setting changes even when there is no music player. The player receives it times
            // 4, so 13 becomes 52.
            if (gMusicPlayer) gMusicPlayer->setVolume(gMusicVolume * 4);
            break;
        case 4:
            gDifficulty = clampValue(gDifficulty + step, 1, 3);
            acceptSound();
            break;
        case 5:
            // Unlike the volumes this wraps, so left from English gives Spanish. It has to be set
            // before the load, which reads the folder of gLanguage and then releases the pages, so
            // the next draw shows the new texts.
            gLanguage = wrapCursor(gLanguage + step, kLanguageCount);
            loadLocalisedTexts();
            gServices.writeSaveFile();
            acceptSound();
            break;
        default:
            break;
        }
        break;
    }
    case ButtonPlay:
        // Testing last as well keeps the two title rows from acting while they are not shown.
        if (last == 7 && gMenuCursor == 6) {
            acceptSound();
            setUIState(UIStateEraseConfirm, 0, 0);
        } else if (last == 7 && gMenuCursor == 7) {
            acceptSound();
            setUIState(UIStateTitleMenu, 0, 0);
        }
        break;
    case ButtonShoulderLeft:
    case ButtonShoulderRight:
        if (optionsOpenedInPlay()) {
            selectSound();
            ensureGameMenuPages();
            if (b == ButtonShoulderLeft) setUIState(UIStateGameMenu, 2, 0);
            else setUIState(UIStateSpellBook, 1, 0);
        }
        break;
    case ButtonStop:
    case ButtonMenu:
        // The slideshow comes first, because it would otherwise fall through to the title menu.
        // Opened from the title, the page is left with Stop, while Menu does nothing.
        if (gPreviousUIState == UIStateSlideshow || gMenuFromSlideshow) {
            restartSlideshow();
        } else if (optionsOpenedInPlay()) {
            acceptSound();
            resumePlay();
        } else if (b == ButtonStop) {
            acceptSound();
            setUIState(UIStateTitleMenu, 0, 0);
        }
        break;
    default:
        break;
    }
    return true;
}

// ---- Spell book ----

void buildSpellBookPage() {
    const int page = UIStateSpellBook;
    if (!ensurePage(page, kEffectInGame, true)) return;
    // Just the heading is cached. The spells are looked up on each draw, so a newly learned one
    // appears without a rebuild.
    setPageText(page, 0, menuText(12));
}

void drawSpellBookPage(int32_t) {
    const int page = UIStateSpellBook;
    buildSpellBookPage();
    drawPageFrame(page, true, pageText(page, 0));
    // During a slide the frame and heading are drawn without the list.
    if (gPageSlideDirection != 0) return;
    int k = 0;
    for (int row = kSpellFirstRow; row <= kSpellLastRow; ++row) {
        if (!gServices.isSpellLearned(row)) continue;
        // k counts learned spells, so unlearned rows leave no gap: if rows 3 and 5 are known, they
        // start at offsets 0 and 60.
        const int y0 = kSpellBookStep * k + gSpellBookScroll;
        ++k;
        // Starts at 208 or lower on the screen are left out. Unscrolled, the first three spells
        // stand at 40, 100 and 160, and the fourth would be at 220.
        if (y0 + 40 >= 208) continue;
        // Row 5 gives (5 - 3) x 3 = 6, so its lines are texts 6 to 8.
        const int text = (row - kSpellFirstRow) * 3;
        for (int line = 0; line < 3; ++line) {
            const int y = y0 + 40 + 15 * line;
            // Tested line by line, so text scrolled up to the heading is dropped without losing
            // the lines below it.
            if (y > 25) drawText(gTextRenderer, 40, y, gSpellTexts[text + line], kTextStylePlain);
        }
        if (y0 + 40 > 25) drawText(gTextRenderer, 232, y0 + 40, gServices.spellCombo(row), kTextStylePlain);
    }
}

bool handleSpellBookButton(LogicalButton b) {
    switch (b) {
    case ButtonUp:
        if (gSpellBookScroll < 0) gSpellBookScroll += kSpellBookStep;
        break;
    case ButtonDown:
        // The limit falls by 60 with each learned spell. Two give 40, so the list does not move;
        // five give -140, so it steps to -60, -120 and -180 and stops there.
        if (gSpellBookScroll > 160 - kSpellBookStep * learnedSpellCount()) gSpellBookScroll -= kSpellBookStep;
        break;
    case ButtonShoulderLeft:
        // Reset on leaving, here and in the cases below, so the book opens at its top next time.
        gSpellBookScroll = 0;
        selectSound();
        ensureGameMenuPages();
        setUIState(UIStateOptions, 2, 0);
        break;
    case ButtonShoulderRight:
        gSpellBookScroll = 0;
        selectSound();
        ensureGameMenuPages();
        setUIState(UIStateGameMenu, 1, 0);
        break;
    case ButtonStop:
    case ButtonMenu:
        gSpellBookScroll = 0;
        acceptSound();
        resumePlay();
        break;
    default:
        break;
    }
    return true;
}

// ---- Credits ----

void drawCreditsPage(int32_t) {
    // Position follows from the time since the page was entered, not from the number of frames:
    // 3200 ms is 100 pixels.
    const uint32_t scrolled = (platformTicksMs() - gUIStateEntryTick) / kCreditsMsPerPixel;
    const int shown = gLocalisedCreditCount - 1;  // the file's last line is not shown
    for (int i = 0; i < shown; ++i) {
        // The 64-bit type lets lines above the screen have a negative y, which plain unsigned
        // arithmetic would turn into a huge value.
        const int64_t y = 240 - static_cast<int64_t>(scrolled) + 20 * i;
        // y grows with i, so the lines after this one are lower still and the loop can end. Lines
        // already past the top are just skipped.
        if (y > 225) break;
        if (y < 0) continue;
        drawCentredText(gTextRenderer, 0, static_cast<int>(y), gLocalisedCreditLines[i],
                        gLocalisedCreditHeaderFlags[i] ? kTextStyleHighlight : kTextStylePlain);
    }
    // Ends once the last shown line is above the top. Ten lines need a scroll of more than 240 +
    // 180 = 420 pixels, reached after 421 x 32 = 13472 ms. With nothing to show, this test does
    // not leave the page.
    if (shown > 0 && 240 - static_cast<int64_t>(scrolled) + 20 * (shown - 1) < 0) setUIState(UIStateTitleMenu, 0, 0);
}

// ---- Level select ----

// A level above the highest reached (after an erase) is never offered.
static void clampSelectedLevel() {
    // The inner clamp bounds the highest level by the table, so the result is a valid level number
    // even if gHighestLevel is out of range.
    gSelectedLevel = clampValue(gSelectedLevel, 0, clampValue(gHighestLevel, 0, kLevelCount - 1));
}

void drawLevelSelectPage(int32_t) {
    const int page = UIStateLevelSelect;
    clampSelectedLevel();
    if (ensurePage(page, kEffectTitle, false)) {
        setPageText(page, 0, menuText(13));
        setPageText(page, 1, menuText(1));
    }
    drawPageFrame(page, false, pageText(page, 0));
    drawItem(pageText(page, 0), 100, gMenuCursor == 0);
    // The selection is bounded by kLevelCount but the name table by kLevelNameCount, so the index
    // is checked against the table it reads.
    if (gSelectedLevel >= 0 && gSelectedLevel < kLevelNameCount)
        drawCentredText(gTextRenderer, 0, 119, gLevelNames[gSelectedLevel], kTextStylePlain);
    drawItem(pageText(page, 1), 140, gMenuCursor == 1);
}

bool handleLevelSelectButton(LogicalButton b) {
    // Repeated here and in the draw, so a selection made before the highest level dropped is
    // corrected before it is used.
    clampSelectedLevel();
    switch (b) {
    case ButtonUp:
    case ButtonDown:
        toggleCursor(b);
        break;
    case ButtonLeft:
        acceptSound();
        if (gSelectedLevel > 0) --gSelectedLevel;
        break;
    case ButtonRight:
        acceptSound();
        if (gSelectedLevel < clampValue(gHighestLevel, 0, kLevelCount - 1)) ++gSelectedLevel;
        break;
    case ButtonPlay:
        if (gMenuCursor == 0) {
            startLevel(levelMapPath(gSelectedLevel));
        } else {
            acceptSound();
            setUIState(UIStateTitleMenu, 0, 0);
        }
        break;
    case ButtonStop:
        acceptSound();
        setUIState(UIStateTitleMenu, 0, 0);
        break;
    default:
        break;
    }
    return true;
}

// ---- Confirmations ----

void drawQuitConfirmPage(int32_t) {
    const char* q[1] = {menuText(9)};
    drawConfirmPage(UIStateQuitConfirm, kEffectTitle, 80, q, 1, 110);
}

bool handleQuitConfirmButton(LogicalButton b) {
    if (toggleCursor(b)) return true;
    if (b == ButtonStop) {
        setUIState(UIStateTitleMenu, 0, 0);
    } else if (b == ButtonPlay) {
        if (gMenuCursor == 0) {
            acceptSound();
            setUIState(UIStateTitleMenu, 0, 0);
        } else {
            // The yes row saves before it raises the quit flag; Stop and the no row go back
            // without saving.
            gServices.writeSaveFile();
            quitGame();
        }
    }
    return true;
}

// Kept apart from the draw so that ensureGameMenuPages can fill the page ahead of time. Item 1
// stays empty because there is one question line and drawConfirmPage expects the answers in 2 and
// 3.
void buildLeaveGameConfirmPage() {
    const char* q[1] = {menuText(8)};
    const int page = UIStateLeaveGameConfirm;
    if (ensurePage(page, kEffectInGame, false)) {
        setPageText(page, 0, q[0]);
        setPageText(page, 2, menuText(11));
        setPageText(page, 3, menuText(10));
    }
}

void drawLeaveGameConfirmPage(int32_t) {
    buildLeaveGameConfirmPage();
    const char* q[1] = {menuText(8)};
    drawConfirmPage(UIStateLeaveGameConfirm, kEffectInGame, 80, q, 1, 110);
}

bool handleLeaveGameConfirmButton(LogicalButton b) {
    if (toggleCursor(b)) return true;
    if (b == ButtonStop || (b == ButtonPlay && gMenuCursor == 0)) {
        acceptSound();
        setUIState(UIStateGameMenu, 0, 0);
    } else if (b == ButtonPlay) {
        acceptSound();
        // Makes the title menu's second row load the current level instead of returning to the
        // game just left.
        gGameInProgress = 0;
        // If this stayed set, leaving the options from the title with Stop would restart the
        // slideshow.
        gMenuFromSlideshow = 0;
        setUIState(UIStateTitleMenu, 0, 0);
    }
    return true;
}

void buildEraseConfirmPage() {
    const int page = UIStateEraseConfirm;
    if (ensurePage(page, kEffectInGame, false)) {
        setPageText(page, 0, menuText(31));
        setPageText(page, 1, menuText(35));
        setPageText(page, 2, menuText(11));
        setPageText(page, 3, menuText(10));
    }
}

void drawEraseConfirmPage(int32_t) {
    buildEraseConfirmPage();
    const char* q[2] = {menuText(31), menuText(35)};
    // Two question lines at 80 and 96 push the answers down to 126 and 141.
    drawConfirmPage(UIStateEraseConfirm, kEffectInGame, 80, q, 2, 126);
}

bool handleEraseConfirmButton(LogicalButton b) {
    if (toggleCursor(b)) return true;
    if (b == ButtonStop || (b == ButtonPlay && gMenuCursor == 0)) {
        acceptSound();
        setUIState(UIStateOptions, 0, 0);
    } else if (b == ButtonPlay) {
        gServices.resetSaveFile();
        // After the reset the old game must not be resumed, so the title menu has to load a level
        // again.
        gGameInProgress = 0;
        acceptSound();
        setUIState(UIStateOptions, 0, 0);
    }
    return true;
}

// Builds the three tab pages and the leave question, which need four of the five cache slots.
// Pages already cached are kept, except an options page built for the title, which is replaced.
// The options are passed true because the previous state does not yet name the tab being left.
void ensureGameMenuPages() {
    buildGameMenuPage();
    buildOptionsPage(true);
    buildSpellBookPage();
    buildLeaveGameConfirmPage();
}

// ---- First-run language choice ----

void drawLanguageSelectPage(int32_t) {
    const int page = UIStateLanguageSelect;
    // Just the frame comes from the cache. The heading is read from the menu texts on each draw,
    // and the language names from their own table.
    ensurePage(page, kEffectTitle, false);
    drawPageFrame(page, false, nullptr);
    drawCentredText(gTextRenderer, 0, 20, menuText(7), kTextStylePlain);
    for (int i = 0; i < kLanguageCount; ++i) drawItem(kLanguageNames[i], 90 + 20 * i, gMenuCursor == i);
}

bool handleLanguageSelectButton(LogicalButton b) {
    switch (b) {
    case ButtonUp:
    case ButtonDown:
        selectSound();
        // The cursor stops at both ends here, whereas the title menu wraps.
        gMenuCursor = clampValue(gMenuCursor + (b == ButtonUp ? -1 : 1), 0, kLanguageCount - 1);
        break;
    case ButtonPlay:
        acceptSound();
        // The row number is the language number, so kLanguageNames has to keep the order of
        // gLanguage. The language is set before the texts are loaded and the save is reset.
        gLanguage = clampValue(gMenuCursor, 0, kLanguageCount - 1);
        loadLocalisedTexts();
        // A result below 256 counts as a failed save and leads to the page that says so; otherwise
        // the new save is read back before going on.
        if (gServices.resetSaveFile() < 256) {
            setUIState(UIStateSaveFailed, 0, 0);
        } else {
            gServices.readSaveFile();
            setUIState(UIStateStartScreen, 0, 0);  // releases the logo texture too
        }
        break;
    default:
        break;
    }
    return true;
}

// ---- Save failed ----

void drawSaveFailedPage(int32_t) {
    const int page = UIStateSaveFailed;
    ensurePage(page, kEffectTitle, false);
    drawPageFrame(page, false, nullptr);
    // Menu texts 20 to 24, one line each, at y 60 to 140.
    for (int i = 0; i < 5; ++i) drawCentredText(gTextRenderer, 0, 60 + 20 * i, menuText(20 + i), kTextStylePlain);
    drawItem(menuText(11), 165, gMenuCursor == 0);
    drawItem(menuText(10), 185, gMenuCursor == 1);
}

bool handleSaveFailedButton(LogicalButton b) {
    if (toggleCursor(b)) return true;
    if (b == ButtonPlay) {
        acceptSound();
        // Here the first row quits and the second goes on to the title menu, the reverse of the
        // quit question.
        if (gMenuCursor == 0) quitGame();
        else setUIState(UIStateTitleMenu, 0, 0);
    }
    return true;
}

// ---- Battery boxes ----

void drawLowBatteryPage(int32_t) {
    const int page = UIStateLowBattery;
    ensurePage(page, kEffectInGame, false);
    drawPageFrame(page, false, nullptr);
    drawCentredText(gTextRenderer, 0, 80, menuText(27), kTextStylePlain);
    drawCentredText(gTextRenderer, 0, 125, menuText(29), kTextStyleHighlight);
}

void drawCriticalBatteryPage(int32_t dtMs) {
    const int page = UIStateCriticalBattery;
    ensurePage(page, kEffectInGame, false);
    drawPageFrame(page, false, nullptr);
    drawCentredText(gTextRenderer, 0, 80, menuText(28), kTextStyleHighlight);
    drawCentredText(gTextRenderer, 0, 125, menuText(14), kTextStyleHighlight);
    // The time adds up in the draw, so the countdown advances just while this page is being drawn.
    gBatteryCriticalMs += dtMs;
    if (gBatteryCriticalMs > kBatteryCriticalQuitMs) quitGame();
}

// ---- Death delay ----

void updateDeathDelay(int32_t dtMs) {
    gDeathDelayMs += dtMs;
    if (gDeathDelayMs <= kDeathDelayMs) {
        // Set again on each call until the delay has run out, then cleared below before play
        // resumes.
        gConversationActive = 1;  // the world dims as during a conversation
        return;
    }
    // Calls the service directly with a null path, unlike startLevel, which would skip the load.
    gServices.loadLevel(nullptr);
    gConversationActive = 0;
    // Cleared so that the next death waits the full delay again.
    gDeathDelayMs = 0;
    setUIState(UIStatePlay, 0, 0);
}

// Returns the live table, so an entry changed through the reference takes effect on the next call.
MenuPageServices& menuPageServices() { return gServices; }
void resetMenuPageServices() { gServices = kGameServices; }

// Resets the page variables just above; the service table is left alone and has its own reset.
void resetMenuPagesForTests() {
    gSelectedLevel = 0;
    gSpellBookScroll = 0;
    gDeathDelayMs = 0;
    gBatteryCriticalMs = 0;
    gGameInProgress = 0;
    gMenuFromSlideshow = 0;
}
