// The game's 320 x 240 frame: a framebuffer object with a 5-6-5 colour texture and a 16-bit depth
// buffer that every game draw lands in, and the blit that shows its texture scaled in the window.
#pragma once

#include <cstdint>

inline constexpr int kFrameWidth = 320;
inline constexpr int kFrameHeight = 240;

struct FrameFormat {
    bool complete = false;
    int red = 0, green = 0, blue = 0, alpha = 0, depth = 0;
};

// Builds the frame in the context that is current and leaves it bound as the draw target, with the
// viewport covering it. Stops with fatalError when the driver cannot give exactly r5 g6 b5 and a
// 16-bit depth buffer: the sprites' polygon offsets are tuned for 16 bits of depth.
void createGameFrame();
void destroyGameFrame();
bool hasGameFrame();

void bindGameFrame();                 // the frame as the draw target again (game context)
FrameFormat queryGameFrameFormat();   // read from the bound frame (game context)
unsigned gameFrameTexture();          // the colour texture; shared with the present context

// RGBA bytes of a rectangle of the frame, rows bottom-up as GL counts them. Game context.
void readGameFramePixels(int x, int y, int width, int height, uint8_t* rgba);

// The whole frame read as cheaply as the driver allows, rows bottom-up, for telling whether two
// frames differ: in the frame's own 5-6-5 (two bytes a pixel) where the driver reads that
// format, since widening each pixel to RGBA costs the present more than the comparison itself,
// and as RGBA (four) where it does not. Returns the bytes a pixel; pixels holds at least
// kFrameWidth x kFrameHeight x 4 bytes. Game context.
int readGameFrameForComparison(uint8_t* pixels);

// A rectangle of the frame in its pixels, rows counted from the bottom: x0 <= x < x1, y0 <= y < y1.
struct FrameRect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty() const { return x1 <= x0 || y1 <= y0; }
    friend bool operator==(const FrameRect&, const FrameRect&) = default;
};

// Where the present puts the frame in a drawable: the frame at a whole factor, centred, black
// around it. x and y count from the bottom-left, as GL does.
struct FrameBlit {
    int x = 0, y = 0, width = 0, height = 0;
    friend bool operator==(const FrameBlit&, const FrameBlit&) = default;
};

// In the present context: draws the frame's texture into blit, in the window's default
// framebuffer of drawable size width x height; the border is black. A brightness below 1 dims the
// picture drawn (the backlight).
void drawGameFrameScaled(int drawableWidth, int drawableHeight, const FrameBlit& blit, float brightness = 1.0f);
// The same for parts of the frame only, drawn where the whole frame would put them; the rest of the
// window is left as it is.
void drawGameFrameParts(const FrameBlit& blit, const FrameRect* parts, int count, float brightness = 1.0f);
