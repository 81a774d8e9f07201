// Lighting on the processor: the frame's list of point lights, the short-lived light flashes that
// blasts, shots and pickups leave behind, and the functions that turn the list into colour bytes at
// a point, with a facing term (four-direction sprites, mesh vertices) or without one.
#pragma once

#include <cstdint>

#include "engine/fixed.h"
#include "engine/vec.h"

struct VertexArray;

inline constexpr int kLightCapacity = 255;

// One entry of the frame's light list. Intensity at distance d is min(1, 1 / (falloff x d^2)).
struct Light {
    Vec3 position;
    Fixed colour[3];        // r, g, b, 0..1
    Fixed secondColour[3];  // added without the facing term
    Fixed falloff;
    Fixed cachedFalloff;    // the falloff invFalloff belongs to
    Fixed invFalloff;       // 1 / falloff, or 8000.0 for a falloff of 0
};

// A light that grows from a third of its radius to the whole and is then freed (about 190 ms).
struct LightFlash {
    LightFlash* next = nullptr;
    Vec3 position;
    Vec3 velocity;  // per ms
    Fixed currentRadius;
    Fixed growthPerMs;
    Fixed finalRadius;
    Fixed startRadius;
    Fixed colour[3];  // r, g, b, 0..1
};

extern Light gLights[kLightCapacity];
extern int32_t gLightCount;
extern LightFlash* gParticleList;  // newest first

// How lightColourFacing weighs a light against the facing vector.
enum LightFacingMode : int32_t {
    LightFacingDot = 0,    // cosine between the facing and the direction to the light (meshes)
    LightFacingAngle = 1,  // linear in the heading difference in the ground plane (sprites)
};

// Sets position, velocity 0 and the three radii; next and colour are left to the caller.
void initLightFlash(LightFlash& flash, Fixed x, Fixed y, Fixed z, Fixed radius);
// Channels 0..255.0. A radius below 0.01 adds nothing; the velocity is not used.
void addLightFlash(Vec3 position, Vec3 velocity, Fixed radius, Fixed r, Fixed g, Fixed b);
inline void addParticle(Vec3 position, Vec3 velocity, Fixed radius, Fixed r, Fixed g, Fixed b) {
    addLightFlash(position, velocity, radius, r, g, b);
}
// dt in Fixed game ms: every flash grows, then those at their final radius are freed.
void updateLightFlashes(Fixed dt);
// Frees every flash (level ends and tests).
void clearLightFlashes();

// Lights the colour bytes r, g, b of rgb in place (alpha untouched) with gLights[0..gLightCount).
// With addAmbient each channel becomes byte x (ambient + sum x intensity), else byte x sum x
// intensity; red and green saturate at 255, blue at 254.
void lightColourFacing(const Vec3& facing, Fixed x, Fixed y, Fixed z, RgbaColor& rgb, Fixed intensity,
                       bool addAmbient, int32_t mode);
// The same without a facing term or the second colours; mode plays no part.
void lightColourAt(Fixed x, Fixed y, Fixed z, RgbaColor& rgb, Fixed intensity, bool addAmbient, int32_t mode);
// Lights vertex i of an array with colours at its position, with the normal, ambient and mode 0.
void lightMeshVertex(const Vec3& normal, VertexArray& va, uint32_t i, Fixed intensity);

// out = the double constant as Fixed, minus v.
void doubleMinusFixed(Fixed& out, double constant, Fixed v);
