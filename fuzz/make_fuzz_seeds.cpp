// make-fuzz-seeds <card folder> <corpus folder>: a first corpus for every fuzz target, cut from
// the files of a card (the sample card the build makes). Each target's folder gets inputs in the
// target's own layout: the file as it is, or the file with the byte the harness reads first, or
// what the harness packs itself (a save's text block, a library's inflated body, a window of a
// map's tiles).
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/texture_library.h"
#include "tools/writers/mesh3ds_writer.h"
#include "world/map_file.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

fs::path gCorpus;
int gWritten = 0;

Bytes readAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

Bytes withPrefix(uint8_t first, const Bytes& rest) {
    Bytes out{first};
    out.insert(out.end(), rest.begin(), rest.end());
    return out;
}

Bytes joined(const std::vector<Bytes>& parts) {
    Bytes out;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i) out.insert(out.end(), {0, 0});
        out.insert(out.end(), parts[i].begin(), parts[i].end());
    }
    return out;
}

Bytes text(const std::string& s) { return Bytes(s.begin(), s.end()); }

void seed(const std::string& target, const std::string& name, const Bytes& bytes) {
    fs::create_directories(gCorpus / target);
    std::ofstream(gCorpus / target / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    ++gWritten;
}

// Files below folder whose name ends in ext (lower case), sorted, at most limit.
std::vector<fs::path> filesOf(const fs::path& folder, const std::string& ext, size_t limit = 1000) {
    std::vector<fs::path> files;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(folder, ec); it != fs::recursive_directory_iterator(); ++it) {
        if (!it->is_regular_file()) continue;
        std::string n = it->path().filename().string();
        for (char& c : n) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (n.size() >= ext.size() && n.compare(n.size() - ext.size(), ext.size(), ext) == 0) files.push_back(it->path());
    }
    std::sort(files.begin(), files.end());
    if (files.size() > limit) files.resize(limit);
    return files;
}

std::string stem(const fs::path& p) { return p.filename().string(); }

