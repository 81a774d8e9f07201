/*
 * Tests the map reader and the level source compiler, first against each other. Each sample level
 * is compiled in memory and must equal, byte for byte, the map that readMapFile loads from the
 * sample card. Damaged files then have to be refused without touching the grid, and a reload has
 * to go back to the card. The last two tests feed the compiler short texts and check its errors
 * and tiles.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <zlib.h>

#include "tests/support/world_fixture.h"
#include "tools/writers/level_source.h"
#include "world/map_file.h"
#include "world/world_queries.h"

namespace fs = std::filesystem;

namespace {

const fs::path kLevelSources = fs::path(ZELQORIN_SOURCE_DIR) / "tools/sample_card/levels";

std::string readText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Compares raw memory, so every field of every tile counts; both sides must hold kMapImageBytes.
bool sameTiles(const World& world, const MapGrid& grid) {
    return std::memcmp(world.tiles, grid.tiles.data(), kMapImageBytes) == 0;
}

}  // namespace

TEST(SampleMaps, EveryLevelLoadsAsItsSourceDescribes) {
    TestWorld tw;
    useDataRoot(fs::path(ZELQORIN_SAMPLE_CARD) / "QLVR583716");
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(kLevelSources)) {
        if (entry.path().extension() != ".lvl") continue;
        const LevelSource level = compileLevelSource(readText(entry.path()), entry.path().filename().string());
        const std::string path = "data/maps/" + level.name + ".rux";
        // Wipes the previous level, so tiles left over from it cannot pass for loaded ones.
        tw.fill(MapTile{});
        const MapReadResult r = readMapFile(tw.world(), path.c_str());
        ASSERT_TRUE(r.ok()) << r.message;
        EXPECT_TRUE(sameTiles(tw.world(), level.grid)) << path;
        EXPECT_STREQ(gCurrentMapPath, path.c_str());
        // Loading must leave the row table pointing into tiles: rows[7][9] is element 7 * 256 + 9
        // = 1801.
        EXPECT_EQ(&tw.world().rows[7][9], &tw.world().tiles[7 * 256 + 9]);
        names.insert(level.name);
    }
    // The set drops duplicates, so 17 means distinct names, and an empty directory cannot pass. A
    // new level source needs this count raised.
    EXPECT_EQ(names.size(), 17u);
    EXPECT_EQ(gOpenFiles, nullptr);
}

TEST(MapFile, BadFilesLeaveTheGridAndCloseTheFile) {
    MapGrid good;
    good.at(40, 50).wallHeight = 33;
    const std::vector<uint8_t> valid = encodeMapFile(good);

    auto withVersion = [&](uint32_t v) { return encodeMapFile(good, v); };
    auto garbled = [&] {
        auto b = valid;
        // Starts past the four version bytes and the two-byte zlib header and spares the last
        // eight bytes, so the version is accepted and the failure comes from the compressed data.
        for (size_t i = 10; i < b.size() - 8; i += 7) b[i] ^= 0x5A;
        return b;
    };
    auto truncated = [&] { return std::vector<uint8_t>(valid.begin(), valid.begin() + valid.size() / 2); };
    // Builds an intact zlib stream of n unpacked bytes behind a little-endian version 14, so the
    // size is the only thing wrong. compressBound is an upper limit; compress2 lowers len to the
    // real length before the final resize.
    auto packed = [](size_t n) {
        std::vector<uint8_t> raw(n, 0x11);
        uLongf len = compressBound(n);
        std::vector<uint8_t> out(4 + len);
        out[0] = 14;
        compress2(out.data() + 4, &len, raw.data(), n, 6);
        out.resize(4 + len);
        return out;
    };

    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        MapFileStatus status;
    };
    // Under four bytes there is no whole version; exactly four hold a version but no image.
    // 0x0E000000 is 14 with its bytes reversed. A tile takes 28 bytes, so the short image lacks
    // exactly one.
    const std::vector<Case> cases = {
        {"empty", {}, MapFileStatus::TooShort},
        {"three bytes", {14, 0, 0}, MapFileStatus::TooShort},
        {"version only", {14, 0, 0, 0}, MapFileStatus::BadImage},
        {"version 13", withVersion(13), MapFileStatus::BadVersion},
        {"version 14 big-endian", withVersion(0x0E000000), MapFileStatus::BadVersion},
        {"garbled zlib", garbled(), MapFileStatus::BadImage},
        {"truncated zlib", truncated(), MapFileStatus::BadImage},
        {"one tile short", packed(kMapImageBytes - 28), MapFileStatus::WrongSize},
        {"one byte long", packed(kMapImageBytes + 1), MapFileStatus::WrongSize},
        {"too large", std::vector<uint8_t>(kMapFileMaxBytes + 1, 14), MapFileStatus::TooLarge},
    };

    TempCard card;
    useDataRoot(card.writer().dataRoot());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestWorld tw;
        MapGrid before;
        // This mark differs from the one in good, so a grid overwritten by a refused file shows.
        before.at(3, 4).triggerId = 777;
        std::copy(before.tiles.begin(), before.tiles.end(), tw.world().tiles);
        // The case name becomes the file name, so it must be one the file system accepts.
        const std::string path = std::string("data/maps/") + c.name + ".rux";
        card.writer().writeBytes(path, c.bytes);

        const MapReadResult r = readMapFile(tw.world(), path.c_str());
        EXPECT_EQ(r.status, c.status) << mapFileStatusText(r.status);
        EXPECT_NE(r.message.find(path), std::string::npos) << r.message;
        EXPECT_TRUE(sameTiles(tw.world(), before));
        EXPECT_EQ(gOpenFiles, nullptr);
        // The file opened, so it is the current map even though it did not load.
        EXPECT_STREQ(gCurrentMapPath, path.c_str());
    }

    // A good file after all that loads, and a missing one keeps the current map's path.
    TestWorld tw;
    card.writer().writeBytes("data/maps/good.rux", valid);
    ASSERT_TRUE(readMapFile(tw.world(), "data/maps/good.rux").ok());
    EXPECT_TRUE(sameTiles(tw.world(), good));
    const MapReadResult missing = readMapFile(tw.world(), "data/maps/missing.rux");
    EXPECT_EQ(missing.status, MapFileStatus::NotFound);
    EXPECT_STREQ(gCurrentMapPath, "data/maps/good.rux");
    EXPECT_TRUE(sameTiles(tw.world(), good));
}

TEST(MapFile, ReloadingTheCurrentPathReadsItAgain) {
    TempCard card;
    useDataRoot(card.writer().dataRoot());
    MapGrid grid;
    grid.at(9, 9).floorHeight = 7;
    writeMapFile(card.writer(), "data/maps/1_1_SS.rux", grid);
    TestWorld tw;
    ASSERT_TRUE(readMapFile(tw.world(), "data/maps/1_1_SS.rux").ok());
    tw.tile(9, 9).floorHeight = 50;
    // Passes the very global the reader updates, so the path must survive being its own source.
    // The 50 written in memory must give way to the card's 7.
    ASSERT_TRUE(readMapFile(tw.world(), gCurrentMapPath).ok());
    EXPECT_EQ(tw.tile(9, 9).floorHeight, 7);
    EXPECT_STREQ(gCurrentMapPath, "data/maps/1_1_SS.rux");
}

TEST(LevelSource, ErrorsNameTheLine) {
    struct Case {
        const char* text;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {"name a\norigin 10 10\ntile . floor=1\ngrid\n.?\nend\n", "t.lvl:5: no tile '?'"},
        {"name a\norigin 10 10\ntile . floor=300\ngrid\n.\nend\n", "t.lvl:3: 300 is outside"},
        {"name a\norigin 250 10\ntile . floor=1\ngrid\n......\nend\n", "outer ring"},
        {"name a\norigin 10 10\ntile . lava\ngrid\n.\nend\n", "t.lvl:3: unknown property 'lava'"},
        {"name a\norigin 10 10\ntile . floor=1\ngrid\n.\n", "no end"},
    };
    for (const Case& c : cases) {
        try {
            compileLevelSource(c.text, "t.lvl");
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what();
        }
    }
}

TEST(LevelSource, LegendEntriesBuildOnEachOther) {
    const LevelSource level = compileLevelSource(
        "name 9_9_ZZ\norigin 20 30\nbase height=90\nfill #\n"
        "tile # wall=20 walls=2/1,3,4/2 ceiling=5\n"
        "tile . floor=6/3\n"
        "tile S like=. start group=4\n"
        "tile ~ like=. water roof thin colour=1,2,3 distort=-5,7 item=12 rotation=255\n"
        "grid\n#S\n~\nend\n",
        "t.lvl");
    EXPECT_EQ(level.name, "9_9_ZZ");
    // The grid's first character lands on the origin. Wall set 3 names no variant and gets 0; the
    // floor height of 90 comes from the base line, as tile # sets none.
    const MapTile& wall = level.grid.at(20, 30);
    EXPECT_EQ(wall.wallHeight, 20);
    EXPECT_EQ(wall.floorHeight, 90);
    EXPECT_EQ((std::vector<int>{wall.wallSet[0], wall.wallVariant[0], wall.wallSet[1], wall.wallVariant[1],
                                wall.wallSet[2], wall.wallVariant[2], wall.ceilingSet}),
              (std::vector<int>{2, 1, 3, 0, 4, 2, 5}));
    // like=. brings in floor 6/3, and start and group add the trigger on top.
    const MapTile& start = level.grid.at(21, 30);
    EXPECT_EQ(start.triggerId, kKindPlayerStart);
    EXPECT_EQ(start.triggerGroup, 4);
    EXPECT_EQ(start.floorSet, 6);
    EXPECT_EQ(start.floorVariant, 3);
    const MapTile& pond = level.grid.at(20, 31);
    // Three words, water, roof and thin, give these four flags; equality also rules out any other.
    EXPECT_EQ(pond.flags, kTileWater | kTileCeiling | kTileFence | kTileThinWall);
    EXPECT_EQ(pond.distortX, -5);
    EXPECT_EQ(pond.distortY, 7);
    EXPECT_EQ(pond.item, 12);
    EXPECT_EQ(pond.itemRotation, 255);
    EXPECT_EQ(pond.colour[2], 3);
    // The short second row and everything off the grid are the fill tile.
    EXPECT_EQ(level.grid.at(21, 31).wallHeight, 20);
    EXPECT_EQ(level.grid.at(200, 200).wallHeight, 20);
}
