/*
 * Strings are drawn through a rasterizer and the lit pixels gathered as screen points in a global
 * list, which successive strings extend. Most of the checks use a fake with fixed-size cells, so
 * counts and edges can be worked out exactly; one test runs without it and checks bounds instead.
 * The font is made on first use and kept, so a test that varies size or style must reset the text
 * state first. The byte-to-Unicode table is checked separately at the end.
 */
#include "engine/truetype_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/fake_text_rasterizer.h"

namespace {

// Copies just the first gTextPointCount elements; what lies beyond them is not part of the current
// text.
std::vector<TextPoint> collectedPoints() { return {gTextPoints, gTextPoints + gTextPointCount}; }

// The extremes start inverted so that the first point sets all four. With no points they stay
// inverted and mean nothing, so check count before them.
struct TextPointBounds {
    int count = 0, minX = 1 << 30, maxX = -(1 << 30), minY = 1 << 30, maxY = -(1 << 30);
};

TextPointBounds boundsOf(const std::vector<TextPoint>& points) {
    TextPointBounds b;
    for (const TextPoint& p : points) {
        ++b.count;
        b.minX = std::min<int>(b.minX, p.x);
        b.maxX = std::max<int>(b.maxX, p.x);
        b.minY = std::min<int>(b.minY, p.y);
        b.maxY = std::max<int>(b.maxY, p.y);
    }
    return b;
}

class TrueTypeTextTest : public ::testing::Test {
protected:
    FakeTextRasterizer fake;  // 4-pixel cells, 15 rows: a line's rectangle is 16 rows high
    // Declared after the fake because it holds its address; being destroyed first, it lets go
    // before the fake is gone.
    ScopedTextRasterizer scope{&fake};
    void collect(int x, int y, const std::u16string& text) { trueTypeString("Arial", 10, 0, x, y, text.c_str()); }
};

TEST_F(TrueTypeTextTest, LitPixelsBecomePointsTurnedOverInsideTheLineRectangle) {
    struct Case {
        const char* name;
        int x, y;
        std::u16string text;
        TextPointBounds expected;
    };
    // Window y of bitmap row g is 2y + 16 - g: the first text row at y + 16, the last lit one at y + 2.
    const std::vector<Case> cases = {
        {"one pixel", 10, 100, u".", {1, 10, 10, 116, 116}},
        {"second cell", 10, 100, u" .", {1, 14, 14, 116, 116}},
        {"full cell", 10, 100, u"#", {60, 10, 13, 102, 116}},
        {"left of the window is cut at column 0", -2, 100, u"#", {30, 0, 1, 102, 116}},
        {"column 319 and beyond are never lit", 317, 100, u"#", {30, 317, 318, 102, 116}},
        {"rows from 238 down are never scanned", 50, 230, u"#", {32, 50, 53, 239, 246}},
        // A line entering at the bottom of the screen: its visible rows keep their places.
        {"rectangle above the bitmap", 50, -5, u"#", {48, 50, 53, 0, 11}},
        {"rectangle far above the bitmap", 50, -20, u"#", {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Strings add to the list, so without this each case would also count the points of those
        // before it.
        gTextPointCount = 0;
        collect(c.x, c.y, c.text);
        const TextPointBounds got = boundsOf(collectedPoints());
        EXPECT_EQ(got.count, c.expected.count);
        if (c.expected.count == 0) continue;
        EXPECT_EQ(got.minX, c.expected.minX);
        EXPECT_EQ(got.maxX, c.expected.maxX);
        EXPECT_EQ(got.minY, c.expected.minY);
        EXPECT_EQ(got.maxY, c.expected.maxY);
    }
}

TEST_F(TrueTypeTextTest, AColumnKeepsItsRowsInOrderTopToBottom) {
    collect(20, 50, u"|");
    const std::vector<TextPoint> points = collectedPoints();
    // Stops the test here on a wrong count, since the loop's expectations assume one point per
    // text row: y runs from 66 down to 52.
    ASSERT_EQ(points.size(), 15u);
    for (size_t i = 0; i < points.size(); ++i) {
        EXPECT_EQ(points[i].x, 20);
        EXPECT_EQ(points[i].y, 66 - static_cast<int>(i));  // text row 0 highest
    }
}

TEST_F(TrueTypeTextTest, NothingToDrawLeavesNothingPending) {
    trueTypeString("Arial", 10, 0, 5, 5, u"");
    trueTypeString("Arial", 10, 0, 5, 5, nullptr);
    trueTypeString(nullptr, 10, 0, 5, 5, u"#");
    EXPECT_EQ(gTextPending, 0);
    EXPECT_EQ(gTextPointCount, 0);
    EXPECT_EQ(trueTypeLength("Arial", 10, 0, u""), 0);
    EXPECT_EQ(trueTypeLength("Arial", 10, 0, nullptr), 0);
    EXPECT_EQ(trueTypeLength(nullptr, 10, 0, u"##"), 0);
    // Two 4-pixel cells. This shows that the zeros above come from the missing text or name, and
    // that those calls don't prevent a later valid one.
    EXPECT_EQ(trueTypeLength("Arial", 10, 0, u"##"), 8);
}

TEST_F(TrueTypeTextTest, StringsBeforeOneFlushAddUp) {
    collect(0, 10, u".");
    collect(100, 10, u"..");
    // A flag, not a count: it is still 1 after two strings.
    EXPECT_EQ(gTextPending, 1);
    EXPECT_EQ(gTextPointCount, 3);
    // Each string is rendered alone: the first one's pixels are not scanned again.
    EXPECT_EQ(gTextPoints[1].x, 100);
    // One cell to the right of the string's start at 100.
    EXPECT_EQ(gTextPoints[2].x, 104);
}

TEST_F(TrueTypeTextTest, ThePointListStopsAtItsCapacity) {
    const std::u16string wide(80, u'#');  // 319 columns x 15 rows = 4785 points a line
    // Four lines would make 4 x 4785 = 19140 points, more than the list takes.
    for (int line = 0; line < 4; ++line) collect(0, 20 + 20 * line, wide);
    EXPECT_EQ(gTextPointCount, kMaxTextPoints);
    // The first lines are kept whole; only the excess of the last is dropped.
    EXPECT_EQ(gTextPoints[0].x, 0);
    EXPECT_EQ(gTextPoints[0].y, 36);
    // The second line starts right after the first one's 4785 points; drawn at y = 40, its top row
    // is 40 + 16 = 56.
    EXPECT_EQ(gTextPoints[4785].y, 56);
}

TEST_F(TrueTypeTextTest, TheFirstCallMakesTheOnlyFont) {
    struct Case {
        int pointSize, style;
        TextFontParams expected;
    };
    // The expected heights are the point size times 4/3, cut to a whole number: 10 gives 13, 8
    // gives 10. Style is a bit mask, so 7 turns on all three flags.
    const std::vector<Case> cases = {
        {10, 0, {13, false, false, false}},
        {10, 2, {13, true, false, false}},
        {10, 1, {13, false, true, false}},
        {9, 4, {12, false, false, true}},
        {8, 7, {10, true, true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pointSize << " pt, style " << c.style);
        // Without the reset the font of the previous case would be kept and nothing new created.
        resetTrueTypeText();
        fake.created.clear();
        EXPECT_EQ(trueTypeLength("Arial", c.pointSize, c.style, u"#"), 4);
        trueTypeString("Arial", 20, 0, 0, 0, u"#");  // later arguments do not matter
        ASSERT_EQ(fake.created.size(), 1u);
        EXPECT_EQ(fake.created[0].pixelHeight, c.expected.pixelHeight);
        EXPECT_EQ(fake.created[0].bold, c.expected.bold);
        EXPECT_EQ(fake.created[0].italic, c.expected.italic);
        EXPECT_EQ(fake.created[0].underline, c.expected.underline);
    }
}

TEST(TrueTypeTextRealFont, ALineLightsOnlyInsideItsRectangle) {
    ScopedTextRasterizer scope(nullptr);
    // Glyph widths depend on the font in use, so the measured width serves as the right-hand limit
    // below.
    const int cx = trueTypeLength("Arial", 10, 0, u"Hi");
    ASSERT_GT(cx, 0);
    // Screen position (6, 12): the overlay passes 230 - 12 as the top.
    trueTypeString("Arial", 10, 0, 6, 218, u"Hi");
    const TextPointBounds b = boundsOf(collectedPoints());
    // Must come before the bounds checks: with no points the inverted extremes would satisfy all
    // of them.
    ASSERT_GT(b.count, 20);
    EXPECT_GE(b.minX, 6);
    EXPECT_LT(b.maxX, 6 + cx);
    // The string is drawn at y = 218, so its 16 rows span 219 to 234.
    EXPECT_GE(b.minY, 219);
    EXPECT_LE(b.maxY, 234);
    // Monochrome: a capital's stem is a solid run of rows in one column.
    const std::vector<TextPoint> points = collectedPoints();
    // The leftmost lit column belongs to the left stem of the H.
    const auto inStem = std::count_if(points.begin(), points.end(), [&](TextPoint p) { return p.x == b.minX; });
    EXPECT_GE(inStem, 8);
}

TEST(Windows1252, HighBytesMapToTheirCharacters) {
    // Windows-1252 departs from Latin-1 between 0x80 and 0x9F. The unassigned 0x81 and 0x9D keep
    // their own value, as do 0x41 and the bytes from 0xA0 up.
    const std::vector<std::pair<uint8_t, char16_t>> cases = {
        {0x41, u'A'},    {0x80, u'\u20AC'}, {0x85, u'\u2026'}, {0x8A, u'\u0160'}, {0x92, u'\u2019'},
        {0x9F, u'\u0178'}, {0x81, u'\u0081'}, {0x9D, u'\u009D'}, {0xA0, u'\u00A0'}, {0xE7, u'\u00E7'},
        {0xFF, u'\u00FF'},
    };
    // The cast makes a failure print the byte as a number instead of a raw character.
    for (const auto& [byte, expected] : cases) EXPECT_EQ(windows1252ToUnicode(byte), expected) << int(byte);
}

}  // namespace
