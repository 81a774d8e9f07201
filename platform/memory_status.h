// Free physical memory of the machine, as the device's memory status reports it.
#pragma once

#include <cstdint>

// Bytes of physical memory free now (sysinfo), or the injected value while one is set.
uint64_t availablePhysicalMemory();
// Tests: report this many bytes until cleared.
void injectAvailablePhysicalMemory(uint64_t bytes);
void clearInjectedPhysicalMemory();
