#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/keyword_text.h"

namespace {

TEST(KeywordText, FindsKeysAsTheGameDoes) {
    struct Case {
        const char* text;
        const char* key;
        size_t valueAt;  // getKeyValue's answer
    };
    const Case cases[] = {
        {"mass 5", "mass", 5},                     // at the very start
        {"x\r\nMASS 5", "mass", 8},                // any case
        {"xmass 5", "mass", kKeyNotFound},         // after a letter: part of another word
        {"xmass 1\r\nmass 2", "mass", 14},         // the search goes on past it
        {"_mass 5", "mass", 6},                    // after an underscore it is a key
        {"9mass 5", "mass", 6},                    // and after a digit
        {"mass\t5", "mass", kKeyNotFound},         // only a blank ends a key
        {"massive 5", "mass", kKeyNotFound},       // the blank is part of the pattern
        {"height 3", "height ", 7},                // no second blank for a key that ends in one
        {"mass ", "mass", 5},                      // a value at the very end is empty
        {"", "mass", kKeyNotFound},
        {"bob frequency 2", "bob frequency", 14},  // keys may hold blanks
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(getKeyValue(c.key, c.text), c.valueAt);
    }
    // A presence key has no word rule and no blank: it is found anywhere.
    EXPECT_EQ(findKeyword("texture LIGHTEDfoo", "lighted"), 8u);
    EXPECT_EQ(findKeyword("", "x"), kKeyNotFound);
    // Only A to Z fold: bytes above 127 compare as they are.
    EXPECT_EQ(findKeyword("\xC9t\xE9", "\xE9"), 2u);
    EXPECT_EQ(findKeyword("\xC9", "\xE9"), kKeyNotFound);
}

// The search jumps between candidates of either case: every text of a small alphabet (where
// the two cases of the first letter interleave and near-matches overlap) gives the first match a
// plain character-by-character search gives.
TEST(KeywordText, FindsTheFirstMatchWhereverTheCasesInterleave) {
    auto plain = [](std::string_view text, std::string_view key) {
        auto low = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; };
        for (size_t i = 0; i + key.size() <= text.size(); ++i) {
            size_t j = 0;
            while (j < key.size() && low(text[i + j]) == low(key[j])) ++j;
            if (j == key.size()) return i;
        }
        return kKeyNotFound;
    };
    const char alphabet[] = {'a', 'A', 'b', 'B', ' '};
    uint32_t seed = 1;
    for (int n = 0; n < 20000; ++n) {
        std::string text, key;
        seed = seed * 1103515245u + 12345u;
        const size_t length = seed >> 16 & 15, keyLength = 1 + (seed >> 24 & 3);
        for (size_t i = 0; i < length + keyLength; ++i) {
            seed = seed * 1103515245u + 12345u;
            (i < length ? text : key) += alphabet[(seed >> 16) % 5];
        }
        ASSERT_EQ(findKeyword(text, key), plain(text, key)) << '"' << text << "\" \"" << key << '"';
    }
}

