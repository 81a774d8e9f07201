/*
 * Draws text by rendering each character once through FreeType into a map of lit pixels, then
 * stamping those maps into the caller's bitmap. Creating a font picks a face file by style, opens
 * it on one shared library object and hands the face to the font, which closes it when destroyed.
 * Measuring and drawing go through the same glyph cache, so the measured width is exactly how far
 * the pen moves. An installed rasteriser takes precedence over the FreeType one.
 */
#include "platform/text_rasterizer.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdlib>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/exit_hook.h"

#ifndef ZELQORIN_FONT_DIR
#define ZELQORIN_FONT_DIR "/usr/share/fonts/truetype/liberation2"
#endif

char16_t windows1252ToUnicode(uint8_t byte) {
    // 0x80..0x9F; 0 marks the five unassigned bytes, which stay as they are.
    static constexpr char16_t kHighControls[32] = {
        0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
        0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
        0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
        0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
    };
    if (byte >= 0x80 && byte <= 0x9F && kHighControls[byte - 0x80] != 0) return kHighControls[byte - 0x80];
    return byte;
}

namespace {

std::string fontDirectory() {
    // A variable that is set but empty counts as unset, so the built-in folder is used.
    if (const char* dir = std::getenv("ZELQORIN_FONT_DIR"); dir != nullptr && *dir != '\0') return dir;
    return ZELQORIN_FONT_DIR;
}

FT_Library freeTypeLibrary() {
    static FT_Library library = [] {
        FT_Library lib = nullptr;
        if (FT_Error err = FT_Init_FreeType(&lib); err != 0) fatalError("FreeType: initialisation failed (error %d)", err);
        return lib;
    }();
    return library;
}

// FreeType's 26.6 positions hold 64 units to a pixel; adding 32 before the shift rounds to the
// nearest. 100 units (1.56 pixels) become 132 >> 6 = 2.
int roundPixels(FT_Pos pos26_6) { return static_cast<int>((pos26_6 + 32) >> 6); }

// One glyph rendered once and kept: the game draws the same few hundred characters every frame.
struct CachedGlyph {
    int advance = 0;
    int left = 0;  // from the pen to the bitmap's first column
    int top = 0;   // from the baseline up to the bitmap's first row
    int width = 0;
    int rows = 0;
    std::vector<uint8_t> lit;  // width x rows, 1 = lit
};

class FreeTypeFont : public TextFont {
public:
    FreeTypeFont(FT_Face face, const TextFontParams& params) : myFace(face), myUnderline(params.underline) {
        FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(params.pixelHeight));
        myAscent = roundPixels(face->size->metrics.ascender);
        // FreeType gives the descender as negative below the baseline; negating it lets lineHeight
        // add the two.
        myDescent = -roundPixels(face->size->metrics.descender);
        // The face states this in font units with up as positive. y_scale brings it to 26.6
        // pixels, and the sign flips because bitmap rows count downwards.
        myUnderlinePos = -roundPixels(FT_MulFix(face->underline_position, face->size->metrics.y_scale));
        myUnderlineThickness = roundPixels(FT_MulFix(face->underline_thickness, face->size->metrics.y_scale));
        // At small sizes the thickness can round to 0, which would draw no underline at all.
        if (myUnderlineThickness < 1) myUnderlineThickness = 1;
    }
    ~FreeTypeFont() override { FT_Done_Face(myFace); }

    int advance(std::u16string_view text) override {
        int width = 0;
        for (char16_t ch : text) width += glyph(ch).advance;
        return width;
    }

    int lineHeight() override { return myAscent + myDescent; }

