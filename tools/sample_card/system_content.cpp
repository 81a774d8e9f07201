// The screens around play and their music: the games logo, the maker's logo, the licence screen
// and the start screen's picture, a loading screen for each world (two picture halves, a bar and
// its background), and the title, level and credits tunes as small MPEG audio files.
#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "tools/sample_card/sample_card.h"
#include "tools/writers/dds_writer.h"
#include "tools/writers/mpeg_audio_writer.h"

namespace {

// A 5 x 7 capital font, enough to letter the sample screens.
const std::map<char, std::array<const char*, 7>>& font() {
    // Built on the first call and shared afterwards. Each glyph is seven rows from top to bottom
    // of five columns, where '#' is ink. There are only capitals, the hyphen and the space, so
    // screen texts have to keep to those.
    static const std::map<char, std::array<const char*, 7>> glyphs = {
        {'A', {" ### ", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"}},
        {'B', {"#### ", "#   #", "#   #", "#### ", "#   #", "#   #", "#### "}},
        {'C', {" ### ", "#   #", "#    ", "#    ", "#    ", "#   #", " ### "}},
        {'D', {"#### ", "#   #", "#   #", "#   #", "#   #", "#   #", "#### "}},
        {'E', {"#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#####"}},
        {'F', {"#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#    "}},
        {'G', {" ### ", "#   #", "#    ", "# ###", "#   #", "#   #", " ####"}},
        {'H', {"#   #", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"}},
        {'I', {" ### ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "}},
        {'J', {"  ###", "   # ", "   # ", "   # ", "   # ", "#  # ", " ##  "}},
        {'K', {"#   #", "#  # ", "# #  ", "##   ", "# #  ", "#  # ", "#   #"}},
        {'L', {"#    ", "#    ", "#    ", "#    ", "#    ", "#    ", "#####"}},
        {'M', {"#   #", "## ##", "# # #", "# # #", "#   #", "#   #", "#   #"}},
        {'N', {"#   #", "##  #", "# # #", "#  ##", "#   #", "#   #", "#   #"}},
        {'O', {" ### ", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "}},
        {'P', {"#### ", "#   #", "#   #", "#### ", "#    ", "#    ", "#    "}},
        {'Q', {" ### ", "#   #", "#   #", "#   #", "# # #", "#  # ", " ## #"}},
        {'R', {"#### ", "#   #", "#   #", "#### ", "# #  ", "#  # ", "#   #"}},
        {'S', {" ####", "#    ", "#    ", " ### ", "    #", "    #", "#### "}},
        {'T', {"#####", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  "}},
        {'U', {"#   #", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "}},
        {'V', {"#   #", "#   #", "#   #", "#   #", "#   #", " # # ", "  #  "}},
        {'W', {"#   #", "#   #", "#   #", "# # #", "# # #", "## ##", "#   #"}},
        {'X', {"#   #", "#   #", " # # ", "  #  ", " # # ", "#   #", "#   #"}},
        {'Y', {"#   #", "#   #", " # # ", "  #  ", "  #  ", "  #  ", "  #  "}},
        {'Z', {"#####", "    #", "   # ", "  #  ", " #   ", "#    ", "#####"}},
        {'-', {"     ", "     ", "     ", "#####", "     ", "     ", "     "}},
        {' ', {"     ", "     ", "     ", "     ", "     ", "     ", "     "}},
    };
    return glyphs;
}

struct Rgb {
    uint8_t r, g, b;
};

// Letters text centred on x at top y, each font pixel scale x scale, with a one-pixel shadow.
void letter(RgbaImage& img, const std::string& text, int centreX, int top, int scale, Rgb colour) {
    // A letter takes six font columns, five for the glyph and one as a gap, and the gap after the
    // last letter is taken off again. "TEMPLE" at scale 4 is 6 * 24 - 4 = 140 pixels wide.
    const int width = static_cast<int>(text.size()) * 6 * scale - scale;
    // The shadow is drawn for the whole text first, so that the coloured letters of the second
    // pass cover it wherever the two overlap.
    for (int pass = 0; pass < 2; ++pass) {
        // The shadow's offset, right and down, is half the scale but at least 1: 2 pixels at scale
        // 4, 1 pixel at scales 3 and 2.
        const int shift = pass == 0 ? std::max(1, scale / 2) : 0;
        const Rgb c = pass == 0 ? Rgb{0, 0, 0} : colour;
        int x = centreX - width / 2 + shift;
        for (char ch : text) {
            auto glyph = font().find(ch);
            // A character without a glyph draws nothing but still takes its six columns, which
            // matches the width computed above.
            if (glyph != font().end()) {
                for (int row = 0; row < 7; ++row)
                    for (int col = 0; col < 5; ++col)
                        if (glyph->second[row][col] == '#') {
                            const int x0 = x + col * scale, y0 = top + shift + row * scale;
                            for (int dy = 0; dy < scale; ++dy)
                                for (int dx = 0; dx < scale; ++dx) {
                                    const int px = x0 + dx, py = y0 + dy;
                                    // Clips pixel by pixel, so text may hang over any edge. The
                                    // test is made on signed values because a negative position
                                    // cast to uint32_t would become a huge coordinate.
                                    if (px >= 0 && py >= 0 && px < static_cast<int>(img.width) &&
                                        py < static_cast<int>(img.height))
                                        img.set(static_cast<uint32_t>(px), static_cast<uint32_t>(py), c.r, c.g, c.b);
                                }
                        }
            }
            x += 6 * scale;
        }
    }
}

// A vertical blend from top to bottom.
void gradient(RgbaImage& img, Rgb top, Rgb bottom) {
    for (uint32_t y = 0; y < img.height; ++y) {
        // Runs from 0 on the top row to exactly 1 on the bottom row; a picture one row high would
        // divide by zero, so it just takes the top colour.
        const double t = img.height > 1 ? static_cast<double>(y) / (img.height - 1) : 0;
        // The difference is taken as int, so blending toward a darker colour works too. Adding 0.5
        // before the truncating cast rounds to nearest: from 10 to 80 at t = 0.25 gives 27.5,
        // which becomes 28.
        const auto mix = [t](uint8_t a, uint8_t b) { return static_cast<uint8_t>(a + (b - a) * t + 0.5); };
        for (uint32_t x = 0; x < img.width; ++x) img.set(x, y, mix(top.r, bottom.r), mix(top.g, bottom.g), mix(top.b, bottom.b));
    }
}

// Scattered sparkles, the same on every run.
void sparkles(RgbaImage& img, uint32_t seed, int count, Rgb colour) {
    for (int i = 0; i < count; ++i) {
        // A linear congruential step that relies on unsigned wrap-around. Its lowest bits repeat
        // after very few steps, so the position is taken from bit 8 upward, with a fresh step for
        // each coordinate.
        seed = seed * 1103515245u + 12345u;
        const uint32_t x = (seed >> 8) % img.width;
        seed = seed * 1103515245u + 12345u;
        const uint32_t y = (seed >> 8) % img.height;
        img.set(x, y, colour.r, colour.g, colour.b);
        // The pixels to the right and below get half the brightness for a soft glow, and are left
        // out where the sparkle touches the right or bottom edge.
        if (x + 1 < img.width) img.set(x + 1, y, colour.r / 2, colour.g / 2, colour.b / 2);
        if (y + 1 < img.height) img.set(x, y + 1, colour.r / 2, colour.g / 2, colour.b / 2);
    }
}

// The name is given without folder or extension. Rgb565 has no alpha channel, so only opaque
// pictures belong here.
void writeUiTexture(const CardWriter& card, const std::string& name, const RgbaImage& img) {
    card.writeBytes("data/textures/ui/" + name + ".dds", writeDds(img, DdsFormat::Rgb565));
}

// A 320-wide picture cut into its 256-wide left part and 64-wide right part, as the screens that
// span the whole width draw them (the card's textures are at most 256 wide).
void writeSplit(const CardWriter& card, const std::string& left, const std::string& right, const RgbaImage& whole) {
    // The input must be at least 320 pixels wide, since the row copies below do not look at its
    // width. The height is free: the loading screens pass 256 rows, the licence screen 240.
    RgbaImage a(256, whole.height), b(64, whole.height);
    for (uint32_t y = 0; y < whole.height; ++y) {
        // Pixels are four bytes each and lie side by side within a row, so one copy moves a whole
        // row part: columns 0 to 255 here, 256 to 319 in the next line.
        std::memcpy(a.at(0, y), whole.at(0, y), 256 * 4);
        std::memcpy(b.at(0, y), whole.at(256, y), 64 * 4);
    }
    writeUiTexture(card, left, a);
    writeUiTexture(card, right, b);
}

// The full-screen logos are drawn stretched over 320 x 240 from a 256 x 256 picture, so they are
// lettered with that squeeze in mind (wide letters).
RgbaImage logoPicture(const std::string& title, const std::string& subtitle, Rgb top, Rgb bottom, Rgb ink) {
    RgbaImage img(256, 256);
    gradient(img, top, bottom);
    // The seed depends only on the two text lengths, so a title always gets the same sparkles:
    // "KESTRUNE" with "ENGINE" gives 8 * 77 + 6 = 622. Texts of equal lengths share one pattern.
    sparkles(img, static_cast<uint32_t>(title.size() * 77 + subtitle.size()), 120, {255, 255, 220});
    // Eight letters at scale 4 span 8 * 24 - 4 = 188 of the 256 columns; longer titles drop to
    // scale 3. At scale 4 the title ends on row 119, clear of the subtitle at row 140.
    letter(img, title, 128, 92, title.size() > 8 ? 3 : 4, ink);
    letter(img, subtitle, 128, 140, 2, {255, 255, 255});
    return img;
}

// The code is the prefix of the world's four texture names, and its first two characters also seed
// the sparkles, so it needs at least two. The name is lettered on the screen and so must use
// characters that font() has.
struct WorldLook {
    const char* code;
    const char* name;
    Rgb top, bottom, ink;
};
constexpr WorldLook kWorldLooks[] = {
    {"ss", "SWEATSHOP", {40, 60, 120}, {200, 220, 255}, {255, 80, 64}},
    {"px", "PLANET X", {10, 10, 30}, {80, 30, 110}, {120, 255, 140}},
    {"ch", "CREEPY HOLLOW", {20, 30, 20}, {90, 80, 50}, {255, 160, 40}},
    {"ab", "BLUNDERLAND", {255, 200, 230}, {120, 200, 255}, {160, 40, 140}},
    {"ct", "TEMPLE", {30, 50, 40}, {10, 20, 16}, {200, 240, 120}},
};

void writeLoadingScreen(const CardWriter& card, const WorldLook& w) {
    RgbaImage whole(320, 256);
    gradient(whole, w.top, w.bottom);
    // The seed comes from the two code letters, which gives each world its own pattern: "ss"
    // yields 115 * 31 + 115 = 3680.
    sparkles(whole, static_cast<uint32_t>(w.code[0]) * 31u + static_cast<uint32_t>(w.code[1]), 200, {255, 255, 255});
    // "SWEATSHOP", nine letters at scale 4, takes 212 columns. "CREEPY HOLLOW" has thirteen and
    // would need 308 of the 320, so names over nine letters use scale 3, where it takes 231.
    letter(whole, w.name, 160, 80, std::strlen(w.name) > 9 ? 3 : 4, w.ink);
    letter(whole, "LOADING", 160, 150, 2, {255, 255, 255});
    // The cut comes after all drawing because a wide name crosses it: "CREEPY HOLLOW" starts at
    // column 45 and runs past column 256, so its end lands in the right half.
    writeSplit(card, std::string(w.code) + "_load_a", std::string(w.code) + "_load_b", whole);

    // The bar's frame: a dark trough with a light rim; the bar itself is a light ramp that the
    // game tints with the bar colour.
    RgbaImage background(256, 32), bar(256, 32);
    background.fill(24, 24, 32);
    // The four strips make a rim two pixels thick. They have to follow the fill, which covers the
    // whole picture.
    background.fillRect(0, 0, 256, 2, 200, 200, 220);
    background.fillRect(0, 30, 256, 32, 200, 200, 220);
    background.fillRect(0, 0, 2, 32, 200, 200, 220);
    background.fillRect(254, 0, 256, 32, 200, 200, 220);
    for (uint32_t y = 0; y < 32; ++y) {
        // Half a sine wave over the 32 rows, sampled at row centres so that top and bottom match.
        // The grey goes from 98 on the outer rows to 254 in the middle, and 90 + 165 can never
        // exceed a byte.
        const double edge = std::sin(M_PI * (y + 0.5) / 32.0);
        const auto v = static_cast<uint8_t>(90 + 165 * edge);
        for (uint32_t x = 0; x < 256; ++x) bar.set(x, y, v, v, v);
    }
    writeUiTexture(card, std::string(w.code) + "_barbg", background);
    writeUiTexture(card, std::string(w.code) + "_bar", bar);
}

// Notes as "C5" style names with lengths in beats; "-" rests.
std::vector<ToneNote> tune(const std::vector<std::pair<const char*, double>>& notes, double beatSeconds) {
    // Semitones from the A of the same octave. Octave numbers change at C, so C to G lie below
    // that A and only B lies above it.
    static const std::map<char, int> kSemitone = {{'C', -9}, {'D', -7}, {'E', -5}, {'F', -4},
                                                  {'G', -2}, {'A', 0},  {'B', 2}};
    std::vector<ToneNote> out;
    for (const auto& [name, beats] : notes) {
        // A rest keeps 0 Hz but is still added with its length, so the notes after it start on
        // time.
        double hz = 0;
        if (name[0] != '-') {
            // A letter outside A to G makes at() throw, which stops the run instead of writing a
            // wrong tune.
            int semitone = kSemitone.at(name[0]);
            const char* p = name + 1;
            // Only sharps are understood; a flat has to be written as the sharp below it, such as
            // "A#2" for B flat.
            if (*p == '#') {
                ++semitone;
                ++p;
            }
            // The octave is a single digit and must be present, straight after the letter or the
            // sharp sign.
            const int octave = *p - '0';
            // Equal temperament around A4 = 440 Hz. "C5" is -9 + 12 = 3 semitones up, about 523
            // Hz; "G#5" is -1 + 12 = 11 up, about 831 Hz.
            hz = 440.0 * std::pow(2.0, (semitone + 12 * (octave - 4)) / 12.0);
        }
        out.push_back({hz, beats * beatSeconds});
    }
    return out;
}

void writeMusic(const CardWriter& card) {
    // Title theme: a calm arpeggio over a walking bass, sixteen bars that loop.
    const auto titleMelody = tune({{"E5", 1}, {"G5", 1}, {"C6", 2}, {"B5", 1}, {"G5", 1}, {"E5", 2},
                                   {"F5", 1}, {"A5", 1}, {"C6", 2}, {"B5", 1}, {"A5", 1}, {"G5", 2},
                                   {"E5", 1}, {"G5", 1}, {"C6", 1}, {"E6", 1}, {"D6", 2}, {"B5", 2},
                                   {"C6", 3}, {"-", 1}, {"G5", 1}, {"E5", 1}, {"C5", 2}},
                                  0.3);
    // The bass adds up to the same 32 beats as the melody, 9.6 seconds at 0.3 seconds a beat, so
    // both voices end together. Keep the sums equal when changing notes.
    const auto titleBass = tune({{"C3", 4}, {"E3", 4}, {"F3", 4}, {"G3", 4}, {"A3", 4}, {"G3", 4},
                                 {"C3", 4}, {"G3", 2}, {"C3", 2}},
                                0.3);
    card.writeBytes("data/Sounds/Music/Main_Theme.mp3", writeMpegTones({titleMelody, titleBass}, 0.45));

    // The first world's level music: brisker, in a minor key.
    const auto levelMelody = tune({{"A4", 0.5}, {"C5", 0.5}, {"E5", 0.5}, {"A5", 0.5}, {"G5", 1}, {"E5", 1},
                                   {"F5", 0.5}, {"E5", 0.5}, {"D5", 0.5}, {"C5", 0.5}, {"B4", 1}, {"E5", 1},
                                   {"A4", 0.5}, {"C5", 0.5}, {"E5", 0.5}, {"A5", 0.5}, {"B5", 1}, {"G#5", 1},
                                   {"A5", 2}, {"-", 2}},
                                  0.25);
    // Again equal to its melody: 16 beats, or 4 seconds, with both voices resting for the last two
    // beats.
    const auto levelBass = tune({{"A2", 1}, {"A3", 1}, {"A2", 1}, {"A3", 1}, {"D3", 1}, {"D4", 1}, {"E3", 1},
                                 {"E4", 1}, {"A2", 1}, {"A3", 1}, {"E3", 1}, {"E4", 1}, {"A2", 2}, {"-", 2}},
                                0.25);
    card.writeBytes("data/Sounds/Music/sweatshop.mp3", writeMpegTones({levelMelody, levelBass}, 0.4));

    // The later worlds' level music, each with its own tune and pace.
    struct WorldTune {
        // These are the names that the Music lines written by level_settings.cpp use, so a rename
        // has to be made in both places.
        const char* file;
        std::vector<std::pair<const char*, double>> melody, bass;
        // Seconds per beat, applied to melody and bass alike so that the two voices stay in step.
        double beat;
    };
    const WorldTune worlds[] = {
        {"planet_x.mp3",
         {{"E5", 0.5}, {"B5", 0.5}, {"E6", 1}, {"D6", 0.5}, {"B5", 0.5}, {"A5", 1}, {"G5", 0.5}, {"A5", 0.5},
          {"B5", 2}, {"-", 1}},
         {{"E2", 1}, {"E3", 1}, {"G2", 1}, {"G3", 1}, {"A2", 1}, {"B2", 1}, {"E2", 2}},
         0.22},
        {"creepy_hollow.mp3",
         {{"D5", 1}, {"F5", 1}, {"A5", 1}, {"G#5", 1}, {"G5", 1}, {"F5", 1}, {"E5", 1}, {"C#5", 1}, {"D5", 3}, {"-", 1}},
         {{"D2", 2}, {"A2", 2}, {"A#2", 2}, {"A2", 2}, {"D2", 4}},
         0.35},
        {"blunderland.mp3",
         {{"G5", 0.5}, {"A5", 0.5}, {"B5", 0.5}, {"G5", 0.5}, {"C6", 1}, {"B5", 1}, {"A5", 0.5}, {"F#5", 0.5},
          {"D5", 1}, {"G5", 2}, {"-", 1}},
         {{"G2", 1}, {"D3", 1}, {"C3", 1}, {"G3", 1}, {"D3", 1}, {"A2", 1}, {"G2", 2}},
         0.25},
        {"temple.mp3",
         {{"C5", 1.5}, {"D#5", 0.5}, {"G5", 1}, {"F5", 1}, {"D#5", 1.5}, {"D5", 0.5}, {"C5", 2}, {"-", 1}},
         {{"C2", 2}, {"G2", 2}, {"G#2", 2}, {"C2", 3}},
         0.4},
    };
    for (const WorldTune& w : worlds)
        card.writeBytes(std::string("data/Sounds/Music/") + w.file,
                        writeMpegTones({tune(w.melody, w.beat), tune(w.bass, w.beat)}, 0.4));

    // The closing credits: the title's opening phrase, slower, once.
    const auto creditsMelody = tune({{"C5", 1}, {"E5", 1}, {"G5", 1}, {"C6", 3}, {"B5", 1}, {"G5", 1},
                                     {"A5", 1}, {"F5", 1}, {"G5", 4}, {"E5", 1}, {"D5", 1}, {"C5", 4}},
                                    0.4);
    // Four long notes carry the 20 beats of the melody, 8 seconds at this slower pace.
    const auto creditsBass = tune({{"C3", 6}, {"F3", 4}, {"G3", 4}, {"C3", 6}}, 0.4);
    card.writeBytes("data/Sounds/Music/Campy_credit_theme.mp3", writeMpegTones({creditsMelody, creditsBass}, 0.4));
}

}  // namespace

// The logos are written whole, while the licence page and the loading screens are cut in two. No
// step reads what another has written, so new screens can be added anywhere in the sequence.
SAMPLE_CARD_PART("start-up, logo and loading screens, music", 15) {
    const CardWriter& card = ctx.card;
    writeUiTexture(card, "pvl_games_logo_screen",
                   logoPicture("ZELQORIN", "A SAMPLE CARD", {30, 20, 70}, {120, 60, 160}, {255, 210, 60}));
    writeUiTexture(card, "pvl_logo_screen",
                   logoPicture("KESTRUNE", "ENGINE", {10, 10, 10}, {60, 60, 70}, {120, 200, 255}));
    writeUiTexture(card, "logo_screen",
                   logoPicture("ZELQORIN", "", {60, 30, 90}, {250, 150, 80}, {255, 240, 120}));

    // The licence screen: a plain page of text over both halves.
    RgbaImage eula(320, 240);
    gradient(eula, {235, 235, 225}, {200, 200, 190});
    letter(eula, "LICENCE", 160, 20, 3, {40, 40, 90});
    const char* const lines[] = {"THIS SAMPLE CARD", "IS MADE FOR TESTS", "AND FOR PLAYING", "THE GAME ON A", "DESKTOP"};
    // Lines are 14 pixels high at scale 2 and 24 apart. The five start at rows 70 to 166, so the
    // last ends at row 179 and about two more would fit within the 240 rows.
    int y = 70;
    for (const char* line : lines) {
        letter(eula, line, 160, y, 2, {60, 60, 60});
        y += 24;
    }
    writeSplit(card, "eula1", "eula2", eula);

    for (const WorldLook& w : kWorldLooks) writeLoadingScreen(card, w);
    writeMusic(card);
}
