// The screens the state machine dispatches to but does not draw itself: the HUD, the world map,
// conversations and the slideshow; the save file, the start-up, logo, start and loading screens,
// the device settings, the one-time load and the music player. Each is defined by its own unit.
#pragma once

#include <cstdint>

#include "engine/input.h"
#include "ui/level_table.h"

// ---- HUD and spell input ----
void loadHudTextures();                    // once, from initUI: bars, frames, markers
void drawHud(int32_t dtMs);
bool handlePlayButton(LogicalButton b);    // true: handled
void armSpellCombo();                      // every release re-arms the combo glyphs (gComboArmed)
void cancelSpellCombo();                   // three blanks, length 0, gCasting 0
// The spell book's view of the spell table: rows 3..22 can be learned; a combo is three glyphs.
bool isSpellLearned(int row);
void setSpellLearned(int row, bool learned);
const char* spellCombo(int row);           // e.g. "_<>"; "" when the row has none

// ---- World map and the level table ----
const char* levelMapPath(int level);       // gLevelTable[level].path; null outside 0..16
void drawWorldMapScreen(int32_t dtMs);
void clearWorldMapMarker();                // marker back to (0, 0): recomputed at the next opening

// ---- Conversations ----
// startConversation (critters/ai_seams.h) starts one.
extern uint8_t gConversationActive;
void initConversations();                  // once, from initUI: portraits, file buffer, no node
void drawConversation(int32_t dtMs);
bool handleConversationButton(LogicalButton b);

// ---- Slideshow ----
extern uint8_t gSlideshowIsOutro;
bool startSlideshow(const char* file);     // "intro.txt" / "outro.txt" in the language folder; false: not opened
void drawSlideshow(int32_t dtMs);
bool handleSlideshowButton(LogicalButton b);
void releaseSlideshow();                   // images released, script position and timers zero

// ---- Save file ----
#include "ui/save_file.h"

// ---- Start-up, logo, start and loading screens ----
#include "ui/startup_screens.h"

// ---- Device settings ----
#include "ui/device_settings.h"

// ---- Music ----
// The UI's music player. Paths are absolute (data root in front).
struct MusicPlayer {
    virtual ~MusicPlayer() = default;
    virtual bool openFile(const char* path) = 0;  // false: nothing plays
    virtual void play(bool loop) = 0;
    virtual void update() = 0;                    // once per frame
    virtual void stop() = 0;
    virtual bool close() = 0;
    virtual void setVolume(int volume) = 0;       // 0..256
};
MusicPlayer* createMusicPlayer();          // null when there is no music device
