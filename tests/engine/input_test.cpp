/*
 * Drives the input code from key codes to game state. Device and host keys become callback calls,
 * the callbacks map codes to logical buttons, and each button is offered to the UI hooks before
 * the game's shoot flags and move axes may change. The fixture replaces the hooks with recorders
 * that can swallow a button, scripts the UI state and supplies a manual clock. The double-tap
 * detector is tested apart from the keys, with axes fed frame by frame and time moved by hand.
 * Globals, input state and hooks outlive a test, so they are reset around each one.
 */
#include "engine/input.h"

#include "engine/file_layer.h"
#include "engine/globals.h"
#include "engine/ui_seam.h"
#include "platform/clock.h"
#include "platform/host_keys.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Buttons in the order the UI hooks received them, including those the hooks then swallowed.
std::vector<int> gUiDowns;
std::vector<int> gUiUps;
// The answer of both recording hooks: true passes the button on to the game, false keeps it from
// the game.
bool gUiLetsThrough = true;
// 0 stands for play in these tests; 3 and 4 are the world map and a menu, where shooting takes no
// press.
int gUiState = 0;

bool recordDown(LogicalButton b) {
    gUiDowns.push_back(b);
    return gUiLetsThrough;
}
bool recordUp(LogicalButton b) {
    gUiUps.push_back(b);
    return gUiLetsThrough;
}
int scriptedUiState() { return gUiState; }

class InputTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetGameGlobals();
        resetInputState();
        gUiDowns.clear();
        gUiUps.clear();
        gUiLetsThrough = true;
        gUiState = 0;
        inputUiHooks() = {recordDown, recordUp};
        uiSeam().uiState = scriptedUiState;
        setClockSource(&clock);
    }
    void TearDown() override {
        // The clock is a member of the fixture and dies with it, so the pointer to it has to be
        // dropped here.
        setClockSource(nullptr);
        resetInputUiHooks();
        resetUiSeam();
        resetGameGlobals();
        resetInputState();
    }
    // The callbacks the game gives the window layer.
    static KeyCallbacks gameCallbacks() {
        return {keyboardCallback, keyboardUpCallback, specialCallback, specialUpCallback};
    }
    ManualClock clock;
};

// Letters work in both cases, and some control codes are buttons too: 9 acts like Q and 27 like E.
// Code 10 gives 999, not the 7 of code 13, so the two halves of an Enter press stay
// distinguishable.
TEST_F(InputTest, CharactersMapToButtons) {
    struct Case {
        int key;
        int button;
    };
    const std::vector<Case> cases = {
        {'W', 1}, {'w', 1}, {'S', 2}, {'s', 2}, {'A', 3}, {'a', 3}, {'D', 4}, {'d', 4},
        {'Q', 5}, {'q', 5}, {9, 5},   {'E', 6}, {'e', 6}, {27, 6},  {13, 7},  {17, 8},
        {16, 9},  {' ', 10}, {'Z', 11}, {'z', 11}, {1, 11}, {10, 999},
        {0, 0},   {'x', 0}, {'1', 0}, {127, 0}, {2, 0},  {'0', 0},
        // Bytes from 128 up are negative as signed characters: never a button.
        {0xC1, 0}, {0xFF, 0}, {0x80 + 'w', 0},
    };
    for (const Case& c : cases) {
        // The cast makes 0x80 + 'w' (247) into -9. A mapping that dropped the top bit would see
        // 'w' and answer 1.
        SCOPED_TRACE(c.key);
        EXPECT_EQ(mapKeyToButton(static_cast<signed char>(c.key)), c.button);
    }
}

