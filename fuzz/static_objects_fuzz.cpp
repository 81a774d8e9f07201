// The static-object folder scan over a generated data/static folder: up to sixteen entries of one
// input (split at "\0\0"; in each, the name runs to the first newline and the rest is the file's
// text; a name starting with '/' makes a folder). Every object number the names suggest is looked
// up as a level's tiles would, and the first one found is loaded: what is found must be a file of
// that folder, never a folder, and its definition must parse or stop with a fatal error.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/critter_def.h"
#include "engine/definition_registry.h"
#include "engine/keyword_text.h"
#include "engine/sprite_def.h"
#include "fuzz/fuzz_card.h"
#include "fuzz/fuzz_definitions.h"
#include "world/tile_sets.h"
#include "world/world.h"

namespace {

constexpr size_t kEntries = 16;
constexpr size_t kMaxName = 100;

// One name of one folder: no separator, not "." or "..", no 0 byte.
bool isEntryName(std::string_view name) {
    if (name.empty() || name.size() > kMaxName || name == "." || name == "..") return false;
    for (char c : name)
        if (c == '/' || c == '\0') return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzCard();
    useFuzzStringPool();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    namespace fs = std::filesystem;
    const fs::path folder = fuzzCard().writer().dataRoot() / "data" / "static";
    std::error_code ec;
    fs::create_directories(folder, ec);
    std::set<int> numbers = {1, 99, 100, 999};
    for (std::string_view entry : splitInput(data, size, std::string_view("\0\0", 2), kEntries)) {
        const size_t newline = entry.find('\n');
        std::string_view name = entry.substr(0, newline);
        const std::string_view text = newline == std::string_view::npos ? std::string_view() : entry.substr(newline + 1);
        const bool isFolder = !name.empty() && name[0] == '/';
        if (isFolder) name.remove_prefix(1);
        if (!isEntryName(name)) continue;
        if (isFolder) {
            fs::create_directory(folder / std::string(name), ec);
        } else if (!fs::is_directory(folder / std::string(name), ec)) {  // a folder of that name came first
            writeCardFile("data/static/" + std::string(name), reinterpret_cast<const uint8_t*>(text.data()),
                          text.size());
        }
        // The number the name starts with, and its neighbours.
        int n = 0;
        for (size_t i = 0; i < name.size() && i < 4 && std::isdigit(static_cast<unsigned char>(name[i])); ++i)
            n = n * 10 + (name[i] - '0');
        numbers.insert({n - 1, n, n + 1});
    }
    dropPathCache();

    CritterDef* before = gSpriteSets;
    int loaded = 0;
    for (int n : numbers) {
        const std::string found = findStaticObjectFile(n);
        if (found.empty()) continue;
        const fs::path real = fuzzCard().writer().dataRoot() / found;
        if (found.rfind("data/static/", 0) != 0 || !fs::is_regular_file(real, ec) ||
            real.parent_path() != folder)
            std::abort();
        // Parsing a definition costs far more than the scan: only the first object found loads.
        if (loaded++) continue;
        try {
            StaticObjectSlot slot;
            loadStaticObject(slot, n);
        } catch (const ExitRequested&) {
        }
    }
    clearDefinitionRegistry();
    freeDefinitionsUpTo(before);
    fs::remove_all(folder, ec);
    dropPathCache();
    return 0;
}
