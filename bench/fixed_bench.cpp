// Cost of the elementary fixed-point functions over a spread of arguments.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "engine/fixed.h"

namespace {

constexpr size_t kCount = 4096;  // power of two: the index wraps with a mask

// Bounds are raw 16.16 values, both inclusive, so 4 << 16 means 4.0. The fixed seed repeats the
// same arguments on each run.
std::vector<Fixed> randomFixed(uint32_t seed, int32_t lo, int32_t hi) {
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int32_t> dist(lo, hi);
    std::vector<Fixed> v(kCount);
    for (Fixed& f : v) f = Fixed::fromRaw(dist(rng));
    return v;
}

// F is a template argument, so the call target is known at compile time; the inputs are drawn
// before timing starts.
template <Fixed (*F)(Fixed)>
void unary(benchmark::State& state, int32_t lo, int32_t hi) {
    const std::vector<Fixed> in = randomFixed(1, lo, hi);
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(F(in[i]));
        i = (i + 1) & (kCount - 1);
    }
}

template <Fixed (*F)(Fixed, Fixed)>
void binary(benchmark::State& state, int32_t lo, int32_t hi) {
    // Different seeds keep the operands independent; with one seed a[i] would equal b[i] and
    // BM_Div would only divide numbers by themselves.
    const std::vector<Fixed> a = randomFixed(2, lo, hi);
    const std::vector<Fixed> b = randomFixed(3, lo, hi);
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(F(a[i], b[i]));
        i = (i + 1) & (kCount - 1);
    }
}

void BM_Sqrt(benchmark::State& s) { unary<fixedSqrt>(s, 1, INT32_MAX); }
// Draws are uniform over raw values, so in BM_Sqrt's range only about one in 8192 is 4.0 or less;
// this range holds nothing else.
void BM_SqrtSmall(benchmark::State& s) { unary<fixedSqrt>(s, 1, 4 << 16); }
void BM_Rsqrt(benchmark::State& s) { unary<fixedRsqrt>(s, 1, INT32_MAX); }
void BM_Cos(benchmark::State& s) { unary<fixedCos>(s, -720 << 16, 720 << 16); }
void BM_Sin(benchmark::State& s) { unary<fixedSin>(s, -720 << 16, 720 << 16); }
void BM_CosRad(benchmark::State& s) { unary<fixedCosRad>(s, -7 << 16, 7 << 16); }
void BM_TanRad(benchmark::State& s) { unary<fixedTanRad>(s, -7 << 16, 7 << 16); }
void BM_Atan2(benchmark::State& s) { binary<fixedAtan2>(s, -256 << 16, 256 << 16); }
void BM_Div(benchmark::State& s) { binary<fixedDiv>(s, -256 << 16, 256 << 16); }
// The lowest argument is raw 4096, or 0.0625, whose reciprocal is 16; zero is never drawn.
void BM_Recip(benchmark::State& s) { unary<fixedRecip>(s, 1 << 12, 256 << 16); }

}  // namespace

BENCHMARK(BM_Sqrt);
BENCHMARK(BM_SqrtSmall);
BENCHMARK(BM_Rsqrt);
BENCHMARK(BM_Cos);
BENCHMARK(BM_Sin);
BENCHMARK(BM_CosRad);
BENCHMARK(BM_TanRad);
BENCHMARK(BM_Atan2);
BENCHMARK(BM_Div);
BENCHMARK(BM_Recip);
