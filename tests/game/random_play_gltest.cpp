// The real game in-process played by a careless player: keys held and let go at random from a
// seeded generator (the directions, the four shoot keys, the spell key with glyph presses, the map,
// the pause, the volume and options keys, Alt+Enter and the window resized now and then) through
// the start screen, the menus, play on a level of the table reached as the play-throughs reach it,
// conversations, slideshows, deaths and their continues and the saves on the way. After every pass
// no shoot direction is held in play unless one of its keys is (the desktop's repeats and releases
// come with Alt held now and then); every so often the critter store checks its own invariants; a
// fatal stop of the game fails the case with its seed and pass. scripts/random_play_soak.sh runs the
// same driver long on every level; a run started again with its level and seed replays it exactly.
#include "critters/critter.h"
#include "critters/critter_store.h"
#include "critters/damage.h"
#include "critters/movement.h"
#include "engine/globals.h"
#include "engine/input.h"
#include "platform/exit_hook.h"
#include "platform/host_keys.h"
#include "platform/window.h"
#include "tests/support/play_session_test.h"
#include "ui/level_table.h"
#include "ui/ui_state.h"
#include "world/map_file.h"
#include "world/world.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

struct RandomRun {
    int level = 0;        // of the table: the run starts on it
    uint32_t seed = 1;
    int passes = 0;       // of the main loop, 20 ms of the host's time each
};

void PrintTo(const RandomRun& run, std::ostream* out) {
    *out << "level " << run.level << ", seed " << run.seed << ", " << run.passes << " passes";
}

// ZELQORIN_RANDOM_PLAY="level seed passes" replaces a case's run (the soak script's way in).
RandomRun runFromEnvironment(RandomRun run) {
    if (const char* text = std::getenv("ZELQORIN_RANDOM_PLAY")) {
        std::istringstream in(text);
        in >> run.level >> run.seed >> run.passes;
    }
    return run;
}

// The keys a player reaches for, each with how often it goes down and how long it stays held.
struct PlayKey {
    int32_t keycode;
    int pressOneIn;  // a press on about one pass in this many while it is up
    int holdPasses;  // held for up to this many passes
};

constexpr int32_t keyM = 'm', keyE = 'e', keyW = 'w', keyA = 'a', keyS = 's', keyD = 'd', keyQ = 'q', keyZ = 'z';

const std::array kPlayKeys = {
    PlayKey{hostkey::Up, 12, 60},        PlayKey{hostkey::Down, 12, 60},      PlayKey{hostkey::Left, 12, 60},
    PlayKey{hostkey::Right, 12, 60},     PlayKey{keyW, 80, 30},               PlayKey{keyA, 80, 30},
    PlayKey{keyS, 80, 30},               PlayKey{keyD, 80, 30},               PlayKey{hostkey::Return, 14, 8},
    PlayKey{hostkey::LeftCtrl, 16, 8},   PlayKey{hostkey::LeftShift, 16, 8},  PlayKey{hostkey::Space, 16, 8},
    PlayKey{hostkey::RightCtrl, 120, 4}, PlayKey{hostkey::KeypadEnter, 120, 4}, PlayKey{hostkey::Tab, 60, 40},
    PlayKey{keyQ, 300, 20},              PlayKey{keyM, 150, 40},              PlayKey{keyE, 400, 20},
    PlayKey{hostkey::Escape, 160, 3},    PlayKey{hostkey::F1, 500, 3},        PlayKey{keyZ, 600, 3},
    PlayKey{hostkey::functionKey(2), 400, 50}, PlayKey{hostkey::functionKey(3), 500, 3},
    PlayKey{hostkey::functionKey(9), 800, 30},
};

class RandomPlayTest : public PlaySessionTest, public ::testing::WithParamInterface<RandomRun> {
protected:
    void SetUp() override {
        PlaySessionTest::SetUp();
        setExitThrowsForTests(true);
        myStartGeometry = windowGeometry();
    }
    void TearDown() override {
        for (int32_t k : std::set<int32_t>(myHeld)) release(k);
        if (windowGeometry().fullscreen) toggleFullscreen();
        resizeWindow(myStartGeometry.windowWidth, myStartGeometry.windowHeight);
        setExitThrowsForTests(false);
        PlaySessionTest::TearDown();
    }

    void press(int32_t keycode) override {
        myHeld.insert(keycode);
        PlaySessionTest::press(keycode);
    }
    void release(int32_t keycode) override {
        myHeld.erase(keycode);
        PlaySessionTest::release(keycode);
    }
    void beforeEachPass() override {
        if (myInvulnerable && gPlayer && gUIState == UIStatePlay) gPlayer->bInvulnerable = 1;
    }

