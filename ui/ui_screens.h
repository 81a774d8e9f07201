// The screens the state machine dispatches to but does not draw itself: the HUD, the world map,
// conversations and the slideshow; the save file, the start-up, logo, start and loading screens,
// the device settings and the music player. Each is declared by its own header, gathered here.
#pragma once

#include <cstdint>

#include "engine/input.h"
#include "ui/conversations.h"
#include "ui/hud.h"
#include "ui/level_table.h"
#include "ui/slideshow.h"
#include "ui/spell_input.h"
#include "ui/world_map.h"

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
