/*
 * Draws the overlay of play and keeps the state that lasts between frames: the popup's countdown
 * and icons, and the marker's blink timer. drawHud fixes the drawing order, with the frame after
 * the health and mana bars so that it lies over them. The player and the critters are read afresh
 * through uiScreenServices() at each draw, so a missing player only leaves its bars and counter
 * out. The three bars share drawBar, which takes a fraction from healthBarFraction or
 * manaBarFraction.
 */
#include "ui/hud.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "critters/critter.h"
#include "ui/conversations.h"
#include "ui/screen_services.h"
#include "ui/spell_input.h"
#include "ui/world_map.h"

Fixed gSpellPopupTime{};
uint32_t gSpellPopupIcons[3] = {0, 0, 0};
uint8_t gSmsMarkerStarted = 0;
int32_t gSmsMarkerTime = 0;
uint32_t gHudFrameTexture = 0;
uint32_t gHealthBarTexture = 0;
uint32_t gManaBarTexture = 0;
uint32_t gInfiniteAmmoTexture = 0;
uint32_t gBossFrameTexture = 0;
uint32_t gBossBarTexture = 0;
uint32_t gSmsMarkerTexture = 0;

namespace {

constexpr uint32_t kOpaqueWhite = 0xFFFFFFFFu;
constexpr uint32_t kOpaqueBlack = 0xFF000000u;  // the bar's texture in black: its empty part
constexpr int kManaUnitsPerBar = 64;
constexpr Fixed kPopupShowMs = 2048_fx;
constexpr int32_t kSmsCycleMs = 600000;  // the marker blinks twice every ten minutes
constexpr const char* kSpellIconFolder = "data\\Textures\\UI\\spells\\";  // as the start-up preloads them
constexpr const char* kSpellNameSoundFolder = "data/sounds/SpellNames/";

enum class EmptyPart { Left, Right };

float clampUnit(float f) { return f < 0.0f ? 0.0f : (f > 1.0f ? 1.0f : f); }

// A bar as two quads with the same texture coordinates: the empty part in black, the filled part
// white. The texture scrolls by one repeat every 2048 ms, the mana bar's the other way.
void drawBar(uint32_t texture, float x, float y, float f, EmptyPart empty, bool scrollBack) {
    UiScreenServices& ui = uiScreenServices();
    f = clampUnit(f);
    // The mask keeps the tick small enough for float precision, and 65536 / 2048 is exactly 32
    // repeats, so the pattern does not jump when the masked tick wraps to 0.
    const float s = static_cast<float>(ui.frameTick() & 0xFFFF) / 2048.0f;
    const float u0 = scrollBack ? -s : s;
    const float u1 = u0 + f;
    // f = 0.25 gives 16 filled and 48 empty pixels. The filled quad spans f of the texture over f
    // * 64 pixels, so its pattern keeps one scale at every level.
    const float filled = f * kBarWidth;
    const float emptyWidth = kBarWidth - filled;
    if (empty == EmptyPart::Left) {
        ui.drawQuadUV(texture, x, y, emptyWidth, kBarHeight, u0, 0.0f, u1, 1.0f, kOpaqueBlack);
        ui.drawQuadUV(texture, x + emptyWidth, y, filled, kBarHeight, u0, 0.0f, u1, 1.0f, kOpaqueWhite);
    } else {
        ui.drawQuadUV(texture, x, y, filled, kBarHeight, u0, 0.0f, u1, 1.0f, kOpaqueWhite);
        ui.drawQuadUV(texture, x + filled, y, emptyWidth, kBarHeight, u0, 0.0f, u1, 1.0f, kOpaqueBlack);
    }
}

void loadIcon(int i, const char* name) {
    UiScreenServices& ui = uiScreenServices();
    // Released first: every cast would otherwise add a reference that is never given back.
    ui.releaseTexture(&gSpellPopupIcons[i]);
    gSpellPopupIcons[i] = ui.loadTexture((std::string(kSpellIconFolder) + name).c_str());
}

const char* glyphIconName(char glyph) {
    switch (glyph) {
    case '_': return "playbutton";
    case '<': return "rwbutton";
    case '>': return "ffbutton";
    default: return "stopbutton";
    }
}

}  // namespace

