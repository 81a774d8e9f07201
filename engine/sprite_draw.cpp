#include "engine/sprite_draw.h"

#include <GLES/gl.h>

#include <algorithm>
#include <cstdint>

#include "engine/critter_def.h"
#include "engine/globals.h"
#include "engine/lighting.h"
#include "engine/sound_listener.h"  // gGameClock
#include "engine/sprite_batch.h"
#include "engine/sprite_def.h"
#include "engine/texture_coverage.h"
#include "engine/vertex_array.h"

namespace {

constexpr Fixed kPivotScale = 0.85_fx;
constexpr Fixed kQuarterTurn = 1.5707964_fx;  // radians
constexpr Fixed kViewHalfWidth = 5.0_fx;      // tiles either side of the focus
constexpr Fixed kViewAbove = 5.0_fx;          // tiles toward -y (up the screen)
constexpr Fixed kViewBelow = 4.0_fx;          // tiles toward +y
constexpr Fixed kBobScale = 0.1_fx;
constexpr Fixed kBobClockScale = 0.01_fx;
constexpr int kDarkDirection = 5;   // a direction lit below this in every channel is not drawn
constexpr int32_t kSpinPhaseSpan = 8192;  // ms

// rate (radians a ms) x the clock, taken round whole turns: the game clock passes what a Fixed
// holds (32,767) after half a minute, and the turn left over is what is drawn either way.
Fixed clockAngle(Fixed radiansPerMs, int32_t clockMs) {
    constexpr int64_t kTwoPiFine = 26986075409;  // 2 pi x 2^32
    const int64_t raw = int64_t{radiansPerMs.raw} * clockMs;  // radians x 2^16
    return Fixed::fromRaw(static_cast<int32_t>((raw % kTwoPiFine) * 65536 % kTwoPiFine / 65536));
}

uint32_t colourWord(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    return static_cast<uint32_t>(r) | static_cast<uint32_t>(g) << 8 | static_cast<uint32_t>(b) << 16 |
           static_cast<uint32_t>(a) << 24;
}

uint32_t colourWord(const RgbaColor& c) { return colourWord(c.r, c.g, c.b, c.a); }

RgbaColor colourOf(uint32_t word) {
    return {static_cast<uint8_t>(word), static_cast<uint8_t>(word >> 8), static_cast<uint8_t>(word >> 16),
            static_cast<uint8_t>(word >> 24)};
}

void alphaTestAboveZero() {
    batchAlphaFunc(GL_GREATER, 0);
    batchEnable(GL_ALPHA_TEST, true);
}

// part: the texture coordinates the drawn texels lie in (a billboard's quad is cut down to them).
void drawGeometry(const SpriteDef* def, uint32_t colour, const BatchTransform& model, const TexRect& part) {
    if (isBillboardTriangle(def->vertexArray, def->vertexCount, def->indexCount)) {
        if (part.empty()) return;  // a wholly clear frame
        static VertexArray quad = [] {
            VertexArray va;
            initVertexArray(va, kBillboardQuadVertices, false, true);
            return va;
        }();
        fillBillboardQuad(*def->vertexArray, 0, quad, 0, part);
        batchDrawVertexArray(quad, kBillboardQuadIndices, 6, colour, &model);
        return;
    }
    batchDrawVertexArray(*def->vertexArray, def->indices, def->indexCount, colour, &model);
}

}  // namespace

int32_t spriteDrawFrame(const SpriteDef& def, Fixed t) {
    const int32_t f = spriteFrameAt(def, t);
    // Unsigned, so that a time that has wrapped negative still lands on a frame of the animation.
    const uint32_t u = static_cast<uint32_t>(f);
    if (def.framecount == 0) return 0;
    return u < def.framecount ? f : static_cast<int32_t>(u % def.framecount);
}

