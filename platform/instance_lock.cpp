#include "platform/instance_lock.h"

#include "platform/exit_hook.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <unistd.h>

bool InstanceLock::acquire(const std::filesystem::path& path) {
    release();
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return true;
    // flock belongs to the open file, so the lock ends with the process however it ends.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const bool busy = errno == EWOULDBLOCK;
        ::close(fd);
        return !busy;
    }
    myFd = fd;
    return true;
}

void InstanceLock::release() {
    if (myFd < 0) return;
    ::close(myFd);
    myFd = -1;
}

std::filesystem::path instanceLockPath() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime && std::filesystem::is_directory(runtime))
        return std::filesystem::path(runtime) / "zelqorin.lock";
    // /tmp is shared between users: the user id keeps one player's game from locking out another's.
    return std::filesystem::path("/tmp") / ("zelqorin-" + std::to_string(::getuid()) + ".lock");
}

bool instanceLockEnabled() {
    const char* off = std::getenv("ZELQORIN_NO_LOCK");
    return !(off && std::strcmp(off, "1") == 0);
}

void ensureSingleInstance() {
    if (!instanceLockEnabled()) return;
    static InstanceLock lock;
    if (!lock.acquire(instanceLockPath())) {
        std::fprintf(stderr, "Zelqorin is already running.\n");
        exitGame(0);
    }
}
