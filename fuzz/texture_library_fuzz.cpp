// The library reader over arbitrary bytes: header, stated length and every entry come from the
// input, and the walk must stop at the real end of whatever inflated.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/texture_library.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> body;
    if (inflateLibrary(data, size, body) != LibraryStatus::Ok) return 0;
    LibraryCursor cursor{body.data(), body.size(), 0};
    const uint8_t* entry = nullptr;
    uint32_t length = 0;
    volatile uint8_t sink = 0;
    while (nextLibraryEntry(cursor, entry, length) == LibraryStatus::Ok) {
        // Touch both ends of each entry: the sanitizer sees any read the length lets through.
        if (length) sink = static_cast<uint8_t>(entry[0] ^ entry[length - 1]);
    }
    (void)sink;
    return 0;
}
