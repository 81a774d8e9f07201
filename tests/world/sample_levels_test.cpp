// The sample card played from the first level to the last: every level of the level table starts
// the avatar once, has monsters that something fires, a pickup and a way out that the avatar can
// walk to; the way out leads to the next level of the table, and the last ends with its final
// boss, whose fall opens the conversation that starts the outro.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/globals.h"
#include "engine/file_layer.h"
#include "tests/support/world_fixture.h"
#include "ui/level_table.h"
#include "world/level_kinds.h"
#include "world/map_file.h"
#include "world/spawn_kinds.h"
#include "world/tile_sets.h"
#include "world/world_queries.h"

namespace fs = std::filesystem;

namespace {

const fs::path kDataRoot = fs::path(ZELQORIN_SAMPLE_CARD) / "QLVR583716";

constexpr uint16_t kKindBottomDweller = 155;
constexpr uint16_t kKindRoomCountGhost = 110;
constexpr int kFireGroupOpCode = 5;
constexpr int kEndGameOpCode = 7;

// Read through the game's file layer, which finds "data/dynamic/PlanetX/x.txt" in the card's
// "planetx" folder as the game does.
std::string readCardText(const std::string& name) {
    FileHandle* f = openFile(name.c_str(), "rb", false);
    if (!f) return {};
    std::string text;
    char buffer[4096];
    for (size_t n; (n = readFile(f, buffer, 1, sizeof buffer)) > 0;) text.append(buffer, n);
    closeFile(f);
    return text;
}

// A definition's text, through its "link file" alias when it is one.
std::string definitionText(const std::string& file) {
    std::string text = readCardText(file);
    const size_t link = text.find("link file ");
    if (link != std::string::npos) {
        const size_t from = link + std::string("link file ").size();
        text = readCardText(text.substr(from, text.find_first_of("\r\n", from) - from));
    }
    return text;
}

// The final boss's death handler and the conversation it opens.
constexpr const char* kFinalBossDeath = "deathhandler shubnogginsplitterDeath";
constexpr const char* kFinalBossConversation = "5_1_CT_Nogginsplitter2.txt";

// The sources that fire their group when a critter walks in: single-use, persistent, generators.
bool isGroupSource(uint16_t kind) {
    return (kind >= 1 && kind <= 3) || (kind >= 21 && kind <= 23) || (kind >= 30 && kind <= 37);
}

bool isMonsterSpawn(uint16_t kind) {
    return ((kind >= 95 && kind <= 156) || (kind >= 190 && kind <= 196)) && kind != kKindRoomCountGhost;
}

bool isPickupSpawn(uint16_t kind) { return kind >= 300 && kind <= 305; }

// The files a monster spawn kind may bring; all of them must be on the card.
std::vector<std::string> spawnFiles(uint16_t kind) {
    if (kind == kKindBottomDweller)
        return {"data/dynamic/FinalLevel/bottom_dweller.txt", "data/dynamic/FinalLevel/bottom_dweller2.txt",
                "data/dynamic/FinalLevel/bottom_dweller3.txt"};
    // The random card knights: any suit of their size.
    if (kind == 125 || kind == 126) {
        std::vector<std::string> files;
        for (const char* suit : {"clubs", "diamonds", "hearts", "spades"})
            files.push_back(std::string("data/dynamic/Wonderland/card_") + suit + (kind == 125 ? "_wee" : "") + ".txt");
        return files;
    }
    if (const char* file = spawnKindFile(kind)) return {file};
    return {};
}

// The op-codes of a conversation's nodes and options, each with its data (an option's data line
// follows its op-code line).
std::vector<std::pair<int, std::string>> conversationOpCodes(const std::string& file) {
    std::istringstream in(readCardText("data/Localized/English/" + file));
    std::vector<std::pair<int, std::string>> ops;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        const std::string key = line.substr(0, eq);
        if (key == "NPCOpCode" || key.rfind("PCOpCode", 0) == 0) ops.push_back({std::atoi(line.c_str() + eq + 1), ""});
        else if ((key == "NPCDataCode" || key.rfind("PCDataCode", 0) == 0) && !ops.empty())
            ops.back().second = line.substr(eq + 1);
    }
    return ops;
}

// True when some node or option of the conversation ends the game.
bool conversationEndsTheGame(const std::string& file) {
    for (const auto& [op, data] : conversationOpCodes(file))
        if (op == kEndGameOpCode) return true;
    return false;
}