// Special codes have a table of their own, because the same number can mean something else as a
// character: 101 is button 1 here but 'e', button 6, in the character map. Likewise 2 is button 12
// here and nothing there.
TEST_F(InputTest, SpecialKeysMapToButtons) {
    struct Case {
        int key;
        int button;
    };
    const std::vector<Case> cases = {
        {101, 1}, {103, 2}, {100, 3}, {102, 4}, {9, 5},   {81, 5},  {113, 5}, {27, 6},
        {13, 7},  {17, 8},  {16, 9},  {32, 10}, {1, 11},  {90, 11}, {122, 11}, {2, 12},
        {3, 13},  {11, 14},
        // The fourth application button and the other keys do nothing.
        {4, 0},   {5, 0},   {10, 0},  {12, 0},  {104, 0}, {108, 0}, {0, 0},   {-1, 0}, {999, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(mapSpecialKeyToButton(c.key), c.button);
    }
}

// What the UI sees for each device key, through the whole chain from the device's key sequence.
TEST_F(InputTest, EveryDeviceKeyReachesItsButton) {
    struct Case {
        DeviceKey key;
        std::vector<int> downs;
        std::vector<int> ups;
    };
    // Play reports two downs, 999 and then 7, but a single up. App4 maps to no button, yet the UI
    // still hears of it as button 0, on the press and on the release.
    const std::vector<Case> cases = {
        {DeviceKey::PadUp, {1}, {1}},
        {DeviceKey::PadDown, {2}, {2}},
        {DeviceKey::PadLeft, {3}, {3}},
        {DeviceKey::PadRight, {4}, {4}},
        {DeviceKey::ShoulderLeft, {5}, {5}},
        {DeviceKey::ShoulderRight, {6}, {6}},
        {DeviceKey::Play, {999, 7}, {7}},
        {DeviceKey::Stop, {8}, {8}},
        {DeviceKey::Rewind, {9}, {9}},
        {DeviceKey::FastForward, {10}, {10}},
        {DeviceKey::App1, {11}, {11}},
        {DeviceKey::App2, {12}, {12}},
        {DeviceKey::App3, {13}, {13}},
        {DeviceKey::App4, {0}, {0}},
        {DeviceKey::Power, {14}, {14}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.key));
        gUiDowns.clear();
        gUiUps.clear();
        runKeyCalls(deviceKeyCalls(c.key, true), gameCallbacks());
        runKeyCalls(deviceKeyCalls(c.key, false), gameCallbacks());
        EXPECT_EQ(gUiDowns, c.downs);
        EXPECT_EQ(gUiUps, c.ups);
    }
    // Letters typed and released on the keyboard: the release's upper-case code maps the same.
    gUiDowns.clear();
    gUiUps.clear();
    HostKeyEvent e;
    e.keycode = 'd';
    hostKeyTranslator(e, gameCallbacks());
    // The same event is sent again with just its kind changed, so the press above relies on the
    // default kind being a key down.
    e.kind = HostKeyEvent::Kind::Up;
    hostKeyTranslator(e, gameCallbacks());
    EXPECT_EQ(gUiDowns, std::vector<int>{4});
    EXPECT_EQ(gUiUps, std::vector<int>{4});
}

// The shoot flag is no counter. Two downs followed by one up would leave a counter at 1 and the
// player shooting; here the single release sets it to 0.
TEST_F(InputTest, EnterShootsDownTwiceAndOneReleaseClearsIt) {
    runKeyCalls(deviceKeyCalls(DeviceKey::Play, true), gameCallbacks());
    EXPECT_EQ(gShootDown, 1);
    EXPECT_EQ(gUiDowns, (std::vector<int>{ButtonPlayAlt, ButtonPlay}));
    runKeyCalls(deviceKeyCalls(DeviceKey::Play, false), gameCallbacks());
    EXPECT_EQ(gShootDown, 0);
}

