// Content names as the card's FAT file system understood them, resolved against the real files of
// a Linux folder: '\' and '/' are one separator, doubled separators collapse, every component
// matches case-insensitively, and trailing blanks and dots of a component are ignored. A name that
// would leave its root ("..", a drive "X:") never resolves. Directory listings are cached.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

enum class ResolveStatus {
    Found,    // path names an existing entry
    Missing,  // a well-formed name with no such entry (path holds the best guess when creating)
    Outside,  // the name tries to leave the root, or a link on its way leads out of it: never
              // opened, never waited for
};

struct ResolvedPath {
    ResolveStatus status = ResolveStatus::Missing;
    std::string path;  // the real path, root included
};

// root is a real folder path (with or without a trailing '/'); an empty root is the current folder.
// With leafMayBeMissing, a missing last component still resolves (status Missing, path set) as
// long as its folders exist, so a file can be created there.
ResolvedPath resolveContentPath(std::string_view root, std::string_view name, bool leafMayBeMissing = false);

// Opens a real path that resolveContentPath gave, as std::fopen would with mode ("rb", "wb", "ab"),
// but never waits on a named pipe or a device and refuses whatever is not a plain file (a folder
// too), saying so once on standard error with the path: the caller takes it as a missing file.
std::FILE* openContentFile(const std::string& path, const char* mode);
// Whether path is a plain file, found out without opening it; anything else there is reported as
// openContentFile reports it.
bool isPlainContentFile(const std::string& path);

// Forget every cached listing: the card came back, or files were written behind the cache's back.
void dropPathCache();

struct DirEntry {
    std::string name;  // the real name on disk
    bool isDirectory = false;
};

// A folder listing by pattern, as the game lists static objects and folders: pathWithPattern is
// a content name whose last component is a pattern ('*' any run, '?' one character, case-insensitive), e.g. "data/Static/*.txt".
// Entries come sorted by name (case-insensitively, ties by bytes), "." and ".." left out.
std::vector<DirEntry> findMatchingEntries(std::string_view root, std::string_view pathWithPattern);

// Case-insensitive wildcard match of one name, trailing blanks and dots of the name ignored.
bool matchesPattern(std::string_view pattern, std::string_view name);
