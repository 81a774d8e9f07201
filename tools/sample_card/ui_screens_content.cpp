// What the HUD, the world map, the conversations and the slideshows show: the HUD's frame, bars
// and markers, a minimap for every level, the tutorial and ending conversations with their two
// portraits, and the intro and outro slideshows with their pictures, in every language folder.
#include <cmath>
#include <string>

#include "tools/sample_card/sample_card.h"
#include "tools/writers/dds_writer.h"

namespace {

const char* const kLanguageFolders[] = {"English", "French", "Italian", "German", "Spanish"};
const char* const kLevels[] = {"1_1_ss", "1_2_ss", "1_3_ss", "2_1_px", "2_2_px", "2_3_px",
                               "3_1_ch", "3_2_ch", "3_3_ch", "3_4_ch", "3_5_ch", "4_1_ab",
                               "4_2_ab", "4_3_ab", "4_4_ab", "5_1_ct", "5_2_ct"};

void writeTexture(const CardWriter& card, const std::string& lowerName, const RgbaImage& img, DdsFormat format) {
    card.writeBytes(lowerName + ".dds", writeDds(img, format));
}

// A bar's texture: a bright band fading to a darker edge, with a light stripe every 16 texels so
// the scrolling shows.
RgbaImage bar(uint8_t r, uint8_t g, uint8_t b) {
    RgbaImage img(64, 8);
    for (uint32_t y = 0; y < 8; ++y) {
        const double shade = 1.0 - std::abs(static_cast<double>(y) - 3.5) / 5.0;
        for (uint32_t x = 0; x < 64; ++x) {
            const double stripe = (x % 16 < 3) ? 1.25 : 1.0;
            const auto c = [&](uint8_t v) { return static_cast<uint8_t>(std::min(255.0, v * shade * stripe)); };
            img.set(x, y, c(r), c(g), c(b));
        }
    }
    return img;
}

// The HUD frame across the bottom of the screen, with clear windows where the health bar (x 81 to
// 145) and the mana bar (x 177 to 241) show through at y 222; drawn at (32, 208).
RgbaImage hudFrame() {
    RgbaImage img(256, 32);
    img.fill(0, 0, 0, 0);
    img.fillRect(40, 8, 216, 32, 70, 45, 30);
    img.fillRect(42, 10, 214, 30, 120, 80, 50);
    img.fillRect(48, 13, 114, 23, 0, 0, 0, 0);
    img.fillRect(144, 13, 210, 23, 0, 0, 0, 0);
    img.fillRect(113, 4, 145, 32, 160, 120, 60);  // the middle boss of the frame, behind the ammo
    return img;
}

RgbaImage filledFrame(uint32_t w, uint32_t h, uint8_t r, uint8_t g, uint8_t b) {
    RgbaImage img(w, h);
    img.fill(0, 0, 0, 0);
    img.fillRect(0, 0, w, h, r, g, b);
    img.fillRect(2, 2, w - 2, h - 2, 0, 0, 0, 0);
    return img;
}

// An endless loop: the weapon that never runs dry.
RgbaImage infinity() {
    RgbaImage img(32, 16);
    img.fill(0, 0, 0, 0);
    for (uint32_t y = 0; y < 16; ++y) {
        for (uint32_t x = 0; x < 32; ++x) {
            const double px = x + 0.5, py = y + 0.5;
            for (double cx : {10.0, 22.0}) {
                const double d = std::hypot(px - cx, py - 8.0);
                if (d > 3.0 && d < 6.0) img.set(x, y, 255, 230, 90);
            }
        }
    }
    return img;
}

RgbaImage envelope() {
    RgbaImage img(16, 12);
    img.fill(250, 250, 240);
    for (uint32_t x = 0; x < 16; ++x) {
        const uint32_t y = x < 8 ? x * 6 / 8 : (15 - x) * 6 / 8;
        img.set(x, y, 90, 90, 160);
    }
    return img;
}

// A minimap: the world's colour with a lighter path grid; the levels of one world share a hue.
RgbaImage minimap(int index) {
    static const uint8_t kHues[5][3] = {{60, 140, 70}, {120, 60, 140}, {70, 70, 90}, {150, 120, 60}, {50, 90, 120}};
    const int world = kLevels[index][0] - '1';
    RgbaImage img(256, 256);
    img.fill(kHues[world][0], kHues[world][1], kHues[world][2]);
    for (uint32_t i = 16 + static_cast<uint32_t>(index) * 3; i < 256; i += 48) {
        img.fillRect(i, 0, i + 4, 256, 200, 190, 150);
        img.fillRect(0, i, 256, i + 4, 200, 190, 150);
    }
    return img;
}

RgbaImage portrait(uint8_t r, uint8_t g, uint8_t b) {
    RgbaImage img(64, 64);
    img.fill(0, 0, 0, 0);
    for (uint32_t y = 0; y < 64; ++y) {
        for (uint32_t x = 0; x < 64; ++x) {
            const double dx = x + 0.5 - 32.0, dy = y + 0.5 - 26.0;
            if (dx * dx + dy * dy < 18.0 * 18.0) img.set(x, y, r, g, b);
            if (y > 46 && std::abs(dx) < 26.0 - (63.0 - y) * 0.5) img.set(x, y, r / 2, g / 2, b / 2);
        }
    }
    img.fillRect(24, 20, 28, 24, 20, 20, 20);
    img.fillRect(36, 20, 40, 24, 20, 20, 20);
    return img;
}

// A slideshow picture: a sky gradient over a ground line, with a shape per picture.
RgbaImage slide(int n) {
    RgbaImage img(256, 256);
    for (uint32_t y = 0; y < 256; ++y) {
        const auto t = static_cast<uint8_t>(y * 180 / 256);
        img.fillRect(0, y, 256, y + 1, static_cast<uint8_t>(20 + t / 3), static_cast<uint8_t>(30 + t / 2),
                     static_cast<uint8_t>(90 + t / 2));
    }
    img.fillRect(0, 200, 256, 256, 40, 90, 40);
    const uint32_t x0 = 40 + static_cast<uint32_t>(n) * 60;
    img.fillRect(x0, 120, x0 + 60, 200, 200, 60, 50);  // a workshop
    img.fillRect(x0 + 20, 160, x0 + 40, 200, 90, 50, 30);
    return img;
}

std::string crlfLines(std::initializer_list<const char*> lines) {
    std::string s;
    for (const char* l : lines) (s += l) += "\n";
    return s;
}

// The tutorial: every option kind, a sound on one choice and a trigger group fired on the way out.
std::string tutorialConversation() {
    return crlfLines({"PCPortrait=data/Textures/UI/Conv/pc_portrait", "NPCPosX=4", "NPCPosY=8", "PCPosX=252",
                      "PCPosY=80", "ID=1", "NPCPortrait=data/Textures/UI/Conv/kahuna",
                      "NPCText=Welcome, stranger.#The toys have turned wild, and only you can calm them.",
                      "NPCOpCode=0", "NPCDataCode=", "PCText1=Tell me more", "PCDest1=2", "PCOpCode1=4",
                      "PCDataCode1=data/Sounds/SoundEffects/interface_accept.wav", "PCText2=Goodbye",
                      "PCDest2=-1", "PCOpCode2=0", "PCDataCode2=", "PCText3=", "PCDest3=0", "PCOpCode3=0",
                      "PCDataCode3=", "ID=2",
                      "NPCText=Hold the left shoulder and press three buttons to cast. Hold the right "
                      "shoulder to see the map.",
                      "NPCOpCode=0", "NPCDataCode=", "PCText1=Thanks, I will try", "PCDest1=-1", "PCOpCode1=5",
                      "PCDataCode1=5", "PCText2=Say that again", "PCDest2=2", "PCOpCode2=0", "PCDataCode2="});
}

// Big Mother's fall: one page and a goodbye; her death handler carries the avatar on to the
// next world while it is read.
std::string farewellConversation() {
    return crlfLines({"PCPortrait=data/Textures/UI/Conv/pc_portrait", "NPCPosX=4", "NPCPosY=8", "PCPosX=252",
                      "PCPosY=80", "ID=1", "NPCPortrait=data/Textures/UI/Conv/kahuna",
                      "NPCText=The mother plant has withered.#Her seeds will not trouble Planet X again.",
                      "NPCOpCode=0", "NPCDataCode=", "PCText1=On to the hollow", "PCDest1=-1", "PCOpCode1=0",
                      "PCDataCode1=", "PCText2=", "PCDest2=0", "PCOpCode2=0", "PCDataCode2=", "PCText3=",
                      "PCDest3=0", "PCOpCode3=0", "PCDataCode3="});
}

std::string introScript() {
    return crlfLines({"image data/Slideshow/intro_01 0", "text1 Long ago, in a land of toys...", "text2 NULL",
                      "text3 NULL", "wait 3000", "image data/Slideshow/intro_02 1500", "text1 ...something stirred",
                      "text2 in the workshop.", "sound data/Sounds/SoundEffects/interface_accept.wav", "wait 3000"});
}

std::string outroScript() {
    return crlfLines({"image data/Slideshow/outro_01 1000", "text1 And the toys slept soundly again.",
                      "text2 NULL", "text3 NULL", "wait 4000"});
}

}  // namespace