int32_t spriteLayerSpinPhase(const SpriteLayer& layer) {
    // The layer's place in memory is what tells two layers apart; mixed so that neighbouring records
    // do not get neighbouring phases.
    const auto address = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(&layer));
    const uint64_t mixed = (address >> 3) * 0x9E3779B97F4A7C15ull;
    return static_cast<int32_t>((mixed >> 40) % kSpinPhaseSpan);
}

Fixed spriteDrawnHeading(const SpriteDef& def, const SpriteLayer& layer) {
    if (def.spin != fixedZero) {
        int32_t t = gGameClock;
        const bool inStep = def.owner && def.owner->auto_key != 0;
        if (!inStep) t = wrapSub(t, spriteLayerSpinPhase(layer));
        return clockAngle(def.spin, t);
    }
    Fixed a = def.defaultrot;
    if (def.flags & kSpriteRotates) a += layer.heading;
    return a;
}

Fixed spriteBobOffset(const SpriteDef& def) {
    if (def.bobAmplitude == fixedZero || def.bobFrequency <= fixedZero) return fixedZero;
    return kBobScale * def.bobAmplitude * fixedCosRad(clockAngle(kBobClockScale * def.bobFrequency, gGameClock));
}

Vec3 spriteDrawPoint(const SpriteDef& def, const SpriteLayer& layer, Fixed heading) {
    Mat4 turn;
    mat4RotationZ(turn, heading);
    const Vec3 pivot = {-(def.pivotx * kPivotScale), def.pivoty * kPivotScale, def.height};
    Vec3 p = vec3Add(mat4TransformPoint(turn, pivot), layer.position);
    p.x += def.centerx;
    p.y += def.centery;
    return p;
}

bool isSpriteDrawPointInView(const Vec3& p) {
    return gCameraFocus.x - kViewHalfWidth < p.x && p.x < gCameraFocus.x + kViewHalfWidth &&
           gCameraFocus.y - kViewAbove < p.y && p.y < gCameraFocus.y + kViewBelow;
}

uint8_t spriteColourByte(Fixed v) {
    // Values above 1.0 saturate instead of wrapping round to a dark byte.
    return static_cast<uint8_t>(fixedToInt(fixedMulInt(std::clamp(v, fixedZero, fixedOne), 255)));
}

uint32_t spriteColourWord(const SpriteDef& def, const SpriteLayer& layer) {
    const uint8_t alpha = spriteColourByte(layer.alpha);
    const uint8_t rgb = def.additive > fixedZero ? spriteColourByte(def.additive) : 255;
    return colourWord(rgb, rgb, rgb, alpha);
}

void drawSpriteDef(SpriteDef* def, const SpriteLayer& layer) {
    if (!def || layer.alpha == fixedZero) return;
    if (!def->vertexArray || !def->indices || def->indexCount == 0) return;

    const int32_t frame = spriteDrawFrame(*def, layer.animTime);
    const Fixed angle = spriteDrawnHeading(*def, layer);
    const Vec3 at = spriteDrawPoint(*def, layer, angle);
    if (!isSpriteDrawPointInView(at)) return;

    // The sprite's own turns and scale are worked on the CPU, so that sprites of one texture
    // go to GL together; the modelview stays the camera's.
    BatchTransform model;
    batchTranslate(model, at.x.raw, at.y.raw, at.z.raw);
    if (layer.tiltX != fixedZero) batchRotate(model, (layer.tiltX * kDegreesPerRadian).raw, 0);
    if (layer.tiltY != fixedZero) batchRotate(model, (layer.tiltY * kDegreesPerRadian).raw, 1);
    if (angle != fixedZero) batchRotate(model, (angle * kDegreesPerRadian).raw, 2);
    if (const Fixed bob = spriteBobOffset(*def); bob != fixedZero) batchTranslate(model, 0, 0, bob.raw);
    batchScale(model, layer.scale.x.raw, layer.scale.y.raw, layer.scale.z.raw);

    const SpriteBatchScope batch;  // one sprite drawn alone is a batch of its own
    const bool additive = def->additive > fixedZero;
    if (additive) batchDepthMask(false);
    batchEnable(GL_POLYGON_OFFSET_FILL, true);
    batchPolygonOffset(0, kSpritePolygonOffsetUnits);

    if (def->directions == 4) drawSpriteLit(def, frame, layer, angle, model);
    else drawSpriteSingle(def, frame, layer, model);

    batchPolygonOffset(0, 0);
    batchEnable(GL_POLYGON_OFFSET_FILL, false);
    if (additive) batchDepthMask(true);
    // The matrix mode may have been left on the projection or the texture matrix by the passes
    // before; the sprites leave it on the modelview.
    batchMatrixMode(GL_MODELVIEW);
}

