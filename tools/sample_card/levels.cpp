// The seventeen levels of the level table, compiled from the readable sources in levels/.
#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/sample_card/sample_card.h"
#include "tools/writers/level_source.h"

namespace {

// Turns every .lvl source in the levels folder into a map file on the card. Each source is read
// whole, compiled and passed through checkPlayable before it is written, so a level that fails the
// check leaves no map behind. A set of the names written so far catches duplicates on the way and,
// compared with this list at the end, gaps. Failures throw, and main then exits with an error
// before it writes the card's closing marker.
const char* const kLevelNames[] = {"1_1_SS", "1_2_SS", "1_3_SS", "2_1_PX", "2_2_PX", "2_3_PX",
                                   "3_1_CH", "3_2_CH", "3_3_CH", "3_4_CH", "3_5_CH", "4_1_AB",
                                   "4_2_AB", "4_3_AB", "4_4_AB", "5_1_CT", "5_2_CT"};

std::string readText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// What every sample level must give the game: one start, and floors and walls from more than one
// tile set, so tile-set switching is exercised everywhere.
void checkPlayable(const LevelSource& level, const std::string& source) {
    int starts = 0;
    std::set<int> floorSets, wallSets;
    for (int x = level.originX; x < level.originX + level.width; ++x) {
        for (int y = level.originY; y < level.originY + level.height; ++y) {
            const MapTile& t = level.grid.at(x, y);
            if (t.triggerId == kKindPlayerStart) ++starts;
            // A tile counts for one side only: with a wall height above zero it adds its first
            // wall set and its floor is ignored, so both floor sets must show on open tiles.
            if (t.wallHeight > 0) wallSets.insert(t.wallSet[0]);
            else floorSets.insert(t.floorSet);
        }
    }
    if (starts != 1) throw std::runtime_error(source + ": needs exactly one start marker, has " + std::to_string(starts));
    if (floorSets.size() < 2 || wallSets.size() < 2)
        throw std::runtime_error(source + ": needs floors and walls of at least two tile sets each");
}

}  // namespace

SAMPLE_CARD_PART("levels", 50) {
    const std::filesystem::path folder = ctx.sourceDir / "levels";
    std::set<std::string> written;
    std::vector<std::filesystem::path> sources;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().extension() == ".lvl") sources.push_back(entry.path());
    // Directory iteration has no fixed order; sorting makes runs repeatable, including which
    // source an error names first.
    std::sort(sources.begin(), sources.end());
    for (const auto& path : sources) {
        const LevelSource level = compileLevelSource(readText(path), path.filename().string());
        checkPlayable(level, path.filename().string());
        // The name comes from inside the source, not from its file name, so two files can clash.
        // Testing before the write keeps the second from replacing the first.
        if (!written.insert(level.name).second) throw std::runtime_error(path.string() + ": level " + level.name + " twice");
        writeMapFile(ctx.card, "data/maps/" + level.name + ".rux", level.grid);
    }
    for (const char* name : kLevelNames)
        if (!written.count(name)) throw std::runtime_error(std::string("no source for level ") + name);
}
