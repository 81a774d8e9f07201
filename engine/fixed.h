// 16.16 fixed-point numbers: the game's only arithmetic for positions, times and angles.
// The raw operations live here and in fixed.cpp, in unsigned or 64-bit arithmetic, so no
// input is undefined behaviour. Trigonometry takes degrees; critter headings are radians.
#pragma once

#include <bit>
#include <compare>
#include <cstdint>

struct Fixed {
    int32_t raw = 0;

    constexpr Fixed() = default;
    static constexpr Fixed fromRaw(int32_t r) {
        Fixed f;
        f.raw = r;
        return f;
    }

    friend constexpr bool operator==(Fixed a, Fixed b) { return a.raw == b.raw; }
    friend constexpr auto operator<=>(Fixed a, Fixed b) { return a.raw <=> b.raw; }
};

inline constexpr Fixed fixedZero{};
inline constexpr Fixed fixedOne = Fixed::fromRaw(0x10000);

// Wrap-around helpers: additions of Fixed wrap modulo 2^32 as on the device.
constexpr int32_t wrapAdd(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
constexpr int32_t wrapSub(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
constexpr int32_t wrapNeg(int32_t a) { return static_cast<int32_t>(0u - static_cast<uint32_t>(a)); }

// The one way a float constant becomes Fixed: round half up on the magnitude in units of
// 2^-17, below 2^-17 is 0, 32768 and beyond (inf, NaN) saturate.
constexpr Fixed fixedFromFloatBits(uint32_t bits) {
    const uint32_t e = (bits >> 23) & 0xFF;
    const bool negative = (bits & 0x80000000u) != 0;
    if (e < 110) return fixedZero;
    if (e >= 142) return Fixed::fromRaw(negative ? INT32_MIN : INT32_MAX);
    const uint32_t significand = (0x800000u | (bits & 0x7FFFFFu)) << 8;  // 24 bits at the top
    const uint32_t m = significand >> (141 - e);
    const uint32_t magnitude = (m + 1) >> 1;
    return Fixed::fromRaw(negative ? wrapNeg(static_cast<int32_t>(magnitude)) : static_cast<int32_t>(magnitude));
}
constexpr Fixed fixedFromFloat(float f) { return fixedFromFloatBits(std::bit_cast<uint32_t>(f)); }
constexpr Fixed fixedFromDouble(double d) {
    // Narrowing a double beyond the float range is undefined; anything that large saturates anyway.
    if (d > 65536.0) d = 65536.0;
    if (d < -65536.0) d = -65536.0;
    return fixedFromFloat(static_cast<float>(d));
}
constexpr Fixed fixedFromInt(int32_t i) { return Fixed::fromRaw(static_cast<int32_t>(static_cast<uint32_t>(i) << 16)); }
constexpr int32_t fixedToInt(Fixed f) { return f.raw >> 16; }
float fixedToFloat(Fixed f);  // for diagnostics and GL float entry points only

// 12.5_fx is fixedFromFloat(12.5f): constants written in the code go through the float path.
constexpr Fixed operator""_fx(long double v) { return fixedFromFloat(static_cast<float>(v)); }
constexpr Fixed operator""_fx(unsigned long long v) { return fixedFromInt(static_cast<int32_t>(v)); }

constexpr Fixed fixedAdd(Fixed a, Fixed b) { return Fixed::fromRaw(wrapAdd(a.raw, b.raw)); }
constexpr Fixed fixedSub(Fixed a, Fixed b) { return Fixed::fromRaw(wrapSub(a.raw, b.raw)); }
constexpr Fixed fixedNeg(Fixed a) { return Fixed::fromRaw(wrapNeg(a.raw)); }
constexpr Fixed fixedAbs(Fixed a) { return a.raw < 0 ? fixedNeg(a) : a; }
// 64-bit product shifted right arithmetically by 16; rounds toward minus infinity.
constexpr Fixed fixedMul(Fixed a, Fixed b) {
    const int64_t p = static_cast<int64_t>(a.raw) * static_cast<int64_t>(b.raw);
    return Fixed::fromRaw(static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(p >> 16))));
}
constexpr Fixed fixedSquare(Fixed a) { return fixedMul(a, a); }
Fixed fixedDiv(Fixed a, Fixed b);   // rounds toward zero; a zero divisor gives a saturated value, never a trap
Fixed fixedRecip(Fixed x);
Fixed fixedSqrt(Fixed x);           // floor(sqrt(x * 65536)) for x >= 0; 0 for x <= 0
Fixed fixedRsqrt(Fixed x);
Fixed fixedCos(Fixed degrees);
Fixed fixedSin(Fixed degrees);
Fixed fixedCosReduced(Fixed degrees);
Fixed fixedSinReduced(Fixed degrees);
Fixed fixedCosRad(Fixed radians);
Fixed fixedSinRad(Fixed radians);
Fixed fixedTanRad(Fixed radians);
Fixed fixedAtan2(Fixed y, Fixed x);  // degrees in (-180, 180]
Fixed fixedMulDouble(Fixed a, double d);  // product in double precision, then back through the float path

