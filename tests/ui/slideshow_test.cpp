/*
 * Plays slideshow scripts against the recording services and checks captions, images, sounds,
 * pacing and where a show ends. A script is put in the recorder's file map and started; then
 * either one command is run by itself, or drawSlideshow is called with the milliseconds of each
 * frame, which counts down waits, runs commands and draws. The show keeps its state in globals, so
 * the fixture resets them before and after every test.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "tests/ui/screen_services_recorder.h"
#include "ui/menu_pages.h"
#include "ui/slideshow.h"

namespace {

constexpr const char* kFolder = "data/Localized/English/";

void resetSlideshowState() {
    // Goes first, while the image globals still hold what there is to let go; zeroing them before
    // would lose the handles.
    releaseSlideshow();
    gSlideshowWaitMs = gSlideshowFadeMs = gSlideshowFadeTotalMs = 0;
    gSlideshowImage = gSlideshowPrevImage = 0;
    // The word "NULL" marks a caption that is not set; such a caption is not drawn.
    for (auto& c : gSlideshowCaptions) std::strcpy(c, "NULL");
    gSlideshowIsOutro = 0;
    gMenuFromSlideshow = 0;
    gSlideshowScript[0] = 0;
}

class SlideshowTest : public ::testing::Test {
protected:
    // Must stay above rec, which binds to a member of it. As a fixture member it is also still
    // installed when TearDown releases the slideshow.
    ScopedScreenServices services;
    RecordingScreenServices& rec = services.rec;
    void SetUp() override { resetSlideshowState(); }
    void TearDown() override { resetSlideshowState(); }

    void start(const std::string& script, const char* name = "intro.txt") {
        // Stored under the full path, because startSlideshow is given the bare name and looks in
        // the language folder.
        rec.files[std::string(kFolder) + name] = script;
        // A failed ASSERT in a helper leaves the helper, not the test that called it.
        ASSERT_TRUE(startSlideshow(name));
    }
    // Runs exactly one command of a script without drawing.
    void runOne() { runSlideshowCommand(gSlideshowScript); }
};

TEST_F(SlideshowTest, CommandsDoWhatTheScriptSays) {
    struct Case {
        const char* what;
        std::string script;
        int32_t waitBefore;
        std::function<void(RecordingScreenServices&)> check;
    };
    // Durations are multiplied by 0.987 and cut to whole milliseconds, after any limit or carry:
    // 40000 is capped to 30000 and becomes 29610; 1000 with -10 left over is 990 and becomes 977;
    // 1e300 saturates at 2147483647 and becomes 2119566359. A fade of 0 or less ends as 1 ms.
    const std::vector<Case> cases = {
        {"image with 0 ms fades over 1 ms", "image data/Slideshow/a 0\r\n", 0,
         [](RecordingScreenServices& r) {
             EXPECT_EQ(gSlideshowFadeTotalMs, 1);
             EXPECT_EQ(gSlideshowImage, r.textureIds["data/Slideshow/a"]);
         }},
        {"image fades are capped at 30 s, scaled", "image data/Slideshow/a 40000\r\n", 0,
         [](RecordingScreenServices&) { EXPECT_EQ(gSlideshowFadeTotalMs, 29610); }},
        {"a negative fade counts as none", "image data/Slideshow/a -500\r\n", 0,
         [](RecordingScreenServices&) { EXPECT_EQ(gSlideshowFadeMs, 1); }},
        {"a wait adds the time left before scaling", "wait 1000\r\n", -10,
         [](RecordingScreenServices&) { EXPECT_EQ(gSlideshowWaitMs, 977); }},
        {"a huge wait saturates before it is scaled", "wait 1e300\r\n", 0,
         [](RecordingScreenServices&) { EXPECT_EQ(gSlideshowWaitMs, 2119566359); }},
        {"captions take the rest of the line", "text2 Long ago, in a land\r\n", 0,
         [](RecordingScreenServices&) { EXPECT_STREQ(gSlideshowCaptions[1], "Long ago, in a land"); }},
        {"captions are cut at 255", "text1 " + std::string(400, 'c') + "\r\n", 0,
         [](RecordingScreenServices&) { EXPECT_EQ(std::strlen(gSlideshowCaptions[0]), 255u); }},
        {"sound drops the carriage return and ends the wait", "sound data/Sounds/x.wav\r\n", 500,
         [](RecordingScreenServices& r) {
             // The expected name has no trailing carriage return, though the script line ends in
             // one.
             EXPECT_TRUE(r.has("sound:data/Sounds/x.wav"));
             EXPECT_TRUE(r.has("pageClock"));
             EXPECT_EQ(gSlideshowWaitMs, 0);
         }},
        {"mp3 names may hold blanks", "mp3 intro narration 01.mp3\r\n", 500,
         [](RecordingScreenServices& r) {
             EXPECT_TRUE(r.has("music:data/Slideshow/media/intro narration 01.mp3:once:52"));
             EXPECT_EQ(gSlideshowWaitMs, 0);
         }},
        {"names leaving the data folder are not used", "mp3 ../../x.mp3\r\n", 0,
         [](RecordingScreenServices& r) {
             // has() compares whole events, so looking for any music at all takes a search through
             // each string.
             for (const auto& e : r.events) EXPECT_EQ(e.find("music:"), std::string::npos) << e;
         }},
        {"unknown commands are skipped", "bogus\r\n", 0,
         [](RecordingScreenServices& r) { EXPECT_EQ(r.state, 1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        resetSlideshowState();
        rec.events.clear();
        start(c.script);
        // Set after start(), so that nothing done while starting can replace the value the case
        // asks for.
        gSlideshowWaitMs = c.waitBefore;
        runOne();
        c.check(rec);
    }
}

TEST_F(SlideshowTest, WithoutWaitsOneCommandRunsAFrameThenTheIntroEndsInTheFirstLevel) {
    start("text1 a\r\ntext2 b\r\ntext3 c\r\n");
    // With no wait pending a frame runs one command, so three frames use up the three captions
    // while state 1, the running slideshow, holds. The fourth frame finds the script at its end.
    for (int f = 0; f < 3; ++f) {
        drawSlideshow(16);
        EXPECT_EQ(rec.state, 1) << "frame " << f;
    }
    EXPECT_STREQ(gSlideshowCaptions[2], "c");
    drawSlideshow(16);
    EXPECT_EQ(rec.state, 0);
    EXPECT_TRUE(rec.has("level:data/maps/1_1_SS.rux"));
    // Ending the show also clears the captions and the started script.
    EXPECT_STREQ(gSlideshowCaptions[0], "NULL");
    EXPECT_EQ(gSlideshowScriptStarted, nullptr);
}

TEST_F(SlideshowTest, WaitsPaceTheCommands) {
    start("wait 100\r\ntext1 later\r\n");
    drawSlideshow(0);  // wait = 98
    for (int t = 0; t < 97; t += 10) drawSlideshow(10);
    // 100 ms scale to 98. Nine frames of 10 ms leave 8, so the tenth still counts as waiting,
    // although it uses up the rest; the command runs one frame later.
    EXPECT_STREQ(gSlideshowCaptions[0], "NULL") << "8 ms of the wait were left at the last frame";
    drawSlideshow(10);
    EXPECT_STREQ(gSlideshowCaptions[0], "later");
    EXPECT_EQ(rec.state, 1);
}

TEST_F(SlideshowTest, TheOutroEndsInTheCreditsWithTheirTheme) {
    start("wait 0\r\n", "outro.txt");
    // The flag, not the file name, decides which ending follows, and it is the starter's job to
    // set it.
    gSlideshowIsOutro = 1;
    drawSlideshow(16);
    // The first frame ran the wait of 0, this one reaches the end of the script.
    drawSlideshow(16);
    EXPECT_EQ(rec.state, 9);
    EXPECT_TRUE(rec.has("music:data/Sounds/Music/Campy_credit_theme.mp3:loop:-1"));
    EXPECT_FALSE(rec.has("level:data/maps/1_1_SS.rux"));
}

TEST_F(SlideshowTest, ImagesCrossfade) {
    start("image data/Slideshow/a 0\r\nimage data/Slideshow/b 1000\r\nwait 5000\r\n");
    EXPECT_EQ(slideshowImageAlpha(), 255) << "no fade yet: nothing to divide by";
    drawSlideshow(16);  // a, shown at once
    rec.quads.clear();
    drawSlideshow(0);   // b over a, fading in over 987 ms
    ASSERT_EQ(rec.quads.size(), 1u) << "at the start of the fade the new image is not drawn";
    EXPECT_EQ(rec.quads[0].texture, rec.textureIds["data/Slideshow/a"]);
    // An image command does not hold the script back, so without this wait the next frame would
    // reach the end instead of showing the middle of the fade.
    drawSlideshow(0);  // the wait
    rec.quads.clear();
    drawSlideshow(493);
    ASSERT_EQ(rec.quads.size(), 2u);
    EXPECT_EQ(rec.quads[0].w, 320.0f);
    EXPECT_EQ(rec.quads[0].h, 256.0f);
    EXPECT_EQ(rec.quads[1].texture, rec.textureIds["data/Slideshow/b"]);
    // 493 of 987 ms have passed: 255 * 493 / 987 is about 127.
    EXPECT_NEAR(static_cast<int>(rec.quads[1].colour >> 24), 127, 1);
    // The first image is held once, as the one under the fade.
    EXPECT_EQ(rec.refs[rec.textureIds["data/Slideshow/a"]], 1);
}

TEST_F(SlideshowTest, CaptionsStackByWhichAreSet) {
    struct Case {
        const char *c1, *c2, *c3;
        std::vector<int> ys;
    };
    // Lines are 15 pixels apart. A lone caption sits at 214, the first two at 209 and 224, all
    // three at 199, 214 and 229. The first and third without the second keep their places of the
    // three-line layout, with the gap between them.
    const std::vector<Case> cases = {
        {"a", "NULL", "NULL", {214}},
        {"a", "b", "NULL", {209, 224}},
        {"a", "b", "c", {199, 214, 229}},
        {"NULL", "b", "NULL", {214}},
        {"a", "NULL", "c", {199, 229}},
        {"NULL", "NULL", "NULL", {}},
    };
    for (const Case& c : cases) {
        resetSlideshowState();
        start("wait 99999\r\n");
        // Takes up the long wait, so no command runs in the measured frame and the captions
        // written below stay as they are.
        drawSlideshow(0);
        std::strcpy(gSlideshowCaptions[0], c.c1);
        std::strcpy(gSlideshowCaptions[1], c.c2);
        std::strcpy(gSlideshowCaptions[2], c.c3);
        rec.texts.clear();
        drawSlideshow(1);
        std::vector<int> ys;
        for (const auto& t : rec.texts) {
            ys.push_back(t.y);
            EXPECT_EQ(t.x, 160 - 3);  // one letter, centred
        }
        EXPECT_EQ(ys, c.ys) << c.c1 << c.c2 << c.c3;
    }
}

TEST_F(SlideshowTest, PlaySkipsOnlyTheIntro) {
    start("wait 99999\r\n");
    drawSlideshow(0);
    EXPECT_TRUE(handleSlideshowButton(ButtonPlay));
    EXPECT_EQ(rec.state, 0);
    EXPECT_TRUE(rec.has("level:data/maps/1_1_SS.rux"));

    resetSlideshowState();
    // The level load of the first half must go, or the last check would find it.
    rec.events.clear();
    start("wait 99999\r\n", "outro.txt");
    gSlideshowIsOutro = 1;
    drawSlideshow(0);
    // The press is reported as handled although the outro plays on.
    EXPECT_TRUE(handleSlideshowButton(ButtonPlay));
    EXPECT_EQ(rec.state, 1);
    EXPECT_FALSE(rec.has("level:data/maps/1_1_SS.rux"));
}

TEST_F(SlideshowTest, TheMenuOpensOverTheSlideshowAndAStartReadsTheFileAgain) {
    start("text1 one\r\nwait 99999\r\n", "outro.txt");
    gSlideshowIsOutro = 1;
    drawSlideshow(0);
    // Two frames: one for the caption, one for the wait.
    drawSlideshow(0);
    EXPECT_TRUE(handleSlideshowButton(ButtonMenu));
    EXPECT_EQ(rec.state, 4);
    EXPECT_EQ(gMenuFromSlideshow, 1);
    releaseSlideshow();
    EXPECT_EQ(gSlideshowWaitMs, 0);
    // Other text under the same name shows that a start reads the file again rather than using the
    // script already in memory.
    rec.files[std::string(kFolder) + "outro.txt"] = "text1 two\r\nwait 99999\r\n";
    ASSERT_TRUE(startSlideshow("outro.txt"));
    EXPECT_EQ(gSlideshowIsOutro, 1) << "the starter's flag stays";
    EXPECT_EQ(gMenuFromSlideshow, 0);
    drawSlideshow(0);
    EXPECT_STREQ(gSlideshowCaptions[0], "two");
}

TEST_F(SlideshowTest, ComingBackWithoutTheMenuRunsTheScriptFromItsBeginning) {
    start("image data/Slideshow/a 0\r\nwait 99999\r\n");
    drawSlideshow(0);
    drawSlideshow(0);
    releaseSlideshow();  // a battery box came up
    EXPECT_EQ(gSlideshowImage, 0u);
    // No wait from before may hold back the first command.
    gSlideshowWaitMs = 0;
    drawSlideshow(0);
    EXPECT_EQ(gSlideshowImage, rec.textureIds["data/Slideshow/a"]);
}

TEST_F(SlideshowTest, AMissingScriptChangesNoState) {
    // Any state but 1 will do; a start that went ahead would show as a change.
    rec.state = 5;
    EXPECT_FALSE(startSlideshow("intro.txt"));
    EXPECT_FALSE(startSlideshow(nullptr));
    EXPECT_EQ(rec.state, 5);
}

}  // namespace

namespace {

TEST_F(SlideshowTest, TheSampleCardsIntroPlaysIntoTheFirstLevel) {
    // Opened in binary below, so the carriage returns reach the script reader on every platform.
    const std::string path = std::string(ZELQORIN_SAMPLE_CARD) + "/QLVR583716/data/Localized/English/intro.txt";
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses keep this from being parsed as the declaration of a function.
    const std::string script((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(script.empty());
    start(script);
    int frames = 0;
    // The limit of 1000 frames, 50 s of show, lets a script that does not end fail the test
    // instead of hanging it.
    for (; frames < 1000 && rec.state == 1; ++frames) drawSlideshow(50);
    EXPECT_EQ(rec.state, 0);
    EXPECT_TRUE(rec.has("level:data/maps/1_1_SS.rux"));
    EXPECT_TRUE(rec.has("sound:data/Sounds/SoundEffects/interface_accept.wav"));
    // Two waits of 3000 ms, each run a little short: about 5.9 s of 50 ms frames.
    EXPECT_NEAR(frames, 5922 / 50 + 10, 12);
}

}  // namespace
