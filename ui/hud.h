// The heads-up display of play: health and mana bars under their frame, the cast ring, the popup
// of the spell just cast, the ammo counter, the blinking text-message marker and the boss bar.
#pragma once

#include <cstdint>

#include "engine/fixed.h"

extern Fixed gSpellPopupTime;          // ms the popup still shows
extern uint32_t gSpellPopupIcons[3];
extern uint8_t gSmsMarkerStarted;
extern int32_t gSmsMarkerTime;         // ms
extern uint32_t gHudFrameTexture;
extern uint32_t gHealthBarTexture;
extern uint32_t gManaBarTexture;
extern uint32_t gInfiniteAmmoTexture;
extern uint32_t gBossFrameTexture;
extern uint32_t gBossBarTexture;
extern uint32_t gSmsMarkerTexture;

inline constexpr const char* kHudFrameTextureName = "data/Textures/UI/hud_frame";
inline constexpr const char* kHealthBarTextureName = "data/Textures/UI/hud_health_bar";
inline constexpr const char* kManaBarTextureName = "data/Textures/UI/hud_mana_bar";
inline constexpr const char* kInfiniteAmmoTextureName = "data/Textures/UI/hud_infinite_ammo";
inline constexpr const char* kBossFrameTextureName = "data/Textures/UI/hud_boss_frame";
inline constexpr const char* kBossBarTextureName = "data/Textures/UI/hud_boss_bar";
inline constexpr const char* kSmsMarkerTextureName = "data/Textures/UI/hud_sms_marker";

inline constexpr int kBarWidth = 64;
inline constexpr int kBarHeight = 8;

// The HUD's textures and the world map's marker, loaded once at start-up.
void loadHudTextures();

// Page function of play.
void drawHud(int dt);
void drawHealthBar();
void drawManaBar();
void drawSpellPopup(int dt);
void drawAmmoCounter();
void drawSmsMarker(int dt);
void drawBossBar();

// The filled fractions the bars show, 0..1.
float healthBarFraction(Fixed hitpoints, int32_t maxHitpoints);
float manaBarFraction(Fixed mana);
