// The base of the play-through tests: the real game in-process (the program's own bindings, the
// headless window, the main loop's passes on a clock the test moves), started with a fresh save,
// and the moves a player makes in it: Enter through the title menu into a new game, the walk onto
// each level's way out into the next level of the table, conversations read to their end.
#pragma once

#include <cstdint>
#include <string>

#include "platform/clock.h"
#include "tests/support/game_session.h"
#include "tests/support/gl_fixture.h"
#include "tests/support/recording_sound_kit.h"
#include "tools/writers/card_writer.h"

class PlaySessionTest : public GlTest {
protected:
    static constexpr uint32_t kPassMs = 20;  // the host's time of one main-loop pass

    struct Options {
        // Notes every file the game asks for and does not find, from the first picture of the
        // start-up screens on (expectEveryNameOnTheCard reads them).
        bool keepMissingNames = false;
        // playFor reads a conversation that opens on the way to its end (the game's clock stands
        // while one is open, so the play would not go on otherwise).
        bool readConversations = false;
    };
    PlaySessionTest() = default;
    explicit PlaySessionTest(Options options) : myOptions(options) {}

    void SetUp() override;
    void TearDown() override;

    // Hooks for a fixture's own start: after the game's bindings (before the save folder is made),
    // and the save the game starts with (a fresh one unless a fixture writes its own).
    virtual void afterBinding() {}
    virtual void writeSave();
    // Run before each pass and after each run of passes.
    virtual void beforeEachPass() {}
    virtual void afterPasses() {}

    void passes(int n);
    // Plays on until the game's clock has moved on by ms (at most a bound of passes, should it stand).
    void playFor(int32_t ms);

    // A key as the desktop sends it; a fixture that keeps count of held keys overrides both.
    virtual void press(int32_t keycode);
    virtual void release(int32_t keycode);
    // A press and its release, a pass for the press and three after the release.
    void tap(int32_t keycode);
    void tapReturn() { tap(hostkey::Return); }

    // From the start screen through the title menu into the first level, as the player goes.
    void startNewGame();

    // The first way out of the level (by x, then y) and the floor beside it the avatar walks in
    // from: the west when that tile is open floor without a trigger, else the east.
    struct WayOut {
        int x = -1, y = -1;
        bool fromWest = true;
        bool found() const { return x >= 0; }
        int standX() const { return fromWest ? x - 1 : x + 1; }
    };
    static WayOut findTheWayOut();
    // Stands the avatar beside the level's way out and walks it in with the arrow key toward it,
    // until the map changes or the game leaves play.
    void walkOntoTheWayOut();
    void walkInto(const WayOut& way);
    // What walking out of a level of the table is for a fixture; the way out by default.
    virtual void leaveLevel(int /*level*/) { walkOntoTheWayOut(); }
    // From a new game over each level before level n of the table into it: on each, the arrival
    // is played for msOnEach, then leaveLevel. The avatar cannot be hurt on the way and arrives so.
    void walkToLevel(int n, int32_t msOnEach);

    // The avatar, which can be hurt again, dies; the passes go on through the death's screens
    // until play is back (or a bound of passes went by).
    void dieAndPlayOnToTheReturn();

    // Answers the open conversation with Enter until it is over (or `taps` presses went by).
    void answerConversation(int taps = 100);
    // Any open conversation is read to its end, which must come within 20 presses; true when
    // there was one.
    bool talkThrough();

    // Every file the game asked for on the way (pictures, definitions, animations, sounds, music,
    // texts, conversations, slideshows) was on the card.
    static void expectEveryNameOnTheCard();
    // A sound was played whose path holds `part`, or ends in `tail`.
    bool played(const std::string& part) const;
    bool playedFile(const std::string& tail) const;

    ManualClock clock;
    RecordingSoundKit kit;
    TempCard home{false};

private:
    Options myOptions;
};
