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
#include "tests/support/noggin_fight.h"
#include "tests/support/play_session_test.h"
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

class SamplePlayThroughTest : public PlaySessionTest {
protected:
    SamplePlayThroughTest() : PlaySessionTest({.keepMissingNames = true}) {}

    void playEveryLevelToTheOutro(bool castOnTheFirstLevel = false);
    // Stands the avatar on the floor beside the level's way out and walks it in with the arrow key
    // toward it.
    void leaveLevel(int level) override {
        const WayOut way = findTheWayOut();
        ASSERT_TRUE(way.found()) << "no way out of " << levelMapPath(level);
        ASSERT_EQ(gWorld->rows[way.standX()][way.y].wallHeight, 0) << "no floor beside the way out of " << levelMapPath(level);
        walkInto(way);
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
            EXPECT_TRUE(playedFile("spell_click.wav"));
            EXPECT_TRUE(playedFile("spell_speedfreak.wav"));
            cast({hostkey::LeftShift, hostkey::Space, hostkey::LeftShift});
            EXPECT_TRUE(playedFile("spell_fail_01.wav"));
            playFor(500);
        }
        if (!last) {
            leaveLevel(level);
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
    expectEveryNameOnTheCard();
}

}  // namespace
