#include "engine/overlay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/text_rasterizer.h"
#include "tests/support/fake_text_rasterizer.h"

namespace {

// Widths from the real screen font, measured the way the text layer does: one glyph advance after another.
class MeasureTextWidthTest : public ::testing::Test {
protected:
    ScopedTextRasterizer scope{nullptr};
    std::unique_ptr<TextRenderer> renderer{createTextRenderer()};
    std::unique_ptr<TextFont> font = textRasterizer().createFont(TextFontParams{13, false, false, false});

    int advances(std::u16string_view text) {
        int width = 0;
        for (char16_t ch : text) width += font->advance(std::u16string_view(&ch, 1));
        return width;
    }
};

TEST_F(MeasureTextWidthTest, IsTheSumOfTheFontsAdvances) {
    struct Case {
        const char* text;
        std::u16string unicode;
    };
    const std::vector<Case> cases = {
        {"Continue Game", u"Continue Game"},
        {"AVATAR Wave", u"AVATAR Wave"},         // pairs a kerning font would tighten
        {"Fran\xe7" "ais", u"Fran\u00E7ais"},    // 8-bit texts are Windows-1252
        {"\x80 \x93ok\x94", u"\u20AC \u201Cok\u201D"},
        {"Press _ to go <>", u"Press _ to go <>"},  // pictures measure as the characters they are
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(measureTextWidth(renderer.get(), c.text), advances(c.unicode));
    }
    // Liberation Sans has Arial's metrics: the menu line the layouts were made for.
    EXPECT_EQ(measureTextWidth(renderer.get(), "Continue Game"), 90);
}

TEST_F(MeasureTextWidthTest, NothingMeasuresZeroAndOverlongTextsAreCut) {
    EXPECT_EQ(measureTextWidth(renderer.get(), ""), 0);
    EXPECT_EQ(measureTextWidth(renderer.get(), nullptr), 0);
    EXPECT_EQ(measureTextWidth(nullptr, "text"), 0);
    // The work buffer holds 1023 characters; the rest of a longer text is left out.
    const std::string longText(1500, 'i');
    EXPECT_EQ(measureTextWidth(renderer.get(), longText.c_str()), advances(std::u16string(1023, u'i')));
    EXPECT_EQ(renderer->buffer[1023], u'\0');
}

TEST(TextRenderer, StartsWithoutOffset) {
    std::unique_ptr<TextRenderer> renderer(createTextRenderer());
    EXPECT_EQ(renderer->offsetX, 0);
}

TEST(TextPulseAlpha, SwingsBetween105And255) {
    // The phase is ms x 0.002 rad, so the sine peaks near 786 ms and bottoms out near 2357 ms.
    const std::vector<std::pair<uint32_t, int>> cases = {{0, 180}, {786, 255}, {1571, 180}, {2357, 105}, {3143, 180}};
    for (const auto& [tick, alpha] : cases) EXPECT_NEAR(textPulseAlpha(tick), alpha, 1) << tick << " ms";
    int lowest = 255, highest = 0;
    for (uint32_t t = 0; t < 70000; ++t) {
        lowest = std::min(lowest, textPulseAlpha(t));
        highest = std::max(highest, textPulseAlpha(t));
    }
    EXPECT_EQ(lowest, 105);
    EXPECT_EQ(highest, 255);  // never above, also across the 65.5 s wrap of the phase
}

}  // namespace
