/*
 * Compiles the text of a level into a map grid. compileLevelSource walks the lines once:
 * directives fill in the name, the origin, the base tile and the legend, and after "grid" the
 * lines are stored raw until "end". The legend is applied to the rows after that, when the size is
 * known and the fill tile can be looked up. Parser turns words into checked numbers and tile
 * properties, and its line counter must be kept current because every error message quotes it.
 */
#include "tools/writers/level_source.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <stdexcept>
#include <tuple>
#include <vector>

namespace {

// Carries just what an error message needs; the tiles and the level belong to the caller.
struct Parser {
    std::string_view sourceName;
    int line = 0;

    [[noreturn]] void fail(const std::string& problem) const {
        throw std::runtime_error(std::string(sourceName) + ":" + std::to_string(line) + ": " + problem);
    }

    // The whole text must be one decimal number within lo..hi, both included. Empty text, "12x",
    // "+5" and a value too big for int all fail as "not a number".
    int number(std::string_view text, int lo, int hi) const {
        int v = 0;
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
        if (ec != std::errc() || end != text.data() + text.size()) fail("not a number: '" + std::string(text) + "'");
        if (v < lo || v > hi) fail(std::string(text) + " is outside " + std::to_string(lo) + ".." + std::to_string(hi));
        return v;
    }

    // An empty field fails in number, so "1,,3" and "1,2," are rejected there, before the count is
    // compared.
    std::vector<int> numbers(std::string_view text, char separator, size_t count, int lo, int hi) const {
        std::vector<int> out;
        size_t start = 0;
        while (true) {
            const size_t end = text.find(separator, start);
            out.push_back(number(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start),
                                 lo, hi));
            if (end == std::string_view::npos) break;
            start = end + 1;
        }
        if (out.size() != count) fail("expected " + std::to_string(count) + " values in '" + std::string(text) + "'");
        return out;
    }

    // "S" or "S/V": a tile-set number with an optional entry.
    std::pair<uint8_t, uint8_t> setAndVariant(std::string_view text) const {
        // Without a slash, substr(0, npos) takes the whole text: "12" gives set 12, variant 0, and
        // "12/3" gives 12 and 3. "12/" fails on the empty number.
        const size_t slash = text.find('/');
        const int set = number(text.substr(0, slash), 0, 254);
        const int variant = slash == std::string_view::npos ? 0 : number(text.substr(slash + 1), 0, 19);
        return {static_cast<uint8_t>(set), static_cast<uint8_t>(variant)};
    }

