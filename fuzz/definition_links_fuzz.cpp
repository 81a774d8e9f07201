// Definition files that name each other: up to six files of one input (split at "\0\0") are written
// to data/dynamic/l0.txt .. l5.txt on a card, and l0.txt is loaded through the registry (links
// followed, aliases kept, sprites precached) and through the plain file reader. Link files, "anim"
// lines and child parts may point at any of the six, or at themselves: every chain must end, and
// a broken file must stop with a fatal error naming it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/critter_def.h"
#include "engine/definition_registry.h"
#include "engine/keyword_text.h"
#include "engine/sprite_def.h"
#include "fuzz/fuzz_card.h"
#include "fuzz/fuzz_definitions.h"

namespace {

constexpr int kFiles = 6;

std::string fileName(int n) { return "data/dynamic/l" + std::to_string(n) + ".txt"; }

// Everything parsed since `keep`, with its sprites; the registry is emptied by the caller.
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzCard();
    useFuzzStringPool();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto pieces = splitInput(data, size, std::string_view("\0\0", 2), kFiles);
    const std::filesystem::path root = fuzzCard().writer().dataRoot();
    for (int n = 0; n < kFiles; ++n) {
        if (n < static_cast<int>(pieces.size())) {
            const auto& p = pieces[static_cast<size_t>(n)];
            writeCardFile(fileName(n), reinterpret_cast<const uint8_t*>(p.data()), p.size());
        } else {
            std::error_code ec;
            std::filesystem::remove(root / fileName(n), ec);
        }
    }
    dropPathCache();

    CritterDef* before = gSpriteSets;
    try {
        CritterDef* def = loadCritterDef(fileName(0).c_str(), false);
        // A second load by the same name, any case, is the one registered.
        if (def && loadCritterDef("DATA/dynamic/L0.TXT", false) != def) std::abort();
        if (def) precacheCritterDefTree(def, false, false);
    } catch (const ExitRequested&) {
    }
    try {
        loadCritterDefFile(fileName(0).c_str());
    } catch (const ExitRequested&) {
    }
    clearDefinitionRegistry();
    freeDefinitionsUpTo(before);
    return 0;
}
