#include "engine/card_screen_painter.h"

#include <cstring>

#include "engine/card_notice.h"
#include "engine/card_screens.h"
#include "engine/overlay.h"
#include "engine/texture_cache.h"

namespace {

// The card screens name their pictures by their bare names; the pictures live in data/LNT.
struct CardScreenTexture {
    const char* name;
    const char* file;
};
constexpr CardScreenTexture kCardScreenTextures[] = {
    {"cardscreena", "data/LNT/cardscreena"}, {"cardscreenb", "data/LNT/cardscreenb"}, {"sdcard", "data/LNT/sdcard"},
    {"pvldevice", "data/LNT/pvldevice"},     {"b1", "data/LNT/b1"},                   {"b2", "data/LNT/b2"},
};
constexpr int kCardScreenTextureCount = 6;
constexpr uint32_t kOpaqueWhite = 0xFFFFFFFFu;

struct OverlayCardPainter : CardPainter {
    // One cache reference each, taken once: a lookup every frame would grow the counts, and
    // while the card is out a picture not yet held cannot be read at all.
    uint32_t textures[kCardScreenTextureCount] = {};

    uint32_t texture(const char* name) {
        for (int i = 0; i < kCardScreenTextureCount; ++i) {
            if (std::strcmp(name, kCardScreenTextures[i].name) != 0) continue;
            if (textures[i] == 0) textures[i] = loadTexture(kCardScreenTextures[i].file, false);
            return textures[i];
        }
        return 0;
    }

    void begin2D() override {
        ::begin2D();
        drawCardProblem();
    }
    void quad(const char* name, int x, int y, int w, int h) override {
        drawScreenQuad(texture(name), fixedFromInt(x), fixedFromInt(y), fixedFromInt(w), fixedFromInt(h),
                       kOpaqueWhite, false);
    }
    void text(int x, int y, const std::string& s, int style) override { drawText(gTextRenderer, x, y, s.c_str(), style); }
    int measureTextWidth(const std::string& s) override { return ::measureTextWidth(gTextRenderer, s.c_str()); }
    void present() override {
        presentFrame();
        countFrameTowardLimit();  // --frames ends a run waiting for its card too
    }
    void end2D() override { ::end2D(); }
};

OverlayCardPainter gOverlayCardPainter;

}  // namespace

void installOverlayCardPainter() { setCardPainter(&gOverlayCardPainter); }

void preloadCardScreenTextures() {
    for (const CardScreenTexture& t : kCardScreenTextures) gOverlayCardPainter.texture(t.name);
}

void releaseCardScreenTextures() {
    for (uint32_t& t : gOverlayCardPainter.textures) releaseTexture(&t);
}
