// What the sample card shows a player at a desktop: the spell book's texts in each of the five
// languages, and the pictures that stand for the shoot buttons in texts drawn as the keys that
// play them.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "engine/dds.h"

namespace {

const std::string kData = std::string(ZELQORIN_SAMPLE_CARD) + "/QLVR583716/data/";

std::vector<uint8_t> readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> crlfLines(const std::string& path) {
    const std::vector<uint8_t> bytes = readBytes(path);
    std::vector<std::string> lines;
    std::string line;
    for (uint8_t b : bytes) {
        if (b == '\n') {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            lines.push_back(line);
            line.clear();
        } else {
            line += static_cast<char>(b);
        }
    }
    return lines;
}

TEST(SampleCardForAPlayer, EveryLanguageHasItsOwnSpellNamesAndDescriptions) {
    const std::vector<std::string> english = crlfLines(kData + "Localized/English/spells.txt");
    ASSERT_EQ(english.size(), 60u);  // three lines for each of the 20 learnable spells
    for (const char* language : {"French", "German", "Spanish", "Italian"}) {
        SCOPED_TRACE(language);
        const std::vector<std::string> lines = crlfLines(kData + "Localized/" + language + "/spells.txt");
        ASSERT_EQ(lines.size(), english.size());
        for (size_t i = 0; i < lines.size(); ++i) {
            EXPECT_FALSE(lines[i].empty()) << "line " << i + 1;
            EXPECT_NE(lines[i], english[i]) << "line " << i + 1 << " is still the English";
        }
    }
}

// The four pictures are key caps (mostly the light face, a dark legend on it), not the
// device's round dark pads with an arrow, and no two are alike.
TEST(SampleCardForAPlayer, TheShootButtonPicturesAreDesktopKeyCaps) {
    std::set<std::vector<uint8_t>> seen;
    for (const char* side : {"down", "up", "left", "right"}) {  // Enter, Ctrl, Shift, Space
        SCOPED_TRACE(side);
        const std::vector<uint8_t> file = readBytes(kData + "textures/ui/pvl_arrow_" + side + ".dds");
        ASSERT_GE(file.size(), kDdsFileHeaderBytes);
        DdsImage header;
        ASSERT_EQ(parseDdsHeader(file.data(), file.size(), header), DdsStatus::Ok);
        ASSERT_EQ(header.glFormat, kGlUnsignedShort4444);
        const size_t pixels = static_cast<size_t>(header.width) * header.height;
        ASSERT_GE(file.size(), kDdsFileHeaderBytes + 2 * pixels);
        int light = 0, dark = 0;
        for (size_t i = 0; i < pixels; ++i) {
            const uint16_t w = static_cast<uint16_t>(file[kDdsFileHeaderBytes + 2 * i] |
                                                     file[kDdsFileHeaderBytes + 2 * i + 1] << 8);
            if ((w >> 12) == 0) continue;  // clear
            const int luminance = (((w >> 8) & 15) * 30 + ((w >> 4) & 15) * 59 + (w & 15) * 11) * 17 / 100;
            light += luminance > 180;
            dark += luminance < 60;
        }
        EXPECT_GT(light, static_cast<int>(pixels) * 35 / 100);
        EXPECT_GT(dark, 10);
        EXPECT_TRUE(seen.insert(file).second) << "the same picture as another button's";
    }
}

}  // namespace