// Windows of a map's tiles in the tile target's layout: where the level starts, around its items
// and triggers, and at the grid's corner.
void mapWindows(const fs::path& file) {
    const Bytes bytes = readAll(file);
    auto tiles = std::make_unique<MapTile[]>(kMapTileCount);
    if (parseMapFile(bytes.data(), bytes.size(), tiles.get()) != MapFileStatus::Ok) return;
    std::vector<std::pair<int, int>> corners = {{0, 0}, {248, 248}, {124, 124}};
    bool item = false, trigger = false;
    for (int i = 0; i < kMapTileCount; ++i) {
        const MapTile& t = tiles[i];
        const int x = i / kMapSize, y = i % kMapSize;
        if (t.triggerId == kKindPlayerStart) corners.push_back({x - 4, y - 4});
        else if (!trigger && t.triggerId) trigger = true, corners.push_back({x - 2, y - 2});
        else if (!item && t.item) item = true, corners.push_back({x - 3, y - 3});
    }
    int n = 0;
    for (auto [x0, y0] : corners) {
        x0 = std::clamp(x0, 0, 255);
        y0 = std::clamp(y0, 0, 255);
        Bytes out{static_cast<uint8_t>(x0), static_cast<uint8_t>(y0)};
        for (int k = 0; k < 64; ++k) {
            const int x = std::min(x0 + k / 8, 255), y = std::min(y0 + k % 8, 255);
            const auto* r = reinterpret_cast<const uint8_t*>(&tiles[mapTileIndex(x, y)]);
            out.insert(out.end(), r, r + sizeof(MapTile));
        }
        // Queries over the window and a crater in its middle.
        for (uint8_t q = 0; q < 8; ++q) out.insert(out.end(), {uint8_t(2 + q), uint8_t(9 - q), 128, 64, uint8_t(q * 37), 0x90});
        seed("map_tiles", stem(file) + "." + std::to_string(n++), out);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make-fuzz-seeds <card folder> <corpus folder>\n");
        return 2;
    }
    const fs::path card = fs::path(argv[1]) / "QLVR583716";
    const fs::path data = card / "data";
    gCorpus = argv[2];
    if (!fs::is_directory(data)) {
        std::fprintf(stderr, "make-fuzz-seeds: %s holds no card\n", data.c_str());
        return 1;
    }
    const fs::path english = data / "Localized" / "English";

    for (const auto& f : filesOf(data / "maps", ".rux")) {
        seed("map_file", stem(f), readAll(f));
        mapWindows(f);
    }
    for (const auto& f : filesOf(data / "maps", ".prefs.txt")) seed("level_settings", stem(f), readAll(f));

    for (const auto& f : filesOf(data, ".dds", 24)) {
        const Bytes dds = readAll(f);
        seed("dds", stem(f), dds);
        seed("dds_file", stem(f), withPrefix(0, dds));
        seed("dds_file", stem(f) + ".short", withPrefix(0xE4, dds));
    }
    for (const auto& f : filesOf(data, ".3ds")) {
        const Bytes mesh = readAll(f);
        seed("mesh3ds", stem(f), mesh);
        seed("mesh_file", stem(f), withPrefix(0x20, mesh));
        seed("mesh_file", stem(f) + ".max", withPrefix(0x21, mesh));
    }

    {
        // Vertices and no faces: the mesh that once copied its indices from nowhere.
        MeshSpec points;
        points.vertices = {{1, 2, 3}, {0, 0, 0}, {10, 0, 0}};
        seed("mesh3ds", "points", write3ds(points));
        seed("mesh_file", "points", withPrefix(0x20, write3ds(points)));
    }

    for (const auto& f : filesOf(data / "libraries", ".ruxlib")) {
        const Bytes file = readAll(f);
        std::vector<uint8_t> body;
        if (inflateLibrary(file.data(), file.size(), body) != LibraryStatus::Ok) continue;
        seed("texture_library", stem(f), withPrefix(0xFF, body));
        // The frame step first: the records start one entry in.
        const Bytes records(body.begin() + std::min<size_t>(body.size(), 12), body.end());
        seed("library_dds", stem(f), withPrefix(0x00, records));
        seed("library_dds", stem(f) + ".upload", withPrefix(0x55, records));
        // The sprite of the library, from the definition that names it.
        std::string base = stem(f);
        base.resize(base.size() - std::string(".ruxlib").size());
        for (const auto& def : filesOf(data, ".txt")) {
            const Bytes t = readAll(def);
            const std::string s(t.begin(), t.end());
            if (s.find("texture " + base + "\r") == std::string::npos) continue;
            seed("sprite_library", stem(f), joined({t, body}));
            break;
        }
    }

    std::vector<Bytes> definitions;
    for (const auto& f : filesOf(data / "dynamic", ".txt", 40)) {
        const Bytes t = readAll(f);
        seed("critter_def", stem(f), t);
        if (definitions.size() < 8) definitions.push_back(t);
    }
    for (const auto& f : filesOf(data / "static", ".txt", 10)) seed("critter_def", "static." + stem(f), readAll(f));
    // Chains of link files ending in real definitions, and one that goes round.
    for (size_t i = 0; i < definitions.size(); ++i) {
        seed("definition_links", "plain." + std::to_string(i), definitions[i]);
        seed("definition_links", "chain." + std::to_string(i),
             joined({text("link file data/dynamic/l1.txt\r\n"), text("link file data/dynamic/l2.txt\r\n"), definitions[i]}));
    }
    seed("definition_links", "cycle",
         joined({text("link file data/dynamic/l1.txt\r\n"), text("link file data/dynamic/l0.txt\r\n")}));

    // The static folder as the card has it, each entry with its text.
    {
        std::vector<Bytes> entries;
        for (const auto& f : filesOf(data / "static", ".txt", 15)) {
            Bytes e = text(stem(f) + "\n");
            const Bytes t = readAll(f);
            e.insert(e.end(), t.begin(), t.end());
            entries.push_back(e);
        }
        seed("static_objects", "card", joined(entries));
        entries.push_back(text("/15 - folder.txt"));
        seed("static_objects", "card.folder", joined(entries));
    }

    for (const char* name : {"0_1_tutorial.txt", "5_1_CT_Nogginsplitter1.txt", "5_1_CT_Nogginsplitter2.txt"})
        if (fs::exists(english / name)) seed("conversation", name, readAll(english / name));
    for (const char* name : {"intro.txt", "outro.txt"})
        if (fs::exists(english / name)) seed("slideshow", name, readAll(english / name));
    const std::pair<const char*, uint8_t> localised[] = {{"MenuText.txt", 0}, {"credits.txt", 1}, {"spells.txt", 2},
                                                         {"levels.txt", 3}};
    for (const auto& [name, file] : localised)
        for (const auto& language : filesOf(data / "Localized", ".txt"))
            if (language.filename() == name)
                seed("localised_texts", language.parent_path().filename().string() + "." + name,
                     withPrefix(file, readAll(language)));
    if (fs::exists(data / "lnt" / "sdcard.loc")) seed("localised_texts", "sdcard.loc", withPrefix(4, readAll(data / "lnt" / "sdcard.loc")));
    if (fs::exists(data / "lnt" / "quit.loc")) seed("localised_texts", "quit.loc", withPrefix(5, readAll(data / "lnt" / "quit.loc")));

    // A save's text block as the game writes it: the harness adds the checksum.
    seed("save_file", "fresh", text("3000\n0\n0\n0\n2\n1\n1\n1\n1\n0\n0\n0\n0\n0\n0\n0\n0\n0\n0\n0\n0\n0\n0\n0\n0\n"));
    seed("save_file", "far", text("3000\n16\n12\n4\n3\n1\n1\n1\n1\n1\n1\n1\n1\n1\n1\n1\n1\n1\n1\n1\n1\n1\n1\n1\n1\n"));

    seed("registry_file", "backlight", text("\x07" "ControlPanel\\Backlight\\OnLevel=21\n"));
    seed("registry_file", "several",
         text("\x30" "ControlPanel\\Backlight\\OnLevel=31\nZelqorin\\Fuzz\\Value=4\nOther\\Key=4294967295\n"));

    for (const auto& f : filesOf(data / "Sounds", ".mp3", 3)) {
        Bytes mp3 = readAll(f);
        if (mp3.size() > 12288) mp3.resize(12288);  // a few frames: the start of the stream is what varies
        seed("mp3_decoder", stem(f), mp3);
    }
    for (const auto& f : filesOf(data / "Sounds", ".wav", 6)) seed("wav_sound", stem(f), withPrefix(200, readAll(f)));

    // Trees: the usual place, a data folder deeper down, a look-alike beside it, and none.
    seed("data_root", "usual", Bytes{0, 0x86, 1, 0x80, 2, 0x07});
    seed("data_root", "deep", Bytes{0, 0x8A, 1, 0x8C, 2, 0x81, 3, 0x07, 2, 0x84});
    seed("data_root", "lookalike", Bytes{0, 0x84, 1, 0x07, 0, 0x82, 2, 0x08, 0, 0x80});
    seed("data_root", "none", Bytes{0, 0x8A, 1, 0x0B, 0, 0x8D});

    std::printf("make-fuzz-seeds: %d seeds in %s\n", gWritten, gCorpus.c_str());
    return 0;
}
