#include "bench/support/play_session.h"

#include <GLES/gl.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "critters/critter.h"
#include "critters/critter_store.h"
#include "critters/movement.h"
#include "engine/critter_def.h"
#include "game/frame.h"
#include "game/frame_services.h"
#include "engine/globals.h"
#include "game/main_loop.h"
#include "platform/clock.h"
#include "platform/frame_pacer.h"
#include "platform/host_keys.h"
#include "platform/window.h"
#include "tests/support/game_session.h"
#include "ui/save_file.h"
#include "ui/ui_state.h"
#include "world/map_file.h"

namespace {

ManualClock gPlayClock;
bool gPacedRealTime = false;

std::filesystem::path benchHome() {
    char pattern[] = "/tmp/zelqorin-bench-XXXXXX";
    const char* made = mkdtemp(pattern);
    if (!made) benchFail("no temporary home folder for the save");
    return made;
}

bool isBenchMonster(const Critter* c, const char* defName) {
    return c->def && c->def->name && std::strcmp(c->def->name, defName) == 0;
}

// The game's own frame services, counting the monsters whose sprites the frame places.
struct CountingFrameServices : GameFrameServices {
    int32_t drawn = 0;
    void placeCritterSprites(Critter* c) override {
        if (isBenchMonster(c, kBenchMonsterDef)) ++drawn;
        GameFrameServices::placeCritterSprites(c);
    }
};

}  // namespace

void pressAndRelease(int32_t keycode) {
    postTestKey(HostKeyEvent::Kind::Down, keycode);
    playPass();
    postTestKey(HostKeyEvent::Kind::Up, keycode);
    playPass();
}

void usePacedRealTime() { gPacedRealTime = true; }

void benchFail(const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    std::fprintf(stderr, "benchmark not where it claims: ");
    std::vfprintf(stderr, format, args);
    std::fprintf(stderr, "\n");
    va_end(args);
    std::fflush(stderr);
    std::_Exit(2);
}

int benchWindowScale() {
    const char* scale = std::getenv("ZELQORIN_BENCH_SCALE");
    return scale ? std::atoi(scale) : 3;
}

void startGameOnStartScreen() {
    static bool started = false;
    if (started) return;
    started = true;
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("ZELQORIN_NO_LOCK", "1", 0);
    setWindowScale(benchWindowScale());
    setFrameRateHz(gPacedRealTime ? kDefaultFrameRateHz : 0);
    gPlayClock.now = 50000;
    // The real sound kit (on SDL's dummy audio driver), the sample card, the save in a folder of its own.
    attachGameTestDoubles(&gPlayClock, nullptr, benchHome());
    if (gPacedRealTime) setClockSource(nullptr);
    resetAndBindGame();
    openGameWindow();
    // A player who has played before: the start screen, then the title menu.
    createSaveFolder();
    resetSaveFile();
    connectKeysAndStartGame();
    playPass();
    if (gUIState != UIStateStartScreen) benchFail("the first frame shows UI state %d, not the start screen", gUIState);
}

void enterPlayOnFirstLevel() {
    static bool entered = false;
    if (entered) return;
    entered = true;
    startGameOnStartScreen();
    // The presses right after the loading screen are swallowed.
    for (int i = 0; i < 10; ++i) playPass();
    for (int i = 0; i < 6 && gUIState != UIStatePlay; ++i) {
        // Each step may end behind a loading screen, whose lock swallows presses for 100 ms.
        for (int k = 0; k < 8; ++k) playPass();
        pressAndRelease(hostkey::Return);
    }
    if (gUIState != UIStatePlay) benchFail("\"new game\" led to UI state %d, not play", gUIState);
    // The avatar arrives and the items near it wake.
    for (int i = 0; i < 100; ++i) playPass();
    if (gUIState != UIStatePlay || !gPlayer) benchFail("no avatar in play on the first level");
    if (std::strstr(gCurrentMapPath, "1_1") == nullptr) benchFail("play is on %s, not the first level", gCurrentMapPath);
}

void playPass() {
    gPlayClock.now += kPlayPassMs;
    mainLoopPass();
    // The end of a hit's flash makes the avatar vulnerable again; the monsters must not end play.
    if (gPlayer && gUIState == UIStatePlay) gPlayer->bInvulnerable = 1;
}

int32_t liveCritterCount() {
    int32_t n = 0;
    for (Critter* c = gLiveCritterList; c; c = c->next) ++n;
    return n;
}

int32_t liveCrittersOf(const char* defName) {
    int32_t n = 0;
    for (Critter* c = gLiveCritterList; c; c = c->next) {
        // Neither dying nor on its way out of the list.
        const bool alive = c->lifeTimer == kLifeUnlimited || c->lifeTimer > kLifeExpireNext;
        n += isBenchMonster(c, defName) && alive;
    }
    return n;
}

void topUpMonsters(int32_t count) {
    if (!gPlayer) benchFail("no avatar to put monsters around");
    auto ringPoint = [](int32_t i) {
        const Fixed dx = fixedFromInt(i % 7 - 3) + 0.3_fx;
        const Fixed dy = fixedFromInt((i / 7) % 5 - 2) + 0.3_fx;
        return Vec3{gPlayer->myPos.x + dx, gPlayer->myPos.y + dy, gPlayer->myPos.z};
    };
    // Those that walked out of the window go back into the ring; those above the count leave play
    // with the next destroy pass.
    int32_t i = 0;
    for (Critter* c = gLiveCritterList; c; c = c->next) {
        if (!isBenchMonster(c, kBenchMonsterDef) || c == gPlayer) continue;
        if (c->lifeTimer != kLifeUnlimited && c->lifeTimer <= kLifeExpireNext) continue;
        if (i >= count) {
            c->lifeTimer = kLifeDestroy;
            continue;
        }
        const Fixed dx = fixedAbs(c->myPos.x - gPlayer->myPos.x), dy = fixedAbs(c->myPos.y - gPlayer->myPos.y);
        if (dx > 3.5_fx || dy > 2.5_fx) setCritterPosition(c, ringPoint(i));
        ++i;
    }
    const int32_t missing = count - liveCrittersOf();
    for (int32_t k = 0; k < missing; ++k) {
        Critter* c = spawnCritter(kBenchMonsterDef);
        if (!c) benchFail("%s cannot be spawned", kBenchMonsterDef);
        placeCritter(c, ringPoint(k));
    }
}

int32_t monstersDrawnInOnePass() {
    static CountingFrameServices counting;
    counting.drawn = 0;
    setFrameServices(&counting);
    playPass();
    setFrameServices(nullptr);
    return counting.drawn;
}

void checkInPlay(int32_t monsters, int32_t drawn) {
    if (gUIState != UIStatePlay) benchFail("UI state %d, not play", gUIState);
    if (!gPlayer) benchFail("the avatar is gone");
    const int32_t alive = liveCrittersOf();
    if (alive < monsters) benchFail("%d monsters alive, %d claimed", alive, monsters);
    const int32_t seen = monstersDrawnInOnePass();
    if (seen < drawn) benchFail("%d monsters drawn, %d claimed", seen, drawn);
}
