// Vector lengths and the 4x4 transforms of the camera. Every product is fixedMul (floored).
#include "engine/vec.h"

// Vertical field of view about 22.5 degrees, aspect 4:3, near about 0.5, far about 100. Eye space
// looks along +z (w = +z), which is why the look-at below negates the usual x and z rows.
const float kProjectionMatrix[16] = {
    3.7723539f, 0.0f, 0.0f,       0.0f,  //
    0.0f, 5.0297999f, 0.0f,       0.0f,  //
    0.0f, 0.0f,       1.0100861f, 1.0f,  //
    0.0f, 0.0f,       -1.0100861f, 0.0f,
};

Fixed vec3Length(const Vec3& a) { return fixedSqrt(vec3Length2(a)); }

void vec3Normalize(Vec3& a) {
    const Fixed length2 = vec3Length2(a);
    if (length2 == fixedZero) return;
    vec3ScaleAssign(a, fixedRsqrt(length2));
}

Vec3 vec3CrossSwapped(const Vec3& a, const Vec3& b) {
    const Vec3 axb = {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    return vec3Neg(axb);
}

void mat4Identity(Mat4& m) {
    m = Mat4{};
    m.m[0] = m.m[5] = m.m[10] = m.m[15] = fixedOne;
}

void mat4Copy(Mat4& dst, const Mat4& src) { dst = src; }

void getProjectionMatrix(Mat4& m) {
    for (int i = 0; i < 16; ++i) m.m[i] = fixedFromFloat(kProjectionMatrix[i]);
}

Vec3 mat4TransformPoint(const Mat4& m, const Vec3& p) {
    const Fixed* e = m.m;
    return {e[0] * p.x + e[4] * p.y + e[8] * p.z + e[12],  //
            e[1] * p.x + e[5] * p.y + e[9] * p.z + e[13],  //
            e[2] * p.x + e[6] * p.y + e[10] * p.z + e[14]};
}

// Exact only for a projection whose m12, m13 and m15 are 0, as the game's is; p is in eye space.
// A point on the eye plane (w = 0) gives saturated x and y rather than a trap.
Vec3 mat4ProjectPoint(const Mat4& m, const Vec3& p) {
    const Fixed* e = m.m;
    const Fixed x = e[0] * p.x + e[4] * p.y + e[8] * p.z;
    const Fixed y = e[1] * p.x + e[5] * p.y + e[9] * p.z;
    const Fixed w = e[3] * p.x + e[7] * p.y + e[11] * p.z;
    return {fixedDiv(x, w), fixedDiv(y, w), e[2] * p.x + e[6] * p.y + e[10] * p.z};
}

void mat4RotationZ(Mat4& m, Fixed radians) {
    const Fixed c = fixedCosRad(radians);
    const Fixed s = fixedSinRad(radians);
    m = Mat4{};
    m.m[0] = c;
    m.m[1] = s;
    m.m[4] = -s;
    m.m[5] = c;
    m.m[10] = fixedOne;
    m.m[15] = fixedOne;
}

void mat4LookAt(Mat4& m, Fixed eyeX, Fixed eyeY, Fixed eyeZ, Fixed centreX, Fixed centreY, Fixed centreZ,
                Fixed upX, Fixed upY, Fixed upZ) {
    const Vec3 eye = {eyeX, eyeY, eyeZ};
    const Vec3 up = {upX, upY, upZ};
    Vec3 f = vec3Sub({centreX, centreY, centreZ}, eye);
    vec3Normalize(f);
    Vec3 s = vec3CrossSwapped(up, f);  // f x up
    vec3Normalize(s);
    const Vec3 u = vec3CrossSwapped(f, s);  // s x f
    // Rows -s, u, f: the x and z rows of the usual look-at negated, so that eye space looks along +z.
    const Vec3 rows[3] = {vec3Neg(s), u, f};
    m = Mat4{};
    for (int r = 0; r < 3; ++r) {
        m.m[r] = rows[r].x;
        m.m[4 + r] = rows[r].y;
        m.m[8 + r] = rows[r].z;
        m.m[12 + r] = -vec3Dot(rows[r], eye);
    }
    m.m[15] = fixedOne;
}
