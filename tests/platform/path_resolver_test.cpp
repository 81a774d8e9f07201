/*
 * Checks how content names in the device's loose spelling are matched to real files on a
 * case-sensitive disk. Each test builds a small card in a temporary folder and resolves names
 * against its data root, getting back Found, Missing or Outside together with a path. Folder
 * listings are cached between calls, so files written directly to disk stay unseen until
 * dropPathCache. The later tests cover wildcard matching and the sorted listings built on it.
 */
#include "platform/path_resolver.h"

#include <fstream>
#include <gtest/gtest.h>

#include "tools/writers/card_writer.h"

namespace fs = std::filesystem;

namespace {

// Drops the cache before and after each test, because the cache outlives the fixture and could
// otherwise answer from listings of another card.
class PathResolverTest : public ::testing::Test {
protected:
    void SetUp() override {
        dropPathCache();
        auto& w = card.writer();
        w.writeText("data/Maps/Level1.map", "m");
        w.writeText("data/Textures/UI/logo.dds", "t");
        w.writeText("data/dynamic/cadBury.txt", "c");
        w.writeText("data/Static/601 - autopadlock.txt", "s");
        // Beside the data root, where no content name may reach.
        std::ofstream(card.root() / "secret.txt") << "x";
        // The separator at the end is part of the root, so a name that starts with its own
        // separator produces a double one when the two are joined.
        root = card.writer().dataRoot().string() + "/";
    }
    void TearDown() override { dropPathCache(); }

    // Builds the expected path from the true spelling on disk, to compare with what the resolver
    // found.
    std::string real(const std::string& rel) { return (card.writer().dataRoot() / rel).string(); }

