#include "engine/lighting.h"

#include <algorithm>

#include "engine/globals.h"
#include "engine/vertex_array.h"
#include "platform/exit_hook.h"

Light gLights[kLightCapacity];
int32_t gLightCount = 0;
LightFlash* gParticleList = nullptr;

namespace {

constexpr Fixed kZeroDistanceRecip = 8000.0_fx;
constexpr Fixed kPi = 3.14159_fx;
constexpr Fixed kFullTurn = 6.282_fx;          // a shade under 2 pi, as the sprites were tuned with
constexpr Fixed kPerRadianFalloff = 0.6366183_fx;  // 2 / pi: nothing from a light 90 degrees aside
constexpr int32_t kRaw32Max = 0x7FFFFFFF;

Fixed saturate(int64_t raw) {
    return Fixed::fromRaw(static_cast<int32_t>(std::clamp<int64_t>(raw, -kRaw32Max - 1, kRaw32Max)));
}

// fixedMul in 64 bits, saturated instead of wrapped.
Fixed saturatingMul(Fixed a, Fixed b) {
    return saturate((static_cast<int64_t>(a.raw) * static_cast<int64_t>(b.raw)) >> 16);
}

Fixed clampUnit(Fixed v) { return std::clamp(v, fixedZero, fixedOne); }

// |d|^2 summed in 64 bits: a light across the map must not wrap into a near one.
Fixed squaredLength(const Vec3& d) {
    const int64_t sum = ((static_cast<int64_t>(d.x.raw) * d.x.raw) >> 16) +
                        ((static_cast<int64_t>(d.y.raw) * d.y.raw) >> 16) +
                        ((static_cast<int64_t>(d.z.raw) * d.z.raw) >> 16);
    return saturate(sum);
}

// Steps 1 and 2 of a light's contribution: its strength at the point, 0..1.
Fixed lightStrength(Light& light, Fixed length2) {
    // A zeroed entry has a cached falloff of 0 and no reciprocal yet (a computed one is never 0):
    // without the second test a falloff of 0 would light nothing or everything depending on what
    // the entry held before.
    if (light.cachedFalloff != light.falloff || light.invFalloff == fixedZero) {
        light.cachedFalloff = light.falloff;
        light.invFalloff = light.falloff == fixedZero ? kZeroDistanceRecip : fixedRecip(light.falloff);
    }
    const Fixed recip = length2 == fixedZero ? kZeroDistanceRecip : fixedRecip(length2);
    // Close to a light the product is far beyond 1.0: saturate, or it wraps to black.
    return clampUnit(saturatingMul(recip, light.invFalloff));
}

// Heading of (x, y) in radians, as the four-direction sprites measure it.
Fixed headingOf(Fixed x, Fixed y) { return fixedAtan2(x, -y) * kRadiansPerDegree; }

Fixed facingTerm(const Vec3& d, Fixed length2, const Vec3& facing, int32_t mode) {
    // A light on the point itself (or within rounding of it) has no direction to face away from:
    // it lights the point fully.
    if (length2 == fixedZero) return fixedOne;
    if (mode == LightFacingAngle) {
        Fixed delta = fixedAbs(headingOf(d.x, d.y) - headingOf(facing.x, facing.y));
        if (delta > kPi) delta = fixedAbs(delta - kFullTurn);
        return clampUnit(fixedOne - kPerRadianFalloff * delta);
    }
    Vec3 direction = d;
    vec3Normalize(direction);
    return clampUnit(vec3Dot(direction, facing));
}

// byte x light, integer part, in 64 bits; 0..limit.
uint8_t litByte(uint8_t byte, Fixed light, int32_t limit) {
    const int64_t product = (static_cast<int64_t>(byte) * light.raw) >> 16;
    return static_cast<uint8_t>(std::clamp<int64_t>(product, 0, limit));
}

void finishColour(Fixed sum[3], RgbaColor& rgb, Fixed intensity, bool addAmbient) {
    uint8_t* bytes[3] = {&rgb.r, &rgb.g, &rgb.b};
    // Blue stops at 254, a byte below the others, as the game always drew it.
    constexpr int32_t limits[3] = {255, 255, 254};
    for (int c = 0; c < 3; ++c) {
        Fixed light = saturatingMul(sum[c], intensity);
        if (addAmbient) light = saturate(static_cast<int64_t>(gAmbientColour[c].raw) + light.raw);
        *bytes[c] = litByte(*bytes[c], light, limits[c]);
    }
}

}  // namespace

