// The sample card played through by the real game in-process (the program's own bindings, the
// headless window, the main loop's passes on a clock the test moves): from a new game the avatar
// walks onto each level's way out and arrives in the next level of the table; on the last level
// it meets the Noggin and shoots it down, and the conversation its fall opens plays the outro.
#include "critters/critter.h"
#include "critters/critter_store.h"
#include "critters/movement.h"
#include "engine/file_layer.h"
#include "engine/globals.h"
#include "engine/input.h"
#include "engine/sound.h"
#include "engine/ui_seam.h"
#include "engine/device_shell.h"
#include "engine/overlay.h"
#include "game/frame.h"
#include "game/game_bindings.h"
#include "game/main_loop.h"
#include "platform/card_folder.h"
#include "platform/clock.h"
#include "platform/host_keys.h"
#include "platform/shell_notices.h"
#include "platform/sound_kit.h"
#include "platform/user_files.h"
#include "platform/window.h"
#include "tests/support/game_session.h"
#include "tests/support/gl_fixture.h"
#include "tests/support/noggin_fight.h"
#include "tests/support/recording_sound_kit.h"
#include "tools/writers/card_writer.h"
#include "ui/level_table.h"
#include "ui/menu_pages.h"
#include "ui/save_file.h"
#include "ui/slideshow.h"
#include "ui/ui_state.h"
#include "world/level_kinds.h"
#include "world/map_file.h"
#include "world/world.h"

#include <set>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kPassMs = 20;

class SamplePlayThroughTest : public GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        keepMissingNames(true);  // from the first picture of the start-up screens on
        clock.now = 50000;
        attachGameTestDoubles(&clock, &kit, home.root());
        resetAndBindGame();
        createSaveFolder();
        resetSaveFile();
        connectKeysAndStartGame();
    }
    void TearDown() override {
        detachGame();
        keepMissingNames(false);
    }

    void passes(int n) {
        for (int i = 0; i < n; ++i) {
            clock.now += kPassMs;
            mainLoopPass();
        }
    }
    void playFor(int32_t ms) {
        const int32_t until = gGameClock + ms;
        for (int guard = 0; gGameClock < until && guard < 10000; ++guard) passes(1);
    }
    static void press(int32_t keycode) { postTestKey(HostKeyEvent::Kind::Down, keycode); }
    static void release(int32_t keycode) { postTestKey(HostKeyEvent::Kind::Up, keycode); }
    // From the start screen through the title menu into the first level, as the player goes.
    void startNewGame() {
        passes(11);
        for (int i = 0; i < 4 && gUIState != UIStatePlay; ++i) {
            // Each step may end behind a loading screen, whose lock swallows presses for 100 ms.
            passes(8);
            press(hostkey::Return);
            passes(1);
            release(hostkey::Return);
            passes(1);
        }
    }

    void playEveryLevelToTheOutro(bool castOnTheFirstLevel = false);
    // Stands the avatar beside the level's way out and walks it in with the arrow key toward it.
    void walkOntoTheWayOut(int level) {
        int wx = -1, wy = -1;
        for (int x = 2; x < 254 && wx < 0; ++x)
            for (int y = 1; y < 255 && wx < 0; ++y)
                if (levelChangeKindPath(gWorld->rows[x][y].triggerId)) wx = x, wy = y;
        ASSERT_GE(wx, 0) << "no way out of " << levelMapPath(level);
        // Stand on the floor beside it and walk in with the arrow key toward it.
        const bool fromWest = gWorld->rows[wx - 1][wy].wallHeight == 0 && gWorld->rows[wx - 1][wy].triggerId == 0;
        const int standX = fromWest ? wx - 1 : wx + 1;
        ASSERT_EQ(gWorld->rows[standX][wy].wallHeight, 0) << "no floor beside the way out of " << levelMapPath(level);
        setCritterPositionXY(gPlayer, fixedFromInt(standX) - 0.5_fx, fixedFromInt(wy) - 0.5_fx);
        passes(2);
        const int32_t arrow = fromWest ? hostkey::Right : hostkey::Left;
        const std::string from = gCurrentMapPath;
        press(arrow);
        for (int i = 0; i < 100 && from == gCurrentMapPath && gUIState == UIStatePlay; ++i) passes(1);
        release(arrow);
        passes(2);
    }
    // Holds the casting shoulder (Tab) and enters a combination: Enter is "_", Ctrl "^", Shift
    // "<" and Space ">".
    void cast(const std::vector<int32_t>& glyphKeys) {
        press(hostkey::Tab);
        passes(3);
        for (int32_t arrow : glyphKeys) {
            press(arrow);
            passes(2);
            release(arrow);
            passes(2);
        }
        release(hostkey::Tab);
        passes(20);
    }
    void answerConversation() {
        for (int i = 0; i < 100 && gUIState == UIStateConversation; ++i) {
            press(hostkey::Return);
            passes(1);
            release(hostkey::Return);
            passes(3);
        }
    }
    bool played(const std::string& tail) const {
        for (const std::string& path : kit.playedPaths())
            if (path.size() >= tail.size() && path.compare(path.size() - tail.size(), tail.size(), tail) == 0) return true;
        return false;
    }

    ManualClock clock;
    RecordingSoundKit kit;
    TempCard home{false};
};

