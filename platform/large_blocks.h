// Long-lived blocks of memory that the kernel may back with large pages, for records that are made
// by the thousand, walked every frame and never freed.
#pragma once

#include <cstddef>

inline constexpr size_t kLargeBlockBytes = size_t{2} << 20;  // one large page on x86-64

// kLargeBlockBytes of zeroed memory aligned to its own size, never given back, or nullptr when the
// system has none to give. With largePages the kernel is asked to back the block with large pages
// (it may not); without, only the pages touched are ever resident.
void* allocateLargeBlock(bool largePages);
