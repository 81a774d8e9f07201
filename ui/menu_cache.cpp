/*
 * Holds page texts and textures in a ring of slots and moves the particles drawn behind the pages.
 * openMenuPage claims a slot, after which the setters and getters look the page up by id on each
 * call, so a page has to be opened before it is filled. The cache owns its texture references and
 * particle buffers and gives them back when a slot is reused, a page is closed or an effect
 * changes. For the effect, stepMenuPageClock measures the frame time, setMenuFrameEffect prepares
 * the emitters, and drawMenuFrame spends that time on spawning and movement.
 */
#include "ui/menu_cache.h"

#include <GLES/gl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/overlay.h"
#include "engine/random.h"
#include "engine/sprite_batch.h"
#include "engine/texture_cache.h"

MenuPageCache gMenuPageCache;

namespace {

// The one cache is ready before anything runs: static initialisation, after its definition above.
const bool kMenuPageCacheReady = (initMenuPageCache(gMenuPageCache), true);

struct EffectTextures {
    const char* names[kMenuFrameEmitters];
};
// The order matters: setMenuFrameEffect gives entries 0 to 2 the tinted, unrotated set-up and
// entry 3 the small spinning one.
constexpr EffectTextures kEffectTextures = {{
    "data/Animations/dust_blast/dust_blast_0001",
    "data/Animations/dust_blast/dust_blast_0006",
    "data/Animations/dust_blast/dust_blast_0010",
    "data/Animations/bullet_buff_frost_01/bullet_buff_frost_01_0007",
}};

constexpr int kBurstParticles = 15;
constexpr int32_t kSpawnEveryMs = 100;
// 16777216 x 64 is 2^30, which still fits a signed 32-bit value.
constexpr int32_t kMaxParticleStepMs = 1 << 24;  // keeps delta x 64 inside 32 bits

// The lowest matching slot wins; -1 as a result means not cached, and as a stored id it marks a
// free slot.
int slotOf(const MenuPageCache& cache, int page) {
    for (int s = 0; s < kMenuPageSlots; ++s)
        if (cache.pageId[s] == page) return s;
    return -1;
}

bool validItem(int item) { return item >= 0 && item < kMenuPageItems; }

// Linear blend from a to b: a = 0, b = 32 and t = 0.5 give 16. The difference is taken as int, so
// b may also be below a.
uint8_t channelBetween(uint8_t a, uint8_t b, Fixed t) {
    return static_cast<uint8_t>(a + fixedToInt(fixedMulInt(t, b - a)));
}

// A particle coming to life at the bottom of the screen. speedScale is 5 for the burst.
void spawnParticle(const MenuFrameEmitter& e, MenuFrameParticle& p, int speedScale) {
    p.bAlive = 1;
    // fixedRandom reaches just the lower half of its range, so limits of 64 and 128 give sizes
    // from 64 to just under 96.
    p.size = e.sizeMin + fixedRandom(e.sizeMax - e.sizeMin);
    // One t serves all three channels, which keeps the colour on the straight line between colourA
    // and colourB.
    const Fixed t = Fixed::fromRaw(gameRand() % 65536);
    const uint32_t r = channelBetween(e.colourA[0], e.colourB[0], t);
    const uint32_t g = channelBetween(e.colourA[1], e.colourB[1], t);
    const uint32_t b = channelBetween(e.colourA[2], e.colourB[2], t);
    p.colour = r | (g << 8) | (b << 16) | (0xFFu << 24);
    // The result lies in [-40, 120 + 40), and drawMenuFrame adds 80, so new particles appear at x
    // 40 to just under 240.
    p.x = fixedRandom(400_fx) - 40_fx;
    p.y = 400_fx;
    p.vx = fixedRandom(10_fx) - 5_fx;
    // Both limits are scaled before the draw: 10 and 150 become 50 and 750 in a burst. The
    // negative sign below sends the particle up, as y grows downwards.
    const Fixed speedMin = fixedMulInt(e.speedMin, speedScale);
    const Fixed speedMax = fixedMulInt(e.speedMax, speedScale);
    p.vy = -(speedMin + fixedRandom(speedMax - speedMin));
    if (e.bRotates) {
        p.angle = fixedRandom(6.28_fx);
        p.spin = e.spinMin + fixedRandom(e.spinMax - e.spinMin);
    }
}

// The pointers are cleared after the free, so update and draw skip the emitters until
// setMenuFrameEffect allocates again, and a second release does no harm.
void releaseEffect(MenuPageCache& cache) {
    for (int e = 0; e < kMenuFrameEmitters; ++e) {
        std::free(cache.particles[e]);
        cache.particles[e] = nullptr;
        releaseTexture(&cache.emitterTex[e]);
    }
}

}  // namespace

void initMenuPageCache(MenuPageCache& cache) {
    for (MenuFrameEmitter& e : cache.emitter) e = MenuFrameEmitter{};
}

