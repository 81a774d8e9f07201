// A glyph rasteriser with known pictures, for tests of what the text layer does with lit pixels.
// Every character is kAdvance pixels wide and lineHeight rows high:
//   '#' lights its whole cell, '|' its first column, ' ' nothing, anything else its top-left pixel.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "engine/truetype_text.h"
#include "platform/text_rasterizer.h"

class FakeTextRasterizer : public TextRasterizer {
public:
    static constexpr int kAdvance = 4;
    int lineHeight = 15;
    std::vector<TextFontParams> created;  // every font asked for

    std::unique_ptr<TextFont> createFont(const TextFontParams& params) override {
        created.push_back(params);
        return std::make_unique<Font>(lineHeight);
    }

private:
    class Font : public TextFont {
    public:
        explicit Font(int height) : myHeight(height) {}
        int advance(std::u16string_view text) override { return kAdvance * static_cast<int>(text.size()); }
        int lineHeight() override { return myHeight; }
        void render(std::u16string_view text, int x, int y, CoverageBitmap& target) override {
            for (size_t i = 0; i < text.size(); ++i) {
                const int left = x + kAdvance * static_cast<int>(i);
                const char16_t ch = text[i];
                if (ch == u' ') continue;
                const int width = ch == u'#' ? kAdvance : 1;
                const int height = ch == u'#' || ch == u'|' ? myHeight : 1;
                for (int row = 0; row < height; ++row)
                    for (int col = 0; col < width; ++col) light(target, left + col, y + row);
            }
        }

    private:
        static void light(CoverageBitmap& target, int x, int y) {
            if (x >= 0 && x < target.width && y >= 0 && y < target.height) target.at(x, y) = 255;
        }
        int myHeight;
    };
};

// Installs a rasteriser for one test (nullptr: the real FreeType one) and drops the text layer's
// font before and after, so the font is built by the rasteriser in use.
class ScopedTextRasterizer {
public:
    explicit ScopedTextRasterizer(TextRasterizer* r) {
        resetTrueTypeText();
        setTextRasterizer(r);
    }
    ~ScopedTextRasterizer() {
        resetTrueTypeText();
        setTextRasterizer(nullptr);
    }
    ScopedTextRasterizer(const ScopedTextRasterizer&) = delete;
    ScopedTextRasterizer& operator=(const ScopedTextRasterizer&) = delete;
};