// The tiles the avatar can walk to from (x, y): no wall, fence or blocker in the way.
std::set<std::pair<int, int>> walkableFrom(const World& world, int x, int y) {
    auto open = [&](int tx, int ty) {
        const MapTile& t = world.rows[tx][ty];
        return t.wallHeight == 0 && t.triggerId != kKindBlockMovement && t.triggerId != kKindBlockAll;
    };
    std::set<std::pair<int, int>> seen{{x, y}};
    std::deque<std::pair<int, int>> todo{{x, y}};
    while (!todo.empty()) {
        const auto [cx, cy] = todo.front();
        todo.pop_front();
        const int dx[] = {1, -1, 0, 0}, dy[] = {0, 0, 1, -1};
        for (int d = 0; d < 4; ++d) {
            const int nx = cx + dx[d], ny = cy + dy[d];
            if (nx < 1 || ny < 1 || nx > 254 || ny > 254 || seen.count({nx, ny}) || !open(nx, ny)) continue;
            seen.insert({nx, ny});
            todo.push_back({nx, ny});
        }
    }
    return seen;
}

struct LevelSurvey {
    std::pair<int, int> start{-1, -1};
    int starts = 0;
    std::vector<std::pair<int, int>> exits;       // level changes to the next level
    std::vector<std::string> wrongExits;          // level changes anywhere else
    std::map<int, std::vector<std::pair<int, int>>> sourcesOfGroup;
    std::map<int, std::vector<std::string>> endingsOfGroup;  // conversations that end the game
    std::map<int, std::vector<std::string>> conversationsOfGroup;
    std::vector<std::pair<int, int>> finalBossTiles;  // map items whose death ends the game
    std::set<int> spawnGroups;
    std::vector<std::pair<int, std::pair<int, int>>> pickupSpawns;  // group, tile
    std::vector<std::string> missingFiles;
    std::set<std::string> monsterFiles;
    int monsters = 0;
    int pickups = 0;
};

LevelSurvey survey(const World& world, const char* nextPath) {
    LevelSurvey s;
    for (int x = 1; x < 255; ++x) {
        for (int y = 1; y < 255; ++y) {
            const MapTile& t = world.rows[x][y];
            if (t.triggerId == kKindPlayerStart) {
                ++s.starts;
                s.start = {x, y};
            }
            if (const char* path = levelChangeKindPath(t.triggerId)) {
                if (nextPath && std::string(path) == nextPath) s.exits.push_back({x, y});
                else s.wrongExits.push_back(path);
            }
            if (isGroupSource(t.triggerId)) s.sourcesOfGroup[t.triggerGroup].push_back({x, y});
            if (const char* file = conversationKindFile(t.triggerId)) {
                s.conversationsOfGroup[t.triggerGroup].push_back(file);
                if (conversationEndsTheGame(file)) s.endingsOfGroup[t.triggerGroup].push_back(file);
            }
            if (isMonsterSpawn(t.triggerId)) {
                ++s.monsters;
                s.spawnGroups.insert(t.triggerGroup);
                const std::vector<std::string> files = spawnFiles(t.triggerId);
                if (files.empty()) s.missingFiles.push_back("no file for kind " + std::to_string(t.triggerId));
                for (const std::string& f : files) {
                    if (!isFilePresent(f.c_str())) s.missingFiles.push_back(f);
                    s.monsterFiles.insert(f);
                }
            }
            if (isPickupSpawn(t.triggerId)) {
                ++s.pickups;
                s.spawnGroups.insert(t.triggerGroup);
                s.pickupSpawns.push_back({t.triggerGroup, {x, y}});
                if (!isFilePresent(spawnKindFile(t.triggerId))) s.missingFiles.push_back(spawnKindFile(t.triggerId));
            }
            if (t.item != 0) {
                const std::string file = findStaticObjectFile(t.item);
                if (file.empty()) {
                    s.missingFiles.push_back("static object " + std::to_string(t.item));
                    continue;
                }
                // A static object that stands still is scenery or a pickup; anything else is a monster.
                const std::string text = readCardText(file);
                if (definitionText(file).find(kFinalBossDeath) != std::string::npos) s.finalBossTiles.push_back({x, y});
                if (text.find("ai_nomove") == std::string::npos) {
                    ++s.monsters;
                    s.monsterFiles.insert(file);
                } else if (text.find("spellEffectOnTouchPC") != std::string::npos) ++s.pickups;
            }
        }
    }
    return s;
}

}  // namespace

