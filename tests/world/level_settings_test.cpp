/*
 * Checks that a level's settings text moves exactly the globals it names and leaves the rest
 * alone. The table test runs texts through applyLevelSettings and compares the globals with an
 * earlier snapshot edited into the expected result. The card test goes through readLevelSettings
 * with a missing file, two files in a row and an overlong one. The results are global state, so
 * setBaseline must come before the first snapshot.
 */
#include "world/level_settings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/globals.h"
#include "tests/support/card_root.h"
#include "world/world.h"

namespace {

// Every global the settings write, so a case checks that nothing else moved.
struct Settings {
    // current() fills these by position, so their order must match its initializer list; swapping
    // two int32_t fields would still compile and put values under the wrong names.
    int32_t groundTile, groundLevel, waterLevel, daylight;
    Fixed waterZ;
    Fixed indoorAmbient[3], indoorDiffuse[3], outdoorAmbient[3], outdoorDiffuse[3];
    std::string music;

    static Settings current() {
        Settings s{gGroundTile, gGroundLevel, gWaterLevel, gDaylight, gWaterZ, {}, {}, {}, {}, gLevelMusic};
        // An array cannot be initialized from another array, so the colours start zeroed and are
        // copied here.
        std::memcpy(s.indoorAmbient, gIndoorAmbient, sizeof s.indoorAmbient);
        std::memcpy(s.indoorDiffuse, gIndoorDiffuse, sizeof s.indoorDiffuse);
        std::memcpy(s.outdoorAmbient, gOutdoorAmbient, sizeof s.outdoorAmbient);
        std::memcpy(s.outdoorDiffuse, gOutdoorDiffuse, sizeof s.outdoorDiffuse);
        return s;
    }
    // Compares every member, the arrays element by element and the music by its characters, so a
    // new setting is watched only once it has a field here.
    bool operator==(const Settings&) const = default;
};

// Every number set here is nonzero, so a case that writes 0, such as Daylight 0, shows up as a
// change.
void setBaseline() {
    resetGameGlobals();
    gGroundTile = 4;
    gGroundLevel = 100;
    gWaterLevel = 50;
    gWaterZ = 3.0_fx;
    gDaylight = 1;
    for (int i = 0; i < 3; ++i) {
        gIndoorAmbient[i] = gIndoorDiffuse[i] = gOutdoorAmbient[i] = gOutdoorDiffuse[i] = 0.25_fx;
    }
    std::strcpy(gLevelMusic, "before.mp3");
}

// The expected values are compared exactly, so this has to round as the settings reader does; 51
// gives 51 / 255 = 0.2.
Fixed channel(int v) { return fixedFromFloat(static_cast<float>(v) / 255.0f); }

}  // namespace

