// The elementary functions of the 16.16 numbers: division, square roots, trigonometry.
// Every raw step runs in unsigned or 64-bit arithmetic, so no argument is undefined behaviour and
// no division can trap: a zero divisor saturates instead.
#include "engine/fixed.h"

#include <algorithm>

float fixedToFloat(Fixed f) { return static_cast<float>(f.raw) / 65536.0f; }

// ---------------------------------------------------------------------------------------------
// Tables

const uint16_t fixedCosTable[92] = {
    32768, 32763, 32748, 32723, 32688, 32644, 32589, 32524, 32449, 32365, 32270, 32166,
    32052, 31928, 31795, 31652, 31499, 31336, 31164, 30983, 30792, 30592, 30382, 30163,
    29935, 29698, 29452, 29197, 28933, 28660, 28378, 28088, 27789, 27482, 27166, 26842,
    26510, 26170, 25822, 25466, 25102, 24731, 24352, 23965, 23572, 23171, 22763, 22348,
    21926, 21498, 21063, 20622, 20174, 19721, 19261, 18795, 18324, 17847, 17365, 16877,
    16384, 15886, 15384, 14877, 14365, 13849, 13328, 12804, 12275, 11743, 11208, 10668,
    10126, 9581, 9032, 8481, 7928, 7371, 6813, 6253, 5690, 5126, 4561, 3994,
    3425, 2856, 2286, 1715, 1144, 572, 0, 0,
};

const uint32_t fixedRsqrtTable[132] = {
    4294967295u, 4261801029u, 4229391425u, 4197710145u, 4166730311u, 4136426415u,
    4106774231u, 4077750728u, 4049334000u, 4021503196u, 3994238453u, 3967520839u,
    3941332297u, 3915655591u, 3890474265u, 3865772592u, 3841535534u, 3817748708u,
    3794398344u, 3771471255u, 3748954808u, 3726836887u, 3705105875u, 3683750620u,
    3662760417u, 3642124983u, 3621834435u, 3601879272u, 3582250356u, 3562938893u,
    3543936417u, 3525234775u, 3506826112u, 3488702859u, 3470857714u, 3453283638u,
    3435973837u, 3418921752u, 3402121052u, 3385565620u, 3369249547u, 3353167118u,
    3337312811u, 3321681283u, 3306267366u, 3291066056u, 3276072511u, 3261282040u,
    3246690101u, 3232292291u, 3218084345u, 3204062124u, 3190221618u, 3176558936u,
    3163070302u, 3149752052u, 3136600629u, 3123612579u, 3110784547u, 3098113274u,
    3085595594u, 3073228427u, 3061008783u, 3048933750u, 3037000500u, 3025206279u,
    3037000500u, 3013548408u, 2990631357u, 2968229309u, 2946323258u, 2924895168u,
    2903927907u, 2883405191u, 2863311531u, 2843632180u, 2824353096u, 2805460890u,
    2786942794u, 2768786621u, 2750980735u, 2733514014u, 2716375826u, 2699556000u,
    2683044799u, 2666832900u, 2650911367u, 2635271635u, 2619905489u, 2604805043u,
    2589962729u, 2575371273u, 2561023689u, 2546913259u, 2533033519u, 2519378252u,
    2505941472u, 2492717415u, 2479700525u, 2466885449u, 2454267026u, 2441840278u,
    2429600400u, 2417542755u, 2405662866u, 2393956408u, 2382419202u, 2371047208u,
    2359836520u, 2348783360u, 2337884075u, 2327135126u, 2316533088u, 2306074646u,
    2295756587u, 2285575798u, 2275529262u, 2265614055u, 2255827340u, 2246166364u,
    2236628460u, 2227211035u, 2217911575u, 2208727636u, 2199656848u, 2190696905u,
    2181845568u, 2173100661u, 2164460067u, 2155921730u, 2147483648u, 2139143874u,
};

const int32_t fixedAtanTable[24] = {
    377487360, 222843801, 117744544, 59768969, 30000467, 15014858, 7509261, 3754860,
    1877459, 938733, 469367, 234683, 117342, 58671, 29335, 14668,
    7334, 3667, 1833, 917, 458, 229, 115, 57,
};