    TempCard card;
    std::string root;
};

TEST_F(PathResolverTest, ResolvesDeviceSpellingsToRealFiles) {
    struct Case {
        const char* name;
        ResolveStatus status;
        const char* realRel;  // expected real path below the data root when found
    };
    // Case, the kind of separator and doubled separators do not matter, and dots or blanks at the
    // end of a part are dropped: "Dynamic. " finds dynamic. A lone dot is skipped. Going up is
    // refused even when the name would land inside again, as in data/../data/Maps. Parts made of
    // nothing but blanks or several dots, and parts with a drive colon, also count as Outside, not
    // Missing.
    const std::vector<Case> cases = {
        {"data/Maps/Level1.map", ResolveStatus::Found, "data/Maps/Level1.map"},
        {"data\\maps\\level1.MAP", ResolveStatus::Found, "data/Maps/Level1.map"},
        {"data//Textures\\\\ui/LOGO.dds", ResolveStatus::Found, "data/Textures/UI/logo.dds"},
        // The game's own names sometimes start with a separator; glued to the root it just doubles.
        {"/data/textures/ui/logo.dds", ResolveStatus::Found, "data/Textures/UI/logo.dds"},
        {"\\data\\textures\\ui\\logo.dds", ResolveStatus::Found, "data/Textures/UI/logo.dds"},
        {"data/dynamic/cadBury.txt  ", ResolveStatus::Found, "data/dynamic/cadBury.txt"},
        {"data/Dynamic. /CADBURY.TXT.", ResolveStatus::Found, "data/dynamic/cadBury.txt"},
        {"data/./Maps/Level1.map", ResolveStatus::Found, "data/Maps/Level1.map"},
        {"data/static/601 - AUTOPADLOCK.txt", ResolveStatus::Found, "data/Static/601 - autopadlock.txt"},
        {"data/static/601 -  autopadlock.txt", ResolveStatus::Missing, nullptr},  // inner blanks count
        {"data/Maps/Level2.map", ResolveStatus::Missing, nullptr},
        {"data/Maps/Level1.map/inner", ResolveStatus::Missing, nullptr},  // a file is no folder
        {"data/Nowhere/x.txt", ResolveStatus::Missing, nullptr},
        {"../secret.txt", ResolveStatus::Outside, nullptr},
        {"data/../../secret.txt", ResolveStatus::Outside, nullptr},
        {"data/../data/Maps/Level1.map", ResolveStatus::Outside, nullptr},
        {"data\\..\\..\\secret.txt", ResolveStatus::Outside, nullptr},
        {"data/.../x", ResolveStatus::Outside, nullptr},
        {"data/.. /x", ResolveStatus::Outside, nullptr},
        {"data/ /x", ResolveStatus::Outside, nullptr},
        {"C:\\data\\Maps\\Level1.map", ResolveStatus::Outside, nullptr},
        {"data/c:/Maps/Level1.map", ResolveStatus::Outside, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ResolvedPath r = resolveContentPath(root, c.name);
        EXPECT_EQ(r.status, c.status);
        // The path is compared just for found files; for the other outcomes the status is what
        // this test pins down.
        if (c.status == ResolveStatus::Found) {
            EXPECT_EQ(r.path, real(c.realRel));
        }
    }
}

TEST_F(PathResolverTest, ExactSpellingWinsOverOtherCase) {
    card.writer().writeText("data/Twins/abc.txt", "lower");
    // Written past the card writer, which folds case as the card does: a Linux folder can hold both.
    std::ofstream(card.writer().dataRoot() / "data/Twins/ABC.txt") << "upper";
    // The folder is spelled twins in the request and Twins on disk, so a loose match on the folder
    // must not stop the exact match on the file name. For Abc.txt neither file fits exactly, and
    // ABC.txt wins because 'B' sorts before 'b'.
    EXPECT_EQ(resolveContentPath(root, "data/twins/abc.txt").path, real("data/Twins/abc.txt"));
    EXPECT_EQ(resolveContentPath(root, "data/twins/ABC.txt").path, real("data/Twins/ABC.txt"));
    // Neither spelled exactly: the first by name, so the choice never changes between runs.
    EXPECT_EQ(resolveContentPath(root, "data/twins/Abc.txt").path, real("data/Twins/ABC.txt"));
}

TEST_F(PathResolverTest, ListingsAreCachedUntilDropped) {
    // This lookup has to come before the file is written: it is what puts the listing of
    // data/Maps, still without Level9.map, into the cache.
    ASSERT_EQ(resolveContentPath(root, "data/maps/Level9.map").status, ResolveStatus::Missing);
    // Written behind the resolver's back (CardWriter itself drops the cache).
    std::ofstream(card.writer().dataRoot() / "data/Maps/Level9.map") << "new";
    // The file exists by now, yet the answer still comes from the old listing.
    EXPECT_EQ(resolveContentPath(root, "data/maps/Level9.map").status, ResolveStatus::Missing);
    dropPathCache();
    EXPECT_EQ(resolveContentPath(root, "data/maps/Level9.map").status, ResolveStatus::Found);
}

TEST_F(PathResolverTest, MissingLeafCanBeCreatedInAnExistingFolder) {
    // The last argument asks for a path to create. The folders take their real spelling, while the
    // new file keeps the requested one without its trailing blank. The status stays Missing
    // because nothing is created here.
    const ResolvedPath r = resolveContentPath(root, "DATA/maps/new.map ", true);
    EXPECT_EQ(r.status, ResolveStatus::Missing);
    EXPECT_EQ(r.path, real("data/Maps/new.map"));
    // With no folder to hold the file there is nowhere to create it, and an empty path says so.
    EXPECT_TRUE(resolveContentPath(root, "data/nofolder/new.map", true).path.empty());
}

TEST(PatternMatch, WildcardsIgnoreCase) {
    struct Case {
        const char* pattern;
        const char* name;
        bool match;
    };
    // A star may stand for nothing, so "*" fits an empty name and "**x" fits "x", while a question
    // mark needs exactly one character. "*.*" fits README although it has no dot, as in DOS and
    // Windows. The pattern must cover the whole name: "*a*b" fails on "xxaYYbc" because of the
    // final c.
    const std::vector<Case> cases = {
        {"*.txt", "a.TXT", true},     {"*.txt", "a.txt.bak", false}, {"*.txt", ".txt", true},
        {"a?c", "abc", true},         {"a?c", "ac", false},          {"*a*b", "xxaYYb", true},
        {"*a*b", "xxaYYbc", false},   {"*.*", "README", true},       {"*", "", true},
        {"data", "DATA", true},       {"data", "database", false},   {"**x", "x", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " vs " + c.name);
        EXPECT_EQ(matchesPattern(c.pattern, c.name), c.match);
    }
}

TEST_F(PathResolverTest, MatchingEntriesComeSortedByName) {
    auto& w = card.writer();
    w.writeText("data/List/b.txt", "");
    w.writeText("data/List/A.TXT", "");
    w.writeText("data/List/c.dat", "");
    w.writeText("data/List/sub/inner.txt", "");
    std::vector<std::string> names;
    // The folder part is resolved as loosely as any other name; the wildcard applies to the last
    // part.
    for (const DirEntry& e : findMatchingEntries(root, "DATA\\list\\*.txt")) names.push_back(e.name);
    EXPECT_EQ(names, (std::vector<std::string>{"A.TXT", "b.txt"}));

    const std::vector<DirEntry> all = findMatchingEntries(root, "data/list/*");
    // Stops the test if the count is wrong, since the lines below index up to all[3]. The four are
    // A.TXT, b.txt, c.dat and sub; inner.txt is not among them because the search does not
    // descend.
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[3].name, "sub");
    EXPECT_TRUE(all[3].isDirectory);
    EXPECT_FALSE(all[0].isDirectory);
    // A place outside the root and a folder that does not exist both give an empty list, not an
    // error.
    EXPECT_TRUE(findMatchingEntries(root, "../*").empty());
    EXPECT_TRUE(findMatchingEntries(root, "data/nothere/*").empty());
}

}  // namespace
