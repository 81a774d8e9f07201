// The library reader over an arbitrary inflated body: the harness packs it as a library file (the
// header and the zlib stream), so that every input reaches the entries. The first byte picks a
// stated length other than the real one now and then; the walk must stop at the real end of
// whatever inflated.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/texture_library.h"
#include "tools/writers/library_writer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::vector<uint8_t> given(data + 1, data + size);
    std::optional<uint32_t> stated;
    if (data[0] < 16) stated = static_cast<uint32_t>(given.size()) + data[0] - 8;
    const std::vector<uint8_t> file = packLibrary(given, kLibraryVersion, stated);
    std::vector<uint8_t> body;
    if (inflateLibrary(file.data(), file.size(), body) != LibraryStatus::Ok) return 0;
    if (body.size() > given.size()) __builtin_trap();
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
