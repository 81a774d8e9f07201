#include "platform/path_resolver.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <unordered_map>
#include <unordered_set>

#include "platform/report.h"

namespace fs = std::filesystem;

namespace {

struct CachedEntry {
    std::string name;
    std::string folded;
    bool isDirectory;
};
using Listing = std::vector<CachedEntry>;

std::unordered_map<std::string, Listing>& cache() {
    static std::unordered_map<std::string, Listing> listings;
    return listings;
}

// Where each root really lies, links and all; dropped with the listings.
std::unordered_map<std::string, std::string>& realRoots() {
    static std::unordered_map<std::string, std::string> roots;
    return roots;
}

// Each refusal is said once a run: the card screens and the retries ask for the same file again
// and again.
void sayOnce(const std::string& path, const char* why) {
    static std::unordered_set<std::string> said;
    if (said.insert(path).second) reportFileProblem(path, std::string(why) + "; taken as missing");
}

std::string realPathOf(const std::string& path) {
    char* real = ::realpath(path.c_str(), nullptr);
    if (!real) return {};
    std::string out(real);
    std::free(real);
    return out;
}

// Empty when the root is not there (a pulled card).
const std::string& realRootOf(const std::string& rootKey) {
    auto& roots = realRoots();
    if (auto it = roots.find(rootKey); it != roots.end()) return it->second;
    static const std::string none;
    std::string real = realPathOf(rootKey);
    if (real.empty()) return none;
    return roots.emplace(rootKey, std::move(real)).first->second;
}

bool liesUnder(const std::string& real, const std::string& realRoot) {
    if (real.empty() || realRoot.empty()) return false;
    if (realRoot == "/") return real[0] == '/';
    return real.compare(0, realRoot.size(), realRoot) == 0 &&
           (real.size() == realRoot.size() || real[realRoot.size()] == '/');
}

// Whether path (found under the root top) really lies under it, links followed. Kept with the
// listings: a level load asks for the same folders hundreds of times.
std::unordered_map<std::string, bool>& insideVerdicts() {
    static std::unordered_map<std::string, bool> verdicts;
    return verdicts;
}

bool staysUnderRoot(const std::string& path, const std::string& top) {
    std::string key = top;
    key += '\0';
    key += path;
    auto& verdicts = insideVerdicts();
    if (auto it = verdicts.find(key); it != verdicts.end()) return it->second;
    const std::string& realRoot = realRootOf(top);
    if (realRoot.empty()) return false;  // not remembered: the root may come back
    const bool inside = liesUnder(realPathOf(path), realRoot);
    verdicts.emplace(std::move(key), inside);
    return inside;
}

bool isSeparator(char c) { return c == '/' || c == '\\'; }

char foldChar(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// FAT ignores trailing blanks and dots of a name; the game's texts sometimes carry them
// ("mesh quad.3ds " runs to the line end).
std::string_view stripTrailing(std::string_view s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '.')) s.remove_suffix(1);
    return s;
}

std::string fold(std::string_view s) {
    s = stripTrailing(s);
    std::string out(s);
    for (char& c : out) c = foldChar(c);
    return out;
}

bool entryLess(const CachedEntry& a, const CachedEntry& b) {
    if (a.folded != b.folded) return a.folded < b.folded;
    return a.name < b.name;
}

// Listings of folders that cannot be read are not kept: a pulled card must be seen again when it
// comes back.
const Listing* listingOf(const std::string& dir) {
    auto& listings = cache();
    if (auto it = listings.find(dir); it != listings.end()) return &it->second;
    std::error_code ec;
    fs::directory_iterator iter(dir, ec);
    if (ec) return nullptr;
    Listing listing;
    for (const fs::directory_entry& e : iter) {
        std::error_code typeEc;
        std::string name = e.path().filename().string();
        listing.push_back({name, fold(name), e.is_directory(typeEc)});
    }
    std::sort(listing.begin(), listing.end(), entryLess);
    return &listings.emplace(dir, std::move(listing)).first->second;
}

// An exact spelling wins over other spellings that differ only in case (Linux allows both).
const CachedEntry* lookup(const Listing& listing, std::string_view component, bool wantDirectory) {
    const std::string key = fold(component);
    const CachedEntry* first = nullptr;
    auto it = std::lower_bound(listing.begin(), listing.end(), key,
                               [](const CachedEntry& e, const std::string& k) { return e.folded < k; });
    for (; it != listing.end() && it->folded == key; ++it) {
        if (wantDirectory && !it->isDirectory) continue;
        if (it->name == component) return &*it;
        if (!first) first = &*it;
    }
    return first;
}

std::string rootKey(std::string_view root) {
    std::string r(root.empty() ? std::string_view(".") : root);
    while (r.size() > 1 && isSeparator(r.back())) r.pop_back();
    return r;
}

struct SplitName {
    std::vector<std::string_view> components;
    bool outside = false;
};

