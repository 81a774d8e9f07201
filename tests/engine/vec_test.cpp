#include "engine/vec.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

Fixed raw(int32_t r) { return Fixed::fromRaw(r); }

Vec3 rawVec(int32_t x, int32_t y, int32_t z) { return {raw(x), raw(y), raw(z)}; }

void expectNear(const Vec3& v, const Vec3& want, int32_t tolerance, const char* what) {
    EXPECT_NEAR(v.x.raw, want.x.raw, tolerance) << what << " x";
    EXPECT_NEAR(v.y.raw, want.y.raw, tolerance) << what << " y";
    EXPECT_NEAR(v.z.raw, want.z.raw, tolerance) << what << " z";
}

}  // namespace

TEST(Vec3, NormalizeAndLength) {
    struct Case {
        Vec3 in, normalized;
        Fixed length;
    };
    const std::vector<Case> cases = {
        {vec3Zero(), vec3Zero(), 0_fx},                                           // left alone, no division
        {vec3Set(3_fx, 4_fx, 0_fx), rawVec(39324, 52432, 0), 5_fx},               // rsqrt(25.0) is 13108 raw
        {vec3Set(0_fx, -2_fx, 0_fx), rawVec(0, -65536, 0), 2_fx},
        {vec3Set(1_fx, 1_fx, 1_fx), rawVec(37838, 37838, 37838), raw(113511)},    // floor(sqrt(3) x 65536)
        {rawVec(1, 0, 0), rawVec(1, 0, 0), raw(0)},                               // squared length floors to 0: kept
    };
    for (const Case& c : cases) {
        Vec3 v = c.in;
        vec3Normalize(v);
        EXPECT_EQ(v, c.normalized) << c.in.x.raw << "," << c.in.y.raw << "," << c.in.z.raw;
        EXPECT_EQ(vec3Length(c.in), c.length) << c.in.x.raw << "," << c.in.y.raw << "," << c.in.z.raw;
    }
    // Beyond about 181 the squared length wraps: callers compare nearby points only.
    EXPECT_EQ(vec3Length2(vec3Set(200_fx, 0_fx, 0_fx)).raw, static_cast<int32_t>(40000u << 16));
}

TEST(Vec3, WithinXYIsStrictAndIgnoresHeight) {
    struct Case {
        Vec3 a, b;
        Fixed r;
        bool within;
    };
    const Vec3 o = vec3Set(10_fx, 10_fx, 0_fx);
    const std::vector<Case> cases = {
        {o, vec3Set(10.5_fx, 10_fx, 0_fx), 0.5_fx, false},   // exactly r apart
        {o, vec3Set(10_fx, 9.5_fx, 0_fx), 0.5_fx, false},
        {o, vec3Add(o, rawVec(32767, -32767, 0)), 0.5_fx, true},
        {o, vec3Set(10_fx, 10_fx, 99_fx), 0.5_fx, true},
        {o, vec3Set(10.25_fx, 10.75_fx, 0_fx), 0.5_fx, false},
    };
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(vec3WithinXY(cases[i].a, cases[i].b, cases[i].r), cases[i].within) << "case " << i;
}

TEST(Vec3, CrossSwappedIsBCrossA) {
    const Vec3 x = vec3Set(1_fx, 0_fx, 0_fx), y = vec3Set(0_fx, 1_fx, 0_fx), z = vec3Set(0_fx, 0_fx, 1_fx);
    EXPECT_EQ(vec3CrossSwapped(x, y), vec3Neg(z));
    EXPECT_EQ(vec3CrossSwapped(y, x), z);
    EXPECT_EQ(vec3CrossSwapped(z, x), vec3Neg(y));
    const Vec3 a = vec3Set(1.5_fx, -2_fx, 0.25_fx), b = vec3Set(3_fx, 0.5_fx, -1_fx);
    // b x a = (by az - bz ay, bz ax - bx az, bx ay - by ax) = (0.125 - 2, -1.5 - 0.75, -6 - 0.75)
    EXPECT_EQ(vec3CrossSwapped(a, b), vec3Set(-1.875_fx, -2.25_fx, -6.75_fx));
    EXPECT_EQ(vec3Dot(vec3CrossSwapped(a, b), a), 0_fx);
}