    // Changes the tile in place, word by word, so a later word overrides an earlier one. kind,
    // start, block and blockall share triggerId, and the last of them wins. Flag words can just
    // add bits: a flag taken over from base or like= cannot be removed again.
    void applyProperty(MapTile& t, std::string_view word) const {
        const size_t eq = word.find('=');
        const std::string_view key = word.substr(0, eq);
        // "key" and "key=" both give an empty value, which needValue rejects.
        const std::string_view value = eq == std::string_view::npos ? std::string_view() : word.substr(eq + 1);
        auto needValue = [&] {
            if (value.empty()) fail("'" + std::string(key) + "' needs a value");
        };
        auto u8 = [&](int lo = 0, int hi = 255) {
            needValue();
            return static_cast<uint8_t>(number(value, lo, hi));
        };
        if (key == "floor") {
            needValue();
            std::tie(t.floorSet, t.floorVariant) = setAndVariant(value);
        } else if (key == "height") t.floorHeight = u8();
        else if (key == "wall") t.wallHeight = u8();
        else if (key == "walls") {
            needValue();
            // One group serves all three walls: "4/1" sets each to set 4, variant 1. Three are
            // taken in order: "4,5/2,6" gives sets 4, 5, 6 with variants 0, 2, 0.
            std::vector<std::string_view> groups;
            size_t start = 0;
            while (true) {
                const size_t comma = value.find(',', start);
                groups.push_back(value.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
                if (comma == std::string_view::npos) break;
                start = comma + 1;
            }
            if (groups.size() != 1 && groups.size() != 3) fail("walls takes one set or three");
            for (int i = 0; i < 3; ++i)
                std::tie(t.wallSet[i], t.wallVariant[i]) = setAndVariant(groups[groups.size() == 1 ? 0 : i]);
        } else if (key == "ceiling") t.ceilingSet = u8(0, 254);
        else if (key == "kind") {
            needValue();
            t.triggerId = static_cast<uint16_t>(number(value, 0, 1023));
        } else if (key == "group") t.triggerGroup = u8();
        else if (key == "item") {
            needValue();
            t.item = static_cast<uint16_t>(number(value, 0, 999));
        } else if (key == "rotation") t.itemRotation = u8();
        else if (key == "spawn") t.itemSpawnDistance = u8();
        else if (key == "colour") {
            needValue();
            const auto c = numbers(value, ',', 3, 0, 255);
            for (int i = 0; i < 3; ++i) t.colour[i] = static_cast<uint8_t>(c[i]);
        } else if (key == "normal") {
            needValue();
            const auto n = numbers(value, ',', 3, 0, 255);
            for (int i = 0; i < 3; ++i) t.normal[i] = static_cast<uint8_t>(n[i]);
        } else if (key == "distort") {
            needValue();
            const auto d = numbers(value, ',', 2, -128, 127);
            t.distortX = static_cast<int8_t>(d[0]);
            t.distortY = static_cast<int8_t>(d[1]);
        } else if (key == "start") t.triggerId = kKindPlayerStart;
        else if (key == "block") t.triggerId = kKindBlockMovement;
        else if (key == "blockall") t.triggerId = kKindBlockAll;
        else if (key == "roof") t.flags |= kTileCeiling;
        else if (key == "water") t.flags |= kTileWater;
        else if (key == "fence") t.flags |= kTileFence;
        else if (key == "thin") t.flags |= kTileFence | kTileThinWall;
        else if (key == "diagonal") t.flags |= kTileQuadDiagonal;
        else fail("unknown property '" + std::string(key) + "'");
        // The flag words were applied above without a look at their value, so "roof=1" is caught
        // here.
        if (eq != std::string_view::npos && (key == "start" || key == "block" || key == "blockall" || key == "roof" ||
                                             key == "water" || key == "fence" || key == "thin" || key == "diagonal"))
            fail("'" + std::string(key) + "' takes no value");
    }
};

// The pieces are views into text, so text must outlive them. A blank line gives an empty list.
std::vector<std::string_view> words(std::string_view text) {
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
        size_t j = i;
        while (j < text.size() && text[j] != ' ' && text[j] != '\t') ++j;
        // Trailing blanks leave j == i, and no empty word is added.
        if (j > i) out.push_back(text.substr(i, j - i));
        i = j;
    }
    return out;
}

}  // namespace

