// Positions, directions, colours and transforms built on Fixed. x and y span the tile map
// (one tile per 1.0), z is height. Matrices are column-major, as OpenGL takes them.
#pragma once

#include <cstdint>

#include "engine/fixed.h"

struct Vec3 {
    Fixed x, y, z;
    friend constexpr bool operator==(const Vec3&, const Vec3&) = default;
};

struct Vec2 {
    Fixed x, y;
    friend constexpr bool operator==(const Vec2&, const Vec2&) = default;
};

struct RgbaColor {
    uint8_t r = 0, g = 0, b = 0, a = 0;
    friend constexpr bool operator==(const RgbaColor&, const RgbaColor&) = default;
};

// Row r of column c is m[4 * c + r], so a translation sits in m[12] to m[14].
struct Mat4 {
    Fixed m[16];
};

constexpr Vec3 vec3Zero() { return {}; }
constexpr Vec3 vec3Set(Fixed x, Fixed y, Fixed z) { return {x, y, z}; }
constexpr Vec3 vec3Copy(const Vec3& a) { return a; }
constexpr void vec3Assign(Vec3& dst, const Vec3& src) { dst = src; }
constexpr Vec3 vec3Add(const Vec3& a, const Vec3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
constexpr Vec3 vec3Sub(const Vec3& a, const Vec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
constexpr Vec3 vec3Neg(const Vec3& a) { return {-a.x, -a.y, -a.z}; }
constexpr void vec3AddAssign(Vec3& a, const Vec3& b) { a = vec3Add(a, b); }
constexpr Vec3 vec3Scale(const Vec3& a, Fixed s) { return {a.x * s, a.y * s, a.z * s}; }
constexpr void vec3ScaleAssign(Vec3& a, Fixed s) { a = vec3Scale(a, s); }
inline Vec3 vec3DivScalar(const Vec3& a, Fixed s) { return {a.x / s, a.y / s, a.z / s}; }
// Each product is floored before the sum, so very small vectors vanish: a component of raw 255
// squares to 65025, short of the 65536 that makes one raw unit, and adds 0. vec3Length2 can
// therefore be zero for a vector that is not.
constexpr Fixed vec3Dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
constexpr Fixed vec3Length2(const Vec3& a) { return vec3Dot(a, a); }
Fixed vec3Length(const Vec3& a);
void vec3Normalize(Vec3& a);
Vec3 vec3CrossSwapped(const Vec3& a, const Vec3& b);  // b x a
// A square test, not a circle, with height ignored and the edge excluded: for r = 1, offsets of
// 0.9 and 0.9 pass although the distance is about 1.27, while an offset of exactly 1 fails.
constexpr bool vec3WithinXY(const Vec3& a, const Vec3& b, Fixed r) {
    return fixedAbs(a.x - b.x) < r && fixedAbs(a.y - b.y) < r;
}
constexpr Vec2 vec2Set(Fixed x, Fixed y) { return {x, y}; }
constexpr Vec2 vec2Copy(const Vec2& a) { return a; }
constexpr RgbaColor rgbaSet(uint8_t r, uint8_t g, uint8_t b, uint8_t a) { return {r, g, b, a}; }

void mat4Identity(Mat4& m);
void mat4Copy(Mat4& dst, const Mat4& src);
void getProjectionMatrix(Mat4& m);
extern const float kProjectionMatrix[16];  // the game's constant perspective, column-major
Vec3 mat4TransformPoint(const Mat4& m, const Vec3& p);
// x and y are divided by w, but z comes back undivided.
Vec3 mat4ProjectPoint(const Mat4& m, const Vec3& p);
void mat4RotationZ(Mat4& m, Fixed radians);
// up must not be parallel to the line of sight: their cross product would be zero, stay zero
// through vec3Normalize and leave the x and y rows empty.
void mat4LookAt(Mat4& m, Fixed eyeX, Fixed eyeY, Fixed eyeZ, Fixed centreX, Fixed centreY, Fixed centreZ,
                Fixed upX, Fixed upY, Fixed upZ);
