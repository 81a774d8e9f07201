// A sprite's precache from its packed library: the sprite text and the library's inflated body
// both come from the input (split at the first "\0\0"), the harness packs the body as the file
// data/libraries/<texture>.ruxlib on a card. The frame step and every record and pixel entry then
// reach the precache's frame walk; a broken library stops with a fatal error, never with a read or
// write outside a table.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/critter_def.h"
#include "engine/keyword_text.h"
#include "engine/sprite_def.h"
#include "engine/texture_cache.h"
#include "engine/texture_library.h"
#include "fuzz/fuzz_card.h"
#include "fuzz/fuzz_definitions.h"
#include "tools/writers/library_writer.h"

namespace {

// Only a name that stays one file inside data/libraries gets its library written.
bool isPlainName(const char* name) {
    if (!*name || std::strlen(name) > 40) return false;
    for (const char* p = name; *p; ++p)
        if (!std::isalnum(static_cast<unsigned char>(*p)) && *p != '_' && *p != '-') return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzCard();
    useFuzzStringPool();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto pieces = splitInput(data, size, std::string_view("\0\0", 2), 2);
    if (pieces.size() < 2) return 0;
    const std::string text(pieces[0].substr(0, kKeywordFileMax));
    const std::vector<uint8_t> body(pieces[1].begin(), pieces[1].end());

    CritterDef owner;
    setCritterDefDefaults(&owner);
    SpriteDef sprite;
    std::filesystem::path written;
    try {
        parseSpriteDef(&sprite, "default", text, nullptr, &owner);
        if (isPlainName(sprite.texture)) {
            const std::string rel = std::string("data/libraries/") + sprite.texture + ".ruxlib";
            const std::vector<uint8_t> file = packLibrary(body);
            writeCardFile(rel, file.data(), file.size());
            written = fuzzCard().writer().dataRoot() / rel;
        }
        precacheSprite(&sprite);
        // Every frame the draw could ask for, then the same once more: all are in the cache now.
        for (int f = 0; f < sprite.framecount; ++f)
            for (int d = 0; d < sprite.directions; ++d) getFrameTexture(&sprite, f, d, true);
    } catch (const ExitRequested&) {
    }
    if (isLibraryOpenForReading()) closeLibraryForReading();
    freeSpriteDef(&sprite);
    if (gTextureCache) std::abort();  // every frame texture the precache made went back with the sprite
    if (!written.empty()) {
        std::error_code ec;
        std::filesystem::remove(written, ec);
        dropPathCache();
    }
    fuzzStringPool().clear();
    return 0;
}