TEST(SampleLevels, EveryLevelIsPlayableToTheNextAndTheLastEndsTheGame) {
    TestWorld tw;
    useDataRoot(kDataRoot);
    for (int level = 0; level < kLevelCount; ++level) {
        const char* path = levelMapPath(level);
        SCOPED_TRACE(path);
        tw.fill(MapTile{});
        const MapReadResult r = readMapFile(tw.world(), path);
        ASSERT_TRUE(r.ok()) << r.message;
        const bool last = level == kLevelCount - 1;
        const LevelSurvey s = survey(tw.world(), last ? nullptr : levelMapPath(level + 1));

        ASSERT_EQ(s.starts, 1);
        const auto reachable = walkableFrom(tw.world(), s.start.first, s.start.second);
        EXPECT_TRUE(s.wrongExits.empty()) << "a level change to " << s.wrongExits.front();
        EXPECT_TRUE(s.missingFiles.empty()) << "not on the card: " << s.missingFiles.front();
        EXPECT_GT(s.monsters, 0);
        EXPECT_GT(s.pickups, 0);
        // Monsters are drawn as real content draws them: standing, walking, flinching and dying
        // each have an animation (a standing critter plays "idle" over whatever it was doing).
        for (const std::string& file : s.monsterFiles) {
            const std::string text = definitionText(file);
            for (const char* anim : {"anim idle ", "anim run ", "anim gethit ", "anim die "})
                EXPECT_NE(text.find(anim), std::string::npos) << file << " has no " << anim;
        }

        // Every spawn is brought by a source of its group that the avatar can walk onto, or by a
        // conversation that such a source opens.
        std::set<int> firedByConversations;
        for (const auto& [group, files] : s.conversationsOfGroup) {
            bool opened = false;
            if (s.sourcesOfGroup.count(group))
                for (const auto& at : s.sourcesOfGroup.at(group)) opened |= reachable.count(at) > 0;
            for (const std::string& file : files)
                for (const auto& [op, data] : conversationOpCodes(file))
                    if (opened && op == kFireGroupOpCode) firedByConversations.insert(std::atoi(data.c_str()));
        }
        for (int group : s.spawnGroups) {
            bool fired = firedByConversations.count(group) > 0;
            if (s.sourcesOfGroup.count(group))
                for (const auto& at : s.sourcesOfGroup.at(group)) fired |= reachable.count(at) > 0;
            EXPECT_TRUE(fired) << "nothing the avatar reaches fires spawn group " << group;
        }

        // A critter that stands still and comes out of the camera's sight is taken away again: from
        // every source of a group that brings pickups, one of them must come out in sight.
        for (const auto& [group, tiles] : s.sourcesOfGroup) {
            bool hasPickups = false;
            for (const auto& p : s.pickupSpawns) hasPickups |= p.first == group;
            if (!hasPickups) continue;
            for (const auto& src : tiles) {
                gCameraFocus = {fixedFromInt(src.first) - 0.5_fx, fixedFromInt(src.second) - 0.5_fx, fixedZero};
                bool seen = false;
                for (const auto& [pickupGroup, at] : s.pickupSpawns)
                    seen |= pickupGroup == group &&
                            isInViewRange(tw.world(), fixedFromInt(at.first), fixedFromInt(at.second), 0);
                EXPECT_TRUE(seen) << "firing group " << group << " at (" << src.first << ", " << src.second
                                  << ") brings its pickups out of sight";
            }
        }
        gCameraFocus = {};

        if (!last) {
            bool exitReached = false;
            for (const auto& at : s.exits) exitReached |= reachable.count(at) > 0;
            EXPECT_FALSE(s.exits.empty()) << "no way to " << levelMapPath(level + 1);
            EXPECT_TRUE(exitReached) << "the way to " << levelMapPath(level + 1) << " is walled off";
        } else {
            // The last level ends with its final boss: the avatar reaches a source that opens the
            // meeting, and the boss, whose fall opens the conversation that ends the game.
            EXPECT_TRUE(s.exits.empty());
            EXPECT_TRUE(s.endingsOfGroup.empty()) << "a conversation tile ends the game before the fight";
            bool meetingReached = false;
            for (const auto& [group, files] : s.conversationsOfGroup)
                if (s.sourcesOfGroup.count(group))
                    for (const auto& at : s.sourcesOfGroup.at(group)) meetingReached |= reachable.count(at) > 0;
            EXPECT_TRUE(meetingReached) << "no source the avatar reaches opens a conversation";
            bool bossReached = false;
            for (const auto& at : s.finalBossTiles) bossReached |= reachable.count(at) > 0;
            EXPECT_TRUE(bossReached) << "no final boss the avatar can walk up to";
            EXPECT_TRUE(conversationEndsTheGame(kFinalBossConversation));
        }
    }
}