    std::string where() const {
        std::ostringstream s;
        s << "seed " << myRun.seed << ", level " << myRun.level << ", pass " << myPass << ", UI state "
          << gUIState << ", map " << gCurrentMapPath;
        return s.str();
    }

    void playAtRandom(const RandomRun& run);

private:
    void randomInput();
    void castAtRandom();
    void windowAtRandom();
    void jumpAtRandom();
    void repeatAtRandom();
    void letGoOfEverything();
    void expectOnlyHeldKeysHeld();

    RandomRun myRun;
    std::mt19937 myRandom;
    std::set<int32_t> myHeld;
    std::array<int, kPlayKeys.size()> myReleaseAt{};
    bool myInvulnerable = true;
    int myPass = 0;
    WindowGeometry myStartGeometry;
};

// A run that leaves for the title early (a yes to the leave-game question) has still played this long.
constexpr int kLeastPassesInPlay = 200;

int oneIn(std::mt19937& r, int n) { return std::uniform_int_distribution<int>(0, n - 1)(r) == 0; }

void RandomPlayTest::randomInput() {
    // The quit question is the one screen left alone: a yes there ends the program. The question
    // whether to leave the game is answered at once, a yes one time in six, so that play stays
    // mostly on the level of the run and still goes by the title menu, its level select and its
    // new games and continues.
    if (gUIState == UIStateQuitConfirm || gUIState == UIStateLeaveGameConfirm) {
        for (int32_t k : std::set<int32_t>(myHeld)) release(k);
        if (gUIState == UIStateLeaveGameConfirm && oneIn(myRandom, 6)) {
            if (gMenuCursor == 0) tap(hostkey::Down);
            tap(hostkey::Return);
        } else {
            tap(hostkey::LeftCtrl);
        }
        return;
    }
    // On the title menu a player goes for an item on purpose: a new game, the continue, the level
    // select, the options or the credits (never the quit).
    if (gUIState == UIStateTitleMenu && oneIn(myRandom, 40)) {
        for (int32_t k : std::set<int32_t>(myHeld)) release(k);
        const int item = std::uniform_int_distribution<int>(0, 4)(myRandom);
        while (gUIState == UIStateTitleMenu && gMenuCursor != item) tap(hostkey::Down);
        tap(hostkey::Return);
        return;
    }
    for (size_t i = 0; i < kPlayKeys.size(); ++i) {
        const PlayKey& key = kPlayKeys[i];
        if (myHeld.count(key.keycode)) {
            if (myPass < myReleaseAt[i]) continue;
            if (oneIn(myRandom, 10)) {
                // Let go while the hand already rests on Alt.
                myHeld.erase(key.keycode);
                HostKeyEvent up;
                up.kind = HostKeyEvent::Kind::Up;
                up.keycode = key.keycode;
                up.modifiers = hostkey::ModLeftAlt;
                postHostKey(up);
            } else {
                release(key.keycode);
            }
        } else if (oneIn(myRandom, key.pressOneIn)) {
            press(key.keycode);
            myReleaseAt[i] = myPass + 1 + std::uniform_int_distribution<int>(0, key.holdPasses)(myRandom);
        }
    }
    if (gUIState == UIStatePlay && oneIn(myRandom, 150)) castAtRandom();
    if (oneIn(myRandom, 1500)) windowAtRandom();
    if (!myHeld.empty() && oneIn(myRandom, 6)) repeatAtRandom();
    if (gUIState == UIStatePlay && gPlayer && oneIn(myRandom, 400)) jumpAtRandom();
    // Now and then the monsters may hurt the avatar, so that it dies and plays on; on a level
    // whose monsters stay away it dies now and then all the same.
    if (oneIn(myRandom, 1000)) {
        myInvulnerable = !myInvulnerable;
        if (!myInvulnerable && gPlayer) gPlayer->bInvulnerable = 0;
    }
    if (gUIState == UIStatePlay && gPlayer && oneIn(myRandom, 4000)) {
        gPlayer->bInvulnerable = 0;
        killCritter(gPlayer, nullptr);
    }
}

// The spell key held and three shoot keys pressed for the glyphs, quick or slow, or let go early.
void RandomPlayTest::castAtRandom() {
    static constexpr int32_t kGlyphKeys[] = {hostkey::Return, hostkey::LeftCtrl, hostkey::LeftShift, hostkey::Space};
    if (!myHeld.count(hostkey::Tab)) press(hostkey::Tab);
    passes(1 + std::uniform_int_distribution<int>(0, 4)(myRandom));
    const int glyphs = std::uniform_int_distribution<int>(1, 4)(myRandom);
    for (int g = 0; g < glyphs; ++g) {
        const int32_t k = kGlyphKeys[std::uniform_int_distribution<int>(0, 3)(myRandom)];
        if (myHeld.count(k)) release(k);
        press(k);
        passes(1 + std::uniform_int_distribution<int>(0, 3)(myRandom));
        release(k);
        passes(1 + std::uniform_int_distribution<int>(0, 3)(myRandom));
    }
    release(hostkey::Tab);
}

