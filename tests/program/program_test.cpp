// The program itself, started as a person starts it: what --help and --version print, what it says
// and shows when the card folder holds no game, and how it ends on a signal or a frame count.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

struct Outcome {
    int status = -1;        // the exit status, or 128 + the signal that killed it
    std::string out, err;
};

class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("zelqorin-program-" + std::to_string(getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "save");
    }
    void TearDown() override { fs::remove_all(dir); }

    // Starts the program with args; stdout and stderr go to files in the test's folder.
    pid_t start(const std::vector<std::string>& args) {
        const std::string out = (dir / "out.txt").string(), err = (dir / "err.txt").string();
        const pid_t pid = fork();
        if (pid == 0) {
            const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(o, 1);
            dup2(e, 2);
            std::vector<char*> argv;
            argv.push_back(const_cast<char*>(ZELQORIN_PROGRAM));
            for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(ZELQORIN_PROGRAM, argv.data());
            _exit(127);
        }
        return pid;
    }
    Outcome finish(pid_t pid) {
        int raw = 0;
        waitpid(pid, &raw, 0);
        Outcome r;
        r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
        r.out = slurp(dir / "out.txt");
        r.err = slurp(dir / "err.txt");
        return r;
    }
    Outcome run(const std::vector<std::string>& args) { return finish(start(args)); }
    // The save goes to the test's folder, never to the person's own.
    std::vector<std::string> withSave(std::vector<std::string> args) {
        args.insert(args.end(), {"--save-dir", (dir / "save").string()});
        return args;
    }
    static std::string slurp(const fs::path& p) {
        std::ifstream in(p);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    fs::path dir;
};

