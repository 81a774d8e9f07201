/*
 * Checks command line parsing and how its result is applied. parseOptions fills a GameOptions or
 * reports an error and leaves the options alone; applyCommandLine passes the values on to
 * process-wide settings, or ends the program when parsing fails.
 */
#include "platform/card_folder.h"
#include "platform/exit_hook.h"
#include "platform/options.h"
#include "platform/window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Puts a program name in front, since the parser is given argv in the form main receives it, and
// the cases can then list just the arguments.
bool parse(const std::vector<const char*>& args, GameOptions& o, std::string& error) {
    std::vector<const char*> argv = {"zelqorin"};
    argv.insert(argv.end(), args.begin(), args.end());
    return parseOptions(static_cast<int>(argv.size()), argv.data(), o, error);
}

TEST(Options, GoodCommandLines) {
    GameOptions o;
    std::string error;
    ASSERT_TRUE(parse({}, o, error));
    EXPECT_EQ(o.scale, 0) << "no --scale: the window fits the desktop";
    EXPECT_EQ(o.frames, 0);
    EXPECT_TRUE(o.card.empty());
    EXPECT_FALSE(o.verbose);

    ASSERT_TRUE(parse({"--card", "/cards/one", "--scale", "2", "--frames", "10", "--save-dir", "/saves", "--verbose"},
                      o, error))
        << error;
    EXPECT_EQ(o.card, "/cards/one");
    EXPECT_EQ(o.scale, 2);
    EXPECT_EQ(o.frames, 10);
    EXPECT_EQ(o.saveDir, "/saves");
    EXPECT_TRUE(o.verbose);

    // Parsed into the options left by the previous call, so each value checked below has to
    // replace an older one. The card path has a blank inside it, which must survive because it is
    // a single argument.
    ASSERT_TRUE(parse({"--scale=16", "--frames=1", "--card=/c d"}, o, error)) << error;
    EXPECT_EQ(o.scale, 16);
    EXPECT_EQ(o.frames, 1);
    EXPECT_EQ(o.card, "/c d");
}

TEST(Options, BadCommandLinesNameTheFault) {
    struct Case {
        std::vector<const char*> args;
        std::string inError;
    };
    // 0 and 17 lie just outside the accepted scales, 16 being accepted above. The long frame count
    // does not fit a 64-bit integer, so it must be refused rather than wrapped or clamped.
    const std::vector<Case> cases = {
        {{"--scale", "0"}, "--scale"},      {{"--scale", "17"}, "--scale"},   {{"--scale", "2x"}, "--scale"},
        {{"--scale", ""}, "--scale"},       {{"--frames", "0"}, "--frames"},  {{"--frames", "-5"}, "--frames"},
        {{"--frames", "99999999999999999999"}, "--frames"},                   {{"--card"}, "needs a value"},
        {{"--card", ""}, "needs a folder"}, {{"--verbose=1"}, "no value"},    {{"--fullscreen"}, "unknown"},
        {{"card"}, "unknown"},
    };
    for (const Case& c : cases) {
        GameOptions o;
        // A value that differs from the default, so both a reset and a partial write would show.
        o.scale = 5;
        std::string error;
        EXPECT_FALSE(parse(c.args, o, error)) << c.args[0];
        EXPECT_NE(error.find(c.inError), std::string::npos) << error;
        EXPECT_EQ(o.scale, 5) << "a failed parse must not half-fill the options";
    }
}

TEST(Options, ApplyingSetsTheCardAndScaleAndABadOneEndsWithStatusTwo) {
    // Turns the program's exit into an ExitRequested exception; otherwise the bad command line
    // would end the test program itself.
    setExitThrowsForTests(true);
    const std::filesystem::path savedCard = cardFolder();
    const int savedScale = windowScale();

    const char* good[] = {"zelqorin", "--card", "/somewhere/card", "--scale", "4", "--frames", "7"};
    applyCommandLine(7, good);
    EXPECT_EQ(cardFolder(), "/somewhere/card");
    EXPECT_EQ(windowScale(), 4);
    EXPECT_EQ(gameOptions().frames, 7);

    const char* bad[] = {"zelqorin", "--scale", "zero"};
    try {
        applyCommandLine(3, bad);
        ADD_FAILURE() << "a bad option did not end the program";
    } catch (const ExitRequested& e) {
        EXPECT_EQ(e.status, 2);
    }
    EXPECT_EQ(gameOptions().frames, 7) << "the options in force stay as they were";

    // Card folder and window scale are shared by the whole process, so later tests need the old
    // values back.
    setCardFolder(savedCard);
    setWindowScale(savedScale);
    setExitThrowsForTests(false);
}

}  // namespace
