// The tile sets of the sample levels: data/tiles/floor/NN/a.dds, b.dds ... and data/tiles/wall/NN,
// drawn here as small repeating patterns (64 x 64 RGB565, so one texture spans two tiles; borders
// 32 x 32). Every set the level sources name gets two variants; floor set 1 also has two borders so
// that border entries exist on the card; the other floor sets have the way-out pad as entry 2. The sets per world are listed in levels/README.md.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "tools/sample_card/sample_card.h"
#include "tools/writers/dds_writer.h"

namespace {

struct Rgb {
    uint8_t r, g, b;
};

enum class Pattern { Speckle, Planks, Bricks, Checker, Stones, Stripes };

struct SetLook {
    int number;
    bool isFloor;
    Pattern pattern;
    Rgb base, accent;
};

constexpr uint32_t kTileTextureSize = 64;
constexpr uint32_t kBorderTextureSize = 32;

constexpr SetLook kSets[] = {
    // World 1: snow, workshop boards, the loading dock; red brick and green panelling.
    {1, true, Pattern::Speckle, {228, 232, 240}, {170, 180, 205}},
    {2, true, Pattern::Planks, {150, 100, 60}, {96, 60, 34}},
    {3, true, Pattern::Stones, {140, 140, 150}, {90, 90, 100}},
    {1, false, Pattern::Bricks, {170, 52, 40}, {210, 200, 190}},
    {2, false, Pattern::Stripes, {40, 120, 60}, {24, 80, 40}},
    // World 2: purple rock, metal plates; hull panels, tech stripes.
    {4, true, Pattern::Speckle, {110, 70, 130}, {70, 40, 90}},
    {5, true, Pattern::Checker, {150, 160, 170}, {110, 120, 130}},
    {3, false, Pattern::Checker, {100, 110, 130}, {60, 70, 90}},
    {4, false, Pattern::Stripes, {40, 200, 210}, {20, 60, 80}},
    // World 3: dead grass, flagstones; mossy stone, dark wood.
    {6, true, Pattern::Speckle, {70, 90, 50}, {40, 55, 30}},
    {7, true, Pattern::Stones, {110, 110, 105}, {70, 70, 68}},
    {5, false, Pattern::Bricks, {90, 100, 80}, {50, 60, 45}},
    {6, false, Pattern::Planks, {70, 50, 40}, {40, 28, 22}},
    // World 4: chessboard, lawn; hedge, pink brick.
    {8, true, Pattern::Checker, {230, 220, 210}, {160, 30, 40}},
    {9, true, Pattern::Speckle, {90, 170, 70}, {60, 130, 50}},
    {7, false, Pattern::Speckle, {40, 110, 40}, {20, 70, 25}},
    {8, false, Pattern::Bricks, {220, 130, 160}, {250, 230, 235}},
    // World 5: sea-green stone, old tiles; temple blocks, carved stone.
    {10, true, Pattern::Stones, {60, 110, 100}, {30, 70, 65}},
    {11, true, Pattern::Checker, {120, 140, 110}, {80, 100, 75}},
    {9, false, Pattern::Bricks, {70, 100, 80}, {30, 50, 40}},
    {10, false, Pattern::Stripes, {110, 120, 100}, {70, 80, 60}},
};

// A small fixed generator, so the card comes out the same on every run.
struct Lcg {
    uint32_t state;
    uint32_t next() {
        state = state * 1664525u + 1013904223u;
        return state >> 16;
    }
};

Rgb mix(Rgb a, Rgb b, int weight256) {
    auto m = [weight256](uint8_t x, uint8_t y) {
        return static_cast<uint8_t>((x * (256 - weight256) + y * weight256) / 256);
    };
    return {m(a.r, b.r), m(a.g, b.g), m(a.b, b.b)};
}

Rgb shade(Rgb c, int delta) {
    auto s = [delta](uint8_t x) {
        const int v = x + delta;
        return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
    };
    return {s(c.r), s(c.g), s(c.b)};
}

RgbaImage drawPattern(Pattern pattern, Rgb base, Rgb accent, uint32_t size, uint32_t seed) {
    RgbaImage img(size, size);
    Lcg rng{seed};
    const uint32_t cell = size / 4;
    for (uint32_t y = 0; y < size; ++y) {
        for (uint32_t x = 0; x < size; ++x) {
            Rgb c = base;
            switch (pattern) {
                case Pattern::Speckle:
                    if (rng.next() % 7 == 0) c = accent;
                    break;
                case Pattern::Planks: {
                    const uint32_t row = y / cell;
                    const uint32_t offset = (row % 2) * (size / 2);
                    if (y % cell == 0 || (x + offset) % size == 0) c = accent;
                    else c = shade(base, static_cast<int>((x * 7 + row * 13) % 17) - 8);
                    break;
                }
                case Pattern::Bricks: {
                    const uint32_t row = y / (cell / 2);
                    const uint32_t offset = (row % 2) * (cell / 2);
                    if (y % (cell / 2) == 0 || (x + offset) % cell == 0) c = accent;
                    break;
                }
                case Pattern::Checker:
                    if (((x / cell) + (y / cell)) % 2) c = accent;
                    if (x % cell == 0 || y % cell == 0) c = shade(c, -30);
                    break;
                case Pattern::Stones: {
                    const uint32_t cx = (x + (y / cell) * 5) % cell, cy = y % cell;
                    if (cx < 2 || cy < 2) c = accent;
                    else c = shade(base, static_cast<int>(((x / cell) * 31 + (y / cell) * 17) % 25) - 12);
                    break;
                }
                case Pattern::Stripes:
                    if ((x / (cell / 2)) % 2) c = mix(base, accent, 160);
                    if (y % cell == 0) c = accent;
                    break;
            }
            img.set(x, y, c.r, c.g, c.b);
        }
    }
    return img;
}

// A border: the set's base fading into its accent towards one edge.
RgbaImage drawBorder(Rgb base, Rgb accent, int edge) {
    RgbaImage img(kBorderTextureSize, kBorderTextureSize);
    for (uint32_t y = 0; y < kBorderTextureSize; ++y) {
        for (uint32_t x = 0; x < kBorderTextureSize; ++x) {
            const uint32_t d = edge == 0 ? x : y;
            const Rgb c = mix(accent, base, static_cast<int>(d * 256 / kBorderTextureSize));
            img.set(x, y, c.r, c.g, c.b);
        }
    }
    return img;
}

// The way out of a level: a bright pad with a frame and chevrons pointing on, drawn as entry 2
// (c.dds) of the floor sets that have no borders, so that a player sees the exit from the path.
RgbaImage drawExitPad() {
    RgbaImage img(kTileTextureSize, kTileTextureSize);
    const uint32_t half = kTileTextureSize / 2;  // one texture spans two tiles: one pad a tile
    for (uint32_t y = 0; y < kTileTextureSize; ++y) {
        for (uint32_t x = 0; x < kTileTextureSize; ++x) {
            const uint32_t u = x % half, v = y % half;
            Rgb c{250, 200, 30};
            if (u < 3 || v < 3 || u >= half - 3 || v >= half - 3) c = {40, 30, 10};
            // Two chevrons pointing toward -y, the top of the texture.
            const int du = static_cast<int>(u) - static_cast<int>(half / 2);
            for (int row : {10, 20}) {
                const int d = static_cast<int>(v) - row - std::abs(du) / 2;
                if (d >= 0 && d < 4 && std::abs(du) < 11) c = {255, 255, 255};
            }
            img.set(x, y, c.r, c.g, c.b);
        }
    }
    return img;
}

std::string folderOf(const SetLook& s) {
    const std::string n = (s.number < 10 ? "0" : "") + std::to_string(s.number);
    return std::string("data/tiles/") + (s.isFloor ? "floor/" : "wall/") + n;
}

}  // namespace

