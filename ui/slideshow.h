// The story's slideshows: full-screen images that crossfade, up to three caption lines, sound
// effects and MP3 narration, paced by a small localised script ("intro.txt", "outro.txt"). The
// intro ends in the first level, the outro in the closing credits.
#pragma once

#include <cstdint>

#include "engine/input.h"

inline constexpr int kSlideshowScriptLimit = 8191;
inline constexpr int kSlideshowCaptionSize = 256;
inline constexpr int32_t kSlideshowMaxFadeMs = 30000;

extern char gSlideshowScript[kSlideshowScriptLimit + 1];
extern const char* gSlideshowScriptStarted;  // the script the tokeniser works through, or null
extern int32_t gSlideshowScriptPos;          // the tokeniser's place in it
extern int32_t gSlideshowWaitMs;
extern int32_t gSlideshowFadeMs;
extern int32_t gSlideshowFadeTotalMs;
extern uint32_t gSlideshowImage;
extern uint32_t gSlideshowPrevImage;
extern char gSlideshowCaptions[3][kSlideshowCaptionSize];  // "NULL": no caption
extern uint8_t gSlideshowIsOutro;  // set by the starter: 1 for the outro

// Loads the localised script and enters the slideshow state; false (and nothing changed but the
// menu flag) when the file does not open.
bool startSlideshow(const char* file);
void runSlideshowCommand(const char* script);
void drawSlideshow(int dt);
bool handleSlideshowButton(LogicalButton b);
// Leaving the slideshow state: both images released, the script forgotten and its timers zero,
// so coming back runs it from its beginning.
void releaseSlideshow();
// The current image's alpha, 0..255, from the crossfade's progress.
int slideshowImageAlpha();