const int32_t fixedTanTable[256] = {
    0, 804, 1609, 2414, 3220, 4026, 4834, 5644,
    6455, 7268, 8083, 8901, 9721, 10545, 11372, 12202,
    13036, 13874, 14717, 15564, 16416, 17273, 18136, 19005,
    19880, 20762, 21650, 22546, 23449, 24360, 25280, 26208,
    27146, 28093, 29050, 30018, 30996, 31986, 32988, 34002,
    35030, 36071, 37126, 38196, 39281, 40382, 41500, 42636,
    43790, 44963, 46156, 47369, 48605, 49863, 51145, 52451,
    53784, 55144, 56532, 57950, 59398, 60880, 62395, 63947,
    65536, 67165, 68835, 70548, 72308, 74116, 75974, 77887,
    79856, 81885, 83977, 86135, 88365, 90670, 93054, 95523,
    98082, 100736, 103493, 106358, 109340, 112447, 115687, 119071,
    122609, 126314, 130198, 134276, 138564, 143081, 147847, 152884,
    158218, 163878, 169896, 176309, 183161, 190499, 198380, 206870,
    216043, 225990, 236817, 248648, 261634, 275959, 291845, 309568,
    329472, 351993, 377693, 407305, 441808, 482534, 531352, 590958,
    665398, 761030, 888450, 1066730, 1334016, 1779314, 2669641, 5340086,
    -2147483647, -5340086, -2669641, -1779314, -1334016, -1066730, -888450, -761030,
    -665398, -590958, -531352, -482534, -441808, -407305, -377693, -351993,
    -329472, -309568, -291845, -275959, -261634, -248648, -236817, -225990,
    -216043, -206870, -198380, -190499, -183161, -176309, -169896, -163878,
    -158218, -152884, -147847, -143081, -138564, -134276, -130198, -126314,
    -122609, -119071, -115687, -112447, -109340, -106358, -103493, -100736,
    -98082, -95523, -93054, -90670, -88365, -86135, -83977, -81885,
    -79856, -77887, -75974, -74116, -72308, -70548, -68835, -67165,
    -65536, -63947, -62395, -60880, -59398, -57950, -56532, -55144,
    -53784, -52451, -51145, -49863, -48605, -47369, -46156, -44963,
    -43790, -42636, -41500, -40382, -39281, -38196, -37126, -36071,
    -35030, -34002, -32988, -31986, -30996, -30018, -29050, -28093,
    -27146, -26208, -25280, -24360, -23449, -22546, -21650, -20762,
    -19880, -19005, -18136, -17273, -16416, -15564, -14717, -13874,
    -13036, -12202, -11372, -10545, -9721, -8901, -8083, -7268,
    -6455, -5644, -4834, -4026, -3220, -2414, -1609, -804,
};

// ---------------------------------------------------------------------------------------------
// Division

namespace {

constexpr uint32_t magnitude(int32_t v) {
    return v < 0 ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v);
}

constexpr Fixed saturatedLike(int32_t sign) {
    return Fixed::fromRaw(sign < 0 ? INT32_MIN : INT32_MAX);
}

}  // namespace

// A quotient of 32768.0 or more keeps its low 32 bits, as the game has always done; only the
// zero divisor is caught, because x86 would trap on it.
Fixed fixedDiv(Fixed a, Fixed b) {
    if (b.raw == 0) return a.raw == 0 ? fixedZero : saturatedLike(a.raw);
    const uint64_t q = (static_cast<uint64_t>(magnitude(a.raw)) << 16) / magnitude(b.raw);
    uint32_t low = static_cast<uint32_t>(q);
    if ((a.raw < 0) != (b.raw < 0)) low = 0u - low;
    return Fixed::fromRaw(static_cast<int32_t>(low));
}

// 2^32 / |x|: for |x| of 1 or 2 raw (and 0) the true reciprocal does not fit and saturates.
Fixed fixedRecip(Fixed x) {
    if (x.raw == 0) return saturatedLike(1);
    const uint64_t q = (uint64_t{1} << 32) / magnitude(x.raw);
    if (x.raw > 0) return Fixed::fromRaw(static_cast<int32_t>(std::min<uint64_t>(q, INT32_MAX)));
    if (q > (uint64_t{1} << 31)) return saturatedLike(-1);
    return Fixed::fromRaw(static_cast<int32_t>(0u - static_cast<uint32_t>(q)));
}

