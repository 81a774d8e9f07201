/*
 * Draws sprite frames into Argb4444 textures and writes the animation files that name them. A call
 * to add runs through anim and then frames before it puts the line in the definition. Plain and
 * lighted textures share one set of finished names, so whichever comes first claims the name.
 */
#include "tools/writers/anim_writer.h"

#include <cstdio>

std::vector<std::string> cueFrameLines(int frame) {
    if (frame <= 0) return {};
    return {"cueframe " + std::to_string(frame)};
}

AnimWriter::AnimWriter(const CardWriter& card, AnimFiles files) : myCard(card), myAnimFiles(files) {}

void AnimWriter::frames(const std::string& t, int count, const DrawFrame& draw) {
    // Marked before drawing, so the first caller's count and pictures stand.
    if (!myTexturesDone.insert(t).second) return;
    if (count == 1) {
        write("data/textures/" + t + ".dds", draw(0, 1));
        return;
    }
    for (int f = 0; f < count; ++f) {
        char number[16];
        // Files count from 1 but draw from 0: f = 0 gives _0001.
        std::snprintf(number, sizeof number, "_%04d", f + 1);
        write("data/animations/" + t + "/" + t + number + ".dds", draw(f, count));
    }
}

void AnimWriter::lighted(const std::string& t, const DrawLitSide& draw) {
    if (!myTexturesDone.insert(t).second) return;
    for (int side = 0; side < 4; ++side)
        write("data/textures/" + t + static_cast<char>('a' + side) + ".dds", draw(side));
}

void AnimWriter::anim(const Anim& a, const DrawFrame& draw) {
    frames(a.texture, a.frames, draw);
    // With EveryTime the last caller's rate and extra lines replace the earlier file, while the
    // frames stay the first caller's.
    if (!myAnimFilesDone.insert(a.texture).second && myAnimFiles == AnimFiles::Once) return;
    DefinitionText text = DefinitionText::withTexture(a.texture);
    text.set("framecount", a.frames).set("framerate", a.rate);
    for (const std::string& line : a.extra) text.line(line);
    writeDefinition(myCard, "data/dynamic/animDefs/" + a.texture + ".txt", text);
}

void AnimWriter::add(DefinitionText& def, const Anim& a, const DrawFrame& draw) {
    anim(a, draw);
    def.anim(a.name, a.texture);
}

void AnimWriter::write(const std::string& rel, const RgbaImage& img) const {
    myCard.writeBytes(rel, writeDds(img, DdsFormat::Argb4444));
}
