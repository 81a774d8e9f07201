// Menu pages keep their texts and textures in one cache, a ring of five page slots keyed by UI
// state, so a page is built once and two pages can be drawn side by side while they slide. The
// same object runs the menu-frame effect: four emitters of sixteen particles rising behind every
// menu page. Also the UI's screen-space drawing helpers.
#pragma once

#include <cstdint>

#include "engine/fixed.h"

struct TextRenderer;

inline constexpr int kMenuPageSlots = 5;
inline constexpr int kMenuPageItems = 10;
inline constexpr int kMenuPageTextSize = 512;
inline constexpr int kMenuFrameEmitters = 4;
inline constexpr int kMenuFrameParticles = 16;

struct MenuFrameEmitter {
    Fixed sizeMax, sizeMin;  // pixels
    uint8_t bRotates = 0;
    Fixed spinMax, spinMin;
    uint8_t colourA[3] = {};
    uint8_t colourB[3] = {};
    Fixed speedMax, speedMin;  // pixels per 1024 ms
};

struct MenuFrameParticle {
    Fixed x, y, vx, vy, angle, spin, size;
    uint32_t colour = 0;
    uint8_t bAlive = 0;
};

struct MenuPageCache {
    uint8_t bReleased = 0;
    int32_t ringIndex = 0;           // slot taken last; the first page takes slot 1
    int32_t pageId[kMenuPageSlots] = {0, 0, 0, 0, 0};
    char text[kMenuPageSlots][kMenuPageItems][kMenuPageTextSize] = {};
    uint32_t itemTex[kMenuPageSlots][kMenuPageItems] = {};
    uint32_t frameTick = 0;          // tick of the current UI frame
    int32_t frameDelta = 0;          // ms since the previous UI frame
    MenuFrameEmitter emitter[kMenuFrameEmitters];
    MenuFrameParticle* particles[kMenuFrameEmitters] = {};
    uint32_t emitterTex[kMenuFrameEmitters] = {};
    int32_t spawnAccumulator = 0;    // ms of credit for new particles, shared by the emitters
    uint8_t bFrameStep = 0;          // set by drawUI; the first drawMenuFrame of a frame clears it
    int32_t effectId = 0;            // 0 none, 1 blue, 2 red
};

extern MenuPageCache gMenuPageCache;

// The emitters zeroed; run on gMenuPageCache before the program starts.
void initMenuPageCache(MenuPageCache& cache);
// Takes the next ring slot for page and releases the textures of the page it held.
void openMenuPage(MenuPageCache& cache, int page);
int findMenuPage(const MenuPageCache& cache, int page);  // slot, or 0 when not cached
bool isMenuPageCached(const MenuPageCache& cache, int page);
// Drops page's entry and its textures, so that its next draw builds it afresh.
void closeMenuPage(MenuPageCache& cache, int page);
void setMenuPageText(MenuPageCache& cache, int page, int item, const char* text);
const char* getMenuPageText(const MenuPageCache& cache, int page, int item);
void setMenuPageTexture(MenuPageCache& cache, int page, int item, const char* name);
uint32_t getMenuPageTexture(const MenuPageCache& cache, int page, int item);
// Everything released once; a second call before anything is opened or set does nothing.
void releaseMenuPages(MenuPageCache& cache);
void releaseMenuPages();  // of gMenuPageCache
// The UI frame's clock: frameTick = now, frameDelta = now - previous frameTick.
void stepMenuPageClock(uint32_t now);

// Menu-frame effect: 1 blue, 2 red; nothing when that effect is already in place.
void setMenuFrameEffect(MenuPageCache& cache, int effect);
void setMenuFrameEffect(int effect);
// Burst: up to 15 dead particles of every textured emitter come alive at once.
void updateMenuFrameEffect(MenuPageCache& cache);
void updateMenuFrameEffect();
// Advances and draws the particles, once per frame (bFrameStep).
void drawMenuFrame(MenuPageCache& cache);

// Screen drawing, pixels as Fixed, inside begin2D / end2D (the quads themselves are the overlay's,
// engine/overlay.h). Texture 0 draws nothing. Colours: red in the lowest byte, alpha in the highest.
// At the texture's own size (32 x 32 when it is not cached) times the scales.
void drawScreenSprite(uint32_t texture, Fixed x, Fixed y, uint32_t colour, bool additive, Fixed scaleX,
                      Fixed scaleY);
// drawText at x = 160 + xOffset - width / 2.
void drawCentredText(TextRenderer* renderer, int xOffset, int y, const char* text, int style);
// range x (rand() mod 65536 as a 16.16 fraction): with rand's 0..32767, in [0, range / 2).
Fixed fixedRandom(Fixed range);