// Hit points are 16.16 fixed point: raw 3276800 is 50, which against a maximum of 200 gives 0.25.
// A maximum of 0, as drawHealthBar passes for a player without a def, gives a full bar instead of
// a division by zero.
float healthBarFraction(Fixed hitpoints, int32_t maxHitpoints) {
    if (maxHitpoints <= 0) return 1.0f;
    return clampUnit(static_cast<float>(hitpoints.raw) / 65536.0f / static_cast<float>(maxHitpoints));
}

// Shows the mana within the current block of 64, not the total: 100 leaves 36 and gives 36 / 63,
// about 0.57. A whole multiple such as 128 leaves 0 and counts as full; a remainder of 63 is full
// too.
float manaBarFraction(Fixed mana) {
    const int32_t m = fixedToInt(mana) % kManaUnitsPerBar;
    if (m == 0) return 1.0f;
    return clampUnit(static_cast<float>(m) / 63.0f);
}

void loadHudTextures() {
    UiScreenServices& ui = uiScreenServices();
    struct Slot {
        uint32_t* texture;
        const char* name;
    };
    const Slot slots[] = {
        {&gHudFrameTexture, kHudFrameTextureName},         {&gHealthBarTexture, kHealthBarTextureName},
        {&gManaBarTexture, kManaBarTextureName},           {&gInfiniteAmmoTexture, kInfiniteAmmoTextureName},
        {&gBossFrameTexture, kBossFrameTextureName},       {&gBossBarTexture, kBossBarTextureName},
        {&gSmsMarkerTexture, kSmsMarkerTextureName},       {&gMapMarkerTexture, kMapMarkerTextureName},
    };
    for (const Slot& s : slots) {
        ui.releaseTexture(s.texture);
        *s.texture = ui.loadTexture(s.name);
    }
}

void drawHealthBar() {
    const Critter* player = uiScreenServices().player();
    if (!player || player->hitpoints.raw <= 0) return;
    const int32_t maxHp = player->def ? player->def->hitpoints : 0;
    drawBar(gHealthBarTexture, 81.0f, 222.0f, healthBarFraction(player->hitpoints, maxHp), EmptyPart::Left, false);
}

void drawManaBar() {
    const Critter* player = uiScreenServices().player();
    if (!player || player->mana.raw <= 0 || player->hitpoints.raw <= 0) return;
    drawBar(gManaBarTexture, 177.0f, 222.0f, manaBarFraction(player->mana), EmptyPart::Right, true);
}

void drawBossBar() {
    UiScreenServices& ui = uiScreenServices();
    // The largest maximum and the largest current hit points are gathered separately and may come
    // from different bosses: 100 of 400 beside 150 of 200 gives 150 / 400, a bar of 0.375.
    int32_t largestMax = 0;
    Fixed largestHp = Fixed::fromRaw(INT32_MIN);
    bool any = false;
    for (Critter* c = ui.firstLiveCritter(); c; c = ui.nextLiveCritter(c)) {
        if (!c->def || !c->def->isboss || c->lifeTimer.raw >= 0) continue;
        if (c->def->hitpoints > largestMax) largestMax = c->def->hitpoints;
        if (!any || c->hitpoints > largestHp) largestHp = c->hitpoints;
        any = true;
    }
    if (!any || largestMax < 1) return;
    drawBar(gBossBarTexture, 128.0f, 2.0f, healthBarFraction(largestHp, largestMax), EmptyPart::Left, false);
    ui.drawSprite(gBossFrameTexture, 96, 0, kOpaqueWhite);
}