TEST(LevelSettings, KeysAreFoundAndReadAsTheGameReadsThem) {
    struct Case {
        const char* name;
        std::string text;
        std::function<void(Settings&)> expect;  // applied to the baseline
    };
    // With its terminating zero the first name takes 32 bytes and the second 33, which puts them
    // on either side of the accepted length.
    const std::string music31(31, 'm'), music32(32, 'm');
    // groundlevel is read in any letter case, but a colour's numbers are read only when its word
    // is spelled as in IndoorAmbient. A colour is taken whole or not at all: 255 x 0 leaves even
    // the first channel alone.
    const std::vector<Case> cases = {
        {"number key", "groundlevel 120", [](Settings& s) { s.groundLevel = 120; }},
        {"any letter case", "x\r\nGROUNDLEVEL 120\r\n", [](Settings& s) { s.groundLevel = 120; }},
        {"after a letter it is another word", "undergroundlevel 120", [](Settings&) {}},
        {"and the search goes on past it", "undergroundlevel 7 groundlevel 9", [](Settings& s) { s.groundLevel = 9; }},
        {"no blank before the number", "groundlevel120", [](Settings&) {}},
        {"the first occurrence counts", "groundlevel 5\ngroundlevel 6", [](Settings& s) { s.groundLevel = 5; }},
        {"fractions truncate", "groundtile 3.9 groundlevel -5.5", [](Settings& s) { s.groundTile = 3; s.groundLevel = -5; }},
        {"value on the next line", "groundtile \r\n  7", [](Settings& s) { s.groundTile = 7; }},
        {"water 80 is 6.2", "waterlevel 80", [](Settings& s) { s.waterLevel = 80; s.waterZ = 6.2_fx; }},
        {"water 0", "waterlevel 0", [](Settings& s) { s.waterLevel = 0; s.waterZ = -1.0_fx; }},
        {"water -999 keeps the water", "waterlevel -999", [](Settings&) {}},
        {"colour channels over 255", "IndoorAmbient 255 128 0",
         [](Settings& s) { s.indoorAmbient[0] = fixedOne; s.indoorAmbient[1] = channel(128); s.indoorAmbient[2] = fixedZero; }},
        {"above 255 is brighter than full", "OutdoorDiffuse 510 0 -255",
         [](Settings& s) { s.outdoorDiffuse[0] = 2.0_fx; s.outdoorDiffuse[1] = fixedZero; s.outdoorDiffuse[2] = -1.0_fx; }},
        {"all four colours", "OutdoorAmbient 0 0 0 IndoorDiffuse 51 51 51 OutdoorDiffuse 255 255 255",
         [](Settings& s) {
             // 0, 0.2 and 1 differ from each other and from the baseline 0.25, so numbers landing
             // in the wrong colour would fail.
             for (int i = 0; i < 3; ++i) {
                 s.outdoorAmbient[i] = fixedZero;
                 s.indoorDiffuse[i] = channel(51);
                 s.outdoorDiffuse[i] = fixedOne;
             }
         }},
        {"colour word in another case is found but not read", "indoorambient 255 255 255", [](Settings&) {}},
        {"a short colour line changes no channel", "IndoorAmbient 255 128", [](Settings&) {}},
        {"a colour line with a word in it", "IndoorAmbient 255 x 0", [](Settings&) {}},
        {"daylight", "Daylight 0", [](Settings& s) { s.daylight = 0; }},
        {"music word", "Music level2.mp3\r\n", [](Settings& s) { s.music = "level2.mp3"; }},
        {"music of 31 characters", "Music " + music31, [=](Settings& s) { s.music = music31; }},
        {"music of 32 characters is refused", "Music " + music32, [](Settings&) {}},
        {"music reaching out of its folder", "Music ../../save.txt", [](Settings&) {}},
        {"music in a folder under the music", "Music world1\\x.mp3", [](Settings& s) { s.music = "world1\\x.mp3"; }},
        {"music without a word", "Music   ", [](Settings&) {}},
        {"a whole file", "groundtile 2\r\ngroundlevel 90\r\nwaterlevel 70\r\nDaylight 1\r\nMusic a.mp3\r\n",
         [](Settings& s) {
             s.groundTile = 2;
             s.groundLevel = 90;
             s.waterLevel = 70;
             s.waterZ = waterZForLevel(70);
             s.music = "a.mp3";
         }},
        {"empty text", "", [](Settings&) {}},
    };
    for (const Case& c : cases) {
        setBaseline();
        // Must precede applyLevelSettings: taken later, it would already hold the result under
        // test.
        Settings expected = Settings::current();
        c.expect(expected);
        applyLevelSettings(c.text);
        EXPECT_TRUE(Settings::current() == expected) << c.name;
    }
}

TEST(LevelSettings, FilesOnTheCard) {
    CardRootFixture root;
    World world{};
    setBaseline();

    // A missing file changes nothing.
    const Settings before = Settings::current();
    EXPECT_FALSE(readLevelSettings(world, "data/maps/none.rux.prefs.txt"));
    EXPECT_TRUE(Settings::current() == before);

    // Values carry over: the second file names only the water.
    root.card().writeCrlfText("data/maps/a.rux.prefs.txt", "groundlevel 77\nwaterlevel 60\n");
    root.card().writeCrlfText("data/maps/b.rux.prefs.txt", "waterlevel 90\n");
    ASSERT_TRUE(readLevelSettings(world, "data/maps/a.rux.prefs.txt"));
    ASSERT_TRUE(readLevelSettings(world, "data/maps/b.rux.prefs.txt"));
    EXPECT_EQ(gGroundLevel, 77);
    EXPECT_EQ(gWaterLevel, 90);

    // Only the first 4,095 bytes are read: a key beyond them is not seen.
    std::string longText(kKeywordFileMax - 8, ' ');
    // The key starts eight bytes before kKeywordFileMax and groundlevel has eleven letters, so the
    // limit cuts the word itself, not just its number.
    longText += "groundlevel 33";
    root.card().writeText("data/Maps/default_prefs.txt", longText);
    ASSERT_TRUE(readLevelSettings(world, kDefaultLevelSettingsPath));
    EXPECT_EQ(gGroundLevel, 77);
    EXPECT_EQ(gOpenFiles, nullptr);
}
