#include "platform/large_blocks.h"

#include <sys/mman.h>

#include <cstdint>

void* allocateLargeBlock(bool largePages) {
    // Twice the size, then the ends cut off, so that the block starts on a large-page boundary:
    // a block across two large pages could be backed by neither.
    const size_t mapped = 2 * kLargeBlockBytes;
    void* p = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) return nullptr;
    const auto start = reinterpret_cast<uintptr_t>(p);
    const uintptr_t aligned = (start + kLargeBlockBytes - 1) & ~(uintptr_t{kLargeBlockBytes} - 1);
    if (aligned > start) munmap(p, aligned - start);
    const uintptr_t end = aligned + kLargeBlockBytes, mappedEnd = start + mapped;
    if (mappedEnd > end) munmap(reinterpret_cast<void*>(end), mappedEnd - end);
    auto* block = reinterpret_cast<void*>(aligned);
    // Advice only: a kernel without large pages keeps small ones.
    if (largePages) madvise(block, kLargeBlockBytes, MADV_HUGEPAGE);
    return block;
}
