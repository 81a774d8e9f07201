// Everything the per-frame function calls in the rest of the game, in one interface: the UI, the
// camera, the world and its renderer, the critter store with its movement, AI, animation and
// drawing, spells and weapons. The frame never touches a critter's fields itself, only through
// these calls, so a test can run whole frames against a recording double. Combat is not among
// them: the shield's bolt is fired through critters/projectiles.h, the one route every caller
// takes, so the critters handed out must be real ones from the store.
//
// The game's own implementation is GameFrameServices, bound to the real calls in frame_services.cpp.
#pragma once

#include <cstdint>

#include "engine/fixed.h"
#include "engine/vec.h"

struct Critter;
struct World;

struct FrameServices {
    virtual ~FrameServices() = default;

    // ---- Device, card, projection ----
    virtual bool cardReady() = 0;            // gCardReady is 1
    virtual bool cardPresent() = 0;          // gCardPresent
    virtual void waitForStorageCard() = 0;   // returns once the card and its marker are back
    virtual void signalUserActivity() = 0;   // keeps the device (here: the desktop) awake
    virtual void yieldToOtherThreads() = 0;  // Sleep(0)
    virtual uint32_t ticksMs() = 0;          // the real millisecond tick count
    virtual void clearFrame() = 0;           // colour and depth
    // Off: the draws that follow fill no pixel (the scene under a page that hides it is still
    // worked, and its draws still made, but not rasterised); on again: as ever.
    virtual void setSceneFilled(bool on) = 0;
    virtual void enableBackFaceCulling() = 0;
    virtual void setGameProjection() = 0;
    virtual void cameraLookAt(const Vec3& focus, int tilt) = 0;
    virtual void updateCamera(int32_t dtMs) = 0;

    // ---- User interface ----
    virtual void initUI() = 0;
    virtual int32_t uiState() = 0;            // gUIState: 0 is play, 16 the language choice
    virtual bool isFullScreenUIState() = 0;
    virtual bool uiCoversFrame() = 0;         // drawUI will paint every pixel opaquely
    virtual void drawUI() = 0;
    virtual bool isConversationActive() = 0;
    virtual bool casting() = 0;               // gCasting: the spell-input shoulder is held
    virtual bool mapButtonHeld() = 0;         // gMapButtonHeld
    virtual void loadGameResources() = 0;     // the one-time load behind its loading screen

    // ---- World and its renderer ----
    virtual void registerTriggerKinds() = 0;
    virtual World* createWorld() = 0;         // a new, constructed World; null when out of memory
    virtual void initWorld(World& world) = 0;
    virtual void createDefaultMap(World& world) = 0;
    virtual bool worldInitialised(const World* world) = 0;
    virtual Fixed getGroundHeight(const World* world, Fixed x, Fixed y) = 0;
    // The frame's light list; the tile lights are gathered again only on a rebuild.
    virtual void buildLightList(World* world, int32_t dtMs, bool rebuild) = 0;
    virtual void computeLightGrid(World* world, const Vec3& centre, bool rebuild) = 0;
    // One step of the world draw; true once everything is drawn.
    virtual bool drawWorldStep(World* world, const Vec3& centre, bool rebuild, bool start) = 0;
    virtual void drawWater(World* world, const Vec3& centre, bool rebuild) = 0;
    virtual void drawCeilings(World* world, const Vec3& centre, bool rebuild) = 0;
    virtual void updateLightFlashes(Fixed dt) = 0;
    virtual const char* buildEditorStatusText() = 0;  // null or empty: no status line
    virtual void drawText(int x, int y, const char* text, int style) = 0;
    virtual void drawTriggerLabels(World* world) = 0;

    // ---- Timers, spells, weapons, sound, input ----
    virtual void tickTimedEvents(int32_t dtMs) = 0;
    virtual void updateSpellTimers(int32_t dtMs) = 0;
    virtual int32_t spellRemainingMs(int row) = 0;   // gSpellTable[row].remainingMs
    virtual void firePlayerWeapon(int32_t dtMs) = 0;
    virtual void playSoundVariant(const Vec3& position, const char* base, int unused1, int forced,
                                  int unused2) = 0;
    virtual bool detectDoubleTap(int32_t x, int32_t y) = 0;

    // ---- Critter store ----
    virtual Critter* player() = 0;            // gPlayer
    virtual void setPlayer(Critter* c) = 0;
    // The avatar from its definition; the game's own stops with a fatal line naming the file when
    // the definition cannot be had.
    virtual Critter* spawnCritter(const char* file) = 0;
    virtual void placeCritter(Critter* c, const Vec3& at) = 0;
    virtual Critter* firstLiveCritter() = 0;  // gLiveCritterList, in draw order
    virtual Critter* nextLiveCritter(Critter* c) = 0;
    // The three removal passes: life timers (expiry), unlinking of the flagged, return to the pool.
    // Each stops once gFramePassesAborted is set.
    virtual void runLifePass(int32_t dtMs) = 0;
    virtual void runDestroyPass() = 0;
    virtual void runReleasePass() = 0;

