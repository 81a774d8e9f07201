// The sample card's critter definitions: reading and parsing every one of them and walking their
// precache trees from an empty registry, the walk alone once they are registered, and the lookups
// that every spawn makes. Sprite precaching is left out here, so the figures are the
// registry's and the parser's, not texture uploads.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/definition_registry.h"
#include "engine/file_layer.h"
#include "engine/string_arena.h"
#include "ui/data_root.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::string> definitionFiles() {
    std::vector<std::string> files;
    const fs::path root(gDataRoot);
    for (const char* folder : {"data/dynamic", "data/static"}) {
        if (!fs::exists(root / folder)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
            if (!entry.is_regular_file() || entry.path().extension() != ".txt") continue;
            const std::string rel = fs::relative(entry.path(), root).generic_string();
            if (rel.find("/animDefs/") == std::string::npos) files.push_back(rel);
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

const std::vector<std::string>& sampleFiles() {
    static const std::vector<std::string> files = [] {
        findDataRoot(ZELQORIN_SAMPLE_CARD, kCardMarkerFile + 5);
        return definitionFiles();
    }();
    return files;
}

void forgetDefinitions() {
    while (gSpriteSets) {
        CritterDef* def = gSpriteSets;
        gSpriteSets = def->nextSpriteSet;
        deleteSpriteSet(def);
        delete def;
    }
    clearDefinitionRegistry();
    // Every load takes strings for good; a fresh arena keeps thousands of loads inside it.
    resetStringArenaForTests();
}

void BM_LoadAndPrecacheSampleDefinitions(benchmark::State& state) {
    const auto& files = sampleFiles();
    if (files.empty()) state.SkipWithError("sample card missing");
    for (auto _ : state) {
        for (const std::string& file : files) preCacheCritterDef(file.c_str(), false);
        state.PauseTiming();
        forgetDefinitions();
        state.ResumeTiming();
    }
    state.counters["files"] = static_cast<double>(files.size());
}
BENCHMARK(BM_LoadAndPrecacheSampleDefinitions)->Unit(benchmark::kMillisecond);

void BM_PrecacheRegisteredTrees(benchmark::State& state) {
    const auto& files = sampleFiles();
    if (files.empty()) state.SkipWithError("sample card missing");
    for (const std::string& file : files) preCacheCritterDef(file.c_str(), false);
    for (auto _ : state)
        for (const std::string& file : files) preCacheCritterDef(file.c_str(), false);
    forgetDefinitions();
}
BENCHMARK(BM_PrecacheRegisteredTrees)->Unit(benchmark::kMicrosecond);

void BM_LoadRegisteredDefinition(benchmark::State& state) {
    const auto& files = sampleFiles();
    if (files.empty()) state.SkipWithError("sample card missing");
    for (const std::string& file : files) loadCritterDef(file.c_str(), true);
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(loadCritterDef(files[i].c_str(), true));
        if (++i == files.size()) i = 0;
    }
    forgetDefinitions();
}
BENCHMARK(BM_LoadRegisteredDefinition);

}  // namespace
