#include "platform/user_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/options.h"

namespace {

std::filesystem::path gSaveFolderForTests;
std::filesystem::path gSettingsFolderForTests;
WholeWriteFailure gNextFailure = WholeWriteFailure::None;

// $<xdgVariable>/zelqorin, else ~/<homeFallback>/zelqorin. XDG says a relative value is ignored.
std::filesystem::path xdgFolder(const char* xdgVariable, const char* homeFallback) {
    const char* xdg = std::getenv(xdgVariable);
    if (xdg && xdg[0] == '/') return std::filesystem::path(xdg) / "zelqorin";
    const char* home = std::getenv("HOME");
    std::filesystem::path base = home && home[0] ? std::filesystem::path(home) : std::filesystem::path(".");
    return base / homeFallback / "zelqorin";
}

bool takeFailure(WholeWriteFailure step) {
    if (gNextFailure != step) return false;
    gNextFailure = WholeWriteFailure::None;
    errno = EIO;
    return true;
}

std::string reason(const char* what, const std::filesystem::path& path) {
    return std::string(what) + " " + path.string() + ": " + std::strerror(errno);
}

}  // namespace

std::filesystem::path saveFolder() {
    if (!gSaveFolderForTests.empty()) return gSaveFolderForTests;
    if (!gameOptions().saveDir.empty()) return gameOptions().saveDir;
    return xdgFolder("XDG_DATA_HOME", ".local/share");
}

std::filesystem::path settingsFolder() {
    if (!gSettingsFolderForTests.empty()) return gSettingsFolderForTests;
    return xdgFolder("XDG_CONFIG_HOME", ".config");
}

void setSaveFolderForTests(const std::filesystem::path& folder) { gSaveFolderForTests = folder; }
void setSettingsFolderForTests(const std::filesystem::path& folder) { gSettingsFolderForTests = folder; }

void failNextWholeWriteForTests(WholeWriteFailure step) { gNextFailure = step; }

bool writeFileWhole(const std::filesystem::path& file, const void* data, size_t size, std::string& error) {
    std::filesystem::path temp = file;
    temp += ".tmp";
    // Whatever an earlier run left under the temporary name goes first: a link would carry the
    // write somewhere else, a pipe would block it, a folder or another user's file would fail it
    // on every write to come. The file is then made afresh, never through a link.
    if (::unlink(temp.c_str()) != 0 && errno == EISDIR) ::rmdir(temp.c_str());
    int fd = takeFailure(WholeWriteFailure::Open)
                 ? -1
                 : ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = reason("cannot create", temp);
        return false;
    }
    const auto* bytes = static_cast<const unsigned char*>(data);
    size_t done = 0;
    bool ok = true;
    while (ok && done < size) {
        ssize_t n = takeFailure(WholeWriteFailure::Write) ? -1 : ::write(fd, bytes + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = ENOSPC;
            error = reason("cannot write", temp);
            ok = false;
        } else {
            done += static_cast<size_t>(n);
        }
    }
    if (ok && (takeFailure(WholeWriteFailure::Sync) || ::fsync(fd) != 0)) {
        error = reason("cannot sync", temp);
        ok = false;
    }
    if (::close(fd) != 0 && ok) {
        error = reason("cannot close", temp);
        ok = false;
    }
    if (ok && (takeFailure(WholeWriteFailure::Rename) || ::rename(temp.c_str(), file.c_str()) != 0)) {
        error = reason("cannot replace", file);
        ok = false;
    }
    if (!ok) {
        ::unlink(temp.c_str());
        return false;
    }
    // The rename itself is only durable once the folder's entry is on disk.
    int dir = ::open(file.parent_path().empty() ? "." : file.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}
