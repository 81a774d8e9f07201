// The settings file beside every sample map ("data/maps/<name>.rux.prefs.txt") and the defaults of
// the empty start map ("data/Maps/default_prefs.txt"), as CRLF text like the rest of the card's
// keyword files. The colour and music lines must keep these exact spellings: the game reads their
// numbers only when the key word matches letter for letter.
#include <cstdio>
#include <string>

#include "tools/sample_card/sample_card.h"

namespace {

struct Light {
    int r, g, b;
};

struct WorldSettings {
    int groundTile;  // floor set of new tiles: the world's first floor set
    int waterLevel;  // steps; the sample levels' water floors sit below it
    Light indoorAmbient, indoorDiffuse, outdoorAmbient, outdoorDiffuse;
    int daylight;
    const char* music;
};

// Worlds 1 to 5, with the tile sets of tools/sample_card/levels/README.md.
constexpr WorldSettings kWorlds[5] = {
    {1, 80, {64, 64, 72}, {230, 230, 255}, {96, 96, 110}, {255, 255, 255}, 1, "sweatshop.mp3"},
    {4, 80, {60, 48, 72}, {220, 200, 255}, {90, 70, 100}, {255, 230, 210}, 1, "planet_x.mp3"},
    {6, 78, {40, 40, 56}, {180, 180, 220}, {48, 48, 72}, {170, 170, 210}, 0, "creepy_hollow.mp3"},
    {8, 80, {72, 56, 72}, {255, 230, 240}, {100, 90, 100}, {255, 250, 230}, 1, "blunderland.mp3"},
    {10, 76, {40, 56, 48}, {170, 220, 190}, {50, 70, 60}, {180, 230, 200}, 0, "temple.mp3"},
};

constexpr const char* kLevelNames[] = {"1_1_SS", "1_2_SS", "1_3_SS", "2_1_PX", "2_2_PX", "2_3_PX",
                                       "3_1_CH", "3_2_CH", "3_3_CH", "3_4_CH", "3_5_CH", "4_1_AB",
                                       "4_2_AB", "4_3_AB", "4_4_AB", "5_1_CT", "5_2_CT"};

std::string lightLine(const char* key, const Light& l) {
    char line[64];
    std::snprintf(line, sizeof line, "%s %d %d %d\n", key, l.r, l.g, l.b);
    return line;
}

std::string settingsText(const WorldSettings& w) {
    std::string text;
    text += "groundtile " + std::to_string(w.groundTile) + "\n";
    text += "groundlevel 100\n";
    text += "waterlevel " + std::to_string(w.waterLevel) + "\n";
    text += lightLine("IndoorAmbient", w.indoorAmbient);
    text += lightLine("IndoorDiffuse", w.indoorDiffuse);
    text += lightLine("OutdoorAmbient", w.outdoorAmbient);
    text += lightLine("OutdoorDiffuse", w.outdoorDiffuse);
    text += "Daylight " + std::to_string(w.daylight) + "\n";
    text += std::string("Music ") + w.music + "\n";
    return text;
}

}  // namespace

SAMPLE_CARD_PART("level settings", 55) {
    for (const char* name : kLevelNames) {
        const int world = name[0] - '0';
        ctx.card.writeCrlfText(std::string("data/maps/") + name + ".rux.prefs.txt", settingsText(kWorlds[world - 1]));
    }
    // The empty start map: the first world's look.
    // One folder on the card: the game spells it "data/Maps" here and "data/maps" elsewhere.
    ctx.card.writeCrlfText("data/maps/default_prefs.txt", settingsText(kWorlds[0]));
}
