// Level settings texts over arbitrary bytes, cut as the game reads a file (4,095 bytes, stopping at
// the first 0): every key must read inside the text, and the music name must stay a terminated
// word that fits its buffer and never climbs out of the music folder.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "world/level_settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // An exact-size copy, so any read past the text is out of bounds for the sanitiser.
    const size_t length = size < kKeywordFileMax ? size : kKeywordFileMax;
    char* text = static_cast<char*>(std::malloc(length ? length : 1));
    if (length) std::memcpy(text, data, length);
    const std::string_view view(text, strnlen(text, length));

    gLevelMusic[0] = '\0';
    applyLevelSettings(view);
    const size_t music = strnlen(gLevelMusic, kLevelMusicSize);
    if (music == kLevelMusicSize || std::strstr(gLevelMusic, "..")) std::abort();
    std::free(text);
    return 0;
}