// Alt+Enter (fullscreen on or off) or the window dragged to another size.
void RandomPlayTest::windowAtRandom() {
    if (oneIn(myRandom, 2)) {
        HostKeyEvent down;
        down.kind = HostKeyEvent::Kind::Down;
        down.keycode = hostkey::Return;
        down.modifiers = hostkey::ModLeftAlt;
        postHostKey(down);
        passes(1);
        HostKeyEvent up = down;
        up.kind = HostKeyEvent::Kind::Up;
        postHostKey(up);
    } else {
        // From a sliver the desktop allows to larger than the desktop.
        resizeWindow(std::uniform_int_distribution<int>(1, 1400)(myRandom),
                     std::uniform_int_distribution<int>(1, 1000)(myRandom));
    }
}

// The desktop repeats a key held down, with the modifiers held at the time: now and then Alt is
// held too, as a hand on the keyboard rests on it.
void RandomPlayTest::repeatAtRandom() {
    std::vector<int32_t> held(myHeld.begin(), myHeld.end());
    HostKeyEvent e;
    e.kind = HostKeyEvent::Kind::Down;
    e.keycode = held[std::uniform_int_distribution<size_t>(0, held.size() - 1)(myRandom)];
    e.repeat = true;
    if (oneIn(myRandom, 8)) e.modifiers = hostkey::ModLeftAlt;
    postHostKey(e);
}

// In play a shoot direction is held only while one of its keys is, whatever screens the presses
// and releases went through; with every key let go the avatar does not walk either.
void RandomPlayTest::expectOnlyHeldKeysHeld() {
    if (gUIState != UIStatePlay) return;
    const auto held = [&](int32_t a, int32_t b) { return myHeld.count(a) + myHeld.count(b) != 0; };
    struct Direction {
        int32_t key, otherKey;
        uint8_t shooting;
        const char* name;
    };
    const Direction directions[] = {
        {hostkey::Return, hostkey::KeypadEnter, gShootDown, "Enter"},
        {hostkey::LeftCtrl, hostkey::RightCtrl, gShootUp, "Ctrl"},
        {hostkey::LeftShift, hostkey::LeftShift, gShootLeft, "Shift"},
        {hostkey::Space, hostkey::Space, gShootRight, "Space"},
    };
    for (const Direction& d : directions) {
        if (!held(d.key, d.otherKey)) {
            EXPECT_EQ(d.shooting, 0) << d.name << " is let go; " << where();
        }
    }
    if (myHeld.empty()) {
        EXPECT_EQ(gMoveAxes.x.raw, 0) << "every key is let go; " << where();
        EXPECT_EQ(gMoveAxes.y.raw, 0) << "every key is let go; " << where();
    }
}

void RandomPlayTest::letGoOfEverything() {
    for (int32_t k : std::set<int32_t>(myHeld)) release(k);
    passes(2);
    expectOnlyHeldKeysHeld();
}

// A random walk stays near where it starts: now and then the avatar is put down somewhere else on
// the level's floor, half the time on a trigger's tile or beside a critter, so the careless play
// reaches the rooms, traps, doors, monsters and bosses of the whole level.
void RandomPlayTest::jumpAtRandom() {
    std::vector<std::pair<int, int>> floor, triggers;
    for (int x = 1; x < kMapSize - 1; ++x)
        for (int y = 1; y < kMapSize - 1; ++y) {
            const MapTile& t = gWorld->rows[x][y];
            if (t.wallHeight != 0 || t.floorSet == 0) continue;
            floor.emplace_back(x, y);
            if (t.triggerId != 0 && t.triggerId != kKindBlockMovement && t.triggerId != kKindBlockAll)
                triggers.emplace_back(x, y);
        }
    std::vector<Critter*> others;
    for (Critter* c = gLiveCritterList; c; c = c->next)
        if (c != gPlayer) others.push_back(c);
    const int pick = std::uniform_int_distribution<int>(0, 3)(myRandom);
    if (pick == 0 && !others.empty()) {
        const Critter* c = others[std::uniform_int_distribution<size_t>(0, others.size() - 1)(myRandom)];
        setCritterPositionXY(gPlayer, c->myPos.x + 1.0_fx, c->myPos.y);
        return;
    }
    const std::vector<std::pair<int, int>>& from = pick == 1 && !triggers.empty() ? triggers : floor;
    if (from.empty()) return;
    const auto [x, y] = from[std::uniform_int_distribution<size_t>(0, from.size() - 1)(myRandom)];
    setCritterPositionXY(gPlayer, fixedFromInt(x) - 0.5_fx, fixedFromInt(y) - 0.5_fx);
}