void initLightFlash(LightFlash& flash, Fixed x, Fixed y, Fixed z, Fixed radius) {
    flash.position = {x, y, z};
    flash.velocity = {};
    flash.startRadius = fixedMulDouble(radius, 0.333);
    flash.currentRadius = flash.startRadius;
    flash.growthPerMs = fixedMulDouble(radius, 0.0035);
    if (flash.growthPerMs == fixedZero) fatalError("light flash of radius %d raw never grows", radius.raw);
    flash.finalRadius = radius;
}

void addLightFlash(Vec3 position, Vec3 /*velocity*/, Fixed radius, Fixed r, Fixed g, Fixed b) {
    if (radius < 0.01_fx) return;
    auto* flash = new LightFlash;
    initLightFlash(*flash, position.x, position.y, position.z + 0.5_fx, radius);
    const Fixed channels[3] = {r, g, b};
    for (int c = 0; c < 3; ++c) {
        flash->colour[c] = fixedFromFloat(fixedToFloat(channels[c]) * (1.0f / 255.0f));
    }
    flash->next = gParticleList;
    gParticleList = flash;
}

void updateLightFlashes(Fixed dt) {
    for (LightFlash* f = gParticleList; f; f = f->next) {
        f->position = vec3Add(f->position, vec3Scale(f->velocity, dt));
        f->currentRadius += f->growthPerMs * dt;
    }
    LightFlash** link = &gParticleList;
    while (*link) {
        LightFlash* f = *link;
        if (f->currentRadius >= f->finalRadius) {
            *link = f->next;
            delete f;
        } else {
            link = &f->next;
        }
    }
}

void clearLightFlashes() {
    while (gParticleList) {
        LightFlash* f = gParticleList;
        gParticleList = f->next;
        delete f;
    }
}

void lightColourFacing(const Vec3& facing, Fixed x, Fixed y, Fixed z, RgbaColor& rgb, Fixed intensity,
                       bool addAmbient, int32_t mode) {
    const Vec3 p = {x, y, z};
    Fixed sum[3] = {};
    const int32_t count = std::clamp(gLightCount, 0, kLightCapacity);
    for (int32_t i = 0; i < count; ++i) {
        Light& light = gLights[i];
        const Vec3 d = vec3Sub(light.position, p);
        const Fixed length2 = squaredLength(d);
        const Fixed k = lightStrength(light, length2);
        const Fixed kf = k * facingTerm(d, length2, facing, mode);
        for (int c = 0; c < 3; ++c) sum[c] = sum[c] + kf * light.colour[c] + k * light.secondColour[c];
    }
    finishColour(sum, rgb, intensity, addAmbient);
}

void lightColourAt(Fixed x, Fixed y, Fixed z, RgbaColor& rgb, Fixed intensity, bool addAmbient,
                   int32_t /*mode*/) {
    const Vec3 p = {x, y, z};
    Fixed sum[3] = {};
    const int32_t count = std::clamp(gLightCount, 0, kLightCapacity);
    for (int32_t i = 0; i < count; ++i) {
        Light& light = gLights[i];
        const Vec3 d = vec3Sub(light.position, p);
        const Fixed k = lightStrength(light, squaredLength(d));
        for (int c = 0; c < 3; ++c) sum[c] = sum[c] + k * light.colour[c];
    }
    finishColour(sum, rgb, intensity, addAmbient);
}

void lightMeshVertex(const Vec3& normal, VertexArray& va, uint32_t i, Fixed intensity) {
    if (!va.colours || i >= va.count) return;
    Vec3 p;
    getVertexPosition(p, va, i);
    lightColourFacing(normal, p.x, p.y, p.z, va.colours[i], intensity, true, LightFacingDot);
}

void doubleMinusFixed(Fixed& out, double constant, Fixed v) { out = fixedFromDouble(constant) - v; }
