/*
 * Turns button presses during play into spells. The left shoulder sets gCasting, and
 * handlePlayButton then appends one glyph per action button to gComboBuffer; the third goes
 * straight to evaluateCombo, which matches the spell rows, pays mana and plays the result on the
 * ring effect. armSpellCombo reopens entry after a finished combo, and cancelSpellCombo ends
 * casting. updateCastRing moves the ring's radius with dt, and casting can start again only when
 * that radius is back at 0.
 */
#include "ui/spell_input.h"

#include <cstring>

#include "critters/animation.h"
#include "critters/critter.h"
#include "critters/damage.h"
#include "critters/movement.h"
#include "critters/projectiles.h"
#include "critters/spell_table.h"
#include "engine/random.h"
#include "engine/timed_events.h"
#include "ui/screen_services.h"
#include "ui/world_map.h"
#include "world/level_services.h"

char gComboBuffer[4] = "   ";
int32_t gComboLength = 0;
uint8_t gComboArmed = 1;
int32_t gComboStreak = 0;
Fixed gCastRingRadius{};

namespace {

constexpr int kUIStatePlay = 0;
constexpr int kUIStateWorldMap = 3;
constexpr int kUIStateGameMenu = 4;
constexpr int kMaxStreak = 5;
constexpr int kCastAnimPriority = 90;
constexpr Fixed kMaxRingRadius = 127_fx;
constexpr Fixed kRingLimit = 128_fx;
constexpr Fixed kRingShrinkStep = 0.25_fx;
constexpr int32_t kRingShrinkDelayMs = 10;
constexpr const char* kClickSound = "data/Sounds/SoundEffects/spell_click.wav";
constexpr const char* kFailSound = "data/Sounds/SoundEffects/spell_fail";
constexpr const char* const kPipHitEffects[3] = {"data/dynamic/spell_gui_piphit_01.txt",
                                                 "data/dynamic/spell_gui_piphit_02.txt",
                                                 "data/dynamic/spell_gui_piphit_03.txt"};

// Map x, y of each glyph's hit effect from the player.
Vec3 glyphDirection(char glyph) {
    switch (glyph) {
    case '_': return {0_fx, 1_fx, 0_fx};
    case '^': return {0_fx, -1_fx, 0_fx};
    case '<': return {-1_fx, 0_fx, 0_fx};
    default: return {1_fx, 0_fx, 0_fx};
    }
}

void shrinkCallback(void* object, uint32_t, uint32_t) { shrinkCastRingEffect(static_cast<Critter*>(object)); }

// Entry is disarmed first, so after three glyphs no other is taken until armSpellCombo runs. The
// buffer is blanked last because the row scan compares against it.
void evaluateCombo() {
    UiScreenServices& ui = uiScreenServices();
    gComboArmed = 0;
    gComboLength = 0;
    bool cast = false;
    Critter* player = ui.player();
    // The scan goes on past a match, so rows sharing a combo are each tried and the last one's
    // answer decides the outcome.
    for (int row = kFirstComboRow; row <= kLastComboRow; ++row) {
        HudSpellRow r;
        if (!ui.spellRow(row, r) || r.combo == nullptr || std::strcmp(r.combo, gComboBuffer) != 0) continue;
        const bool running = (player && player->spellTimers[row] > 0) || r.remainingMs > 0;
        // Recasting a spell that still runs breaks the streak before the reward is worked out, so
        // it pays like a first cast.
        if (running) gComboStreak = 0;
        cast = ui.addSpellEffect(row, 0);
    }
    if (!cast) {
        gComboStreak = 0;
        ui.playSoundVariant(kFailSound);
        if (gCastRingEffect) playLowerAnimation(gCastRingEffect, "spellFizzle", false, kCastAnimPriority);
    } else {
        if (player) {
            // The reward uses the streak before this cast. The total is capped at the definition's
            // mana, or at 0 without a definition.
            player->mana += comboStreakReward(gComboStreak);
            const Fixed maxMana = fixedFromInt(player->def ? player->def->mana : 0);
            if (player->mana > maxMana) player->mana = maxMana;
        }
        if (gComboStreak < kMaxStreak) ++gComboStreak;
        if (gCastRingEffect) playLowerAnimation(gCastRingEffect, "spellFire", false, kCastAnimPriority);
    }
    // Four bytes, so the terminator is copied along with the blanks.
    std::memcpy(gComboBuffer, "   ", 4);
}

}  // namespace

Fixed comboStreakReward(int32_t streak) {
    // Grows by triangular numbers: streaks 0 and 1 both pay 1.1, 2 pays 3.3, 3 pays 6.6, and the
    // top streak of 5 pays 15 * 1.1, about 16.5.
    const int32_t n = streak <= 0 ? 1 : streak * (streak + 1) / 2;
    return fixedMulInt(1.1_fx, n);
}

