// Glyph rasterising for the screen text: fonts of a pixel height drawn monochrome into an
// 8-bit coverage bitmap. The real one is FreeType with Liberation Sans (metric-compatible with the
// face the game asks for); tests install a fake with known glyphs.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

struct TextFontParams {
    int pixelHeight = 13;  // em height in pixels
    bool bold = false;
    bool italic = false;
    bool underline = false;
};

// Rows top-down, one byte a pixel: 0 is background, anything else is text.
struct CoverageBitmap {
    uint8_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    uint8_t& at(int x, int y) { return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)]; }
};

class TextFont {
public:
    virtual ~TextFont() = default;
    // Sum of the glyphs' whole-pixel advances, no kerning.
    virtual int advance(std::u16string_view text) = 0;
    // Ascent plus descent in pixels: the height of a line's cell.
    virtual int lineHeight() = 0;
    // Draws text with its cell's top-left corner at (x, y) (y down), clipped to the bitmap;
    // lit pixels become 255, the rest are left as they are.
    virtual void render(std::u16string_view text, int x, int y, CoverageBitmap& target) = 0;
};

class TextRasterizer {
public:
    virtual ~TextRasterizer() = default;
    // A font that cannot be opened is a broken installation: fatal, with the file named.
    virtual std::unique_ptr<TextFont> createFont(const TextFontParams& params) = 0;
};

TextRasterizer& textRasterizer();             // the one in use
void setTextRasterizer(TextRasterizer* r);    // nullptr restores FreeType

// The game's 8-bit texts are Windows-1252. Its five unassigned bytes map to the C1 controls of
// the same value, as the system's own conversion did.
char16_t windows1252ToUnicode(uint8_t byte);