// The tables behind the elementary functions, visible so that their contents can be checked.
// Cosine: cos(k degrees) x 32768 for k = 0..90 with a few entries one unit high, then a 0.
extern const uint16_t fixedCosTable[92];
// 2^32 / sqrt(1 + i/64) for i = 0..65 (entry 0 clipped to 0xFFFFFFFF), then 2^32 / sqrt(2 (1 + j/64)).
extern const uint32_t fixedRsqrtTable[132];
// atan(2^-i) in units of 2^-23 degree, i = 0..23.
extern const int32_t fixedAtanTable[24];
// tan(k pi / 256) as raw Fixed, k = 0..255; entry 128 holds -2147483647 in place of the pole.
extern const int32_t fixedTanTable[256];

constexpr Fixed fixedCopy(Fixed a) { return a; }
constexpr void fixedAssign(Fixed& dst, Fixed src) { dst = src; }
constexpr void fixedAssignInt(Fixed& dst, int32_t i) { dst = fixedFromInt(i); }
constexpr void fixedAssignDouble(Fixed& dst, double d) { dst = fixedFromDouble(d); }
constexpr void fixedSubAssign(Fixed& a, Fixed b) { a = fixedSub(a, b); }
constexpr void fixedMulAssign(Fixed& a, Fixed b) { a = fixedMul(a, b); }
constexpr bool fixedLess(Fixed a, Fixed b) { return a.raw < b.raw; }
constexpr bool fixedGreater(Fixed a, Fixed b) { return a.raw > b.raw; }
constexpr bool fixedLessEqual(Fixed a, Fixed b) { return a.raw <= b.raw; }
constexpr Fixed fixedMulInt(Fixed a, int32_t i) {
    return Fixed::fromRaw(static_cast<int32_t>(static_cast<uint32_t>(a.raw) * static_cast<uint32_t>(i)));
}
constexpr Fixed intMulFixed(int32_t i, Fixed a) { return fixedMulInt(a, i); }
inline Fixed fixedQuotient(Fixed a, Fixed b) { return fixedDiv(a, b); }
inline Fixed intDivFixed(int32_t i, Fixed b) { return fixedDiv(fixedFromInt(i), b); }
constexpr Fixed intAddFixed(int32_t i, Fixed a) { return fixedAdd(fixedFromInt(i), a); }
constexpr Fixed fixedSubInt(Fixed a, int32_t i) { return fixedSub(a, fixedFromInt(i)); }
constexpr Fixed intSubFixed(int32_t i, Fixed a) { return fixedSub(fixedFromInt(i), a); }
constexpr Fixed fixedAddDouble(Fixed a, double d) { return fixedAdd(a, fixedFromDouble(d)); }
constexpr Fixed fixedSubDouble(Fixed a, double d) { return fixedSub(a, fixedFromDouble(d)); }
constexpr bool fixedLessInt(Fixed a, int32_t i) { return a < fixedFromInt(i); }
constexpr bool fixedGreaterInt(Fixed a, int32_t i) { return a > fixedFromInt(i); }
constexpr bool fixedEqualsInt(Fixed a, int32_t i) { return a == fixedFromInt(i); }
constexpr bool fixedLessDouble(Fixed a, double d) { return a < fixedFromDouble(d); }
constexpr bool fixedLessEqualDouble(Fixed a, double d) { return a <= fixedFromDouble(d); }

constexpr Fixed operator+(Fixed a, Fixed b) { return fixedAdd(a, b); }
constexpr Fixed operator-(Fixed a, Fixed b) { return fixedSub(a, b); }
constexpr Fixed operator-(Fixed a) { return fixedNeg(a); }
constexpr Fixed operator*(Fixed a, Fixed b) { return fixedMul(a, b); }
inline Fixed operator/(Fixed a, Fixed b) { return fixedDiv(a, b); }
constexpr Fixed& operator+=(Fixed& a, Fixed b) { return a = fixedAdd(a, b); }
constexpr Fixed& operator-=(Fixed& a, Fixed b) { return a = fixedSub(a, b); }
constexpr Fixed& operator*=(Fixed& a, Fixed b) { return a = fixedMul(a, b); }

// Angle conversion factors used throughout, as the game converts them.
inline constexpr Fixed kDegreesPerRadian = 57.29578_fx;
inline constexpr Fixed kRadiansPerDegree = 0.0174533_fx;
