#include "world/level_settings.h"

#include <cstring>
#include <limits>

#include "engine/globals.h"

int32_t gGroundTile = 0;
char gLevelMusic[kLevelMusicSize] = {};

namespace {

// The C locale's white space, which scanf's " %d" and "%s" skip.
constexpr bool isSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
constexpr bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The line's own key word, spelt exactly, at `at` (where the case-blind search found it).
bool startsWithExactly(std::string_view text, size_t at, std::string_view word) {
    return at != kKeyNotFound && text.substr(at, word.size()) == word;
}

// scanf's "%d": white space, an optional sign, at least one digit. Saturated at the 32-bit range
// where scanf would overflow.
bool scanInt(std::string_view text, size_t& i, int32_t& out) {
    while (i < text.size() && isSpace(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    if (i >= text.size() || !isDigit(text[i])) return false;
    int64_t value = 0;
    constexpr int64_t kLimit = int64_t{std::numeric_limits<int32_t>::max()} + 1;
    while (i < text.size() && isDigit(text[i])) {
        value = value * 10 + (text[i++] - '0');
        if (value > kLimit) value = kLimit;
    }
    if (negative) value = -value;
    if (value > std::numeric_limits<int32_t>::max()) value = std::numeric_limits<int32_t>::max();
    out = static_cast<int32_t>(value);
    return true;
}

// "<Word> %d ..." read from the place the key word was found. All numbers or nothing: a line
// that stops short must not leave some channels set and others as they were.
template <size_t N>
bool scanKeyLine(std::string_view text, std::string_view word, int32_t (&out)[N]) {
    const size_t at = findTextNoCase(text, word);
    if (!startsWithExactly(text, at, word)) return false;
    size_t i = at + word.size();
    int32_t values[N];
    for (int32_t& v : values)
        if (!scanInt(text, i, v)) return false;
    std::memcpy(out, values, sizeof values);
    return true;
}

// Colour channels are bytes over 255; larger values make brighter than full light, on purpose.
void readColourLine(std::string_view text, std::string_view word, Fixed (&colour)[3]) {
    int32_t rgb[3];
    if (!scanKeyLine(text, word, rgb)) return;
    for (int i = 0; i < 3; ++i) colour[i] = fixedFromFloat(static_cast<float>(rgb[i]) / 255.0f);
}

// The music word is put after "data\Sounds\Music\", and may name a file in a folder under it: a
// name that would not fit, or that climbs out of that folder with "..", is not taken.
void readMusicLine(std::string_view text) {
    constexpr std::string_view kWord = "Music";
    const size_t at = findTextNoCase(text, kWord);
    if (!startsWithExactly(text, at, kWord)) return;
    size_t i = at + kWord.size();
    while (i < text.size() && isSpace(text[i])) ++i;
    size_t end = i;
    while (end < text.size() && !isSpace(text[end])) ++end;
    const std::string_view name = text.substr(i, end - i);
    if (name.empty() || name.size() >= kLevelMusicSize) return;
    if (name.find("..") != std::string_view::npos) return;
    std::memcpy(gLevelMusic, name.data(), name.size());
    gLevelMusic[name.size()] = '\0';
}

}  // namespace

void applyLevelSettings(std::string_view text) {
    readIntKey(gGroundTile, "groundtile", text);
    readIntKey(gGroundLevel, "groundlevel", text);
    int32_t water = 0;
    if (readIntKey(water, "waterlevel", text) && water != kWaterLevelKeep) {
        gWaterLevel = water;
        gWaterZ = waterZForLevel(water);
    }
    readColourLine(text, "IndoorAmbient", gIndoorAmbient);
    readColourLine(text, "IndoorDiffuse", gIndoorDiffuse);
    readColourLine(text, "OutdoorAmbient", gOutdoorAmbient);
    readColourLine(text, "OutdoorDiffuse", gOutdoorDiffuse);
    int32_t daylight[1];
    if (scanKeyLine(text, "Daylight", daylight)) gDaylight = daylight[0];
    readMusicLine(text);
}

bool readLevelSettings(World&, const char* path) {
    KeywordFileText file;
    if (!path || !readKeywordFile(path, file)) return false;
    applyLevelSettings(file.view());
    return true;
}