char comboGlyph(LogicalButton b) {
    switch (b) {
    case ButtonPlay: return '_';
    case ButtonStop: return '^';
    case ButtonRewind: return '<';
    case ButtonFastForward: return '>';
    default: return 0;
    }
}

bool handlePlayButton(LogicalButton b) {
    UiScreenServices& ui = uiScreenServices();
    bool handled = false;
    if (b == ButtonShoulderLeft) {
        Critter* player = ui.player();
        // A radius above 0 means the last ring is still closing. The press counts as handled even
        // when casting is refused.
        if (ui.uiState() == kUIStatePlay && ui.cardPresent() && player && !gCasting && gCastRingRadius.raw == 0) {
            gCasting = 1;
            // The old effect is set shrinking before its pointer is overwritten; afterwards
            // nothing here could reach it.
            if (gCastRingEffect) shrinkCastRingEffect(gCastRingEffect);
            gCastRingEffect = explodeAtCritter(player, 2_fx, 0_fx, 0_fx, kCastRingEffectFile);
        }
        handled = true;
    } else if (b == ButtonShoulderRight) {
        gMapButtonHeld = 1;
        ui.setUIState(kUIStateWorldMap, 0, 0);
        handled = true;
    } else if (const char glyph = comboGlyph(b); glyph && gCasting == 1 && gComboArmed && gComboLength < 3) {
        // The player is needed just to place the hit effect; the glyph is entered without one too.
        if (Critter* player = ui.player()) {
            const Vec3 p = vec3Add(player->myPos, glyphDirection(glyph));
            spawnExplosion(p, p, player->facing, 0.5_fx, 0_fx, 0_fx, kPipHitEffects[gameRand() % 3]);
        }
        gComboBuffer[gComboLength++] = glyph;
        ui.playSound(kClickSound, false);
        handled = true;
    } else if (b == ButtonMenu) {
        ui.setUIState(kUIStateGameMenu, 0, 0);
        handled = true;
    }
    if (gComboLength == 3 && gComboArmed) evaluateCombo();
    return handled;
}

void updateCastRing(int dt) {
    UiScreenServices& ui = uiScreenServices();
    const Fixed step = fixedFromInt(dt);
    if (gCasting) {
        // With a dt of 33 the radius goes 33, 66, 99 and stops at 127; closing from there goes 94,
        // 61, 28, 0.
        gCastRingRadius += step;
        if (gCastRingRadius > kMaxRingRadius) gCastRingRadius = kMaxRingRadius;
    } else if (gCastRingRadius.raw > 0) {
        gCastRingRadius -= step;
        // Happens once per closing, because at radius 0 this branch is no longer entered. The
        // streak ends with the ring.
        if (gCastRingRadius.raw <= 0) {
            gCastRingRadius = Fixed{};
            gComboStreak = 0;
            shrinkCastRingEffect(gCastRingEffect);
        }
    }
    if (gCastRingRadius.raw > 0 && gCastRingRadius < kRingLimit && gCastRingEffect) {
        if (Critter* player = ui.player()) setCritterPosition(gCastRingEffect, player->myPos);
    }
}

void shrinkCastRingEffect(Critter* effect) {
    if (effect == nullptr) return;
    // Both layers shrink but only the lower one is tested. From a scale of 1, four calls bring it
    // to 0 and the fifth kills the critter.
    if (effect->lowerLayer.scale.x.raw > 0 && effect->lowerLayer.scale.y.raw > 0) {
        for (SpriteLayer* layer : {&effect->lowerLayer, &effect->upperLayer}) {
            layer->scale.x -= kRingShrinkStep;
            layer->scale.y -= kRingShrinkStep;
        }
        scheduleCallback(shrinkCallback, effect, 0, 0, kRingShrinkDelayMs);
    } else {
        killCritter(effect, nullptr);
    }
}

void armSpellCombo() { gComboArmed = 1; }

// Only the low byte of learned counts, so a value of 256 reads as not learned.
bool isSpellLearned(int row) { return row >= 0 && row < kSpellRowCount && (gSpellTable[row].learned & 0xFF) != 0; }

void setSpellLearned(int row, bool learned) {
    if (row >= 0 && row < kSpellRowCount) gSpellTable[row].learned = learned ? 1 : 0;
}

const char* spellCombo(int row) {
    if (row < 0 || row >= kSpellRowCount || std::strcmp(gSpellTable[row].combo, "PPP") == 0) return "";
    return gSpellTable[row].combo;
}

// The radius and the streak are left alone; updateCastRing closes the ring from here and then
// clears the streak.
void cancelSpellCombo() {
    gCasting = 0;
    gComboLength = 0;
    std::memcpy(gComboBuffer, "   ", 4);
}