// The index advances first, so slot 4 is followed by slot 0 and the page opened longest ago gives
// way. There is no check for a page that is already cached; callers test isMenuPageCached first.
void openMenuPage(MenuPageCache& cache, int page) {
    cache.bReleased = 0;
    cache.ringIndex = (cache.ringIndex + 1) % kMenuPageSlots;
    cache.pageId[cache.ringIndex] = page;
    for (uint32_t& tex : cache.itemTex[cache.ringIndex]) releaseTexture(&tex);
    for (char* text : cache.text[cache.ringIndex]) text[0] = '\0';
}

// The fallback keeps the result usable as an index, but slot 0 may belong to another page;
// isMenuPageCached tells the two cases apart.
int findMenuPage(const MenuPageCache& cache, int page) {
    const int s = slotOf(cache, page);
    return s < 0 ? 0 : s;
}

bool isMenuPageCached(const MenuPageCache& cache, int page) { return slotOf(cache, page) >= 0; }

void closeMenuPage(MenuPageCache& cache, int page) {
    // The search repeats because openMenuPage can place one id in several slots. Writing -1 takes
    // a slot out of the next search, so page itself must not be -1. The texts stay until the slot
    // is opened again.
    for (int s = slotOf(cache, page); s >= 0; s = slotOf(cache, page)) {
        cache.pageId[s] = -1;
        for (uint32_t& tex : cache.itemTex[s]) releaseTexture(&tex);
    }
}

void setMenuPageText(MenuPageCache& cache, int page, int item, const char* text) {
    if (!validItem(item)) return;
    // Longer text is cut to 511 characters plus the terminator, and the "%s" format keeps percent
    // signs in the text literal.
    std::snprintf(cache.text[findMenuPage(cache, page)][item], kMenuPageTextSize, "%s", text ? text : "");
}

const char* getMenuPageText(const MenuPageCache& cache, int page, int item) {
    return validItem(item) ? cache.text[findMenuPage(cache, page)][item] : "";
}

void setMenuPageTexture(MenuPageCache& cache, int page, int item, const char* name) {
    cache.bReleased = 0;
    if (!validItem(item)) return;
    uint32_t& tex = cache.itemTex[findMenuPage(cache, page)][item];
    releaseTexture(&tex);  // a texture set twice keeps one reference
    tex = loadTexture(name, false);
}

uint32_t getMenuPageTexture(const MenuPageCache& cache, int page, int item) {
    return validItem(item) ? cache.itemTex[findMenuPage(cache, page)][item] : 0;
}

void releaseMenuPages(MenuPageCache& cache) {
    if (cache.bReleased) return;
    cache.bReleased = 1;
    // Without this, setting the same effect again would return early and leave the emitters
    // without textures and particles.
    cache.effectId = 0;
    for (int s = 0; s < kMenuPageSlots; ++s) {
        cache.pageId[s] = -1;
        for (uint32_t& tex : cache.itemTex[s]) releaseTexture(&tex);
    }
    releaseEffect(cache);
}

void releaseMenuPages() { releaseMenuPages(gMenuPageCache); }

void stepMenuPageClock(uint32_t now) {
    // Unsigned subtraction survives the wrap of the tick counter: from 0xFFFFFFF0 to 0x10 is 32
    // ms.
    gMenuPageCache.frameDelta = static_cast<int32_t>(now - gMenuPageCache.frameTick);
    gMenuPageCache.frameTick = now;
}

void setMenuFrameEffect(MenuPageCache& cache, int effect) {
    if (cache.effectId == effect) return;
    releaseEffect(cache);
    cache.bReleased = 0;
    cache.effectId = effect;
    const bool red = effect == 2;
    for (int i = 0; i < kMenuFrameEmitters; ++i) {
        MenuFrameEmitter& e = cache.emitter[i];
        e = MenuFrameEmitter{};
        e.speedMin = 10_fx;
        e.speedMax = 150_fx;
        if (i < 3) {
            e.sizeMin = 64_fx;
            e.sizeMax = 128_fx;
            // Blue runs from (0, 0, 50) to (32, 32, 75), red from (40, 0, 0) to (65, 32, 32).
            const uint8_t a[3] = {static_cast<uint8_t>(red ? 40 : 0), 0, static_cast<uint8_t>(red ? 0 : 50)};
            const uint8_t b[3] = {static_cast<uint8_t>(red ? 65 : 32), 32, static_cast<uint8_t>(red ? 32 : 75)};
            std::memcpy(e.colourA, a, 3);
            std::memcpy(e.colourB, b, 3);
        } else {
            e.sizeMin = 4_fx;
            e.sizeMax = 20_fx;
            e.bRotates = 1;
            e.spinMin = -2_fx;
            e.spinMax = 2_fx;
            std::memset(e.colourA, 255, 3);
            std::memset(e.colourB, 255, 3);
        }
        cache.emitterTex[i] = loadTexture(kEffectTextures.names[i], false);
        // calloc leaves bAlive at 0, so all particles start dead. If it fails the pointer stays
        // null, and update and draw pass over that emitter.
        if (!cache.particles[i])
            cache.particles[i] =
                static_cast<MenuFrameParticle*>(std::calloc(kMenuFrameParticles, sizeof(MenuFrameParticle)));
    }
}

