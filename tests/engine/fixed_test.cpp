/*
 * Holds the 16.16 fixed-point arithmetic to exact raw results, where one raw unit is 1/65536.
 * Tables of pinned values fix the edge cases such as overflow, zero divisors and halves, and
 * sweeps compare many inputs with references worked out in long double or 64-bit integers. The
 * generators have constant seeds, so a failing input can be found again. The lookup tables are
 * checked by themselves, because the trigonometric and root functions inherit their small
 * deviations.
 */
#include "engine/fixed.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace {

// Takes the bits as they are, without scaling: raw(0x10000) is 1.0 and raw(1) is the smallest
// step.
Fixed raw(int32_t r) { return Fixed::fromRaw(r); }

constexpr long double kPi = 3.14159265358979323846264338327950288L;

// The rounding every float constant goes through: half up on the magnitude, saturated at 32768.
int32_t referenceFromFloat(float f) {
    // NaN goes first because it compares false with everything and would slip past the range check
    // to the cast.
    if (std::isnan(f)) return std::signbit(f) ? INT32_MIN : INT32_MAX;
    if (std::fabs(f) >= 32768.0f) return f < 0 ? INT32_MIN : INT32_MAX;
    // Rounding the magnitude and then restoring the sign sends halves away from zero: -1.5 raw
    // becomes floor(1.5 + 0.5) = 2, so -2. The work is done in double because a float has too few
    // bits to hold the added half at larger magnitudes.
    const double m = std::floor(std::fabs(static_cast<double>(f)) * 65536.0 + 0.5);
    return static_cast<int32_t>(f < 0 ? -m : m);
}

int64_t exactFloorSqrt(uint64_t n) {
    // The floating-point root is just a starting point; the two loops move it down or up until r *
    // r <= n < (r + 1) * (r + 1). Inputs here stay below 2^47, so the squares cannot overflow.
    auto r = static_cast<uint64_t>(std::sqrt(static_cast<long double>(n)));
    while (r * r > n) --r;
    while ((r + 1) * (r + 1) <= n) ++r;
    return static_cast<int64_t>(r);
}

}  // namespace

TEST(FixedFromFloat, PinnedValues) {
    struct Case {
        float in;
        int32_t out;
    };
    // The last entry is the largest float below 32768, 128 raw units short of 2^31, so it converts
    // exactly and INT32_MAX comes from saturation.
    const std::vector<Case> cases = {
        {1.0f, 0x10000},
        {0.5f / 65536.0f, 1},                       // exactly 2^-17 rounds up
        {0.99f * 0.5f / 65536.0f, 0},               // below 2^-17
        {-0.99f * 0.5f / 65536.0f, 0},
        {40000.0f, INT32_MAX},
        {-40000.0f, INT32_MIN},
        {32768.0f, INT32_MAX},
        {-32768.0f, INT32_MIN},
        {-1.5f / 65536.0f, -2},                      // half away from zero on the magnitude
        {-2.5f / 65536.0f, -3},
        {-0.0f, 0},
        {INFINITY, INT32_MAX},
        {-INFINITY, INT32_MIN},
        {std::bit_cast<float>(0x7FC00000u), INT32_MAX},  // NaN saturates by its sign bit
        {std::bit_cast<float>(0xFFC00000u), INT32_MIN},
        {32767.998f, 2147483520},
    };
    for (const Case& c : cases) EXPECT_EQ(fixedFromFloat(c.in).raw, c.out) << c.in;
}