TEST_F(ProgramTest, HelpTellsTheOptionsKeysFilesAndEnvironment) {
    const Outcome r = run({"--help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.err.empty()) << r.err;
    // What a newcomer needs to cast a spell, open the map and pause, and everything else the
    // program can be told.
    const std::vector<std::string> wanted = {
        "--card DIR", "--scale N", "--frames N", "--save-dir DIR", "--verbose", "--help", "--version",
        "Tab, F9, Q", "hold to cast", "M, E", "world map", "Esc, F1, Z", "pause", "F2", "a tap opens",
        "a hold", "mutes", "Alt+Enter", "fullscreen", "Enter / A", "Start", "tap twice to dash",
        "registry.txt", "QLVR583716.txt", "ZELQORIN_CARD", "XDG_DATA_HOME", "XDG_CONFIG_HOME",
        "ZELQORIN_NO_LOCK", "SDL_VIDEODRIVER", "LP_NUM_THREADS",
    };
    for (const std::string& w : wanted) EXPECT_NE(r.out.find(w), std::string::npos) << "no \"" << w << "\"";
    // A terminal of 100 columns shows it unbroken.
    size_t lineStart = 0;
    for (size_t nl; (nl = r.out.find('\n', lineStart)) != std::string::npos; lineStart = nl + 1)
        EXPECT_LE(nl - lineStart, 100u) << r.out.substr(lineStart, nl - lineStart);
}

TEST_F(ProgramTest, VersionAndBadOptions) {
    const Outcome v = run({"--version"});
    EXPECT_EQ(v.status, 0);
    EXPECT_EQ(v.out.rfind("zelqorin ", 0), 0u) << v.out;
    EXPECT_NE(v.out.find_first_of("0123456789"), std::string::npos) << v.out;
    EXPECT_EQ(run({"-V"}).out, v.out);

    // The headless desktop is 1024 x 768: sixteen times the frame is cut to three, with one line.
    const Outcome tooLarge = run(withSave({"--scale", "16", "--frames", "2"}));
    EXPECT_EQ(tooLarge.status, 0);
    EXPECT_EQ(tooLarge.err, "zelqorin: --scale 16 does not fit the desktop's usable 1024x768; using 3\n");

    const Outcome bad = run({"--fullscreen"});
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.err.find("zelqorin: unknown option \"--fullscreen\""), std::string::npos) << bad.err;
    EXPECT_NE(bad.err.find("usage: zelqorin"), std::string::npos) << bad.err;
}

TEST_F(ProgramTest, ACardFolderWithoutTheGameIsNamedOnceAndTheWaitEndsAtTheFrameCount) {
    fs::create_directories(dir / "empty" / "QLVR583716" / "data");  // a data folder, but no marker
    struct Case {
        const char* name;
        fs::path card;
        std::string said;
    };
    const std::vector<Case> cases = {
        {"an empty card", dir / "empty",
         (dir / "empty").string() + ": no game data found: no " + (dir / "empty").string() +
             "/QLVR583716/data/QLVR583716.txt"},
        {"no folder at all", dir / "missing", (dir / "missing").string() + ": no such card folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome r = run(withSave({"--card", c.card.string(), "--frames", "20"}));
        EXPECT_EQ(r.status, 0) << "--frames ends a run that waits for its card";
        EXPECT_EQ(r.err.rfind("zelqorin: " + c.said, 0), 0u) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
}

TEST_F(ProgramTest, ContentThatFailsToLoadIsNamedInOneFormAndVerboseAddsTheSearch) {
    // The sample card with one picture of the HUD broken.
    const fs::path card = dir / "card";
    fs::copy(ZELQORIN_SAMPLE_CARD, card, fs::copy_options::recursive);
    std::ofstream(card / "QLVR583716" / "data" / "textures" / "ui" / "hud_frame.dds") << "not a picture";
    const Outcome broken = run(withSave({"--card", card.string(), "--frames", "30"}));
    EXPECT_EQ(broken.status, 0) << broken.err;
    EXPECT_NE(broken.err.find("hud_frame.dds: not a DDS file\n"), std::string::npos) << broken.err;
    size_t lines = 0;
    for (size_t at = 0; at < broken.err.size(); at = broken.err.find('\n', at) + 1, ++lines)
        EXPECT_EQ(broken.err.compare(at, 10, "zelqorin: "), 0) << broken.err.substr(at, broken.err.find('\n', at) - at);
    EXPECT_GE(lines, 1u);
    EXPECT_EQ(broken.err.find("not found under"), std::string::npos) << "misses are for --verbose";

    // --verbose: where the data root was looked for, and what was not there.
    fs::create_directories(dir / "empty" / "photos");
    const Outcome verbose = run(withSave({"--card", (dir / "empty").string(), "--frames", "3", "--verbose"}));
    EXPECT_EQ(verbose.status, 0);
    const std::string empty = (dir / "empty").string();
    for (const std::string& said :
         {"zelqorin: card folder " + empty, "zelqorin: " + empty + "/QLVR583716: looked for data/QLVR583716.txt",
          "zelqorin: " + empty + "/photos: searched for data/QLVR583716.txt",
          "zelqorin: data/QLVR583716.txt: not found under " + empty + "/QLVR583716/"}) {
        EXPECT_NE(verbose.err.find(said + "\n"), std::string::npos) << "no \"" << said << "\" in\n" << verbose.err;
    }
}

TEST_F(ProgramTest, StopSignalsEndTheProgramWithinASecondWhereverItIs) {
    // Three links back to the card folder itself make the folder search long; an empty card waits
    // on the card screen; the sample card plays.
    fs::create_directories(dir / "links");
    for (const char* name : {"a", "b", "c"}) fs::create_directory_symlink(".", dir / "links" / name);
    fs::create_directories(dir / "empty");
    struct Case {
        const char* name;
        fs::path card;
        int signal;
    };
    const std::vector<Case> cases = {
        {"searching a looping card, SIGTERM", dir / "links", SIGTERM},
        {"on the card screen, SIGTERM", dir / "empty", SIGTERM},
        {"on the card screen, SIGINT", dir / "empty", SIGINT},
        {"in play, SIGINT", ZELQORIN_SAMPLE_CARD, SIGINT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const pid_t pid = start(withSave({"--card", c.card.string()}));
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        const auto sent = std::chrono::steady_clock::now();
        kill(pid, c.signal);
        const Outcome r = finish(pid);
        const auto took = std::chrono::steady_clock::now() - sent;
        EXPECT_EQ(r.status, 128 + c.signal);
        EXPECT_LT(took, std::chrono::seconds(1));
    }
}

}  // namespace
