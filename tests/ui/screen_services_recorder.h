// A recorder of everything the HUD, world map, conversations and slideshow ask of the
// game: files from a map, textures by name, draws and texts recorded, text 6 pixels a byte.
#pragma once

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "critters/critter.h"
#include "ui/screen_services.h"

// Each override either answers from a field that the test may set beforehand or writes down the
// call for the test to read afterwards. Sounds, music, level loads and most other effects share
// the one list events, so their order among each other can be checked; quads, texts, state changes
// and spell casts have lists of their own, and how they interleave with events is not kept.
struct RecordingScreenServices : UiScreenServices {
    struct Quad {
        uint32_t texture;
        float x, y, w, h, u0, v0, u1, v1;
        // The slideshow tests read the opacity from the top byte, colour >> 24.
        uint32_t colour;
    };
    struct Text {
        int x, y;
        std::string text;
        int style;
    };

    int state = 0;
    // Takes an entry on every setUIState call, even when the state stays the same.
    std::vector<int> stateChanges;
    std::map<std::string, std::string> files;
    std::vector<std::string> events;  // sounds, music, level loads, op-code effects, in order
    std::vector<Quad> quads;
    std::vector<Text> texts;
    std::map<std::string, uint32_t> textureIds;
    // loadTexture adds one and releaseTexture takes one away, so a balanced user ends at 0; the
    // entry itself stays in the map, and one release too many shows as -1.
    std::map<uint32_t, int> refs;  // references held per texture
    // A texture without an entry leaves the caller's width and height as they were.
    std::map<uint32_t, std::pair<uint32_t, uint32_t>> sizes;
    // Starts above 0 because 0 stands for no texture: an empty name loads as 0, and drawing with 0
    // records nothing.
    uint32_t nextTexture = 100;
    bool musicPlayer = true;
    int languageIndex = 0;
    int32_t frame = 0;
    uint32_t tick = 0;
    bool sms = false;
    bool card = true;
    Critter* avatar = nullptr;
    // The walk order of firstLiveCritter and nextLiveCritter. The pointers are borrowed, and a
    // critter must stand here once: with a, b, a the walk would go round for ever.
    std::vector<Critter*> live;
    uint32_t minimap = 0;
    std::string mapPath = "data/maps/1_1_SS.rux";
    std::map<int, HudSpellRow> spells;
    std::vector<std::string> combos;  // storage for spell combos
    std::vector<int> casts;           // rows passed to addSpellEffect
    bool castResult = true;
    int popupRow = -1;

