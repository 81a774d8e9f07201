/*
 * Checks how a backlight level becomes the number kept in the registry file and how such a number
 * is read back. The tests come from both sides: they set a level and look at the raw value, or
 * plant a raw value and ask for the level. The fixture points the settings at a temporary folder
 * for the length of a test.
 */
#include "ui/device_settings.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/registry_file.h"
#include "platform/user_files.h"
#include "tools/writers/card_writer.h"

namespace {

class SettingsTest : public ::testing::Test {
protected:
    // home is already built when this body runs, and it is still there when the destructor body
    // takes the folder setting back.
    SettingsTest() { setSettingsFolderForTests(home.root() / "config" / "zelqorin"); }
    ~SettingsTest() override { setSettingsFolderForTests({}); }

    // Goes round setBacklightLevel, so that values it would not write, such as 900, can be
    // planted.
    static void storeOnLevel(uint32_t value) { writeRegistryDword("ControlPanel\\Backlight", "OnLevel", value); }
    static uint32_t storedOnLevel() {
        uint32_t value = 0;
        EXPECT_TRUE(readRegistryDword("ControlPanel\\Backlight", "OnLevel", value));
        return value;
    }

    TempCard home{false};
};

TEST_F(SettingsTest, BacklightLevelIsStoredAsTenTimesPlusOne) {
    const std::vector<std::pair<int, uint32_t>> cases = {{0, 1}, {1, 11}, {2, 21}, {3, 31}};
    for (const auto& [level, stored] : cases) {
        setBacklightLevel(level);
        EXPECT_EQ(storedOnLevel(), stored) << level;
        EXPECT_EQ(getBacklightLevel(), level);
    }
}

TEST_F(SettingsTest, StoredValuesReadAsLevels) {
    EXPECT_EQ(getBacklightLevel(), 3) << "nothing stored yet: the device's factory level, the brightest";
    // The levels follow (stored - 1) / 10, limited to 0 to 3: 10 gives 0, 11 gives 1, 900 would
    // give 89 and reads as 3. A stored 0 must not wrap below zero and come out as the brightest.
    const std::vector<std::pair<uint32_t, int>> cases = {
        {0, 0}, {1, 0}, {10, 0}, {11, 1}, {21, 2}, {31, 3}, {35, 3}, {900, 3}, {0xFFFFFFFFu, 3},
    };
    for (const auto& [stored, level] : cases) {
        storeOnLevel(stored);
        EXPECT_EQ(getBacklightLevel(), level) << stored;
    }
}

TEST_F(SettingsTest, RegistryKeepsOtherValuesAndSurvivesDamage) {
    writeRegistryDword("Other\\Key", "Value", 7);
    setBacklightLevel(2);
    setBacklightLevel(3);
    uint32_t other = 0;
    EXPECT_TRUE(readRegistryDword("Other\\Key", "Value", other));
    EXPECT_EQ(other, 7u);
    EXPECT_EQ(storedOnLevel(), 31u);
    // A hand-edited file with a broken line reads the value as absent and is mended by a write.
    std::ofstream(settingsFolder() / "registry.txt") << "ControlPanel\\Backlight\\OnLevel=lots\ngarbage\n";
    // The stream was a temporary, closed at the end of its statement, so the damaged text is
    // already on disk here.
    EXPECT_EQ(getBacklightLevel(), 3) << "as if nothing were stored";
    setBacklightLevel(1);
    EXPECT_EQ(getBacklightLevel(), 1);
}

}  // namespace