// ---------------------------------------------------------------------------------------------
// Square roots

namespace {

// 1 / sqrt(x) for raw x > 0 before the final shift: the result is value >> shift, and exact
// marks an argument that falls on a table entry.
struct RsqrtEstimate {
    int64_t value;
    int shift;
    bool exact;
};

RsqrtEstimate rsqrtEstimate(uint32_t x) {
    const int z = std::countl_zero(x);
    // Dropping the leading one leaves the 31 mantissa bits at the top of the word.
    const uint32_t mantissa = static_cast<uint32_t>(static_cast<uint64_t>(x) << (z + 1));
    const uint32_t* run = fixedRsqrtTable + (((z + 1) & 1) ? 66 : 0);
    const uint32_t i = mantissa >> 26;
    const int64_t t = mantissa & 0x3FFFFFF;  // fraction between entries i and i + 1, 26 bits
    const int64_t a = run[i], b = run[i + 1], c = run[i + 2];
    // The parabola through the entries at t = 0, 1, 2.
    const int64_t slope = 4 * b - 3 * a - c;
    const int64_t bend = c - 2 * b + a;
    const int64_t t2 = (t * t) >> 26;
    const int64_t value = a + ((t * slope) >> 27) + ((t2 * bend) >> 27);
    return {value, 23 - z / 2, t == 0};
}

}  // namespace

Fixed fixedRsqrt(Fixed x) {
    if (x.raw <= 0) return saturatedLike(1);
    const RsqrtEstimate e = rsqrtEstimate(static_cast<uint32_t>(x.raw));
    return Fixed::fromRaw(static_cast<int32_t>((e.value >> e.shift) + (e.exact ? 1 : 0)));
}

// floor(sqrt(x * 65536)). The reciprocal square root gives a first estimate; it is only good to
// a few parts per million, which for large x is many raw units, so one Newton step and an exact
// correction finish the job.
Fixed fixedSqrt(Fixed x) {
    if (x.raw <= 0) return fixedZero;
    const uint64_t n = static_cast<uint64_t>(x.raw) << 16;
    const RsqrtEstimate e = rsqrtEstimate(static_cast<uint32_t>(x.raw));
    uint64_t r = (static_cast<uint64_t>(x.raw) * static_cast<uint64_t>(e.value)) >> (e.shift + 16);
    if (r == 0) r = 1;
    r = (r + n / r) >> 1;
    while (r * r > n) --r;
    while ((r + 1) * (r + 1) <= n) ++r;
    return Fixed::fromRaw(static_cast<int32_t>(r));
}

// ---------------------------------------------------------------------------------------------
// Sine and cosine, in degrees

namespace {

constexpr int32_t kFullTurn = 360 << 16;

// The interpolation step between two table entries, for the fraction f of a degree (16 bits).
constexpr int32_t step(int32_t p, int32_t q, int32_t f) { return ((p - q) * f + 16384) >> 15; }

Fixed reduceDegrees(Fixed a) {
    int64_t r = a.raw % kFullTurn;
    if (r < 0) r += kFullTurn;
    return Fixed::fromRaw(static_cast<int32_t>(r));
}

}  // namespace

Fixed fixedCosReduced(Fixed a) {
    if (a.raw < 0 || a.raw >= kFullTurn) return fixedZero;
    const int32_t k = a.raw >> 16;
    const int32_t f = a.raw & 0xFFFF;
    const auto T = [](int32_t j) { return static_cast<int32_t>(fixedCosTable[j]); };
    int32_t r;
    if (k <= 89) {
        r = 2 * T(k) + step(T(k + 1), T(k), f);
    } else if (k <= 179) {
        const int32_t j = 180 - k;
        r = step(T(j), T(j - 1), f) - 2 * T(j);
    } else if (k <= 269) {
        const int32_t j = k - 180;
        r = step(T(j), T(j + 1), f) - 2 * T(j);
    } else {
        const int32_t j = 360 - k;
        r = 2 * T(j) + step(T(j - 1), T(j), f);
    }
    return Fixed::fromRaw(r);
}

