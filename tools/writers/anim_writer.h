// The sprite frames and animation files of critter definitions, under the names the game's sprite
// code looks for. A content writer draws the frames; this writer puts them where they belong and
// writes each texture base's frames once, however many definitions name it.
#pragma once

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "tools/writers/card_writer.h"
#include "tools/writers/dds_writer.h"
#include "tools/writers/definition_writer.h"

// One animation line of a definition: the name the game asks for ("run"), the texture base (also
// the animation's file in animDefs), the frames and their rate, and any more lines of its file.
struct Anim {
    std::string name;
    std::string texture;
    int frames = 1;
    double rate = 12.0;
    std::vector<std::string> extra;  // whole lines, e.g. "cueframe 2"
};

// The "cueframe" line of an animation whose frame `frame` runs its behaviour's callback; none for 0.
std::vector<std::string> cueFrameLines(int frame);

// Frame `frame` (from 0) of the `count` frames of one texture base.
using DrawFrame = std::function<RgbaImage(int frame, int count)>;
// A lighted single frame with the light from one side: 0 left, 1 top, 2 right, 3 bottom.
using DrawLitSide = std::function<RgbaImage(int side)>;

class AnimWriter {
public:
    // Whether a definition naming an animation file already written writes it again. Frames are
    // only ever written once.
    enum class AnimFiles { Once, EveryTime };

    explicit AnimWriter(const CardWriter& card, AnimFiles files = AnimFiles::Once);

    // A single frame as data/textures/t.dds, an animation as data/animations/t/t_0001.dds on.
    void frames(const std::string& t, int count, const DrawFrame& draw);
    // A lighted single frame as four textures, ta to td, one for each side the light comes from.
    void lighted(const std::string& t, const DrawLitSide& draw);
    // The animation's frames and its file data/dynamic/animDefs/<texture>.txt.
    void anim(const Anim& a, const DrawFrame& draw);
    // The same, and its anim line in def.
    void add(DefinitionText& def, const Anim& a, const DrawFrame& draw);

private:
    void write(const std::string& rel, const RgbaImage& img) const;

    const CardWriter& myCard;
    AnimFiles myAnimFiles;
    std::set<std::string> myTexturesDone;
    std::set<std::string> myAnimFilesDone;
};