TEST(KeywordText, NumbersReadLikeAtofAndStoreInTheFieldWidth) {
    struct Case {
        const char* value;
        int32_t asInt;
        uint8_t asU8;
        int16_t asS16;
        int32_t fixedRaw;
    };
    const Case cases[] = {
        {"3.99", 3, 3, 3, fixedFromFloat(3.99f).raw},
        {"-3.99", -3, 253, -3, fixedFromFloat(-3.99f).raw},  // toward zero, then wrapped
        {"300", 300, 44, 300, 300 << 16},
        {"70000", 70000, 112, 4464, INT32_MAX},              // Fixed saturates at 32768
        {"1e10", INT32_MAX, 255, -1, INT32_MAX},             // saturated before the wrap
        {"-1e10", INT32_MIN, 0, 0, INT32_MIN},
        {"1e400", INT32_MAX, 255, -1, INT32_MAX},            // beyond a double too
        {"nan", 0, 0, 0, INT32_MAX},
        {"abc", 0, 0, 0, 0},                                 // garbage reads as 0
        {"\r\n7", 7, 7, 7, 7 << 16},                         // atof skips line ends as well
        {"0x10", 16, 16, 16, 16 << 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        const std::string text = std::string("k ") + c.value;
        int32_t i = -99;
        uint8_t u8 = 99;
        int16_t s16 = 99;
        Fixed f = Fixed::fromRaw(99);
        ASSERT_TRUE(readIntKey(i, "k", text));
        readIntKey(u8, "k", text);
        readIntKey(s16, "k", text);
        readFixedKey(f, "k", text);
        EXPECT_EQ(i, c.asInt);
        EXPECT_EQ(u8, c.asU8);
        EXPECT_EQ(s16, c.asS16);
        EXPECT_EQ(f.raw, c.fixedRaw);
    }
    int32_t untouched = 5;
    EXPECT_FALSE(readIntKey(untouched, "k", "other 1"));
    EXPECT_EQ(untouched, 5);
}

TEST(KeywordText, StringValuesEndAtTheLineAndStayInTheirBuffer) {
    struct Case {
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {"missile data/a.txt\r\nnext 1", "data/a.txt"},
        {"missile data/a.txt\nnext 1", "data/a.txt"},  // a bare LF keeps the last character
        {"missile data/a.txt", "data/a.txt"},          // up to the end of the text
        {"missile \r\nnext 1", ""},
        {"missile \n", ""},
        {"missile  two words \r\n", " two words "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        char buffer[256] = "unchanged";
        ASSERT_TRUE(readStringKey(buffer, "missile", c.text));
        EXPECT_STREQ(buffer, c.expected);
    }
    char buffer[256] = "unchanged";
    EXPECT_FALSE(readStringKey(buffer, "missile", "nothing here"));
    EXPECT_STREQ(buffer, "unchanged");

    const std::string longValue(600, 'v');
    readStringKey(buffer, "missile", "missile " + longValue);
    EXPECT_EQ(std::strlen(buffer), kKeyStringMax);
    char small[8];
    readStringKey(small, "missile", "missile " + longValue);
    EXPECT_STREQ(small, "vvvvvvv");
}

std::vector<std::unique_ptr<char[]>> gBlocks;
void* testBlock(size_t size) {
    gBlocks.push_back(std::make_unique<char[]>(size));
    return gBlocks.back().get();
}

TEST(KeywordText, ArenaStringsNeverOutgrowTheirBlock) {
    setKeywordStringAllocator(testBlock);
    char* field = nullptr;
    EXPECT_FALSE(readArenaString(field, "hitSound", "nothing"));
    EXPECT_EQ(field, nullptr);
    ASSERT_TRUE(readArenaString(field, "hitSound", "hitSound ouch\r\n"));
    EXPECT_STREQ(field, "ouch");
    char* first = field;
    readArenaString(field, "hitSound", "hitSound ow\r\n");
    EXPECT_EQ(field, first);  // a shorter string reuses the block
    EXPECT_STREQ(field, "ow");
    readArenaString(field, "hitSound", "hitSound a_much_longer_sound\r\n");
    EXPECT_NE(field, first);  // a longer one gets a block of its own
    EXPECT_STREQ(field, "a_much_longer_sound");
    EXPECT_EQ(gBlocks.size(), 2u);
    setKeywordStringAllocator(nullptr);
    gBlocks.clear();
}

TEST(KeywordText, ColoursNeedThreeNumbers) {
    RgbaColor c{1, 2, 3, 4};
    EXPECT_TRUE(readColourKey(c, "light_color", "light_color 255 128 7\r\n"));
    EXPECT_EQ(c, (RgbaColor{255, 128, 7, 255}));
    EXPECT_FALSE(readColourKey(c, "light_color", "light_color 9 9\r\n"));
    EXPECT_EQ(c, (RgbaColor{255, 128, 7, 255}));  // a short colour keeps what it had
    EXPECT_TRUE(readColourKey(c, "light_color", "light_color 256 -1 99999999999999999999"));
    EXPECT_EQ(c.r, 0);
    EXPECT_EQ(c.g, 255);
}

}  // namespace
