// The one-time resource load: run once, on the first frame outside the language choice. It starts
// the sound kit, sets the projection, registers the shell's messages, shows the start-up screens
// and precaches the common effects' definitions behind a loading screen, so the first level does
// not stall on them.
#pragma once

#include <cstdint>

void loadGameResources();

// What the load calls, in its order; the game's by default, a recorder in tests.
struct OneTimeLoadServices {
    virtual ~OneTimeLoadServices() = default;
    virtual void initSound();
    virtual void setGameProjection();
    virtual void signalUserActivity();
    virtual void registerPlatformMessages();
    virtual void showStartupScreens();
    virtual void preCacheCritterDef(const char* path, bool pin);
    virtual int gameRand();
    virtual void beginLoadingScreen(const char* imageBase, const char* barBackground, const char* bar,
                                    uint32_t barColour);
    virtual void drawLoadingProgress(int percent, bool force);
    virtual void sleepMs(uint32_t ms);
    virtual void closeAllFiles();
    virtual void endLoadingScreen();
};
OneTimeLoadServices& oneTimeLoadServices();
void setOneTimeLoadServices(OneTimeLoadServices* services);  // nullptr restores the game's
