// Named pipes no one answers. Opened as a plain file would be, such a pipe blocks the opener for
// good; runWithoutBlocking opens the pipe's other ends itself should the work still be running
// after a few seconds, so a fault fails the test instead of hanging it.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

// Makes the pipe (its folders too); false when it cannot be made.
inline bool makeUnansweredPipe(const std::filesystem::path& pipe) {
    std::filesystem::create_directories(pipe.parent_path());
    return ::mkfifo(pipe.c_str(), 0644) == 0;
}

// Runs work; true when it finished without having to be let out of an open of the pipe.
inline bool runWithoutBlocking(const std::filesystem::path& pipe, const std::function<void()>& work) {
    std::atomic<bool> done{false};
    std::atomic<bool> rescued{false};
    std::thread watch([&] {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        while (!done && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        while (!done) {
            // A reader waits for a writer, a writer for a reader: give each what it waits for.
            const int w = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
            const int r = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
            if (w >= 0 || r >= 0) rescued = true;
            if (w >= 0) ::close(w);
            if (r >= 0) ::close(r);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    work();
    done = true;
    watch.join();
    return !rescued;
}