TEST(Mat4, IdentityTransformAndRotation) {
    Mat4 m;
    mat4Identity(m);
    const Vec3 p = vec3Set(1.5_fx, -2.25_fx, 7_fx);
    EXPECT_EQ(mat4TransformPoint(m, p), p);

    m.m[12] = 10_fx;
    m.m[13] = -1_fx;
    m.m[14] = 0.5_fx;
    Mat4 copy;
    mat4Copy(copy, m);
    EXPECT_EQ(mat4TransformPoint(copy, p), vec3Set(11.5_fx, -3.25_fx, 7.5_fx));

    mat4RotationZ(m, raw(102944));  // pi / 2 takes x to y
    expectNear(mat4TransformPoint(m, vec3Set(2_fx, 0_fx, 3_fx)), vec3Set(0_fx, 2_fx, 3_fx), 4, "x axis");
    expectNear(mat4TransformPoint(m, vec3Set(0_fx, 1_fx, 0_fx)), vec3Set(-1_fx, 0_fx, 0_fx), 2, "y axis");
    EXPECT_EQ(m.m[15], fixedOne);
    EXPECT_EQ(m.m[12], fixedZero);
}

TEST(Mat4, ProjectionMatrixAndProjection) {
    Mat4 m;
    getProjectionMatrix(m);
    const std::vector<std::pair<int, int32_t>> nonZero = {
        {0, fixedFromFloat(3.7723539f).raw}, {5, fixedFromFloat(5.0297999f).raw},
        {10, 66197}, {11, 65536}, {14, -66197}};
    for (int i = 0; i < 16; ++i) {
        int32_t want = 0;
        for (auto [index, value] : nonZero)
            if (index == i) want = value;
        EXPECT_EQ(m.m[i].raw, want) << "m" << i;
    }
    EXPECT_EQ(m.m[0].raw, 247225);
    EXPECT_EQ(m.m[5].raw, 329633);

    // x and y are divided by w = z; z is only scaled, the translation column is not used.
    const Vec3 q = mat4ProjectPoint(m, vec3Set(1_fx, 1_fx, 2_fx));
    EXPECT_EQ(q.x, fixedDiv(m.m[0], 2_fx));
    EXPECT_EQ(q.y, fixedDiv(m.m[5], 2_fx));
    EXPECT_EQ(q.z, m.m[10] * 2_fx);
    // A point on the eye plane saturates instead of trapping.
    const Vec3 onPlane = mat4ProjectPoint(m, vec3Set(1_fx, -1_fx, 0_fx));
    EXPECT_EQ(onPlane.x.raw, INT32_MAX);
    EXPECT_EQ(onPlane.y.raw, INT32_MIN);
}

// The game camera sits above and behind its focus with up (0, -1, 0); eye space looks along +z.
TEST(Mat4, LookAtPutsTheCentreAheadOnPlusZ) {
    const Vec3 centre = vec3Set(128_fx, 135_fx, 0.5_fx);
    const Vec3 eye = vec3Add(centre, vec3Set(0_fx, 5.175_fx, 12.19_fx));
    Mat4 m;
    mat4LookAt(m, eye.x, eye.y, eye.z, centre.x, centre.y, centre.z, 0_fx, -1_fx, 0_fx);

    EXPECT_EQ(mat4TransformPoint(m, eye), vec3Zero());  // the translation cancels the eye exactly
    const Vec3 c = mat4TransformPoint(m, centre);
    EXPECT_NEAR(c.x.raw, 0, 2);
    EXPECT_NEAR(c.y.raw, 0, 16);
    // The eye-to-centre distance, 13.2430, less what the reciprocal square root of 175.4 loses.
    EXPECT_NEAR(fixedToFloat(c.z), 13.2430f, 0.005f);
    // World +x stays +x on screen; world +y (towards the camera) goes down in eye y.
    const Vec3 right = mat4TransformPoint(m, vec3Add(centre, vec3Set(1_fx, 0_fx, 0_fx)));
    EXPECT_NEAR(fixedToFloat(right.x), 1.0f, 0.001f);
    const Vec3 near = mat4TransformPoint(m, vec3Add(centre, vec3Set(0_fx, 1_fx, 0_fx)));
    EXPECT_LT(near.y, c.y);
    EXPECT_LT(near.z, c.z);
    EXPECT_EQ(m.m[3], fixedZero);
    EXPECT_EQ(m.m[7], fixedZero);
    EXPECT_EQ(m.m[11], fixedZero);
    EXPECT_EQ(m.m[15], fixedOne);
}
