// Every test binary runs as ctest starts it, also when started by hand: away from the player's own
// settings and saves, and headless unless told otherwise. Without this a test run from a shell
// wrote the developer's real registry (the volume its sound tests set) and could have written
// over a real save. Linked into each test binary as an object of its own, so that it is always
// there, and run before main.
#include <cstdlib>

namespace {

struct TestEnvironment {
    TestEnvironment() {
        // The settings folder cannot exist: a test that keeps settings points the game at a folder
        // of its own. Saves written without a folder of their own land in the build tree.
        setenv("XDG_CONFIG_HOME", "/dev/null/zelqorin-tests", 1);
        setenv("XDG_DATA_HOME", ZELQORIN_TEST_DATA_HOME, 1);
        // These only where the caller has not chosen: a developer may want to watch a GL test.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        setenv("ZELQORIN_NO_LOCK", "1", 0);
    }
};

const TestEnvironment gTestEnvironment;

}  // namespace