// Where the run ended: the clock, the screen, the map and every critter as it stands, in list
// order. Two runs of one seed end with the same digest only if they went the same way throughout.
uint64_t endStateDigest() {
    uint64_t h = 1469598103934665603ull;
    auto mix = [&h](const void* bytes, size_t n) {
        for (size_t i = 0; i < n; ++i) h = (h ^ static_cast<const unsigned char*>(bytes)[i]) * 1099511628211ull;
    };
    auto mixRaw = [&mix](int32_t v) { mix(&v, sizeof v); };
    mixRaw(static_cast<int32_t>(gGameClock));
    mixRaw(gUIState);
    mix(gCurrentMapPath, std::strlen(gCurrentMapPath));
    for (const Critter* c = gLiveCritterList; c; c = c->next) {
        if (c->def && c->def->name) mix(c->def->name, std::strlen(c->def->name));
        for (const Fixed f : {c->myPos.x, c->myPos.y, c->myPos.z, c->velocity.x, c->velocity.y, c->facing,
                              c->hitpoints, c->lifeTimer})
            mixRaw(f.raw);
    }
    return h;
}

void RandomPlayTest::playAtRandom(const RandomRun& run) {
    myRun = run;
    myRandom.seed(run.seed);
    walkToLevel(run.level, 500);
    if (HasFatalFailure()) return;
    std::array<int, kUIStateCount> seen{};
    std::set<std::string> maps;
    try {
        for (myPass = 0; myPass < run.passes; ++myPass) {
            randomInput();
            passes(1);
            ++seen[gUIState];
            maps.insert(gCurrentMapPath);
            ASSERT_EQ(gQuitRequested, 0) << where();
            if (myPass % 500 == 0) checkCritterStore();
            expectOnlyHeldKeysHeld();
            if (oneIn(myRandom, 300)) letGoOfEverything();
            if (HasFailure()) return;
        }
        checkCritterStore();
        // The checks above look at play: a run that never stayed in it would pass whatever the
        // game did with the keys.
        EXPECT_GE(seen[UIStatePlay], kLeastPassesInPlay) << "the run hardly played; " << where();
    } catch (const ExitRequested& e) {
        FAIL() << "the game stopped (" << e.status << "): " << e.what() << "; " << where();
    }
    std::string states;
    for (int s = 0; s < kUIStateCount; ++s)
        if (seen[s]) states += " " + std::to_string(s) + ":" + std::to_string(seen[s]);
    std::string visited;
    for (const std::string& m : maps) visited += " " + m.substr(m.find_last_of('/') + 1);
    std::printf("random play, seed %u from level %d, %d passes; passes by UI state:%s; maps:%s\n", run.seed,
                run.level, run.passes, states.c_str(), visited.c_str());
    std::printf("random play end state %016llx\n", static_cast<unsigned long long>(endStateDigest()));
}

TEST_P(RandomPlayTest, TheGameBearsCarelessPlay) { playAtRandom(runFromEnvironment(GetParam())); }

INSTANTIATE_TEST_SUITE_P(Seeded, RandomPlayTest,
                         ::testing::Values(RandomRun{0, 1, 3000}, RandomRun{2, 2, 1500}, RandomRun{16, 3, 1500}));

// The seeded run of the case above on 1-3 (Santa's level), started as a program of its own; what
// the run printed as its end state, or "" when it printed none.
std::string endStateOfAFreshRun(const char* environment) {
    char self[4096] = {};
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return "";
    const std::string command = std::string("env ZELQORIN_RANDOM_PLAY='2 2 1500' ") + environment + " '" +
                                std::string(self, static_cast<size_t>(n)) +
                                "' --gtest_filter='Seeded/RandomPlayTest.TheGameBearsCarelessPlay/0' 2>&1";
    FILE* out = popen(command.c_str(), "r");
    if (!out) return "";
    std::string state;
    char line[1024];
    const std::string mark = "random play end state ";
    while (std::fgets(line, sizeof line, out))
        if (std::strncmp(line, mark.c_str(), mark.size()) == 0) state = line + mark.size();
    pclose(out);
    return state;
}

// A failing seed of the soak replays the same: nothing the game does may follow where its records
// happen to lie. The second program's heap is laid out differently (small blocks mapped apart).
TEST(RandomPlayReplayTest, ASeededRunGoesTheSameWayInAFreshProgramWithAnotherHeap) {
    const std::string first = endStateOfAFreshRun("");
    ASSERT_FALSE(first.empty()) << "the run printed no end state";
    EXPECT_EQ(endStateOfAFreshRun("GLIBC_TUNABLES=glibc.malloc.mmap_threshold=4096"), first);
}

}  // namespace

