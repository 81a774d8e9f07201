/*
 * Reports the injected byte count while one is set, otherwise sysinfo's free memory, or 0 when
 * that call fails.
 */
#include "platform/memory_status.h"

#include <sys/sysinfo.h>

#include <optional>

namespace {
std::optional<uint64_t> gInjectedBytes;
}

uint64_t availablePhysicalMemory() {
    if (gInjectedBytes) return *gInjectedBytes;
    struct sysinfo info{};
    if (sysinfo(&info) != 0) return 0;
    // freeram counts units of mem_unit bytes.
    return static_cast<uint64_t>(info.freeram) * info.mem_unit;
}

void injectAvailablePhysicalMemory(uint64_t bytes) { gInjectedBytes = bytes; }

void clearInjectedPhysicalMemory() { gInjectedBytes.reset(); }
