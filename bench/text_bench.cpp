// Screen text without a GL context: rasterising a menu line into points, and measuring one.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/overlay.h"
#include "engine/truetype_text.h"

namespace {

// Times collecting a menu line's points and measuring its width, on the same text in two
// encodings. The narrow literal is split after the \xe7 because a hex escape swallows every hex
// digit that follows, and the "a" of "ais" is one.
constexpr char kLine[] = "Continue Game  -  Options  -  Fran\xe7" "ais  -  Quit";
constexpr char16_t kLine16[] = u"Continue Game  -  Options  -  Fran\u00E7ais  -  Quit";

void BM_CollectTextLine(benchmark::State& state) {
    trueTypeCreateFont("Arial", 10, 0);
    for (auto _ : state) {
        trueTypeString("Arial", 10, 0, 6, 218, kLine16);
        benchmark::DoNotOptimize(gTextPointCount);
        // Emptied so that points do not pile up from pass to pass.
        gTextPointCount = 0;
    }
    gTextPending = 0;
}
BENCHMARK(BM_CollectTextLine);

void BM_MeasureTextWidth(benchmark::State& state) {
    std::unique_ptr<TextRenderer> renderer(createTextRenderer());
    for (auto _ : state) benchmark::DoNotOptimize(measureTextWidth(renderer.get(), kLine));
}
BENCHMARK(BM_MeasureTextWidth);

}  // namespace
