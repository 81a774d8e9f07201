#include "engine/texture_coverage.h"

#include <GLES/gl.h>

#include <algorithm>
#include <vector>

#include "engine/dds.h"

namespace {

struct Noted {
    TexRect rect = kWholeTexture;
    bool opaque = false;
};
// Indexed by GL texture name, which Mesa hands out small and reuses; a name past the end was
// never noted.
std::vector<Noted> gNoted;

// RGBA texels of a packed type this reads: 8-8-8-8 bytes (decoded DXT1), 4-4-4-4 or 5-5-5-1.
bool hasReadableAlpha(const TexturePixels& px) {
    if (!px.data || px.width == 0 || px.height == 0 || px.format != GL_RGBA) return false;
    return px.type == GL_UNSIGNED_BYTE || px.type == GL_UNSIGNED_SHORT_4_4_4_4 || px.type == GL_UNSIGNED_SHORT_5_5_5_1;
}

// Alpha of texel i in the bits of its type (0 clear; 0xFF, 0xF or 1 solid), for hasReadableAlpha.
uint32_t texelAlpha(const TexturePixels& px, size_t i) {
    if (px.type == GL_UNSIGNED_BYTE) return px.data[i * 4 + 3];
    const uint16_t v = static_cast<uint16_t>(px.data[i * 2] | px.data[i * 2 + 1] << 8);
    if (px.type == GL_UNSIGNED_SHORT_4_4_4_4) return v & 0x000F;
    return v & 0x0001;  // 5-5-5-1
}
uint32_t solidAlpha(const TexturePixels& px) {
    return px.type == GL_UNSIGNED_BYTE ? 0xFF : px.type == GL_UNSIGNED_SHORT_4_4_4_4 ? 0xF : 1;
}

// Texel edge e (0 to size) of a texture size texels wide, as a texture coordinate: rounded down
// for a low edge and up for a high one, so that the rectangle never shrinks.
Fixed edgeDown(int64_t e, uint32_t size) { return Fixed::fromRaw(static_cast<int32_t>(e * 65536 / size)); }
Fixed edgeUp(int64_t e, uint32_t size) {
    return Fixed::fromRaw(static_cast<int32_t>((e * 65536 + size - 1) / size));
}

}  // namespace

TexRect opaqueTexRect(const TexturePixels& px) {
    if (!hasReadableAlpha(px)) return kWholeTexture;
    const uint32_t w = px.width, h = px.height;
    uint32_t x0 = w, y0 = h, x1 = 0, y1 = 0;  // texels [x0, x1) x [y0, y1)
    for (uint32_t y = 0; y < h; ++y) {
        const size_t row = static_cast<size_t>(y) * w;
        for (uint32_t x = 0; x < w; ++x) {
            if (texelAlpha(px, row + x) == 0) continue;
            x0 = std::min(x0, x);
            x1 = std::max(x1, x + 1);
            y0 = std::min(y0, y);
            y1 = y + 1;
        }
    }
    if (x1 == 0) return kNoTexels;
    const int64_t sx0 = std::max<int64_t>(int64_t{x0} - 1, 0), sx1 = std::min<int64_t>(int64_t{x1} + 1, w);
    const int64_t sy0 = std::max<int64_t>(int64_t{y0} - 1, 0), sy1 = std::min<int64_t>(int64_t{y1} + 1, h);
    return TexRect{edgeDown(sx0, w), edgeDown(sy0, h), edgeUp(sx1, w), edgeUp(sy1, h)};
}

bool isOpaqueImage(const TexturePixels& px) {
    if (px.data && px.width != 0 && px.height != 0 && px.format == GL_RGB) return true;
    if (!hasReadableAlpha(px)) return false;
    const size_t count = static_cast<size_t>(px.width) * px.height;
    const uint32_t solid = solidAlpha(px);
    for (size_t i = 0; i < count; ++i)
        if (texelAlpha(px, i) != solid) return false;
    return true;
}

void noteTextureCoverage(uint32_t textureId, const TexRect& rect, bool opaque) {
    if (textureId == 0) return;
    if (textureId >= gNoted.size()) gNoted.resize(textureId + 1);
    gNoted[textureId] = Noted{rect, opaque};
}

void forgetTextureCoverage(uint32_t textureId) {
    if (textureId < gNoted.size()) gNoted[textureId] = Noted{};
}

TexRect textureCoverage(uint32_t textureId) {
    return textureId < gNoted.size() ? gNoted[textureId].rect : kWholeTexture;
}

bool isTextureOpaque(uint32_t textureId) { return textureId < gNoted.size() && gNoted[textureId].opaque; }

TexRect unionTexRect(const TexRect& a, const TexRect& b) {
    if (a.empty()) return b;
    if (b.empty()) return a;
    return TexRect{std::min(a.s0, b.s0), std::min(a.t0, b.t0), std::max(a.s1, b.s1), std::max(a.t1, b.t1)};
}