TEST_F(InputTest, ShootFlagsTakeAPressOnlyInPlayButAlwaysARelease) {
    struct Case {
        const char* what;
        int uiState;
        uint8_t cardPresent;
        bool takesPress;
    };
    const std::vector<Case> cases = {
        {"in play", 0, 1, true},
        {"in a menu", 4, 1, false},
        {"on the world map", 3, 1, false},
        {"card out", 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gUiState = c.uiState;
        gCardPresent = c.cardPresent;
        // The cases share one fixture, so the flags are cleared by hand before each round of
        // presses.
        gShootLeft = gShootRight = gShootUp = gShootDown = 0;
        for (LogicalButton b : {ButtonPlay, ButtonStop, ButtonRewind, ButtonFastForward}) gameKeyDown(b);
        const uint8_t want = c.takesPress ? 1 : 0;
        EXPECT_EQ(gShootDown, want);
        EXPECT_EQ(gShootUp, want);
        EXPECT_EQ(gShootLeft, want);
        EXPECT_EQ(gShootRight, want);

        // Set directly, since a menu or a missing card refuses the presses. The releases must
        // clear the flags even then, or a button let go in a menu would keep shooting afterwards.
        gShootLeft = gShootRight = gShootUp = gShootDown = 1;
        for (LogicalButton b : {ButtonPlay, ButtonStop, ButtonRewind, ButtonFastForward}) gameKeyUp(b);
        EXPECT_EQ(gShootDown + gShootUp + gShootLeft + gShootRight, 0);
    }
    // Movement is not limited to play.
    gUiState = 4;
    // The card is still out from the last case, so this move is accepted in a menu and without a
    // card.
    gameKeyDown(ButtonLeft);
    EXPECT_EQ(gMoveAxes.x, -1.0_fx);
}

// Each press overwrites its axis and each release zeroes it, without regard to the opposite key.
// Left then Right gives 1, not -1 + 1 = 0, and letting go of Left stops the axis although Right is
// still down. The direction must then be the zero vector, so normalising has to cope with zero
// length.
TEST_F(InputTest, ReleasingOneOfTwoOppositeDirectionsStopsTheAxis) {
    gameKeyDown(ButtonLeft);
    gameKeyDown(ButtonRight);
    EXPECT_EQ(gMoveAxes.x, 1.0_fx);
    gameKeyUp(ButtonLeft);
    EXPECT_EQ(gMoveAxes.x, 0.0_fx);
    EXPECT_EQ(gMoveDir, Vec3{});

    gameKeyDown(ButtonDown);
    gameKeyDown(ButtonUp);
    gameKeyUp(ButtonDown);
    EXPECT_EQ(gMoveAxes.y, 0.0_fx);
}

// 0.03 is 1966 raw, the length of a straight move. On a diagonal each part is 0.7071 x 1966, about
// 1390.2, and the product rounds toward minus infinity: 1390 for positive parts, -1391 for
// negative ones. Up and Left are the negative directions.
TEST_F(InputTest, MoveDirIsTheNormalisedAxesTimesThreeHundredths) {
    struct Case {
        std::vector<LogicalButton> held;
        Vec3 dir;  // raw
    };
    const auto raw = [](int32_t x, int32_t y) { return Vec3{Fixed::fromRaw(x), Fixed::fromRaw(y), fixedZero}; };
    const std::vector<Case> cases = {
        {{ButtonUp}, raw(0, -1966)},
        {{ButtonRight}, raw(1966, 0)},
        {{ButtonUp, ButtonLeft}, raw(-1391, -1391)},
        {{ButtonDown, ButtonRight}, raw(1390, 1390)},
        // A button that is no direction still recomputes, and leaves the vector as it was.
        {{ButtonLeft, ButtonShoulderLeft}, raw(-1966, 0)},
    };
    for (const Case& c : cases) {
        // Axes stay set until released, so without this reset the Up of the first case would bend
        // the Right of the second into a diagonal.
        resetInputState();
        for (LogicalButton b : c.held) gameKeyDown(b);
        EXPECT_EQ(gMoveDir.x.raw, c.dir.x.raw);
        EXPECT_EQ(gMoveDir.y.raw, c.dir.y.raw);
        EXPECT_EQ(gMoveDir.z.raw, 0);
    }
}

// The UI is asked first, and its refusal stops the button before the axes or shoot flags are
// touched, on a press and on a release alike.
TEST_F(InputTest, AButtonTheUiSwallowsNeverReachesTheGame) {
    gUiLetsThrough = false;
    gameKeyDown(ButtonLeft);
    gameKeyDown(ButtonPlay);
    EXPECT_EQ(gMoveAxes.x, 0.0_fx);
    EXPECT_EQ(gShootDown, 0);

    // A swallowed release leaves the flag set until a release gets through.
    gUiLetsThrough = true;
    gameKeyDown(ButtonPlay);
    gUiLetsThrough = false;
    gameKeyUp(ButtonPlay);
    EXPECT_EQ(gShootDown, 1);
    gUiLetsThrough = true;
    gameKeyUp(ButtonPlay);
    EXPECT_EQ(gShootDown, 0);
}

// Frames as (milliseconds since the previous frame, axes x, y) with the detector's answer.
struct TapFrame {
    // Added to the clock before the detector is called, so it is the gap between this call and the
    // previous one.
    uint32_t afterMs;
    int32_t x, y;
    bool dash;
};

// A dash needs a press, its release within the window and the same direction again within the
// window after that release. The default window is 250 ms and includes its end: 250 still counts,
// 251 does not, even when split over frames as 200 + 51. A press in another direction cancels the
// pair without starting a new one. Most cases open with an idle frame, because a direction already
// held on the first frame does not count as a press.
TEST_F(InputTest, DoubleTapOnTheRealClock) {
    struct Case {
        const char* what;
        uint32_t startMs;
        std::vector<TapFrame> frames;
    };
    const std::vector<Case> cases = {
        {"tap, release, tap", 1000, {{0, 0, 0, false}, {20, -1, 0, false}, {100, 0, 0, false}, {100, -1, 0, true}}},
        {"exactly the window both times", 1000,
         {{0, 0, 0, false}, {20, 0, 1, false}, {250, 0, 0, false}, {250, 0, 1, true}}},
        {"first tap held too long", 1000,
         {{0, 0, 0, false}, {20, 1, 0, false}, {251, 1, 0, false}, {20, 0, 0, false}, {20, 1, 0, false}}},
        {"gap too long", 1000,
         {{0, 0, 0, false}, {20, 1, 0, false}, {20, 0, 0, false}, {200, 0, 0, false}, {51, 0, 0, false},
          {10, 1, 0, false}}},
        {"second tap in another direction", 1000,
         {{0, 0, 0, false}, {20, 1, 0, false}, {20, 0, 0, false}, {20, -1, 0, false}, {20, 0, 0, false},
          {20, -1, 0, false}}},
        {"a direction held from the start is no first tap", 1000,
         {{0, 1, 0, false}, {20, 0, 0, false}, {20, 1, 0, false}, {20, 0, 0, false}, {20, 1, 0, true}}},
        {"a diagonal counts as one direction", 1000,
         {{0, 0, 0, false}, {20, 1, 1, false}, {20, 0, 0, false}, {20, 1, 1, true}}},
        {"one long frame after the release", 1000,
         {{0, 0, 0, false}, {20, 1, 0, false}, {20, 0, 0, false}, {2000, 1, 0, false}}},
        // Held through a load of 40 s: as elapsed x 65536 in 32 bits that wrapped into the window.
        {"held through a long load", 1000,
         {{0, 0, 0, false}, {20, 1, 0, false}, {40000, 1, 0, false}, {20, 0, 0, false}, {20, 1, 0, false}}},
        {"the tick counter wraps", 0xFFFFFF80u,
         {{0, 0, 0, false}, {20, 0, -1, false}, {100, 0, 0, false}, {100, 0, -1, true}}},
        {"a dash resets: a third tap starts over", 1000,
         {{0, 0, 0, false}, {20, 1, 0, false}, {20, 0, 0, false}, {20, 1, 0, true}, {20, 0, 0, false},
          {20, 1, 0, false}, {20, 0, 0, false}, {20, 1, 0, true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The detector remembers the tap in progress between calls, so each case has to start from
        // a clean state.
        resetInputState();
        // The wrap case starts 128 ms before 2^32. Its release comes 8 ms before that point and
        // its second tap 92 ms after it, so the elapsed time must still come out as 100.
        clock.now = c.startMs;
        for (size_t i = 0; i < c.frames.size(); ++i) {
            const TapFrame& f = c.frames[i];
            clock.now += f.afterMs;
            EXPECT_EQ(detectDoubleTap(f.x, f.y), f.dash) << "frame " << i;
        }
    }
}

TEST_F(InputTest, TheWindowIsTheSharedSetting) {
    // The gap of 101 ms below is inside the default 250 and would be a dash; with 100 it is one
    // too long. The 50 ms hold passes either way. TearDown puts the default back.
    gDoubleTapWindow = 100.0_fx;
    const std::vector<TapFrame> frames = {{0, 0, 0, false}, {20, 1, 0, false}, {50, 0, 0, false}, {101, 1, 0, false}};
    for (const TapFrame& f : frames) {
        clock.now += f.afterMs;
        EXPECT_EQ(detectDoubleTap(f.x, f.y), f.dash);
    }
}

}  // namespace