SplitName splitName(std::string_view name) {
    SplitName out;
    size_t i = 0;
    while (i < name.size()) {
        while (i < name.size() && isSeparator(name[i])) ++i;
        size_t j = i;
        while (j < name.size() && !isSeparator(name[j])) ++j;
        if (j > i) {
            std::string_view c = name.substr(i, j - i);
            if (c == ".") {
                // stays where it is
            } else if (stripTrailing(c).empty() || c.find(':') != std::string_view::npos) {
                // "..", "...", a blank name, or a drive "C:": nothing under the root is called that.
                out.outside = true;
                return out;
            } else {
                out.components.push_back(c);
            }
        }
        i = j;
    }
    return out;
}

}  // namespace

ResolvedPath resolveContentPath(std::string_view root, std::string_view name, bool leafMayBeMissing) {
    ResolvedPath result;
    const SplitName split = splitName(name);
    if (split.outside) {
        result.status = ResolveStatus::Outside;
        return result;
    }
    const std::string top = rootKey(root);
    std::string path = top;
    for (size_t k = 0; k < split.components.size(); ++k) {
        const bool leaf = k + 1 == split.components.size();
        const Listing* listing = listingOf(path);
        const CachedEntry* e = listing ? lookup(*listing, split.components[k], !leaf) : nullptr;
        if (!e) {
            if (leaf && leafMayBeMissing && listing) {
                // The file would be made in this folder: it must really lie under the root.
                if (!staysUnderRoot(path, top)) {
                    sayOnce(path, "leads out of the card through a link");
                    result.status = ResolveStatus::Outside;
                    return result;
                }
                result.path = path + "/" + std::string(stripTrailing(split.components[k]));
            }
            return result;
        }
        if (path != "/") path += '/';
        path += e->name;
    }
    // A link (to a file or a folder, absolute or relative) may point anywhere: what it leads to
    // must lie under the root too. A link to nowhere is refused as well, lest a write follow it.
    if (realRootOf(top).empty()) return result;
    if (!staysUnderRoot(path, top)) {
        sayOnce(path, "leads out of the card through a link");
        result.status = ResolveStatus::Outside;
        return result;
    }
    result.status = ResolveStatus::Found;
    result.path = path;
    return result;
}

std::FILE* openContentFile(const std::string& path, const char* mode) {
    const char kind = mode && mode[0] ? mode[0] : 'r';
    int flags = O_CLOEXEC | O_NONBLOCK;
    if (kind == 'r') flags |= O_RDONLY;
    else if (kind == 'a') flags |= O_WRONLY | O_CREAT | O_APPEND;
    else flags |= O_WRONLY | O_CREAT;
    // Non-blocking, so a pipe with no one at its other end cannot hold the open up.
    const int fd = ::open(path.c_str(), flags, 0644);
    if (fd < 0) {
        struct stat st {};
        if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) sayOnce(path, "not a plain file");
        return nullptr;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        sayOnce(path, "not a plain file");
        ::close(fd);
        return nullptr;
    }
    // A plain file never blocks; reads after this one are ordinary ones.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (kind == 'w' && ::ftruncate(fd, 0) != 0) {
        ::close(fd);
        return nullptr;
    }
    const char* streamMode = kind == 'r' ? "rb" : kind == 'a' ? "ab" : "wb";
    std::FILE* f = ::fdopen(fd, streamMode);
    if (!f) ::close(fd);
    return f;
}

bool isPlainContentFile(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return false;
    if (S_ISREG(st.st_mode)) return true;
    sayOnce(path, "not a plain file");
    return false;
}

void dropPathCache() {
    cache().clear();
    realRoots().clear();
    insideVerdicts().clear();
}

bool matchesPattern(std::string_view pattern, std::string_view name) {
    const std::string p = fold(pattern);
    const std::string n = fold(name);
    if (p == "*" || p == "*.*" || p == "*.") return true;  // the Windows spellings of "everything"
    // Iterative glob with one backtrack point: linear enough for folder listings.
    size_t pi = 0, ni = 0, starP = std::string::npos, starN = 0;
    while (ni < n.size()) {
        if (pi < p.size() && (p[pi] == '?' || p[pi] == n[ni])) {
            ++pi;
            ++ni;
        } else if (pi < p.size() && p[pi] == '*') {
            starP = pi++;
            starN = ni;
        } else if (starP != std::string::npos) {
            pi = starP + 1;
            ni = ++starN;
        } else {
            return false;
        }
    }
    while (pi < p.size() && p[pi] == '*') ++pi;
    return pi == p.size();
}

std::vector<DirEntry> findMatchingEntries(std::string_view root, std::string_view pathWithPattern) {
    std::vector<DirEntry> out;
    size_t cut = pathWithPattern.size();
    while (cut > 0 && !isSeparator(pathWithPattern[cut - 1])) --cut;
    const std::string_view pattern = pathWithPattern.substr(cut);
    if (stripTrailing(pattern).empty()) return out;
    const ResolvedPath folder = resolveContentPath(root, pathWithPattern.substr(0, cut));
    if (folder.status != ResolveStatus::Found) return out;
    const Listing* listing = listingOf(folder.path);
    if (!listing) return out;
    for (const CachedEntry& e : *listing) {
        if (e.name == "." || e.name == "..") continue;
        if (matchesPattern(pattern, e.name)) out.push_back({e.name, e.isDirectory});
    }
    return out;
}
