#include "platform/rasteriser_threads.h"
#include "tests/support/gl_fixture.h"

#include <GLES/gl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace {

// Threads of this process whose name starts with the rasteriser's.
int rasteriserThreadsRunning() {
    int n = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        std::getline(comm, name);
        n += name.rfind("llvmpipe", 0) == 0;
    }
    return n;
}

// The count the run chose before the game started, if it chose one (CI's sanitiser run draws on
// the calling thread). Read before main, before any test opens the window.
const std::optional<std::string> gChosenCount = []() -> std::optional<std::string> {
    if (const char* v = std::getenv("LP_NUM_THREADS")) return std::string(v);
    return std::nullopt;
}();

class RasteriserThreadsGlTest : public GlTest {};

TEST_F(RasteriserThreadsGlTest, TheGameWindowsRasteriserRunsAFewThreads) {
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    if (!renderer || !std::strstr(renderer, "llvmpipe")) GTEST_SKIP() << "renderer " << (renderer ? renderer : "(none)");
    const int expected = gChosenCount ? std::atoi(gChosenCount->c_str()) : rasteriserThreadsHere();
    EXPECT_EQ(rasteriserThreadsRunning(), expected)
        << (gChosenCount ? "the run chose " + *gChosenCount : "nothing chosen");
}

}  // namespace