SAMPLE_CARD_PART("tile sets", 20) {
    for (const SetLook& s : kSets) {
        const std::string folder = folderOf(s);
        const uint32_t seed = static_cast<uint32_t>(s.number * 2 + (s.isFloor ? 1 : 0));
        ctx.card.writeBytes(folder + "/a.dds",
                            writeDds(drawPattern(s.pattern, s.base, s.accent, kTileTextureSize, seed), DdsFormat::Rgb565));
        // Variant b: the same material a little darker, so neighbouring variants read apart.
        ctx.card.writeBytes(folder + "/b.dds", writeDds(drawPattern(s.pattern, shade(s.base, -24), s.accent,
                                                                    kTileTextureSize, seed + 100),
                                                        DdsFormat::Rgb565));
        if (s.isFloor && s.number != 1)
            ctx.card.writeBytes(folder + "/c.dds", writeDds(drawExitPad(), DdsFormat::Rgb565));
        if (s.isFloor && s.number == 1) {
            ctx.card.writeBytes(folder + "/border/a.dds", writeDds(drawBorder(s.base, s.accent, 0), DdsFormat::Rgb565));
            ctx.card.writeBytes(folder + "/border/b.dds", writeDds(drawBorder(s.base, s.accent, 1), DdsFormat::Rgb565));
        }
    }
}