void drawSpriteSingle(SpriteDef* def, int32_t frame, const SpriteLayer& layer, const BatchTransform& model) {
    const bool additive = def->additive > fixedZero;
    batchShadeModel(GL_FLAT);
    batchEnable(GL_BLEND, true);
    batchBlendFunc(GL_SRC_ALPHA, additive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);

    uint32_t colour = spriteColourWord(*def, layer);
    if ((def->flags & kSpriteLighted) && def->additive == fixedZero) {
        RgbaColor c = colourOf(colour);
        lightColourAt(layer.position.x, layer.position.y, layer.position.z, c, fixedOne, false, LightFacingAngle);
        colour = colourWord(c);
    }

    const uint32_t texture = getFrameTexture(def, frame, 0, false);
    if (texture == 0) return;  // a sprite whose frames failed to load draws nothing
    batchBindTexture(texture);
    const bool doubleSided = (def->flags & kSpriteDoubleSided) != 0;
    if (doubleSided) batchEnable(GL_CULL_FACE, false);
    alphaTestAboveZero();
    drawGeometry(def, colour, model, textureCoverage(texture));
    if (doubleSided) batchEnable(GL_CULL_FACE, true);
    batchEnable(GL_DEPTH_TEST, true);
}

void drawSpriteLit(SpriteDef* def, int32_t frame, const SpriteLayer& layer, Fixed angle,
                   const BatchTransform& model) {
    const bool additive = def->additive > fixedZero;
    const Fixed intensity = additive ? def->additive : fixedOne;
    batchShadeModel(GL_FLAT);
    batchEnable(GL_BLEND, true);
    batchBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    const uint8_t alpha = spriteColourByte(layer.alpha);
    // The sides are drawn over one another at one depth, so each gets the same quad: the part of the
    // frame that any side shows.
    TexRect part = kNoTexels;
    for (int d = 0; d < 4; ++d)
        if (const uint32_t texture = getFrameTexture(def, frame, d, false); texture != 0)
            part = unionTexRect(part, textureCoverage(texture));

    bool drawnOne = false;
    for (int d = 0; d < 4; ++d) {
        // Direction d's texture shows the sprite lit from its own side of the turned sprite.
        const Fixed theta = fixedMulInt(kQuarterTurn, d) - (kQuarterTurn * 0.5_fx) + angle - def->lightFrom;
        Vec3 facing = {-fixedCosRad(theta), -fixedSinRad(theta), fixedZero};
        vec3Normalize(facing);
        RgbaColor c{255, 255, 255, alpha};
        lightColourFacing(facing, layer.position.x, layer.position.y, layer.position.z, c, intensity, false,
                          LightFacingAngle);
        if (c.r < kDarkDirection && c.g < kDarkDirection && c.b < kDarkDirection) continue;

        const uint32_t texture = getFrameTexture(def, frame, d, false);
        if (texture == 0) continue;
        batchBindTexture(texture);
        // The lit sides add up over one another.
        if (drawnOne || additive) batchBlendFunc(GL_SRC_ALPHA, GL_ONE);
        alphaTestAboveZero();
        drawGeometry(def, colourWord(c), model, part);
        drawnOne = true;
    }
}
