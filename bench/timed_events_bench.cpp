// The queue with 10,000 events pending: scheduling walks the list, ticking visits every node.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "engine/timed_events.h"

namespace {

constexpr int kPending = 10000;

void doNothing(void*, uint32_t, uint32_t) {}

// Reschedules itself one queue-length ahead, so each 1 ms tick runs one event and the queue
// stays at kPending.
void comeBack(void*, uint32_t, uint32_t) { scheduleCallback(comeBack, nullptr, 0, 0, kPending - 1); }

void fillQueue(TimedCallback callback) {
    clearTimedEvents();
    for (int i = 0; i < kPending; ++i) scheduleCallback(callback, nullptr, 0, 0, i);
}

void BM_ScheduleIntoPendingQueue(benchmark::State& state) {
    const int32_t batch = 1000;
    uint32_t seed = 12345;
    for (auto _ : state) {
        state.PauseTiming();
        fillQueue(doNothing);
        state.ResumeTiming();
        for (int32_t i = 0; i < batch; ++i) {
            seed = seed * 1103515245u + 12345u;
            scheduleCallback(doNothing, nullptr, 0, 0, static_cast<int32_t>((seed >> 8) % kPending));
        }
    }
    clearTimedEvents();
    state.SetItemsProcessed(state.iterations() * batch);
}
BENCHMARK(BM_ScheduleIntoPendingQueue);

void BM_TickPendingQueue(benchmark::State& state) {
    fillQueue(comeBack);
    for (auto _ : state) tickTimedEvents(1);
    benchmark::DoNotOptimize(gTimedEvents);
    clearTimedEvents();
    state.SetItemsProcessed(state.iterations() * kPending);
}
BENCHMARK(BM_TickPendingQueue);

}  // namespace