// From a new game to the outro: the avatar walks onto every level's way out.
void SamplePlayThroughTest::playEveryLevelToTheOutro(bool castOnTheFirstLevel) {
    startNewGame();
    ASSERT_EQ(gUIState, UIStatePlay);
    for (int level = 0; level < kLevelCount; ++level) {
        const bool last = level == kLevelCount - 1;
        ASSERT_NE(gPlayer, nullptr);
        ASSERT_STREQ(gCurrentMapPath, levelMapPath(level));
        gPlayer->bInvulnerable = 1;  // the walk is about the way out, not the fight
        playFor(1000);               // the avatar's arrival
        if (level == 0 && castOnTheFirstLevel) {
            // A spell that the avatar knows from the start ("^^^"), then a combination that is no
            // spell ("<><"): the ring, the glyph clicks and hits, the called name, the fail buzz.
            cast({hostkey::LeftCtrl, hostkey::LeftCtrl, hostkey::LeftCtrl});
            EXPECT_TRUE(played("spell_click.wav"));
            EXPECT_TRUE(played("spell_speedfreak.wav"));
            cast({hostkey::LeftShift, hostkey::Space, hostkey::LeftShift});
            EXPECT_TRUE(played("spell_fail_01.wav"));
            playFor(500);
        }
        if (!last) {
            walkOntoTheWayOut(level);
            if (HasFatalFailure()) return;
            EXPECT_STREQ(gCurrentMapPath, levelMapPath(level + 1)) << "leaving " << levelMapPath(level);
            continue;
        }
        // The last level ends with the final boss: the meeting, the fight, the conversation its
        // fall opens.
        walkUpToTheNoggin([this](int n) { passes(n); });
        ASSERT_EQ(gUIState, UIStateConversation) << "the meeting with the Noggin";
        answerConversation();
        ASSERT_EQ(gUIState, UIStatePlay);
        shootTheNogginDown([this](int n) { passes(n); }, nullptr);
        ASSERT_EQ(liveNoggin(), nullptr) << "the Noggin is shot down";
        for (int i = 0; i < 100 && gUIState == UIStatePlay; ++i) passes(1);  // its death plays out
        ASSERT_EQ(gUIState, UIStateConversation) << "the Noggin's fall";
        answerConversation();
        EXPECT_EQ(gUIState, UIStateSlideshow);
        EXPECT_EQ(gSlideshowIsOutro, 1);
    }
}

TEST_F(SamplePlayThroughTest, EveryWayOutLeadsToTheNextLevelAndTheLastToTheOutro) { playEveryLevelToTheOutro(); }

// Every file the game asks for on the way (pictures, definitions, animations, sounds, music,
// texts, conversations, slideshows), a spell cast and a failed cast on the first level
// included, is on the card.
TEST_F(SamplePlayThroughTest, EveryNameTheGameAsksForOnTheWayIsOnTheCard) {
    playEveryLevelToTheOutro(true);
    if (HasFatalFailure()) return;
    passes(15);  // into the outro's pictures
    std::vector<std::string> missing;
    std::string list;
    for (const std::string& name : missingNames()) {
        missing.push_back(name);
        list += "\n  " + name;
    }
    EXPECT_TRUE(missing.empty()) << missing.size() << " names not on the card:" << list;
}

}  // namespace