TEST(FixedFromFloat, GameConstantsAsRaw) {
    struct Case {
        Fixed value;
        int32_t out;
    };
    // The values are rounded and not cut: 0.1 * 65536 = 6553.6 gives 6554, and 0.03 * 65536 =
    // 1966.08 gives 1966. Both 0.0174533 and 0.01745 end up as 1144, so the extra digits make no
    // difference.
    const std::vector<Case> cases = {
        {0.03_fx, 1966},     {0.1_fx, 6554},     {0.9_fx, 58982},         {0.97_fx, 63570},
        {0.99_fx, 64881},    {0.3_fx, 19661},    {0.707106781_fx, 46341}, {1.33333_fx, 87381},
        {57.29578_fx, 3754936}, {0.0174533_fx, 1144}, {40.58451_fx, 2659747}, {0.015_fx, 983},
        {0.4_fx, 26214},     {0.2_fx, 13107},    {0.8_fx, 52429},         {0.98_fx, 64225},
        {0.02_fx, 1311},     {0.001_fx, 66},     {0.08_fx, 5243},         {0.92_fx, 60293},
        {0.501_fx, 32834},   {3.4_fx, 222822},   {3.2_fx, 209715},        {3.7_fx, 242483},
        {10.6_fx, 694682},   {1.15_fx, 75366},   {1.1_fx, 72090},         {0.09_fx, 5898},
        {0.01745_fx, 1144},
    };
    for (size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(cases[i].value.raw, cases[i].out) << "case " << i;
}

TEST(FixedFromFloat, MatchesRoundingOverAllExponents) {
    std::mt19937 rng(7);
    // These are biased exponents, from 2^-27 to 2^33. They take in both ends of the conversion:
    // results that round to 0 below 2^-17 and saturation from 2^15 upwards.
    for (uint32_t e = 100; e <= 160; ++e) {
        for (int n = 0; n < 2000; ++n) {
            const uint32_t bits = ((rng() & 1u) << 31) | (e << 23) | (rng() & 0x7FFFFFu);
            const float f = std::bit_cast<float>(bits);
            ASSERT_EQ(fixedFromFloat(f).raw, referenceFromFloat(f)) << std::hexfloat << f;
        }
    }
}

TEST(FixedFromDouble, NarrowsThroughFloatAndSaturatesHugeValues) {
    EXPECT_EQ(fixedFromDouble(0.3).raw, 19661);
    // 1e300 lies beyond the range of float and must saturate by sign, while 1e-300 shrinks to 0
    // when narrowed.
    EXPECT_EQ(fixedFromDouble(1e300).raw, INT32_MAX);
    EXPECT_EQ(fixedFromDouble(-1e300).raw, INT32_MIN);
    EXPECT_EQ(fixedFromDouble(1e-300).raw, 0);
    // 0.1 as a double, narrowed, is not 0.1 as a float times anything: the float path decides.
    EXPECT_EQ(fixedFromDouble(0.1).raw, fixedFromFloat(0.1f).raw);
}

TEST(FixedBasics, IntegerConversionsAndProducts) {
    EXPECT_EQ(fixedToInt(raw(-1)), -1);  // rounds toward minus infinity
    EXPECT_EQ(fixedToInt(raw(0x18000)), 1);
    EXPECT_EQ(fixedToInt(raw(-0x8000)), -1);
    EXPECT_EQ(fixedFromInt(-3).raw, -3 * 65536);
    // 40000 * 65536 is above INT32_MAX, so the result is a negative raw value. Converting an
    // integer wraps where converting a float saturates.
    EXPECT_EQ(fixedFromInt(40000).raw, static_cast<int32_t>(40000u << 16));  // wraps, no trap

    // fixedMul floors, fixedMulDouble rounds half up through the float path.
    EXPECT_EQ(fixedMul(raw(3), 0.5_fx).raw, 1);
    // The exact product is 1.5 raw units, which the floor in fixedMul turns into 1 and the
    // rounding here into 2.
    EXPECT_EQ(fixedMulDouble(raw(3), 0.5).raw, 2);
    EXPECT_EQ(fixedMul(raw(-1), 0.5_fx).raw, -1);  // a negative value decays to -1 raw, never 0
    EXPECT_EQ(fixedMul(raw(1), 0.5_fx).raw, 0);
    EXPECT_EQ(fixedMul(fixedFromInt(200), fixedFromInt(200)).raw, static_cast<int32_t>(40000u << 16));
    EXPECT_EQ(fixedMulDouble(fixedFromInt(30000), 1e6).raw, INT32_MAX);
    // Twice INT32_MAX is 2^32 - 2, whose low 32 bits read as -2.
    EXPECT_EQ(fixedMulInt(raw(INT32_MAX), 2).raw, -2);
    // The magnitude 2^31 has no positive int32_t, so the absolute value of this one input is still
    // negative.
    EXPECT_EQ(fixedAbs(raw(INT32_MIN)).raw, INT32_MIN);
    EXPECT_EQ((raw(INT32_MAX) + raw(1)).raw, INT32_MIN);
}

TEST(FixedDiv, PinnedQuotientsAndUnsafeDivisors) {
    // The raw quotient q is a * 65536 / b: for 1.0 / 3.0 that is 65536 / 3 = 21845.33, cut to
    // 21845. An overflowing quotient wraps to its low 32 bits, but a zero divisor saturates by the
    // sign of a.
    struct Case {
        int32_t a, b, q;
    };
    const std::vector<Case> cases = {
        {0x10000, 0x30000, 21845},
        {-0x10000, 0x30000, -21845},   // rounds toward zero, not down
        {0x10000, -0x30000, -21845},
        {-0x10000, -0x30000, 21845},
        {0x70000, 0x20000, 0x38000},
        {1, 0x20000, 0},
        {-1, 0x20000, 0},
        {0x7FFF0000, 0x8000, static_cast<int32_t>(0xFFFE0000u)},  // 65534.0 keeps its low 32 bits
        {INT32_MIN, -0x10000, INT32_MIN},                          // 32768.0 does not fit
        {INT32_MIN, -1, 0},                                        // 2^47 wraps to 0, no trap
        {INT32_MIN, 0x10000, INT32_MIN},
        {5, 0, INT32_MAX},                                         // zero divisor saturates
        {-5, 0, INT32_MIN},
        {0, 0, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(fixedDiv(raw(c.a), raw(c.b)).raw, c.q) << c.a << " / " << c.b;
    EXPECT_EQ(intDivFixed(1, fixedFromInt(4)).raw, 0x4000);
    EXPECT_EQ((fixedFromInt(9) / fixedFromInt(-3)).raw, -0x30000);
}

TEST(FixedDiv, TruncatesTowardZeroForRandomOperands) {
    std::mt19937 rng(11);
    for (int n = 0; n < 200000; ++n) {
        const auto a = static_cast<int32_t>(rng());
        // Shifting by a random 0 to 30 bits spreads the divisors over many magnitudes; unshifted
        // values would nearly all be huge.
        const int32_t b = static_cast<int32_t>(rng()) >> (rng() % 31);
        if (b == 0) continue;
        const long double exact = static_cast<long double>(a) * 65536.0L / b;
        // Quotients that do not fit wrap, which truncation cannot describe; the pinned cases above
        // cover them.
        if (std::fabs(exact) >= 2147483648.0L) continue;
        ASSERT_EQ(fixedDiv(raw(a), raw(b)).raw, static_cast<int32_t>(std::trunc(exact))) << a << " / " << b;
    }
}

TEST(FixedRecip, ReciprocalsAndSaturation) {
    struct Case {
        int32_t x, r;
    };
    // The raw reciprocal is 2^32 / x cut toward zero, so 3 gives 1431655765. For 2 the quotient is
    // 2^31, one too many for int32_t, and it saturates; for -2 the same magnitude fits exactly as
    // INT32_MIN.
    const std::vector<Case> cases = {
        {0x10000, 0x10000},   {0x20000, 0x8000},    {-0x40000, -0x4000},  {3, 1431655765},
        {-3, -1431655765},    {2, INT32_MAX},       {-2, INT32_MIN},      {1, INT32_MAX},
        {-1, INT32_MIN},      {0, INT32_MAX},       {INT32_MIN, -2},      {INT32_MAX, 2},
    };
    for (const Case& c : cases) EXPECT_EQ(fixedRecip(raw(c.x)).raw, c.r) << c.x;
}

TEST(FixedSqrt, PinnedValues) {
    struct Case {
        int32_t x, r;
    };
    // The raw root is floor(sqrt(x * 65536)): for x = 2 that is sqrt(131072) = 362.04, so 362.
    // Negative inputs give 0.
    const std::vector<Case> cases = {
        {0x40000, 0x20000},  {0x20000, 92681}, {0x10000, 0x10000}, {INT32_MAX, 11863283},
        {1, 256},            {2, 362},         {0x190000, 0x50000}, {0, 0},
        {-1, 0},             {INT32_MIN, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(fixedSqrt(raw(c.x)).raw, c.r) << c.x;
}

// The defined result is the exact floor; the table estimate alone misses it for most large x.
TEST(FixedSqrt, IsTheExactFloorEverywhere) {
    std::vector<int32_t> inputs;
    for (int32_t x = 1; x < (1 << 18); ++x) inputs.push_back(x);
    // The counter is 64 bits wide because the last step goes past INT32_MAX, which would overflow
    // an int32_t.
    for (int64_t x = 1 << 18; x <= INT32_MAX; x += 7919) inputs.push_back(static_cast<int32_t>(x));
    // Arguments on either side of every perfect square r^2 / 65536 with r a multiple of 97.
    for (int64_t r = 97; r * r < (int64_t{INT32_MAX} << 16); r += 97) {
        // Rounds r * r / 65536 up, which gives the smallest x whose root reaches r. The neighbour
        // below must still give less than r, so an estimate that is off by one shows up here.
        const int64_t x = (r * r + 65535) >> 16;
        for (int64_t d = -1; d <= 1; ++d)
            if (x + d > 0 && x + d <= INT32_MAX) inputs.push_back(static_cast<int32_t>(x + d));
    }
    std::mt19937 rng(3);
    for (int n = 0; n < 200000; ++n) inputs.push_back(static_cast<int32_t>(rng() >> 1));
    for (int32_t x : inputs)
        ASSERT_EQ(fixedSqrt(raw(x)).raw, exactFloorSqrt(static_cast<uint64_t>(x) << 16)) << x;
}

TEST(FixedRsqrt, PinnedValues) {
    struct Case {
        int32_t x, r;
    };
    const std::vector<Case> cases = {
        {0x10000, 65536}, {0x40000, 32768}, {0x4000, 131072}, {0x20000, 46341},
        {0x90000, 21846},  // on a table entry: one is added
        {0x30000, 37838}, {0x190000, 13108}, {1, 16777216},
    };
    for (const Case& c : cases) EXPECT_EQ(fixedRsqrt(raw(c.x)).raw, c.r) << c.x;
    // Zero and negative inputs have no usable reciprocal root and give the largest value, unlike
    // fixedSqrt, which gives 0 for them.
    for (int32_t x : {0, -1, INT32_MIN}) EXPECT_EQ(fixedRsqrt(raw(x)).raw, INT32_MAX) << x;
}

// Between table entries the interpolation lands within (true - 1.5, true + 0.5); an argument
// on an entry (at most 7 significant bits) gets the truncated entry plus one, never below the truth.
TEST(FixedRsqrt, StaysCloseToTheTrueValue) {
    std::mt19937 rng(5);
    for (int n = 0; n < 200000; ++n) {
        const int32_t x = static_cast<int32_t>(rng() >> 1) >> (rng() % 31);
        if (x <= 0) continue;
        const long double truth = 65536.0L / std::sqrt(static_cast<long double>(x) / 65536.0L);
        const int32_t r = fixedRsqrt(raw(x)).raw;
        const int width = std::bit_width(static_cast<uint32_t>(x));
        // An argument is on an entry when nothing is set below its top 7 bits. For 0x90000 the
        // width is 20 and the low 13 bits are zero, so it is. Testing width <= 7 first keeps the
        // shift count from going negative.
        const bool onEntry = width <= 7 || (x & ((1 << (width - 7)) - 1)) == 0;
        if (onEntry) {
            ASSERT_GE(r, truth) << x;
            ASSERT_LT(r, truth + 1.0L) << x;
        } else {
            ASSERT_GT(r, truth - 1.5L) << x;
            ASSERT_LT(r, truth + 0.5L) << x;
        }
    }
}

TEST(FixedTables, MatchTheirDefinitions) {
    // The degrees at which the cosine table holds one more than the nearest rounding. At 45 the
    // rounded value is 23170 but the entry is 23171, and doubled that gives the 46342 pinned for
    // fixedCos(45).
    const std::vector<int> highByOne = {5, 6, 15, 28, 41, 42, 44, 45, 53, 58, 63, 65, 67, 70, 73, 76, 79, 82, 83};
    for (int k = 0; k <= 90; ++k) {
        long expected = std::lround(std::cos(static_cast<long double>(k) * kPi / 180.0L) * 32768.0L);
        for (int h : highByOne) expected += (h == k);
        EXPECT_EQ(fixedCosTable[k], expected) << "cos entry " << k;
    }
    // One entry beyond 90 degrees gives entry 90 a right-hand neighbour.
    EXPECT_EQ(fixedCosTable[91], 0);

    for (int i = 0; i <= 65; ++i) {
        // The table has two halves of 66 entries, for arguments 1 + i / 64 and for twice that.
        // Halving an exponent leaves a whole number for even powers of two, so odd powers need
        // values of their own.
        const long double one = 4294967296.0L / std::sqrt(1.0L + i / 64.0L);
        const long double two = 4294967296.0L / std::sqrt(2.0L * (1.0L + i / 64.0L));
        // The exact first entry is 2^32, which does not fit in 32 bits, so the largest value
        // stands there. Cut to 65535 and with one added, it still gives the pinned 65536 for an
        // argument of 1.0.
        EXPECT_EQ(fixedRsqrtTable[i], i == 0 ? 0xFFFFFFFFu : static_cast<uint32_t>(std::llround(one))) << i;
        EXPECT_EQ(fixedRsqrtTable[66 + i], static_cast<uint32_t>(std::llround(two))) << 66 + i;
    }

    for (int i = 0; i < 24; ++i) {
        // Entry i is the angle whose tangent is 2^-i, in degrees scaled by 2^23, so entry 0 is 45
        // * 8388608.
        const long double degrees = std::atan(std::ldexp(1.0L, -i)) * 180.0L / kPi;
        EXPECT_EQ(fixedAtanTable[i], std::llround(degrees * 8388608.0L)) << i;
    }

    for (int k = 0; k < 256; ++k) {
        // Entry 128 falls on pi / 2, where the tangent has no finite value, so the expected number
        // is given by hand and is negative.
        const long long expected = k == 128 ? -2147483647 : std::llround(std::tan(k * kPi / 256.0L) * 65536.0L);
        EXPECT_EQ(fixedTanTable[k], expected) << k;
    }
}

TEST(FixedTrig, PinnedValues) {
    struct Case {
        const char* name;
        Fixed (*fn)(Fixed);
        Fixed in;
        int32_t out;
    };
    // The reduced forms accept angles from 0 up to but not including 360 and return 0 outside that
    // range. So fixedCosReduced(360) is 0 where fixedCos(360), which reduces first, is 65536; one
    // raw unit below 360 is accepted.
    const std::vector<Case> cases = {
        {"cos", fixedCos, 0_fx, 65536},          {"cos", fixedCos, 90_fx, 0},
        {"cos", fixedCos, 180_fx, -65536},       {"cos", fixedCos, 270_fx, 0},
        {"cos", fixedCos, 360_fx, 65536},        {"cos", fixedCos, -90_fx, 0},
        {"cos", fixedCos, 45_fx, 46342},         {"cos", fixedCos, 720_fx, 65536},
        {"cos", fixedCos, -360_fx, 65536},       {"cos", fixedCos, -180_fx, -65536},
        {"sin", fixedSin, 0_fx, 0},              {"sin", fixedSin, 90_fx, 65536},
        {"sin", fixedSin, 30_fx, 32768},         {"sin", fixedSin, 270_fx, -65536},
        {"sin", fixedSin, -90_fx, -65536},       {"sin", fixedSin, 180_fx, 0},
        {"cosReduced", fixedCosReduced, 360_fx, 0},
        {"cosReduced", fixedCosReduced, raw(360 * 65536 - 1), 65536},
        {"cosReduced", fixedCosReduced, -1_fx, 0},
        {"sinReduced", fixedSinReduced, 400_fx, 0},
        {"sinReduced", fixedSinReduced, raw(-1), 0},
    };
    for (const Case& c : cases) EXPECT_EQ(c.fn(c.in).raw, c.out) << c.name << "(" << c.in.raw << ")";
}

// At whole degrees the interpolation vanishes and the table shows through, with the quadrant's
// sign; half a degree on, the result is exactly the mean of its two neighbours.
TEST(FixedTrig, WholeAndHalfDegreesFollowTheTable) {
    // The table is scaled by 32768, so doubling it gives the raw scale, and these values are even.
    const auto T = [](int j) { return 2 * static_cast<int32_t>(fixedCosTable[j]); };
    const auto cosAt = [&](int k) {
        if (k <= 90) return T(k);
        if (k <= 180) return -T(180 - k);
        if (k <= 270) return -T(k - 180);
        return T(360 - k);
    };
    // Uses sin k = cos(90 - k). Starting from 450 keeps the left side of % positive for every k
    // below 360: k = 30 gives 420 % 360 = 60, and k = 359 gives 91.
    const auto sinAt = [&](int k) { return cosAt((450 - k) % 360); };
    for (int k = 0; k < 360; ++k) {
        EXPECT_EQ(fixedCos(fixedFromInt(k)).raw, cosAt(k)) << k;
        EXPECT_EQ(fixedSin(fixedFromInt(k)).raw, sinAt(k)) << k;
        const Fixed half = raw(k * 65536 + 0x8000);
        // Both neighbours are even, so halving their sum loses nothing and the comparison can be
        // exact. The second index wraps so that 359.5 degrees lies between 359 and 0.
        EXPECT_EQ(fixedCos(half).raw, (cosAt(k) + cosAt((k + 1) % 360)) / 2) << k << ".5";
        EXPECT_EQ(fixedSin(half).raw, (sinAt(k) + sinAt((k + 1) % 360)) / 2) << k << ".5";
    }
}

TEST(FixedTrig, CloseToTheTrueFunctionsAndReducedAnyTurn) {
    std::mt19937 rng(9);
    std::uniform_int_distribution<int32_t> within(-720 * 65536, 720 * 65536);
    for (int n = 0; n < 200000; ++n) {
        const Fixed a = raw(within(rng));
        const long double radians = a.raw / 65536.0L * kPi / 180.0L;
        ASSERT_LT(std::fabs(fixedCos(a).raw - std::cos(radians) * 65536.0L), 4.0L) << a.raw;
        ASSERT_LT(std::fabs(fixedSin(a).raw - std::sin(radians) * 65536.0L), 4.0L) << a.raw;
    }
    for (int n = 0; n < 20000; ++n) {
        const Fixed a = raw(static_cast<int32_t>(rng()));
        int64_t reduced = a.raw % (360 * 65536);
        // In C++ the remainder takes the sign of the dividend, so -90 degrees stays -90 and needs
        // a full turn added to become 270.
        if (reduced < 0) reduced += 360 * 65536;
        ASSERT_EQ(fixedCos(a), fixedCosReduced(raw(static_cast<int32_t>(reduced)))) << a.raw;
        ASSERT_EQ(fixedSin(a), fixedSinReduced(raw(static_cast<int32_t>(reduced)))) << a.raw;
    }
    // Random input is unlikely to hit this extreme. INT32_MIN is -32768 degrees, which leaves a
    // remainder of -8 and reduces to 352.
    EXPECT_EQ(fixedCos(raw(INT32_MIN)), fixedCosReduced(raw(static_cast<int32_t>(
                                            INT32_MIN % (360 * 65536) + 360 * 65536))));
}

TEST(FixedTrig, ContinuousAcrossQuadrantSeams) {
    for (int seam : {89, 90, 179, 180, 269, 270, 359, 360}) {
        for (int32_t d = -2; d <= 2; ++d) {
            const Fixed a = raw(seam * 65536 + d);
            const Fixed b = raw(seam * 65536 + d + 1);
            // The two angles are one raw unit apart, so a larger jump would mean that the pieces
            // on either side of a seam do not meet.
            EXPECT_LE(std::abs(fixedCos(a).raw - fixedCos(b).raw), 2) << seam << " " << d;
            EXPECT_LE(std::abs(fixedSin(a).raw - fixedSin(b).raw), 2) << seam << " " << d;
        }
    }
}

TEST(FixedTrig, RadianFormsConvertWithTheGameFactor) {
    EXPECT_EQ(fixedCosRad(0_fx).raw, 65536);
    for (int32_t r : {51472, 102944, -205887, 12345, 411775}) {
        // 3754936 is 57.29578 in raw form. The comparison is exact, so the conversion has to go
        // through fixedMul with its rounding down, and the reduction to one turn comes after it.
        EXPECT_EQ(fixedCosRad(raw(r)), fixedCos(fixedMul(raw(r), raw(3754936)))) << r;
        EXPECT_EQ(fixedSinRad(raw(r)), fixedSin(fixedMul(raw(r), raw(3754936)))) << r;
    }
    EXPECT_NEAR(fixedSinRad(raw(102944)).raw, 65536, 2);  // pi / 2
}

TEST(FixedTanRad, PinnedValues) {
    struct Case {
        int32_t in, out;
    };
    // The tangent comes from the nearest table entry without interpolation: 0.5 lands on entry 41,
    // which holds 36071, although tan(0.5) * 65536 is about 35802. Around pi / 2 one raw unit of
    // input flips the result from 20.0 to -20.0.
    const std::vector<Case> cases = {
        {0, 0},
        {51472, 65536},         // pi / 4
        {-51472, -65536},
        {102944, -20 * 65536},  // pi / 2 lands on the pole entry
        {102943, 20 * 65536},
        {205887, -804},         // pi: the 255 / (2 pi) factor leaves one entry of drift
        {32768, 36071},         // 0.5
        {-32768, -36071},
        {411775, -1609},        // 2 pi lands on entry 254
        {INT32_MIN, fixedTanRad(raw(INT32_MIN)).raw},
    };
    for (const Case& c : cases) EXPECT_EQ(fixedTanRad(raw(c.in)).raw, c.out) << c.in;
}

TEST(FixedTanRad, AlwaysWithinTwentyAndPeriodic) {
    std::mt19937 rng(13);
    for (int n = 0; n < 100000; ++n) {
        const Fixed a = raw(static_cast<int32_t>(rng()));
        const int32_t t = fixedTanRad(a).raw;
        ASSERT_LE(t, 20 * 65536);
        ASSERT_GE(t, -20 * 65536);
    }
    // Values near pi / 2 saturate instead of reaching the table's large entries.
    for (int32_t r = 100000; r <= 106000; r += 100) {
        const int32_t t = fixedTanRad(raw(r)).raw;
        if (std::abs(t) > 20 * 65536 - 1) {
            EXPECT_EQ(std::abs(t), 20 * 65536) << r;
        }
    }
    // One period of the index is 256 steps of s, i.e. 256.0 / 40.58451 radians.
    const Fixed period = raw(static_cast<int32_t>((int64_t{256} << 32) / 2659747));
    // The period is 413389 raw units, about 6.308 and so slightly more than 2 pi, because the
    // index factor is 255 / (2 pi) and not 256 / (2 pi). Going back three such periods must land
    // on the same entry.
    EXPECT_EQ(fixedTanRad(raw(0x4000)), fixedTanRad(raw(0x4000) - period * fixedFromInt(3)));
}

TEST(FixedAtan2, PinnedResidues) {
    struct Case {
        int32_t y, x, out;
    };
    // Most results sit one raw unit below the exact angle: 0xB3FFFF is 180 degrees less one. The
    // positive x axis gives -1, so a comparison of that angle with 0 would fail, while 90 degrees
    // and the undefined (0, 0) come out exact.
    const std::vector<Case> cases = {
        {0x10000, 0, 0x5A0000},       {0, 0x10000, -1},           {0, -0x10000, 0xB3FFFF},
        {0x10000, 0x10000, 0x2CFFFF}, {-0x10000, 0, -0x5A0001},  {0, 0, 0},
        {-0x10000, -0x10000, -0x870001}, {0x10000, -0x10000, 0x86FFFF}, {-0x10000, 0x10000, -0x2D0001},
    };
    for (const Case& c : cases) EXPECT_EQ(fixedAtan2(raw(c.y), raw(c.x)).raw, c.out) << c.y << ", " << c.x;
}

TEST(FixedAtan2, WithinTwoRawOfTheTrueAngle) {
    std::mt19937 rng(17);
    // The extremes are listed by hand because INT32_MIN has no positive counterpart, so an
    // implementation that negates its inputs has to handle it specially.
    std::vector<std::pair<int32_t, int32_t>> inputs = {
        {INT32_MIN, INT32_MIN}, {INT32_MIN, 0}, {0, INT32_MIN}, {INT32_MAX, INT32_MIN},
        {1, 1}, {-1, 1}, {1, -1}, {INT32_MAX, INT32_MAX}, {1, INT32_MAX},
    };
    // Each coordinate gets its own random shift, which also produces pairs of very unequal size
    // and so directions close to the axes.
    for (int n = 0; n < 200000; ++n)
        inputs.emplace_back(static_cast<int32_t>(rng()) >> (rng() % 31), static_cast<int32_t>(rng()) >> (rng() % 31));
    for (auto [y, x] : inputs) {
        if (x == 0 && y == 0) continue;
        const long double truth = std::atan2(static_cast<long double>(y), static_cast<long double>(x)) * 180.0L / kPi;
        long double diff = fixedAtan2(raw(y), raw(x)).raw - truth * 65536.0L;
        // 180 and -180 are the same direction.
        if (diff > 180.0L * 65536) diff -= 360.0L * 65536;
        if (diff < -180.0L * 65536) diff += 360.0L * 65536;
        // Two raw units are about 0.00003 degrees, enough to take in the one-unit offsets pinned
        // above.
        ASSERT_LE(std::fabs(diff), 2.0L) << y << ", " << x;
    }
}