Fixed fixedSinReduced(Fixed a) {
    if (a.raw < 0 || a.raw >= kFullTurn) return fixedZero;
    const int32_t k = a.raw >> 16;
    const int32_t f = a.raw & 0xFFFF;
    const auto T = [](int32_t j) { return static_cast<int32_t>(fixedCosTable[j]); };
    int32_t r;
    if (k <= 89) {
        const int32_t j = 90 - k;
        r = 2 * T(j) + step(T(j - 1), T(j), f);
    } else if (k <= 179) {
        const int32_t j = k - 90;
        r = 2 * T(j) + step(T(j + 1), T(j), f);
    } else if (k <= 269) {
        const int32_t j = 270 - k;
        r = step(T(j), T(j - 1), f) - 2 * T(j);
    } else {
        const int32_t j = k - 270;
        r = step(T(j), T(j + 1), f) - 2 * T(j);
    }
    return Fixed::fromRaw(r);
}

Fixed fixedCos(Fixed degrees) { return fixedCosReduced(reduceDegrees(degrees)); }
Fixed fixedSin(Fixed degrees) { return fixedSinReduced(reduceDegrees(degrees)); }
Fixed fixedCosRad(Fixed radians) { return fixedCos(fixedMul(radians, kDegreesPerRadian)); }
Fixed fixedSinRad(Fixed radians) { return fixedSin(fixedMul(radians, kDegreesPerRadian)); }

// ---------------------------------------------------------------------------------------------
// Tangent, in radians

// Half-steps of the tangent table per radian. It is 255 / (2 pi), not 256 / (2 pi), so the
// table drifts by one entry over a half turn: tan(pi) comes out as -804 raw, not 0.
inline constexpr Fixed kTanSteps = 40.58451_fx;
inline constexpr Fixed kTanLimit = 20_fx;

Fixed fixedTanRad(Fixed radians) {
    constexpr int64_t kPeriod = int64_t{256} << 16;
    constexpr int64_t kTop = int64_t{255} << 16;
    int64_t s = fixedMul(kTanSteps, radians).raw;
    if (s < 0) {
        s %= kPeriod;
        if (s < 0) s += kPeriod;
    }
    if (s > kTop) s -= kPeriod * ((s - kTop + kPeriod - 1) / kPeriod);
    // s may now be just below 0; the mask folds that onto the last entries.
    const int64_t index = ((s + 0x4000) >> 15) & 255;
    return Fixed::fromRaw(std::clamp(fixedTanTable[index], -kTanLimit.raw, kTanLimit.raw));
}

// ---------------------------------------------------------------------------------------------
// Arc tangent, in degrees

// CORDIC vectoring in 24 steps. The angle accumulates in units of 2^-23 degree; the residual of
// the last step shows in the result (atan2(0, 1.0) is -1 raw, not 0). Kept in 64 bits so that a
// magnitude of 2^31 (INT32_MIN) negates cleanly; every other input stays within 32 bits.
Fixed fixedAtan2(Fixed y, Fixed x) {
    if (x.raw == 0 && y.raw == 0) return fixedZero;  // the loop would wander to 99.88 degrees
    int64_t vx = x.raw, vy = y.raw, z = 0;
    if (vx < 0) {
        z = vy >= 0 ? (int64_t{180} << 23) : -(int64_t{180} << 23);
        vx = -vx;
        vy = -vy;
    }
    const uint32_t largest = static_cast<uint32_t>(std::max(vx < 0 ? -vx : vx, vy < 0 ? -vy : vy));
    const int shift = std::countl_zero(largest) - 1;
    if (shift > 0) {
        vx *= int64_t{1} << shift;
        vy *= int64_t{1} << shift;
    }
    vx >>= 2;
    vy >>= 2;
    for (int i = 0; i < 24; ++i) {
        const int64_t nx = vy >= 0 ? vx + (vy >> i) : vx - (vy >> i);
        const int64_t ny = vy >= 0 ? vy - (vx >> i) : vy + (vx >> i);
        z += vy >= 0 ? fixedAtanTable[i] : -fixedAtanTable[i];
        vx = nx;
        vy = ny;
    }
    return Fixed::fromRaw(static_cast<int32_t>(z >> 7));
}

// ---------------------------------------------------------------------------------------------

Fixed fixedMulDouble(Fixed a, double d) { return fixedFromDouble(static_cast<double>(a.raw) * d / 65536.0); }