    void render(std::u16string_view text, int x, int y, CoverageBitmap& target) override {
        const int baseline = y + myAscent;
        int pen = x;
        for (char16_t ch : text) {
            const CachedGlyph& g = glyph(ch);
            for (int row = 0; row < g.rows; ++row) {
                // g.top counts upwards from the baseline, so with the baseline at row 12 and a top
                // of 9 the first row lands on 3.
                const int py = baseline - g.top + row;
                if (py < 0 || py >= target.height) continue;
                for (int col = 0; col < g.width; ++col) {
                    const int px = pen + g.left + col;
                    if (px < 0 || px >= target.width) continue;
                    if (g.lit[static_cast<size_t>(row * g.width + col)] != 0) target.at(px, py) = 255;
                }
            }
            pen += g.advance;
        }
        if (myUnderline) {
            for (int row = 0; row < myUnderlineThickness; ++row) {
                const int py = baseline + myUnderlinePos + row;
                if (py < 0 || py >= target.height) continue;
                // Runs from the text's start to the final pen position, so spaces are underlined
                // too; starting at 0 when x is negative skips the clipped columns.
                for (int px = x < 0 ? 0 : x; px < pen && px < target.width; ++px) target.at(px, py) = 255;
            }
        }
    }

private:
    // The reference stays good while later characters are added, since unordered_map never moves
    // its elements when it grows.
    const CachedGlyph& glyph(char16_t ch) {
        auto found = myGlyphs.find(ch);
        if (found != myGlyphs.end()) return found->second;
        CachedGlyph g;
        // A character the face lacks renders as its missing-glyph box, as the system's text did.
        if (FT_Load_Char(myFace, ch, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) == 0) {
            const FT_GlyphSlot slot = myFace->glyph;
            g.advance = roundPixels(slot->advance.x);
            g.left = slot->bitmap_left;
            g.top = slot->bitmap_top;
            g.width = static_cast<int>(slot->bitmap.width);
            g.rows = static_cast<int>(slot->bitmap.rows);
            g.lit.resize(static_cast<size_t>(g.width) * static_cast<size_t>(g.rows));
            for (int row = 0; row < g.rows; ++row) {
                // Rows are stepped by pitch, not width, because FreeType may pad each row.
                const uint8_t* line = slot->bitmap.buffer + row * slot->bitmap.pitch;
                for (int col = 0; col < g.width; ++col) {
                    // Monochrome rows pack eight pixels to a byte, leftmost in the highest bit:
                    // column 10 is byte 1, shifted right by 5. Other modes are read as one byte a
                    // pixel and cut at half level.
                    const bool lit = slot->bitmap.pixel_mode == FT_PIXEL_MODE_MONO
                                         ? ((line[col >> 3] >> (7 - (col & 7))) & 1) != 0
                                         : line[col] >= 128;
                    g.lit[static_cast<size_t>(row * g.width + col)] = lit ? 1 : 0;
                }
            }
        }
        // A character that failed to load is kept too, as an empty glyph with no advance, so it is
        // not tried again.
        return myGlyphs.emplace(ch, std::move(g)).first->second;
    }

    FT_Face myFace;
    bool myUnderline;
    int myAscent = 0;
    int myDescent = 0;
    int myUnderlinePos = 0;
    int myUnderlineThickness = 1;
    std::unordered_map<char16_t, CachedGlyph> myGlyphs;
};

class FreeTypeRasterizer : public TextRasterizer {
public:
    std::unique_ptr<TextFont> createFont(const TextFontParams& params) override {
        const std::string dir = fontDirectory();
        const char* styleName = params.bold ? (params.italic ? "BoldItalic" : "Bold") : (params.italic ? "Italic" : "Regular");
        std::string path = dir + "/LiberationSans-" + styleName + ".ttf";
        FT_Face face = nullptr;
        bool slant = false;
        if (FT_New_Face(freeTypeLibrary(), path.c_str(), 0, &face) != 0 && params.italic) {
            // No italic file installed: slant the upright face instead.
            path = dir + "/LiberationSans-" + (params.bold ? "Bold" : "Regular") + ".ttf";
            slant = true;
        }
        // Reached with the upright path after a missing italic, or with the same path after a
        // failed upright; this second attempt supplies the error code for the message.
        if (face == nullptr) {
            if (FT_Error err = FT_New_Face(freeTypeLibrary(), path.c_str(), 0, &face); err != 0)
                fatalError("%s: cannot open the screen font (FreeType error %d)", path.c_str(), err);
        }
        if (slant) {
            // Matrix entries are 16.16 fixed point: 0x3800 is 0.21875, so a point 16 pixels above
            // the baseline moves 3.5 pixels right while the baseline stays put.
            FT_Matrix shear{0x10000, 0x3800, 0, 0x10000};  // about 12 degrees
            FT_Set_Transform(face, &shear, nullptr);
        }
        return std::make_unique<FreeTypeFont>(face, params);
    }
};

TextRasterizer* gInstalledRasterizer = nullptr;

}  // namespace

TextRasterizer& textRasterizer() {
    static FreeTypeRasterizer freeType;
    // The choice is made on each call, so a change of rasteriser affects later calls; fonts
    // already created keep their own face.
    return gInstalledRasterizer != nullptr ? *gInstalledRasterizer : freeType;
}

void setTextRasterizer(TextRasterizer* r) { gInstalledRasterizer = r; }
