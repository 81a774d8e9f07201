// One game at a time: a lock file under $XDG_RUNTIME_DIR (else /tmp). A second start ends at once.
// ZELQORIN_NO_LOCK=1 turns the lock off, so tests may run games side by side.
#pragma once

#include <filesystem>

class InstanceLock {
public:
    InstanceLock() = default;
    ~InstanceLock() { release(); }
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // False only when another holder has the lock. A lock file that cannot be made at all does
    // not stop the game: then there is simply no lock.
    bool acquire(const std::filesystem::path& path);
    void release();
    bool held() const { return myFd >= 0; }

private:
    int myFd = -1;
};

std::filesystem::path instanceLockPath();
bool instanceLockEnabled();   // not when ZELQORIN_NO_LOCK=1

// The start-up step: takes the lock for the life of the process; when another game already runs,
// says so on standard error and ends this one with status 0.
void ensureSingleInstance();
