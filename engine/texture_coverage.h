// The part of each texture that is not wholly transparent, noted when it is uploaded. Sprites and
// shadows are drawn with the alpha test, which throws away every fragment that samples only clear
// texels, so a quad cut down to this part draws the same picture with a fraction of the fill: the
// software rasteriser spends most of a crowded frame shading fragments it then discards.
#pragma once

#include <cstdint>

#include "engine/fixed.h"

struct TexturePixels;

// A rectangle of texture coordinates, s across and t down the rows as uploaded.
struct TexRect {
    Fixed s0, t0, s1, t1;
    bool empty() const { return s0 == s1; }  // no texel shows: nothing need be drawn
    bool operator==(const TexRect&) const = default;
};
inline constexpr TexRect kWholeTexture{fixedZero, fixedZero, fixedOne, fixedOne};
inline constexpr TexRect kNoTexels{fixedZero, fixedZero, fixedZero, fixedZero};

// The texels with alpha above zero, grown by one texel each way (linear filtering reaches half a
// texel past them) and kept inside the texture. The whole texture for a format without alpha or
// one this does not read; kNoTexels when every texel is clear.
TexRect opaqueTexRect(const TexturePixels& px);

// Whether every texel is wholly opaque: always for a format without alpha, never for one this does
// not read.
bool isOpaqueImage(const TexturePixels& px);

void noteTextureCoverage(uint32_t textureId, const TexRect& rect, bool opaque = false);
void forgetTextureCoverage(uint32_t textureId);
// What was noted for a GL texture name; the whole texture for one never noted.
TexRect textureCoverage(uint32_t textureId);
// Whether the texture was noted as wholly opaque: drawn in an opaque colour, it hides whatever lies
// under it. False for one never noted.
bool isTextureOpaque(uint32_t textureId);
// The smallest rectangle holding both.
TexRect unionTexRect(const TexRect& a, const TexRect& b);