void drawSpellPopup(int dt) {
    UiScreenServices& ui = uiScreenServices();
    int row = 0;
    if (ui.takeSpellPopup(row)) {
        HudSpellRow r;
        const bool known = ui.spellRow(row, r);
        // Rows outside 3..22 show one icon under their own name in every language, so the outer
        // slots are emptied to keep an earlier combo's glyphs from showing beside it.
        if (row < 3 || row > 22) {
            ui.releaseTexture(&gSpellPopupIcons[0]);
            ui.releaseTexture(&gSpellPopupIcons[2]);
            loadIcon(1, known ? r.name : "");
        } else if (ui.language() > 0) {
            // Reads combo[0] to combo[2], so a combo that is not null must have three readable
            // characters.
            for (int i = 0; i < 3; ++i) loadIcon(i, glyphIconName(known && r.combo ? r.combo[i] : 0));
        } else {
            loadIcon(1, known ? r.name : "");
        }
        gSpellPopupTime = kPopupShowMs;
        if (known && r.sound && std::strcmp(r.sound, "no sound") != 0) {
            ui.playSound((std::string(kSpellNameSoundFolder) + r.sound).c_str(), false);
        }
    }
    if (gSpellPopupTime.raw <= 0) return;
    // The remaining time sets the alpha, so the popup fades as it runs down: 1024 ms left gives
    // 128, 80 ms gives 10.
    const uint32_t alpha = static_cast<uint32_t>(fixedToInt(gSpellPopupTime) / 8) & 0xFF;
    const uint32_t colour = (alpha << 24) | 0x00FFFFFFu;
    const bool threeIcons = ui.language() > 0;
    for (int i = 0; i < 3; ++i) {
        if (!threeIcons && i != 1) continue;
        const uint32_t icon = gSpellPopupIcons[i];
        if (!icon) continue;
        uint32_t w = 32, h = 32;
        ui.textureSize(icon, w, h);
        // Centres the icon on x 160, then shifts the outer two by 32 pixels: icons 32 wide land at
        // 112, 144 and 176.
        const int x = 160 - static_cast<int>(w) / 2 + (threeIcons ? (i - 1) * 32 : 0);
        ui.drawSprite(icon, x, 175, colour);
    }
    gSpellPopupTime -= fixedFromInt(dt);
    if (gSpellPopupTime.raw < 0) gSpellPopupTime = Fixed{};
}

void drawAmmoCounter() {
    UiScreenServices& ui = uiScreenServices();
    const Critter* player = ui.player();
    if (isConversationActive() || !player) return;
    if (player->weaponType == 0) {
        ui.drawQuad(gInfiniteAmmoTexture, 145.0f, 214.0f, 32.0f, 16.0f, kOpaqueWhite);
        return;
    }
    char text[16];
    std::snprintf(text, sizeof text, "%d", player->weaponShots);
    ui.drawText(162 - ui.measureText(text) / 2, 225, text, 0);
}

void drawSmsMarker(int dt) {
    gSmsMarkerTime += dt;
    bool shown;
    if (gSmsMarkerTime > kSmsCycleMs) {
        gSmsMarkerTime = 0;
        shown = true;
    } else {
        // Lit below 500 ms and from 1001 to 1499, then dark until the count passes 600000 and
        // starts over.
        shown = gSmsMarkerTime < 500 || (gSmsMarkerTime >= 1001 && gSmsMarkerTime <= 1499);
    }
    if (shown) uiScreenServices().drawSprite(gSmsMarkerTexture, 300, 220, kOpaqueWhite);
}

void drawHud(int dt) {
    UiScreenServices& ui = uiScreenServices();
    drawHealthBar();
    drawManaBar();
    updateCastRing(dt);
    drawSpellPopup(dt);
    ui.drawSprite(gHudFrameTexture, 32, 208, kOpaqueWhite);
    drawAmmoCounter();
    if (ui.smsNotice()) {
        // The first frame with a notice restarts the cycle, so the marker begins with its first
        // blink. The flag is not cleared here: a notice that goes and returns resumes the cycle
        // where it stopped.
        if (!gSmsMarkerStarted) {
            gSmsMarkerTime = 0;
            gSmsMarkerStarted = 1;
        }
        drawSmsMarker(dt);
    }
    drawBossBar();
    ui.releaseMenuPages();
}