    // ---- One critter ----
    virtual Vec3 position(Critter* c) = 0;          // myPos
    virtual bool isOnScreen(Critter* c) = 0;        // offscreenTime is 0
    virtual bool isDoor(Critter* c) = 0;            // its definition's isdoor flag
    virtual bool inStance(Critter* c) = 0;          // bStance: dashing
    virtual void setStance(Critter* c, bool on) = 0;
    virtual int32_t spellTimer(Critter* c, int row) = 0;   // spellTimers[row], ms
    virtual bool hasCompanion(Critter* c) = 0;
    virtual Fixed aim(Critter* c) = 0;
    virtual const char* lowerAnimTexture(Critter* c) = 0;  // the texture name of lowerAnim, or null
    virtual bool playLowerAnimation(Critter* c, const char* name, int loop, int priority) = 0;
    virtual void resetLowerAnimation(Critter* c) = 0;
    virtual void setUpperLayerAlpha(Critter* c, Fixed alpha) = 0;
    virtual void scaleSteerVelocity(Critter* c, Fixed factor) = 0;
    virtual void moveCritter(Critter* c, Fixed dt) = 0;      // dt in ms as Fixed
    virtual void runCritterAI(Critter* c, int32_t dtMs) = 0;
    virtual void steerCritter(Critter* c, Fixed dx, Fixed dy) = 0;
    virtual void updateCritter(Critter* c, int32_t dtMs) = 0;
    virtual void collideCritter(Critter* c, Fixed dt) = 0;
    virtual void drawCritterShadow(Critter* c, const Vec3& centre) = 0;
    virtual void placeCritterSprites(Critter* c) = 0;
};

FrameServices& frameServices();            // the one in use
void setFrameServices(FrameServices* s);   // nullptr restores the game's

// The game's bindings, defined in frame_services.cpp.
struct GameFrameServices : FrameServices {
    bool cardReady() override;
    bool cardPresent() override;
    void waitForStorageCard() override;
    void signalUserActivity() override;
    void yieldToOtherThreads() override;
    uint32_t ticksMs() override;
    void clearFrame() override;
    void setSceneFilled(bool on) override;
    void enableBackFaceCulling() override;
    void setGameProjection() override;
    void cameraLookAt(const Vec3& focus, int tilt) override;
    void updateCamera(int32_t dtMs) override;

    void initUI() override;
    int32_t uiState() override;
    bool isFullScreenUIState() override;
    bool uiCoversFrame() override;
    void drawUI() override;
    bool isConversationActive() override;
    bool casting() override;
    bool mapButtonHeld() override;
    void loadGameResources() override;

    void registerTriggerKinds() override;
    World* createWorld() override;
    void initWorld(World& world) override;
    void createDefaultMap(World& world) override;
    bool worldInitialised(const World* world) override;
    Fixed getGroundHeight(const World* world, Fixed x, Fixed y) override;
    void buildLightList(World* world, int32_t dtMs, bool rebuild) override;
    void computeLightGrid(World* world, const Vec3& centre, bool rebuild) override;
    bool drawWorldStep(World* world, const Vec3& centre, bool rebuild, bool start) override;
    void drawWater(World* world, const Vec3& centre, bool rebuild) override;
    void drawCeilings(World* world, const Vec3& centre, bool rebuild) override;
    void updateLightFlashes(Fixed dt) override;
    const char* buildEditorStatusText() override;
    void drawText(int x, int y, const char* text, int style) override;
    void drawTriggerLabels(World* world) override;

    void tickTimedEvents(int32_t dtMs) override;
    void updateSpellTimers(int32_t dtMs) override;
    int32_t spellRemainingMs(int row) override;
    void firePlayerWeapon(int32_t dtMs) override;
    void playSoundVariant(const Vec3& position, const char* base, int unused1, int forced, int unused2) override;
    bool detectDoubleTap(int32_t x, int32_t y) override;

    Critter* player() override;
    void setPlayer(Critter* c) override;
    Critter* spawnCritter(const char* file) override;
    void placeCritter(Critter* c, const Vec3& at) override;
    Critter* firstLiveCritter() override;
    Critter* nextLiveCritter(Critter* c) override;
    void runLifePass(int32_t dtMs) override;
    void runDestroyPass() override;
    void runReleasePass() override;

    Vec3 position(Critter* c) override;
    bool isOnScreen(Critter* c) override;
    bool isDoor(Critter* c) override;
    bool inStance(Critter* c) override;
    void setStance(Critter* c, bool on) override;
    int32_t spellTimer(Critter* c, int row) override;
    bool hasCompanion(Critter* c) override;
    Fixed aim(Critter* c) override;
    const char* lowerAnimTexture(Critter* c) override;
    bool playLowerAnimation(Critter* c, const char* name, int loop, int priority) override;
    void resetLowerAnimation(Critter* c) override;
    void setUpperLayerAlpha(Critter* c, Fixed alpha) override;
    void scaleSteerVelocity(Critter* c, Fixed factor) override;
    void moveCritter(Critter* c, Fixed dt) override;
    void runCritterAI(Critter* c, int32_t dtMs) override;
    void steerCritter(Critter* c, Fixed dx, Fixed dy) override;
    void updateCritter(Critter* c, int32_t dtMs) override;
    void collideCritter(Critter* c, Fixed dt) override;
    void drawCritterShadow(Critter* c, const Vec3& centre) override;
    void placeCritterSprites(Critter* c) override;
};

// The first level of the level table: the map the game opens on until the UI's menus choose one.
inline constexpr const char* kFirstLevelMap = "data/maps/1_1_SS.rux";