void setMenuFrameEffect(int effect) { setMenuFrameEffect(gMenuPageCache, effect); }

void updateMenuFrameEffect(MenuPageCache& cache) {
    for (int e = 0; e < kMenuFrameEmitters; ++e) {
        if (cache.emitterTex[e] == 0 || !cache.particles[e]) continue;
        int woken = 0;
        for (int i = 0; i < kMenuFrameParticles && woken < kBurstParticles; ++i) {
            MenuFrameParticle& p = cache.particles[e][i];
            if (p.bAlive) continue;
            spawnParticle(cache.emitter[e], p, 5);
            ++woken;
        }
    }
}

void updateMenuFrameEffect() { updateMenuFrameEffect(gMenuPageCache); }

void drawMenuFrame(MenuPageCache& cache) {
    if (!cache.bFrameStep) return;
    cache.bFrameStep = 0;
    // frameDelta / 1024 in 16.16 is frameDelta x 64. The first menu frame comes long after the
    // clock's start, and 32.768 s or more would wrap a plain conversion negative and send the
    // particles down for good; a long gap just moves them a long way up.
    const int32_t delta = std::clamp(cache.frameDelta, 0, kMaxParticleStepMs);
    // 16 ms becomes raw 1024, or 1/64, so a speed of 64 moves a particle one pixel.
    const Fixed step = Fixed::fromRaw(delta * 64);
    for (int e = 0; e < kMenuFrameEmitters; ++e) {
        if (cache.emitterTex[e] == 0 || !cache.particles[e]) continue;
        const MenuFrameEmitter& em = cache.emitter[e];
        // Each active emitter adds the frame time to the shared credit. Starting from 0, a 30 ms
        // frame with four emitters reaches 120 at the last one, which may spawn one particle and
        // leaves 20.
        cache.spawnAccumulator += cache.frameDelta;
        for (int i = 0; i < kMenuFrameParticles; ++i) {
            MenuFrameParticle& p = cache.particles[e][i];
            if (!p.bAlive) {
                if (cache.spawnAccumulator > kSpawnEveryMs) {
                    cache.spawnAccumulator -= kSpawnEveryMs;
                    spawnParticle(em, p, 1);
                }
                continue;
            }
            if (em.bRotates) p.angle += fixedMul(step, p.spin);
            p.x += fixedMul(step, p.vx);
            p.y += fixedMul(step, p.vy);
            // The margin is twice the size: a particle of 64 pixels dies above y = -128 and its
            // entry can be spawned again.
            if (p.y < -fixedMulInt(p.size, 2)) {
                p.bAlive = 0;
                continue;
            }
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE);
            glMatrixMode(GL_MODELVIEW);
            // The matrix is saved around each quad so that one particle's rotation does not carry
            // over to the next.
            glPushMatrix();
            // The angle is radian-like but glRotatex takes degrees, about the screen's corner:
            // that is the sparks' look.
            if (em.bRotates) glRotatex(p.angle.raw, 0, 0, 0x10000);
            drawScreenQuad(cache.emitterTex[e], p.x + 80_fx, p.y, p.size, p.size, p.colour, true);
            glPopMatrix();
        }
    }
}

void drawScreenSprite(uint32_t texture, Fixed x, Fixed y, uint32_t colour, bool additive, Fixed scaleX,
                      Fixed scaleY) {
    if (texture == 0) return;
    uint32_t w = 0;
    uint32_t h = 0;
    getTextureSize(texture, w, h);
    if (w == 0 || h == 0) w = h = 32;
    Fixed width = fixedFromInt(static_cast<int32_t>(w));
    Fixed height = fixedFromInt(static_cast<int32_t>(h));
    if (scaleX != 1_fx) width = fixedMul(width, scaleX);
    if (scaleY != 1_fx) height = fixedMul(height, scaleY);
    drawScreenQuad(texture, x, y, width, height, colour, additive);
}

void drawCentredText(TextRenderer* renderer, int xOffset, int y, const char* text, int style) {
    // Null and empty text return before anything is measured. Otherwise a width of 100 with no
    // offset starts at x = 110, which centres it on x = 160.
    if (!text || !*text) return;
    const int width = measureTextWidth(renderer, text);
    drawText(renderer, 160 + xOffset - width / 2, y, text, style);
}

Fixed fixedRandom(Fixed range) { return fixedMul(range, Fixed::fromRaw(gameRand() % 65536)); }