    int uiState() override { return state; }
    void setUIState(int s, int, int) override {
        state = s;
        stateChanges.push_back(s);
    }
    void releaseMenuPages() override { events.push_back("releasePages"); }
    uint32_t frameTick() override { return tick; }
    void restartPageClock() override { events.push_back("pageClock"); }
    // Returns the bytes copied, at most limit, and adds no terminating zero. A missing file gives
    // -1 while an empty one gives 0; "wait 100" read with a limit of 4 yields "wait" and 4.
    int readDataFile(const char* name, char* buffer, int limit) override {
        auto it = files.find(name);
        if (it == files.end()) return -1;
        const int n = std::min(limit, static_cast<int>(it->second.size()));
        std::memcpy(buffer, it->second.data(), static_cast<size_t>(n));
        return n;
    }
    // The name need not be in files: any non-empty name loads. The first name gets 100, the next
    // new one 101, and a repeated name gets its old id with one more reference, even after all its
    // references were released.
    uint32_t loadTexture(const char* name) override {
        if (!name || !*name) return 0;
        auto it = textureIds.find(name);
        const uint32_t id = it != textureIds.end() ? it->second : (textureIds[name] = nextTexture++);
        ++refs[id];
        return id;
    }
    // Zeroes the caller's handle, so releasing the same variable twice lowers the count once.
    void releaseTexture(uint32_t* t) override {
        if (t && *t) {
            --refs[*t];
            *t = 0;
        }
    }
    void textureSize(uint32_t t, uint32_t& w, uint32_t& h) override {
        auto it = sizes.find(t);
        if (it != sizes.end()) {
            w = it->second.first;
            h = it->second.second;
        }
    }
    // drawQuad and drawSprite end up here too, so quads holds all three kinds in drawing order.
    void drawQuadUV(uint32_t t, float x, float y, float w, float h, float u0, float v0, float u1, float v1,
                    uint32_t c) override {
        if (t) quads.push_back({t, x, y, w, h, u0, v0, u1, v1, c});
    }
    void drawQuad(uint32_t t, float x, float y, float w, float h, uint32_t c) override {
        drawQuadUV(t, x, y, w, h, 0, 0, 1, 1, c);
    }
    void drawSprite(uint32_t t, int x, int y, uint32_t c) override {
        // The size used for a sprite whose texture has no entry in sizes.
        uint32_t w = 32, h = 32;
        textureSize(t, w, h);
        drawQuad(t, static_cast<float>(x), static_cast<float>(y), static_cast<float>(w), static_cast<float>(h), c);
    }
    void drawText(int x, int y, const char* text, int style) override {
        if (text && *text) texts.push_back({x, y, text, style});
    }
    // One letter is 6 wide, so text centred on 160 starts at 157. The text must not be null.
    int measureText(const char* text) override { return 6 * static_cast<int>(std::strlen(text)); }
    void playSound(const char* name, bool forced) override {
        events.push_back(std::string(forced ? "forcedSound:" : "sound:") + name);
    }
    void playSoundVariant(const char* base) override { events.push_back(std::string("variant:") + base); }
    void stopAllSounds() override { events.push_back("stopAll"); }
    void closeSound() override { events.push_back("closeSound"); }
    bool hasMusicPlayer() override { return musicPlayer; }
    void playMusic(const char* path, bool loop, int volume) override {
        // Gives for example "music:a.mp3:once:52"; has() needs the whole string, loop mode and
        // volume included.
        events.push_back(std::string("music:") + path + (loop ? ":loop:" : ":once:") + std::to_string(volume));
    }
    void stopMusic() override { events.push_back("stopMusic"); }
    int musicVolume() override { return 10; }
    int effectsVolume() override { return 7; }
    void sleepMs(uint32_t ms) override {
        // Waits of 0 or 1 ms leave no event; the shortest one recorded is "sleep:2".
        if (ms > 1) events.push_back("sleep:" + std::to_string(ms));
    }
    // Building a std::string from a null pointer is undefined, so a null path is written out as
    // "(null)".
    void loadLevel(const char* path) override { events.push_back(std::string("level:") + (path ? path : "(null)")); }
    // The pointer reaches into mapPath and holds until a test assigns a new path.
    const char* currentMapPath() override { return mapPath.c_str(); }
    void fireTriggerGroup(uint8_t group, Critter*) override { events.push_back("group:" + std::to_string(group)); }
    void resetWorld() override { events.push_back("resetWorld"); }
    void animationCleanup() override { events.push_back("cleanup"); }
    void precacheWorld1Critters() override { events.push_back("precache"); }
    void requestQuit() override { events.push_back("quit"); }
    void setGameInProgress(bool on) override { events.push_back(on ? "inProgress" : "gameOver"); }
    const char* languageFolder() override { return "data/Localized/English/"; }
    int language() override { return languageIndex; }
    uint32_t minimapTexture() override { return minimap; }
    bool cardPresent() override { return card; }
    bool smsNotice() override { return sms; }
    int32_t frameCounter() override { return frame; }
    Critter* player() override { return avatar; }
    Critter* firstLiveCritter() override { return live.empty() ? nullptr : live[0]; }
    Critter* nextLiveCritter(Critter* c) override {
        // Writing i + 1 < size() rather than i < size() - 1 keeps an empty list from wrapping
        // round to a huge bound. The last critter, or one that is not in the list, ends the walk
        // with null.
        for (size_t i = 0; i + 1 < live.size(); ++i) {
            if (live[i] == c) return live[i + 1];
        }
        return nullptr;
    }
    bool spellRow(int row, HudSpellRow& out) override {
        auto it = spells.find(row);
        if (it == spells.end()) return false;
        out = it->second;
        return true;
    }
    bool addSpellEffect(int row, int) override {
        // The row is noted before the answer is given, so a refused cast can be told from one that
        // was not tried.
        casts.push_back(row);
        return castResult;
    }
    // Hands a popup out once: popupRow goes back to -1, and the next call answers false until a
    // test sets a row again.
    bool takeSpellPopup(int& row) override {
        if (popupRow < 0) return false;
        row = popupRow;
        popupRow = -1;
        return true;
    }

    // Compares whole events; a prefix such as "music:" does not match.
    bool has(const std::string& e) const {
        for (const auto& x : events) {
            if (x == e) return true;
        }
        return false;
    }
};

// Installs a recorder for the life of the object.
struct ScopedScreenServices {
    RecordingScreenServices rec;
    ScopedScreenServices() { setUiScreenServices(&rec); }
    // The body runs before rec is destroyed, so the installed pointer does not outlive the
    // recorder. It installs null rather than an earlier recorder, so these objects must not be
    // nested.
    ~ScopedScreenServices() { setUiScreenServices(nullptr); }
};