SAMPLE_CARD_PART("HUD, world map, conversation and slideshow content", 30) {
    const CardWriter& card = ctx.card;
    writeTexture(card, "data/textures/ui/hud_frame", hudFrame(), DdsFormat::Argb4444);
    writeTexture(card, "data/textures/ui/hud_health_bar", bar(230, 40, 40), DdsFormat::Rgb565);
    writeTexture(card, "data/textures/ui/hud_mana_bar", bar(50, 90, 240), DdsFormat::Rgb565);
    writeTexture(card, "data/textures/ui/hud_boss_bar", bar(200, 60, 200), DdsFormat::Rgb565);
    writeTexture(card, "data/textures/ui/hud_boss_frame", filledFrame(128, 12, 220, 200, 120), DdsFormat::Argb4444);
    writeTexture(card, "data/textures/ui/hud_infinite_ammo", infinity(), DdsFormat::Argb4444);
    writeTexture(card, "data/textures/ui/hud_sms_marker", envelope(), DdsFormat::Rgb565);
    RgbaImage marker(8, 8);
    marker.fill(0, 0, 0, 0);
    marker.fillRect(1, 1, 7, 7, 255, 255, 255);
    writeTexture(card, "data/textures/ui/hud_map_marker", marker, DdsFormat::Argb4444);

    for (int i = 0; i < static_cast<int>(std::size(kLevels)); ++i) {
        writeTexture(card, std::string("data/textures/minimap/") + kLevels[i] + ".rux", minimap(i), DdsFormat::Dxt1);
    }

    writeTexture(card, "data/textures/ui/conv/pc_portrait", portrait(240, 200, 160), DdsFormat::Argb4444);
    writeTexture(card, "data/textures/ui/conv/kahuna", portrait(150, 100, 60), DdsFormat::Argb4444);
    writeTexture(card, "data/slideshow/intro_01", slide(0), DdsFormat::Dxt1);
    writeTexture(card, "data/slideshow/intro_02", slide(1), DdsFormat::Dxt1);
    writeTexture(card, "data/slideshow/outro_01", slide(2), DdsFormat::Dxt1);

    for (const char* language : kLanguageFolders) {
        const std::string folder = std::string("data/Localized/") + language + "/";
        card.writeCrlfText(folder + "0_1_tutorial.txt", tutorialConversation());
        card.writeCrlfText(folder + "2_3_PX_Kahuna2.txt", farewellConversation());
        card.writeCrlfText(folder + "intro.txt", introScript());
        card.writeCrlfText(folder + "outro.txt", outroScript());
    }
}