LevelSource compileLevelSource(std::string_view text, std::string_view sourceName) {
    Parser p{sourceName};
    LevelSource level;
    MapTile base = defaultMapTile();
    std::map<char, MapTile> legend;
    char fillKey = 0;
    bool haveOrigin = false, inGrid = false, ended = false;
    std::vector<std::string> rows;

    size_t pos = 0;
    // <= lets a last line without a newline through; pos then becomes size + 1 and ends the loop.
    while (pos <= text.size() && !ended) {
        size_t eol = text.find('\n', pos);
        if (eol == std::string_view::npos) eol = text.size();
        std::string_view raw = text.substr(pos, eol - pos);
        pos = eol + 1;
        ++p.line;
        // Lets sources with CRLF ends work; otherwise "end\r" would not match and the rows would
        // be one character too long.
        if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);

        // Rows are taken as they stand, so '#' can be a tile here and blanks count as characters.
        // Legend keys cannot be blanks, so a row with a trailing space fails in the lookup below.
        if (inGrid) {
            if (raw == "end") {
                ended = true;
                break;
            }
            rows.emplace_back(raw);
            continue;
        }
        // Outside the grid, a line that starts with '#' is a comment.
        if (const size_t first = raw.find_first_not_of(" \t"); first != std::string_view::npos && raw[first] == '#')
            continue;
        const auto w = words(raw);
        if (w.empty()) continue;
        if (w[0] == "name") {
            if (w.size() != 2) p.fail("name takes one word");
            level.name = std::string(w[1]);
        } else if (w[0] == "origin") {
            if (w.size() != 3) p.fail("origin takes x and y");
            // The lower limit keeps the level off row and column 0. The far side is checked once
            // the size is known: from x = 250 a grid may be 5 wide, covering 250..254.
            level.originX = p.number(w[1], 1, 254);
            level.originY = p.number(w[2], 1, 254);
            haveOrigin = true;
        } else if (w[0] == "base") {
            for (size_t i = 1; i < w.size(); ++i) p.applyProperty(base, w[i]);
        } else if (w[0] == "fill") {
            if (w.size() != 2 || w[1].size() != 1) p.fail("fill takes one legend character");
            // Looked up after the loop, so fill may name a tile defined further down.
            fillKey = w[1][0];
        } else if (w[0] == "tile") {
            if (w.size() < 2 || w[1].size() != 1) p.fail("tile takes a single character first");
            const char key = w[1][0];
            if (legend.count(key)) p.fail(std::string("tile '") + key + "' is defined twice");
            // Copies base as it stands at this line; a later base line does not change tiles
            // already defined.
            MapTile t = base;
            size_t first = 2;
            // like= works as the third word alone, and it replaces the copy of base entirely.
            // Further on, applyProperty would reject it as unknown.
            if (w.size() > 2 && w[2].substr(0, 5) == "like=") {
                if (w[2].size() != 6 || !legend.count(w[2][5])) p.fail("like= names a tile defined above");
                t = legend[w[2][5]];
                first = 3;
            }
            for (size_t i = first; i < w.size(); ++i) p.applyProperty(t, w[i]);
            legend[key] = t;
        } else if (w[0] == "grid") {
            if (w.size() != 1) p.fail("grid stands alone on its line");
            inGrid = true;
        } else {
            p.fail("unknown directive '" + std::string(w[0]) + "'");
        }
    }
    if (level.name.empty()) p.fail("no name");
    if (!haveOrigin) p.fail("no origin");
    if (!inGrid) p.fail("no grid");
    if (!ended) p.fail("grid has no end line");

    // Without a fill line, the base tile as the last base line left it.
    MapTile fill = base;
    if (fillKey) {
        if (!legend.count(fillKey)) p.fail(std::string("fill names undefined tile '") + fillKey + "'");
        fill = legend[fillKey];
    }
    // The whole map starts as the fill tile, and the rows then overwrite their part. Tiles to the
    // right of a short row keep the fill.
    level.grid = MapGrid(fill);
    level.height = static_cast<int>(rows.size());
    for (const auto& r : rows) level.width = std::max(level.width, static_cast<int>(r.size()));
    // Keep the level off the outer ring, which the game never prepares.
    if (level.originX + level.width > 255 || level.originY + level.height > 255)
        p.fail("grid reaches the map's outer ring");
    const int gridLine = p.line - level.height;
    for (int row = 0; row < level.height; ++row) {
        for (int col = 0; col < static_cast<int>(rows[row].size()); ++col) {
            const char key = rows[row][col];
            const auto it = legend.find(key);
            if (it == legend.end()) {
                p.line = gridLine + row;
                p.fail(std::string("no tile '") + key + "' in the legend");
            }
            level.grid.at(level.originX + col, level.originY + row) = it->second;
        }
    }
    return level;
}
