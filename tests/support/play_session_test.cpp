/*
 * Runs the game for a test by moving a manual clock and calling the main loop, with keys posted
 * between passes. Everything that takes time goes through passes, so the hooks and the clock step
 * apply to taps, walks and conversations alike. Waiting loops watch the game's globals and carry a
 * bound, so a stuck game ends in a failed check or an early return instead of a hang.
 */
#include "tests/support/play_session_test.h"

#include "critters/critter.h"
#include "critters/critter_store.h"
#include "critters/damage.h"
#include "critters/movement.h"
#include "engine/file_layer.h"
#include "engine/globals.h"
#include "game/main_loop.h"
#include "ui/level_table.h"
#include "ui/save_file.h"
#include "ui/ui_state.h"
#include "world/level_kinds.h"
#include "world/map_file.h"
#include "world/world.h"

void PlaySessionTest::SetUp() {
    GlTest::SetUp();
    if (myOptions.keepMissingNames) keepMissingNames(true);
    clock.now = 50000;
    // The doubles go in before the game is bound and started, and the save is written before the
    // start.
    attachGameTestDoubles(&clock, &kit, home.root());
    resetAndBindGame();
    afterBinding();
    createSaveFolder();
    writeSave();
    connectKeysAndStartGame();
}

void PlaySessionTest::TearDown() {
    detachGame();
    if (myOptions.keepMissingNames) keepMissingNames(false);
}

void PlaySessionTest::writeSave() { resetSaveFile(); }

void PlaySessionTest::passes(int n) {
    for (int i = 0; i < n; ++i) {
        beforeEachPass();
        // The clock moves first, so each pass sees 20 ms more than the one before.
        clock.now += kPassMs;
        mainLoopPass();
    }
    afterPasses();
}

void PlaySessionTest::playFor(int32_t ms) {
    // With conversations read, one round can take 20 taps of 4 passes plus its own pass, hence the
    // lower bound.
    const int32_t until = gGameClock + ms;
    // Each conversation read costs up to 80 passes of its own.
    const int bound = myOptions.readConversations ? 2000 : 10000;
    for (int guard = 0; gGameClock < until && guard < bound; ++guard) {
        if (myOptions.readConversations) talkThrough();
        passes(1);
    }
}

void PlaySessionTest::press(int32_t keycode) { postTestKey(HostKeyEvent::Kind::Down, keycode); }
void PlaySessionTest::release(int32_t keycode) { postTestKey(HostKeyEvent::Kind::Up, keycode); }

void PlaySessionTest::tap(int32_t keycode) {
    press(keycode);
    passes(1);
    release(keycode);
    passes(3);
}

// Sends at most four Returns and checks nothing itself; a caller has to test that play was
// reached.
void PlaySessionTest::startNewGame() {
    passes(11);
    for (int i = 0; i < 4 && gUIState != UIStatePlay; ++i) {
        passes(8);  // each step may end behind a loading screen, whose lock swallows presses for 100 ms
        tapReturn();
    }
}

PlaySessionTest::WayOut PlaySessionTest::findTheWayOut() {
    WayOut way;
    // x stays within 2 to 253, so the tile on either side of a way out is still within 1 to 254.
    for (int x = 2; x < 254 && !way.found(); ++x)
        for (int y = 1; y < 255 && !way.found(); ++y)
            if (levelChangeKindPath(gWorld->rows[x][y].triggerId) != nullptr) way.x = x, way.y = y;
    if (way.found()) {
        const MapTile& west = gWorld->rows[way.x - 1][way.y];
        way.fromWest = west.wallHeight == 0 && west.triggerId == 0;
    }
    return way;
}

void PlaySessionTest::walkOntoTheWayOut() {
    const WayOut way = findTheWayOut();
    ASSERT_TRUE(way.found()) << "no way out of " << gCurrentMapPath;
    walkInto(way);
}

// For a way out at x = 60 with open floor to the west, the avatar is put at 58.5, the centre of
// tile 59, and Right is held for at most 100 passes.
void PlaySessionTest::walkInto(const WayOut& way) {
    setCritterPositionXY(gPlayer, fixedFromInt(way.standX()) - 0.5_fx, fixedFromInt(way.y) - 0.5_fx);
    passes(2);
    const int32_t arrow = way.fromWest ? hostkey::Right : hostkey::Left;
    // A copy of the text, so that the loop compares contents after the game changes the path.
    const std::string from = gCurrentMapPath;
    press(arrow);
    for (int i = 0; i < 100 && from == gCurrentMapPath && gUIState == UIStatePlay; ++i) passes(1);
    release(arrow);
    passes(2);
}

void PlaySessionTest::walkToLevel(int n, int32_t msOnEach) {
    startNewGame();
    ASSERT_EQ(gUIState, UIStatePlay);
    for (int level = 0; level < n; ++level) {
        ASSERT_NE(gPlayer, nullptr);
        gPlayer->bInvulnerable = 1;
        playFor(msOnEach);
        leaveLevel(level);
        // A fatal assertion returns only from the function it stands in, so a failed leaveLevel
        // has to be noticed here.
        if (HasFatalFailure()) return;
    }
    ASSERT_STREQ(gCurrentMapPath, levelMapPath(n));
    ASSERT_NE(gPlayer, nullptr);
    gPlayer->bInvulnerable = 1;
}

void PlaySessionTest::dieAndPlayOnToTheReturn() {
    gPlayer->bInvulnerable = 0;
    killCritter(gPlayer, nullptr);
    for (int i = 0; i < 400 && gUIState != UIStatePlay; ++i) passes(1);
    // If the game has not left play yet, the first wait ends at once; this pass lets the death
    // take effect and the second wait covers its screens.
    passes(1);
    for (int i = 0; i < 400 && gUIState != UIStatePlay; ++i) passes(1);
}

void PlaySessionTest::answerConversation(int taps) {
    for (int i = 0; i < taps && gUIState == UIStateConversation; ++i) tapReturn();
}

// The result tells that a conversation was open, even when the check that it ended has failed.
bool PlaySessionTest::talkThrough() {
    if (gUIState != UIStateConversation) return false;
    answerConversation(20);
    EXPECT_EQ(gUIState, UIStatePlay) << "the conversation ends";
    return true;
}

void PlaySessionTest::expectEveryNameOnTheCard() {
    std::string list;
    for (const std::string& name : missingNames()) list += "\n  " + name;
    EXPECT_TRUE(missingNames().empty()) << missingNames().size() << " names not on the card:" << list;
}

bool PlaySessionTest::played(const std::string& part) const {
    for (const std::string& path : kit.playedPaths())
        if (path.find(part) != std::string::npos) return true;
    return false;
}

bool PlaySessionTest::playedFile(const std::string& tail) const {
    // The size test comes first because the subtraction would wrap for a path shorter than tail.
    // For "hit.wav" in "sfx/hit.wav" the comparison starts at 11 - 7 = 4.
    for (const std::string& path : kit.playedPaths())
        if (path.size() >= tail.size() && path.compare(path.size() - tail.size(), tail.size(), tail) == 0) return true;
    return false;
}
