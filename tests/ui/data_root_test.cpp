/*
 * Builds small card folders on disk, runs findDataRoot on them and compares gDataRoot with the
 * expected folder. The usual place is preferred, then the card is searched depth first by name for
 * a data folder holding the marker file, and if none is found the usual place is set all the same.
 * The second half does this with folder links, which may loop or lead off the card. Each search is
 * preceded by dropPathCache, because the folders change between cases.
 */
#include "ui/data_root.h"

#include <fstream>
#include <gtest/gtest.h>

#include "engine/file_layer.h"
#include "platform/path_resolver.h"
#include "tools/writers/card_writer.h"

namespace fs = std::filesystem;

namespace {

// Makes the parent folders first, since a stream does not create them. The unnamed stream closes
// at the end of its statement, so the file is complete before the search starts.
void touch(const fs::path& p) {
    fs::create_directories(p.parent_path());
    std::ofstream(p) << "marker";
}

TEST(FindDataRoot, SearchesTheCardForTheDataFolder) {
    struct Case {
        const char* what;
        std::vector<const char*> markers;  // files called QLVR583716.txt, relative to the card
        std::vector<const char*> folders;  // extra empty folders
        const char* root;                  // expected root relative to the card, without the '/'
    };
    // The found root keeps the spelling on the disk, as the lower-case row shows. In the last row
    // a/deep wins although b/data is nearer the top: folder a is searched to its end before b is
    // opened.
    const std::vector<Case> cases = {
        {"usual place", {"QLVR583716/data/QLVR583716.txt"}, {}, "QLVR583716"},
        {"usual place, other case", {"qlvr583716/Data/qlvr583716.TXT"}, {}, "qlvr583716"},
        {"usual place wins over a find", {"QLVR583716/data/QLVR583716.txt", "A/data/QLVR583716.txt"}, {},
         "QLVR583716"},
        {"found deeper", {"Games/Zel/DATA/QLVR583716.txt"}, {"Aaa/empty"}, "Games/Zel"},
        {"a DATA inside a folder name is not the data folder", {"MyData/Zel/data/QLVR583716.txt"}, {},
         "MyData/Zel"},
        {"marker outside a data folder is no root", {"stuff/QLVR583716.txt"}, {}, "QLVR583716"},
        {"nothing anywhere", {}, {"x/y/z"}, "QLVR583716"},
        {"first by name, depth first", {"b/data/QLVR583716.txt", "a/deep/data/QLVR583716.txt"}, {}, "a/deep"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempCard card(false);  // leaves an empty QLVR583716/data behind, as a card without the game would
        for (const char* m : c.markers) touch(card.root() / m);
        for (const char* f : c.folders) fs::create_directories(card.root() / f);
        dropPathCache();
        findDataRoot(card.root(), "QLVR583716.txt");
        // The root ends with a slash, since file names are appended straight to it.
        EXPECT_EQ(std::string(gDataRoot), (card.root() / c.root).string() + "/");
    }
    // The last card is gone by now; its paths must not stay cached for the next test.
    dropPathCache();
}

TEST(FindDataRoot, FolderLinkLoopEnds) {
    TempCard card(false);
    fs::create_directories(card.root() / "loop");
    // loop/back leads to the card itself, so following links blindly would go round as
    // loop/back/loop/back. Returning at all is the main point here, the root being the usual
    // fallback.
    fs::create_directory_symlink(card.root(), card.root() / "loop" / "back");
    dropPathCache();
    findDataRoot(card.root(), "QLVR583716.txt");
    EXPECT_EQ(std::string(gDataRoot), (card.root() / "QLVR583716").string() + "/");
    dropPathCache();
}

// Links are followed while they stay on the card, and each real folder is searched once: three
// links to "." once made 3^16 listings of the same folder before the game showed anything.
TEST(FindDataRoot, FolderLinksAreSearchedOnceAndNeverOffTheCard) {
    struct Case {
        const char* what;
        void (*make)(const fs::path& card, const fs::path& elsewhere);
        const char* root;  // expected root relative to the card
    };
    const std::vector<Case> cases = {
        {"three links to the card itself and no data",
         [](const fs::path& card, const fs::path&) {
             // A relative link target is read from the link's own folder, so "." makes each of the
             // three another name for the card.
             for (const char* name : {"a", "b", "c"}) fs::create_directory_symlink(".", card / name);
         },
         "QLVR583716"},
        {"a link off the card to a folder holding the game",
         [](const fs::path& card, const fs::path& elsewhere) {
             touch(elsewhere / "Zel/data/QLVR583716.txt");
             fs::create_directory_symlink(elsewhere / "Zel", card / "Games");
         },
         "QLVR583716"},
        {"a link on the card to the game",
         [](const fs::path& card, const fs::path&) {
             touch(card / "real/Zel/data/QLVR583716.txt");
             fs::create_directories(card / "Games");
             // Games/Zel and real/Zel are one real folder. Games comes first by name, so the
             // expected root is the path through the link, not the one it points to.
             fs::create_directory_symlink("../real/Zel", card / "Games" / "Zel");
         },
         "Games/Zel"},
        {"a data link that leaves its root for another folder of the card",
         [](const fs::path& card, const fs::path&) {
             touch(card / "stash/QLVR583716.txt");
             fs::create_directories(card / "Games");
             // The marker can be reached as Games/data, but the real folder is stash, outside
             // Games, so Games does not count as a root.
             fs::create_directory_symlink("../stash", card / "Games" / "data");
         },
         "QLVR583716"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempCard card(false);
        // A second folder outside the card, made in each pass though only the link that leaves the
        // card uses it.
        TempCard elsewhere(false);
        c.make(card.root(), elsewhere.root());
        dropPathCache();
        findDataRoot(card.root(), "QLVR583716.txt");
        EXPECT_EQ(std::string(gDataRoot), (card.root() / c.root).string() + "/");
    }
    dropPathCache();
}

}  // namespace