// A newcomer's first level: nothing hostile is in sight when it starts, and the way out is drawn
// unlike any other floor of the level, in sight for the last stretch of the shortest walk to it.
// A map item names its object by number alone: two files under one number in data/static leave
// the level to whichever the folder scan meets first (a sliding door once stood in the Noggin's
// place that way).
TEST(SampleLevels, EveryStaticObjectNumberIsOneFile) {
    std::map<int, std::vector<std::string>> byNumber;
    for (const auto& e : fs::directory_iterator(kDataRoot / "data" / "static")) {
        const std::string name = e.path().filename().string();
        if (name.empty() || name[0] < '0' || name[0] > '9') continue;
        byNumber[std::atoi(name.c_str())].push_back(name);
    }
    ASSERT_FALSE(byNumber.empty());
    for (const auto& [number, names] : byNumber) {
        std::string list;
        for (const std::string& n : names) list += " \"" + n + "\"";
        EXPECT_EQ(names.size(), 1u) << "object " << number << ":" << list;
    }
}

TEST(SampleLevels, TheFirstLevelStartsOutOfTheMonstersSightAndShowsItsWayOut) {
    TestWorld tw;
    useDataRoot(kDataRoot);
    tw.fill(MapTile{});
    const MapReadResult r = readMapFile(tw.world(), levelMapPath(0));
    ASSERT_TRUE(r.ok()) << r.message;
    const LevelSurvey s = survey(tw.world(), levelMapPath(1));
    ASSERT_EQ(s.starts, 1);
    ASSERT_FALSE(s.exits.empty());

    auto inSightFrom = [&](std::pair<int, int> eye, std::pair<int, int> at) {
        gCameraFocus = {fixedFromInt(eye.first) - 0.5_fx, fixedFromInt(eye.second) - 0.5_fx, fixedZero};
        return isInViewRange(tw.world(), fixedFromInt(at.first), fixedFromInt(at.second), 0);
    };
    for (int x = 1; x < 255; ++x) {
        for (int y = 1; y < 255; ++y) {
            const MapTile& t = tw.world().rows[x][y];
            bool hostile = isMonsterSpawn(t.triggerId);
            if (t.item != 0) hostile |= readCardText(findStaticObjectFile(t.item)).find("ai_nomove") == std::string::npos;
            if (hostile) {
                EXPECT_FALSE(inSightFrom(s.start, {x, y})) << "a monster at (" << x << ", " << y << ")";
            }
        }
    }

    // The shortest walk from the start to the nearest way out.
    std::map<std::pair<int, int>, std::pair<int, int>> cameFrom;
    std::deque<std::pair<int, int>> todo{s.start};
    cameFrom[s.start] = s.start;
    std::pair<int, int> reached{-1, -1};
    const std::set<std::pair<int, int>> exits(s.exits.begin(), s.exits.end());
    while (!todo.empty() && reached.first < 0) {
        const auto at = todo.front();
        todo.pop_front();
        const int dx[] = {1, -1, 0, 0}, dy[] = {0, 0, 1, -1};
        for (int d = 0; d < 4 && reached.first < 0; ++d) {
            const std::pair<int, int> next{at.first + dx[d], at.second + dy[d]};
            const MapTile& t = tw.world().rows[next.first][next.second];
            if (cameFrom.count(next) || t.wallHeight != 0 || t.triggerId == kKindBlockMovement ||
                t.triggerId == kKindBlockAll) {
                continue;
            }
            cameFrom[next] = at;
            if (exits.count(next)) reached = next;
            todo.push_back(next);
        }
    }
    ASSERT_GE(reached.first, 0) << "the way out is walled off";
    std::vector<std::pair<int, int>> walk{reached};
    while (walk.back() != s.start) walk.push_back(cameFrom.at(walk.back()));
    int stepsInSight = 0;
    for (size_t i = 1; i < walk.size() && inSightFrom(walk[i], reached); ++i) ++stepsInSight;
    EXPECT_GE(stepsInSight, 4) << "the way out shows only when the avatar is upon it";
    gCameraFocus = {};

    const MapTile& exit = tw.world().rows[reached.first][reached.second];
    for (int x = 1; x < 255; ++x) {
        for (int y = 1; y < 255; ++y) {
            const MapTile& t = tw.world().rows[x][y];
            if (t.wallHeight == 0 && !levelChangeKindPath(t.triggerId)) {
                ASSERT_FALSE(t.floorSet == exit.floorSet && t.floorVariant == exit.floorVariant)
                    << "(" << x << ", " << y << ") looks like the way out";
            }
        }
    }
    char texture[64];
    std::snprintf(texture, sizeof texture, "data/tiles/floor/%02d/%c.dds", exit.floorSet, 'a' + exit.floorVariant);
    EXPECT_TRUE(isFilePresent(texture)) << texture;
}
