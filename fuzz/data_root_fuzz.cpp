// The data-root search over a folder tree built from the input: each two bytes add a file, a
// folder or a link to a folder made before (an ancestor makes a loop), named from a small table of
// names the search must tell apart ("data", "DATA", "Data ", "Metadata", the marker and its
// look-alikes), under a folder made before. The search must end however the links loop, and any
// root it settles on other than the usual place must hold the marker. Without links the tree says
// exactly what must be found: the marker's root whenever a data folder holds it, the usual place
// when none does. (With links, which route reaches a folder first decides what the depth limit
// cuts, so only the first rule holds.)
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fuzz/fuzz_card.h"
#include "ui/data_root.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kMarker = "QLVR583716.txt";
constexpr const char* kNames[] = {"data",     "DATA",       "Data ",          "data.",          "Metadata",
                                  "MyData",   "QLVR583716", "QLVR583716.txt", "qlvr583716.TXT", "QLVR583716.txt.bak",
                                  "a",        "b b",        "sub",            "zz"};
constexpr size_t kNameCount = sizeof kNames / sizeof kNames[0];
constexpr size_t kMaxNodes = 32;
constexpr int kMaxDepth = 10;  // well inside the search's own depth limit

struct Folder {
    fs::path path;
    int depth;
};

// A card's file system has one entry for names that differ only in case or in trailing blanks and
// dots: a tree with two of them in one folder is no card, so the second is not made.
bool hasSameName(const fs::path& folder, const std::string& name) {
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec)) {
        const std::string other = e.path().filename().string();
        if (matchesPattern(other, name) || matchesPattern(name, other)) return true;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fs::path tree = fuzzCard().root() / "tree";
    std::error_code ec;
    fs::remove_all(tree, ec);
    fs::create_directories(tree, ec);
    std::vector<Folder> folders = {{tree, 0}};
    bool anyMarker = false;
    bool anyLink = false;
    for (size_t i = 0; i + 1 < size && folders.size() < kMaxNodes; i += 2) {
        const Folder parent = folders[data[i] % folders.size()];
        const int kind = data[i + 1] >> 6;  // 0 and 1 a file, 2 a folder, 3 a link to a folder
        const fs::path path = parent.path / kNames[(data[i + 1] & 0x3F) % kNameCount];
        if (hasSameName(parent.path, path.filename().string())) continue;
        if (kind == 3) {
            // Absolute or relative, to any folder of the tree; the link itself gets no children.
            const fs::path& target = folders[(data[i] >> 3) % folders.size()].path;
            fs::create_directory_symlink(data[i] & 1 ? target : fs::relative(target, parent.path), path, ec);
            anyLink = true;
        } else if (kind == 2) {
            if (parent.depth + 1 > kMaxDepth) continue;
            fs::create_directory(path, ec);
            folders.push_back({path, parent.depth + 1});
        } else {
            std::ofstream(path) << "Zelqorin data\r\n";
            if (matchesPattern("data", parent.path.filename().string()) && matchesPattern(kMarker, path.filename().string()))
                anyMarker = true;
        }
    }
    dropPathCache();

    findDataRoot(tree, kMarker);
    const std::string root = gDataRoot;
    if (root.empty() || root.back() != '/') std::abort();
    const ResolvedPath marker = resolveContentPath(root, std::string("data/") + kMarker);
    const bool found = marker.status == ResolveStatus::Found && fs::is_regular_file(marker.path, ec);
    const bool usual = fs::path(root).parent_path().parent_path() == tree;
    if (!usual && !found) std::abort();
    if (anyLink) return 0;
    if (anyMarker && !found) std::abort();
    if (!anyMarker && !usual) std::abort();
    return 0;
}
