#include "ui/data_root.h"

#include <sys/stat.h>

#include <cstring>
#include <set>
#include <string>
#include <utility>

#include "engine/file_layer.h"
#include "platform/path_resolver.h"
#include "platform/report.h"
#include "platform/stop_signals.h"

namespace {

// Deep enough for any sensible card; stops a folder link that points back up from recursing forever.
constexpr int kMaxSearchDepth = 16;
constexpr const char* kDefaultRootName = "QLVR583716";

bool isRegularFile(const std::string& root, const std::string& name) {
    const ResolvedPath r = resolveContentPath(root, name);
    std::error_code ec;
    return r.status == ResolveStatus::Found && std::filesystem::is_regular_file(r.path, ec);
}

bool setRoot(std::string root) {
    if (root.empty() || root.back() != '/') root += '/';
    if (root.size() >= sizeof gDataRoot) return false;  // a root that does not fit is no root
    std::memcpy(gDataRoot, root.c_str(), root.size() + 1);
    return true;
}

bool isDataFolderName(const std::string& name) {
    return matchesPattern("data", name);
}

struct Search {
    const char* markerFile;
    std::string realCard;  // where the card really lies; nothing outside it is searched
    // Every real folder seen, by device and inode: links to "." or to a parent would otherwise
    // list the same folders over and over, up to the depth limit.
    std::set<std::pair<dev_t, ino_t>> visited;
};

bool liesIn(const std::string& real, const std::string& top) {
    return top == "/" || real == top || real.rfind(top + "/", 0) == 0;
}

// The root is the folder that holds the DATA folder. Only a marker inside a folder called
// "data" makes one: the game looks for data/<marker> under its root ever after, and a cut at the
// first "data" anywhere in the path would take "Metadata/" or "MyData/" for it.
bool searchFolder(Search& search, const std::string& folder, int depth) {
    // A search of a large card can take a while, and no event pass runs meanwhile.
    endIfStopSignalled();
    std::error_code ec;
    const std::string real = std::filesystem::canonical(folder, ec).string();
    if (ec || !liesIn(real, search.realCard)) return false;
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0 || !search.visited.insert({st.st_dev, st.st_ino}).second) return false;
    const char* markerFile = search.markerFile;
    reportVerbose(folder, "searched for data/" + std::string(markerFile));
    const std::string leaf = std::filesystem::path(folder).filename().string();
    // The marker is checked the way the game reads it ever after, from the root: a "data" that is
    // a link to a folder outside that root would give a root whose every file is refused.
    const std::string parent = std::filesystem::path(folder).parent_path().string();
    if (isDataFolderName(leaf) && isRegularFile(parent, std::string("data/") + markerFile) && setRoot(parent)) {
        return true;
    }
    if (depth >= kMaxSearchDepth) return false;
    for (const DirEntry& e : findMatchingEntries(folder, "*")) {
        if (e.isDirectory && searchFolder(search, folder + "/" + e.name, depth + 1)) return true;
    }
    return false;
}

}  // namespace

void findDataRoot(const std::filesystem::path& folder, const char* markerFile) {
    std::string card = folder.string();
    while (card.size() > 1 && card.back() == '/') card.pop_back();
    const ResolvedPath usual = resolveContentPath(card, kDefaultRootName);
    const std::string usualRoot = usual.status == ResolveStatus::Found ? usual.path : card + "/" + kDefaultRootName;
    setRoot(usualRoot);
    reportVerbose(usualRoot, "looked for data/" + std::string(markerFile));
    if (isRegularFile(usualRoot, std::string("data/") + markerFile)) return;
    std::error_code ec;
    Search search{markerFile, std::filesystem::canonical(card.empty() ? "." : card, ec).string(), {}};
    if (ec || !searchFolder(search, card, 0)) setRoot(usualRoot);
}
