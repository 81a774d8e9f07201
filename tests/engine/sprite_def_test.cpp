/*
 * Checks the life of a sprite definition from text to textures: parsing into a record with
 * geometry, naming the image of each frame, timing the animation, and loading, sharing and
 * releasing the textures. The parsing, naming and timing tests build a record from a string with
 * parse() and read it back, so they need no texture images; a few also put text or mesh files on a
 * temporary card. The texture tests run in SpriteTextureTest, which writes small images or
 * libraries to such a card and counts uploads and deletions in a recording uploader. The texture
 * cache, its count and the loading flag are globals, so that fixture expects an empty cache at the
 * start and clears all three at the end.
 */
#include "engine/sprite_def.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/critter_def.h"
#include "engine/globals.h"
#include "engine/texture_cache.h"
#include "engine/texture_library.h"
#include "engine/vertex_array.h"
#include "platform/exit_hook.h"
#include "tests/support/card_root.h"
#include "tests/support/recording_uploader.h"
#include "tools/writers/dds_writer.h"
#include "tools/writers/library_writer.h"
#include "tools/writers/mesh3ds_writer.h"

namespace {

// Frees a test's definition in two steps: freeSpriteDef gives up what the record holds but not the
// record, so delete must follow it, in that order. unique_ptr skips the deleter for a null
// pointer, so a failed load needs no special case.
struct SpriteDeleter {
    void operator()(SpriteDef* def) const {
        freeSpriteDef(def);
        delete def;
    }
};
using SpritePtr = std::unique_ptr<SpriteDef, SpriteDeleter>;

// A definition parsed with a parent may borrow the parent's geometry, so the parent has to outlive
// it. The tests declare the parent first; locals are destroyed in reverse order, so the child goes
// before it.
SpritePtr parse(const std::string& text, SpriteDef* parent = nullptr, CritterDef* owner = nullptr,
                const char* name = "default") {
    SpritePtr def(new SpriteDef);
    parseSpriteDef(def.get(), name, text, parent, owner);
    return def;
}

// Makes a fatal error throw while run is working, so its text can be examined instead of the
// process ending. When run returns normally the placeholder comes back, and the callers' searches
// for a path or a condition in it then fail. Throwing is switched off again before returning, so
// later tests get the normal exit.
std::string fatalOf(const std::function<void()>& run) {
    setExitThrowsForTests(true);
    std::string message = "(no fatal error)";
    try {
        run();
    } catch (const ExitRequested& e) {
        message = e.what();
    }
    setExitThrowsForTests(false);
    return message;
}

// Reads one corner back through the vertex array's own accessor. The index is not checked here, so
// callers keep it below vertexCount.
Vec3 vertex(const SpriteDef& def, uint32_t i) {
    Vec3 v;
    getVertexPosition(v, *def.vertexArray, i);
    return v;
}

}  // namespace

// Each text is parsed and asked for two names, the first choice and the fallback; an empty
// fallback means there is no second place to look.
TEST(SpriteFrameNames, FirstNamesAndFallbacks) {
    struct Case {
        const char* text;
        int frame, direction;
        const char* first;
        const char* fallback;
    };
    // A still sprite is sought in data/textures first and then as frame 1 of an animation, while
    // an animation starts with its numbered file. The number is frame plus framestart in four
    // digits, with framestart 1 by default: frame 3 gives 0004, and frame 11 from 95 gives 0106.
    // Lighted sprites add a letter for the direction, A for 0 to D for 3. In the last case frame 1
    // from 3 gives TA_0004, but the fallback drops the letter and counts 1 + 1, giving T_0002.
    const std::vector<Case> cases = {
        {"texture walker", 0, 0, "data/textures/walker", "data/Animations/walker/walker_0001"},
        {"texture walker", 0, 3, "data/textures/walker", "data/Animations/walker/walker_0001"},
        {"texture lamp\nlighted", 0, 0, "data/textures/lampA", "data/Animations/lamp/lampA_0001"},
        {"texture lamp\nlighted", 0, 3, "data/textures/lampD", "data/Animations/lamp/lampD_0001"},
        {"texture walker\nframecount 4", 0, 0, "data/Animations/walker/walker_0001", ""},
        {"texture walker\nframecount 4", 3, 0, "data/Animations/walker/walker_0004", ""},
        {"texture walker\nframecount 12\nframestart 95", 11, 0, "data/Animations/walker/walker_0106", ""},
        {"texture walker\nframecount 4\nframestart 0", 0, 0, "data/Animations/walker/walker_0000", ""},
        // A lighted animation has one direction; its fallback counts from 1 whatever the start.
        {"texture T\nlighted\nframecount 8", 0, 0, "data/Animations/T/TA_0001", "data/Animations/T/T_0001"},
        {"texture T\nlighted\nframecount 8\nframestart 3", 1, 2, "data/Animations/T/TA_0004",
         "data/Animations/T/T_0002"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        SpritePtr def = parse(c.text);
        // Keeps the direction within what the sprite has. The last case asks for direction 2 of a
        // lighted animation, which has one direction, so 0 is used and the letter is A.
        const int direction = std::min<int>(c.direction, def->directions - 1);
        EXPECT_EQ(spriteFrameTextureName(*def, c.frame, direction, false), c.first);
        EXPECT_EQ(spriteFrameTextureName(*def, c.frame, direction, true), c.fallback);
    }
}

// Each case reads one value through a function returning int64_t, so flags, strings compared to
// true or false and fixed-point numbers fit one table. Fixed values are compared by their raw
// 16.16 bits, which makes 1.5 equal to (3 << 16) / 2 = 98304.
TEST(SpriteDefParse, KeysAndDefaults) {
    struct Case {
        const char* text;
        const char* what;
        std::function<int64_t(const SpriteDef&)> read;
        int64_t expected;
    };
    // Raw values must match to the last bit, so the expected sizes go through fixedMul as well
    // instead of being written as rounded decimals. Height 1 with warp 2 comes to 0.775 + 0.6 x 2
    // x 0.775 = 1.705. Framecount 300 keeps 300 - 256 = 44, and the cue case packs two fields into
    // one number: 3 x 1000 + 7 = 3007.
    const std::vector<Case> cases = {
        {"texture t", "framerate default", [](const SpriteDef& d) { return d.framerate.raw; }, 20 << 16},
        {"texture t", "alpha default", [](const SpriteDef& d) { return d.alpha.raw; }, 1 << 16},
        {"texture t", "flags default",
         [](const SpriteDef& d) { return d.flags; },
         kSpriteCastsShadow | kSpriteRotates | kSpriteBillboard | kSpriteOwnsGeometry},
        {"texture foo.tga", "texture cut at the dot", [](const SpriteDef& d) { return std::string(d.texture) == "foo"; },
         1},
        {"texture    bar\r\nalpha 0.5", "texture after blanks, cut at CR",
         [](const SpriteDef& d) { return std::string(d.texture) == "bar"; }, 1},
        {"texture t\nlighted", "lighted one frame: 4 directions", [](const SpriteDef& d) { return d.directions; }, 4},
        {"texture t\nlighted\nframecount 8", "lighted animation: 1 direction",
         [](const SpriteDef& d) { return d.directions; }, 1},
        {"texture t\nframecount 0", "framecount 0 is one frame", [](const SpriteDef& d) { return d.framecount; }, 1},
        {"texture t\nframecount 256", "framecount 256 wraps to 0: one frame",
         [](const SpriteDef& d) { return d.framecount; }, 1},
        {"texture t\nframecount 300", "framecount wraps in its byte", [](const SpriteDef& d) { return d.framecount; },
         44},
        {"texture t\nnoshadow\nnorotate\ndoublesided", "presence flags",
         [](const SpriteDef& d) { return d.flags & (kSpriteCastsShadow | kSpriteRotates | kSpriteDoubleSided); },
         kSpriteDoubleSided},
        {"texture t\nDeleteCritterOnAnimComplete 2", "delete on complete",
         [](const SpriteDef& d) { return (d.flags & kSpriteDeleteCritterOnAnimComplete) != 0; }, 1},
        {"texture t\nlight_color 10 20 30", "light colour",
         [](const SpriteDef& d) { return d.lightColour == RgbaColor{10, 20, 30, 255}; }, 1},
        {"texture t\nlightFrom 90", "lightFrom in radians",
         [](const SpriteDef& d) { return d.lightFrom.raw; }, fixedMul(90.0_fx, kRadiansPerDegree).raw},
        {"texture t\ncueframe 3\nframestart 7\nspin 1.5", "cue frame",
         [](const SpriteDef& d) { return d.cueframe * 1000 + d.framestart; }, 3007},
        {"texture t\nspin 1.5", "spin", [](const SpriteDef& d) { return d.spin.raw; }, (3 << 16) / 2},
        // Billboard sizes are in billboard units: pivots, height and bob amplitude scaled by 0.775,
        // and the height grows by 0.6 x warp x 0.775.
        {"texture t\npivotx 2", "pivotx scaled", [](const SpriteDef& d) { return d.pivotx.raw; },
         fixedMul(2.0_fx, 0.775_fx).raw},
        {"texture t\nheight 1\nwarp 2", "height scaled and grown", [](const SpriteDef& d) { return d.height.raw; },
         (fixedMul(1.0_fx, 0.775_fx) + fixedMul(fixedMul(0.6_fx, 2.0_fx), 0.775_fx)).raw},
        {"texture t\nxpivotx 2", "a key after a letter is not the key", [](const SpriteDef& d) { return d.pivotx.raw; },
         0},
        {"texture t", "billboard turns a quarter", [](const SpriteDef& d) { return d.defaultrot.raw; },
         (-1.5707964_fx).raw},
    };
    for (const Case& c : cases) {
        // A fresh record for each case, so no key of one text can show up in the next.
        SpritePtr def = parse(c.text);
        EXPECT_EQ(c.read(*def), c.expected) << c.what;
    }
}

TEST(SpriteDefParse, BillboardTriangleCoversTheSquare) {
    // r = 2 x 0.775 = 1.55; with force_perspective 0.5: p = 0.2 x 0.5 x r, zB = 1.6 x 0.5 x r.
    SpritePtr def = parse("texture t\ndiameter 2\nforce_perspective 0.5");
    // In numbers, r is 1.55, p is 0.155 and zB is 1.24, so vertex 1 lies at about (-1.395, 4.495,
    // 0.24). Without perspective the corners would be (-r, -r), (-r, 3r) and (3r, -r); the long
    // side then runs along x + y = 2r and just touches (r, r), so one triangle holds the whole
    // square from -r to r.
    const Fixed r = fixedMul(2.0_fx, 0.775_fx);
    const Fixed p = fixedMul(fixedMul(0.2_fx, 0.5_fx), r);
    const Fixed zB = fixedMul(fixedMul(1.6_fx, 0.5_fx), r);
    ASSERT_EQ(def->vertexCount, 3);
    ASSERT_EQ(def->indexCount, 3);
    // A tolerance is needed here because 0.775 has no exact 16.16 form; the corners below are
    // compared exactly, since they are computed from the same r.
    EXPECT_NEAR(fixedToFloat(r), 1.55f, 1e-4f);
    EXPECT_EQ(vertex(*def, 0), (Vec3{-r, -r, -fixedOne}));
    EXPECT_EQ(vertex(*def, 1), (Vec3{p - r, fixedMulInt(r, 3) - p, zB - fixedOne}));
    EXPECT_EQ(vertex(*def, 2), (Vec3{fixedMulInt(r, 3) - p, p - r, zB - fixedOne}));
    // With two coordinates a vertex, entry 2 is the first one of vertex 1 and entry 5 the second
    // one of vertex 2. The triangle's legs are twice as long as the square, so coordinates that
    // span 0 to 1 over the square run on to 2 and -1 at the far corners.
    EXPECT_EQ(def->vertexArray->texcoords[2], fixedFromInt(2));
    EXPECT_EQ(def->vertexArray->texcoords[5], -fixedOne);
    EXPECT_EQ(def->indices[2], 2);
}

// An animation parsed with a parent starts from the parent's values. Whether it borrows the
// geometry or builds its own depends on its text: the run animation gives no size and borrows, the
// die animation gives a diameter and builds.
TEST(SpriteDefParse, AnimationsInheritOrMakeTheirOwnGeometry) {
    SpritePtr main = parse("texture cad\nlighted\ndefaultrot 1\npivotx 1\nframerate 10");
    SpritePtr same = parse("texture cad_run\nframecount 6", main.get(), nullptr, "run");
    // Only the geometry pointers are shared; the inherited bits of the record come along.
    EXPECT_EQ(same->vertexArray, main->vertexArray);
    // The borrower must not carry the ownership bit, or the shared vertex array would be freed
    // once for each definition.
    EXPECT_FALSE(same->flags & kSpriteOwnsGeometry);
    EXPECT_FALSE(same->flags & kSpriteLighted);  // not in this text: the bit does not survive
    EXPECT_EQ(same->framerate, fixedFromInt(10));
    EXPECT_EQ(same->defaultrot, main->defaultrot);
    EXPECT_EQ(same->framestart, 1);
    EXPECT_STREQ(same->name, "run");

    // A new billboard: radius 1.55, and the inherited turn and pivot are applied a second time.
    SpritePtr big = parse("texture cad_die\ndiameter 2", main.get(), nullptr, "die");
    EXPECT_NE(big->vertexArray, main->vertexArray);
    EXPECT_TRUE(big->flags & kSpriteOwnsGeometry);
    EXPECT_EQ(vertex(*big, 0).x, -fixedMul(2.0_fx, 0.775_fx));
    // The parent's turn is already 1 - 1.5708 = -0.5708, and the new billboard takes off another
    // quarter turn, giving about -2.1416. The pivot likewise goes from 1 to 0.775 in the parent
    // and to about 0.6006 here.
    EXPECT_EQ(big->defaultrot, fixedFromInt(1) - 1.5707964_fx - 1.5707964_fx);
    EXPECT_EQ(big->pivotx, fixedMul(fixedMul(fixedOne, 0.775_fx), 0.775_fx));
}

// The texture key is present but has nothing after it. The text is loaded from a file because the
// message has to name the path as well as the failed condition.
TEST(SpriteDefParse, EmptyTextureIsFatalAndNamesTheFile) {
    CardRootFixture root;
    root.card().writeCrlfText("data/dynamic/animDefs/blank.txt", "framecount 3\ntexture \n");
    const std::string message = fatalOf([] { loadSpriteDef("die", "data/dynamic/animDefs/blank.txt", nullptr, nullptr); });
    EXPECT_NE(message.find("data/dynamic/animDefs/blank.txt"), std::string::npos) << message;
    EXPECT_NE(message.find("baseName[0] != 0"), std::string::npos) << message;
}

TEST(SpriteDefLoad, LinksChainAndCyclesLoadNothing) {
    CardRootFixture root;
    root.card().writeCrlfText("data/dynamic/animDefs/a.txt", "link file data/dynamic/animDefs/b.txt\n");
    root.card().writeCrlfText("data/dynamic/animDefs/b.txt", "texture bee\nframecount 2\n");
    root.card().writeCrlfText("data/dynamic/animDefs/c1.txt", "link file data/dynamic/animDefs/c2.txt\n");
    root.card().writeCrlfText("data/dynamic/animDefs/c2.txt", "link file data/dynamic/animDefs/c1.txt\n");

    SpritePtr linked(loadSpriteDef("walk", "data/dynamic/animDefs/a.txt", nullptr, nullptr));
    ASSERT_NE(linked, nullptr);
    EXPECT_STREQ(linked->texture, "bee");
    EXPECT_EQ(linked->framecount, 2);
    EXPECT_EQ(loadSpriteDef("walk", "data/dynamic/animDefs/c1.txt", nullptr, nullptr), nullptr);
    EXPECT_EQ(loadSpriteDef("walk", "data/dynamic/animDefs/none.txt", nullptr, nullptr), nullptr);
}

// Parsing reads the mesh file itself, so the card has to be in place and the file written before
// parse is called.
TEST(SpriteDefParse, MeshesReplaceTheBillboard) {
    CardRootFixture root;
    // Two faces share the diagonal from 0 to 2, so the four vertices are expected to stay four and
    // the faces to give 2 x 3 = 6 indices.
    MeshSpec quad;
    quad.vertices = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    quad.texcoords = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    quad.faces = {{0, 1, 2}, {0, 2, 3}};
    root.card().writeBytes("data/meshes/quad.3ds", write3ds(quad));

    SpritePtr mesh = parse("texture crate\nmesh quad.3ds\r\nheight 0.05\npivotx 1");
    EXPECT_EQ(mesh->vertexCount, 4);
    EXPECT_EQ(mesh->indexCount, 6);
    EXPECT_FALSE(mesh->flags & kSpriteBillboard);
    EXPECT_EQ(mesh->height, fixedZero);    // a sliver of height is dropped for meshes
    EXPECT_EQ(mesh->pivotx, fixedOne);     // and mesh sizes are not billboard units
    EXPECT_EQ(mesh->defaultrot, fixedZero);

    // A mesh that is not there leaves a billboard.
    SpritePtr missing = parse("texture crate\nmesh gone.3ds\r\n");
    EXPECT_TRUE(missing->flags & kSpriteBillboard);
    EXPECT_EQ(missing->vertexCount, 3);
}

// Completion looks at one moment, the cue at a step: it passes when the step takes the animation
// from before the cue frame to it. Cue frame 0 has nothing before it, so it passes at time 0 and
// not again at 50 ms.
TEST(SpriteTiming, FramesCompletionAndCue) {
    struct Case {
        const char* text;
        int t0, dt;  // ms
        bool complete;  // at t0
        bool cue;       // passed between t0 and t0 + dt
    };
    // The default 20 frames a second makes a frame last 50 ms. From 100 ms, 60 ms more reaches
    // frame 3.2 and passes cue 3, while 40 ms more stops at 2.8. At 10 frames a second, eight
    // frames are complete at 800 ms and not yet at 799.
    const std::vector<Case> cases = {
        {"texture t\nframecount 8", 0, 0, false, true},  // cue frame 0 fires at the start
        {"texture t\nframecount 8", 50, 10, false, false},
        {"texture t\nframecount 8\ncueframe 3", 100, 60, false, true},  // frame 2 to frame 3
        {"texture t\nframecount 8\ncueframe 3", 100, 40, false, false},
        {"texture t\nframecount 8\ncueframe 3", 160, 100, false, false},  // already at 3
        // 0.4 s goes through a float and a rounded Fixed: 8 frames at 20 fps is 7.9999 at 400 ms.
        {"texture t\nframecount 8", 400, 0, false, false},
        {"texture t\nframecount 8", 401, 0, true, false},
        {"texture t\nframecount 8\nframerate 10", 799, 0, false, false},
        {"texture t\nframecount 8\nframerate 10", 800, 0, true, false},
        {"texture t", 50, 0, true, false},  // one frame at 20 fps is done after 50 ms
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " at " + std::to_string(c.t0));
        SpritePtr def = parse(c.text);
        EXPECT_EQ(isAnimationComplete(def.get(), fixedFromInt(c.t0)), c.complete);
        EXPECT_EQ(isCueFramePassed(def.get(), fixedFromInt(c.t0), fixedFromInt(c.dt)), c.cue);
    }
    SpritePtr def = parse("texture t\nframecount 8");
    // The frame number is neither wrapped nor held at the end: 0.5 s x 20 is frame 10 of an
    // animation of 8. A caller that indexes frames with it has to bring it into range first.
    EXPECT_EQ(spriteFrameAt(*def, fixedFromInt(500)), 10);
}

// Sprites loading their frames from a card, with GL stood in for.
class SpriteTextureTest : public testing::Test {
protected:
    CardRootFixture root;
    // Lists what was uploaded and what was deleted. As a member it lives until after TearDown, so
    // it is still there when the leftover textures are released.
    RecordingUploader uploader;

    void SetUp() override {
        // A texture left over from another test could be served from the cache, and the upload
        // counts of this test would then mean nothing.
        ASSERT_EQ(gTextureCache, nullptr);
        gLoadingInProgress = 1;  // a loading screen, unless a test is about play
    }
    // Puts the globals back even when a test stopped halfway with a library open or textures still
    // held.
    void TearDown() override {
        gLoadingInProgress = 0;
        if (isLibraryOpenForReading()) closeLibraryForReading();
        // Starts from the head of the list on each turn, because a release may remove the entry
        // just looked at. The id is copied first, so releaseTexture gets a pointer to a local and
        // not into the entry it may free. A texture held twice takes two turns.
        while (gTextureCache) {
            uint32_t id = gTextureCache->textureId;
            releaseTexture(&id);
        }
        gTextureCount = 0;
    }
    // Images of different widths, so that an upload tells which file it came from.
    void writeFrame(const std::string& rel, uint32_t width) {
        root.card().writeBytes(rel, writeDds(RgbaImage(width, 2), DdsFormat::Rgb565));
    }
    // Keeps the order of the uploads, so comparing the list checks the order of loading as well as
    // the files chosen.
    std::vector<uint32_t> uploadWidths() const {
        std::vector<uint32_t> w;
        for (const auto& u : uploader.uploads) w.push_back(u.width);
        return w;
    }
    // Gives 0 for an id that is not in the cache.
    static uint32_t refCountOf(uint32_t id) {
        for (const TextureCacheEntry* e = gTextureCache; e; e = e->next)
            if (e->textureId == id) return e->refCount;
        return 0;
    }
};

TEST_F(SpriteTextureTest, PrecacheFindsFirstNamesAndFallbacks) {
    // The files are written in lower case while the names looked for contain lampA and
    // data/Animations, so finding them must not depend on case. Direction C is left out of
    // data/textures, which sends that one direction to its fallback while the other three use
    // their first names.
    writeFrame("data/textures/lampa.dds", 1);
    writeFrame("data/textures/lampb.dds", 2);
    writeFrame("data/animations/lamp/lampc_0001.dds", 3);  // fallback for one direction
    writeFrame("data/textures/lampd.dds", 4);
    SpritePtr lamp = parse("texture lamp\nlighted");
    precacheSprite(lamp.get());
    EXPECT_EQ(uploadWidths(), (std::vector<uint32_t>{1, 2, 3, 4}));
    EXPECT_FALSE(lamp->flags & kSpriteLoadFailed);
    for (int d = 0; d < 4; ++d) EXPECT_NE(lamp->frames[0][d], 0u);

    // A second sprite of the same texture is served from the cache: no file, no library.
    root.card().writeBytes("data/libraries/lamp.ruxlib", {1, 0, 0, 0, 9, 9, 9, 9, 1, 2, 3});
    SpritePtr again = parse("texture lamp\nlighted");
    precacheSprite(again.get());
    EXPECT_EQ(uploader.uploads.size(), 4u);
    // Each of the two sprites holds its own reference, so releasing one must leave the texture to
    // the other.
    EXPECT_EQ(refCountOf(lamp->frames[0][2]), 2u);
}

// Frames 0 to 2 have files and frame 3, walker_0004, has none. The failure counts for the sprite
// as a whole: even the three loaded frames are answered with 0, and so is the shadow, so nothing
// is shown with gaps in it.
TEST_F(SpriteTextureTest, MissingFrameFailsTheWholeSprite) {
    for (int i = 1; i <= 3; ++i) writeFrame("data/animations/walker/walker_000" + std::to_string(i) + ".dds", 8);
    SpritePtr walker = parse("texture walker\nframecount 4");
    precacheSprite(walker.get());
    EXPECT_TRUE(walker->flags & kSpriteLoadFailed);
    for (int f = 0; f < 4; ++f) EXPECT_EQ(getFrameTexture(walker.get(), f, 0, false), 0u) << f;
    EXPECT_EQ(getShadowTexture(walker.get(), fixedZero), 0u);
    // The frames that did load are still held, and go with the sprite.
    releaseSpriteTextures(walker.get(), false);
    EXPECT_EQ(gTextureCache, nullptr);
}

// Asking for one frame during play loads all four in order. The requested frame must not gain a
// second reference on the way, or a single release would leave it in the cache.
TEST_F(SpriteTextureTest, FrameMissedInPlayPrecachesTheSpriteOnce) {
    for (int i = 1; i <= 4; ++i) writeFrame("data/animations/walker/walker_000" + std::to_string(i) + ".dds", i);
    SpritePtr walker = parse("texture walker\nframecount 4");
    gLoadingInProgress = 0;
    const uint32_t third = getFrameTexture(walker.get(), 2, 0, false);
    EXPECT_EQ(uploadWidths(), (std::vector<uint32_t>{1, 2, 3, 4}));
    // Loading from play must not leave the game marked as loading.
    EXPECT_EQ(gLoadingInProgress, 0);
    EXPECT_EQ(third, walker->frames[2][0]);
    // One reference a frame: releasing the sprite empties the cache.
    for (int f = 0; f < 4; ++f) EXPECT_EQ(refCountOf(walker->frames[f][0]), 1u) << f;
    releaseSpriteTextures(walker.get(), false);
    EXPECT_EQ(gTextureCache, nullptr);
    EXPECT_EQ(uploader.deleted.size(), 4u);
}

// Two separate things protect a sprite's textures: use in play, which counts when only unused
// sprites are being released, and a pinned owner, which holds even when everything is.
TEST_F(SpriteTextureTest, ReleaseKeepsSpritesInUseAndPinnedOwners) {
    writeFrame("data/textures/t.dds", 4);
    // Declared outside the loop because each definition is parsed with this owner and has to be
    // freed before it.
    CritterDef owner;
    struct Case {
        const char* what;
        bool usedInPlay, pinned, onlyUnused;
        bool released;
    };
    const std::vector<Case> cases = {
        {"unused", false, false, true, true},
        {"used in play, only unused", true, false, true, false},
        {"used in play, all", true, false, false, true},
        {"pinned owner", false, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SpritePtr def = parse("texture t", nullptr, &owner);
        precacheSprite(def.get());
        // Without a loaded texture, a slot of 0 after the release would prove nothing.
        ASSERT_NE(def->frames[0][0], 0u);
        def->usedInPlay = c.usedInPlay;
        owner.precached = c.pinned;
        releaseSpriteTextures(def.get(), c.onlyUnused);
        EXPECT_EQ(def->frames[0][0] == 0, c.released);
        // Unpinned while def is still alive, so def is freed with an unpinned owner, and the next
        // case's precacheSprite, which runs before the pin is set again, starts from 0.
        owner.precached = 0;
    }
}

TEST_F(SpriteTextureTest, ShadowFollowsTheFrameAndLoops) {
    for (int i = 1; i <= 4; ++i) writeFrame("data/animations/w/w_000" + std::to_string(i) + ".dds", i);
    SpritePtr w = parse("texture w\nframecount 4\nframerate 10");
    precacheSprite(w.get());
    // At 10 frames a second, 250 ms is 2.5 frames in, which shows frame 2.
    EXPECT_EQ(getShadowTexture(w.get(), fixedFromInt(250)), w->frames[2][0]);
    EXPECT_EQ(getShadowTexture(w.get(), fixedFromInt(500)), w->frames[1][0]);  // frame 5 of 4 loops to 1
    w->flags &= ~kSpriteCastsShadow;
    // The textures are still loaded; the cleared flag alone turns the shadow off.
    EXPECT_EQ(getShadowTexture(w.get(), fixedZero), 0u);
}

// With a step of 2, a frame shows the nearest stored one at or below it: 1 shows 0 and 3 shows 2.
// Four frames therefore need two images.
TEST_F(SpriteTextureTest, LibraryHoldsEveryStepthFrame) {
    // Frames 0 and 2 of four, widths 5 and 7; no loose files at all.
    root.card().writeBytes("data/libraries/packed.ruxlib",
                           writeSpriteLibrary(2, {writeDds(RgbaImage(5, 2), DdsFormat::Rgb565),
                                                  writeDds(RgbaImage(7, 2), DdsFormat::Argb4444)}));
    SpritePtr packed = parse("texture packed\nframecount 4");
    precacheSprite(packed.get());
    EXPECT_FALSE(isLibraryOpenForReading());
    EXPECT_FALSE(packed->flags & kSpriteLoadFailed);
    EXPECT_EQ(packed->frameStep, 2);
    EXPECT_EQ(uploadWidths(), (std::vector<uint32_t>{5, 7}));
    EXPECT_EQ(getFrameTexture(packed.get(), 1, 0, false), getFrameTexture(packed.get(), 0, 0, false));
    EXPECT_EQ(getFrameTexture(packed.get(), 3, 0, false), getFrameTexture(packed.get(), 2, 0, false));
    // Guards the two checks above, which would also hold if every frame gave the same texture.
    EXPECT_NE(getFrameTexture(packed.get(), 3, 0, false), getFrameTexture(packed.get(), 1, 0, false));
    // The two images have different pixel formats, so the format has to be taken from each image
    // and not once for the library.
    EXPECT_EQ(uploader.uploads[1].glFormat, kGlUnsignedShort4444);
}

TEST_F(SpriteTextureTest, PlayMissOnAStepFrameUsesTheLibrarysStep) {
    root.card().writeBytes("data/libraries/packed.ruxlib",
                           writeSpriteLibrary(2, {writeDds(RgbaImage(5, 2), DdsFormat::Rgb565),
                                                  writeDds(RgbaImage(7, 2), DdsFormat::Rgb565)}));
    SpritePtr packed = parse("texture packed\nframecount 4");
    // Puts the game in play, so that the request itself has to open the library. The slot to read
    // can be settled only after that: slot 3 stays empty, and with the step known it becomes 3 - 3
    // % 2 = 2.
    gLoadingInProgress = 0;
    // Frame 3 is not in the library: it shows frame 2, known only once the library is open.
    const uint32_t third = getFrameTexture(packed.get(), 3, 0, false);
    EXPECT_NE(third, 0u);
    EXPECT_FALSE(packed->flags & kSpriteLoadFailed);
    EXPECT_EQ(third, packed->frames[2][0]);
    EXPECT_EQ(uploader.uploads.size(), 2u);
}

// Two frames are wanted but the library holds one image, so the second read runs off the end. The
// message has to name the library file.
TEST_F(SpriteTextureTest, LibraryShorterThanThePrecacheIsFatal) {
    root.card().writeBytes("data/libraries/packed.ruxlib",
                           writeSpriteLibrary(0, {writeDds(RgbaImage(5, 2), DdsFormat::Rgb565)}));
    SpritePtr packed = parse("texture packed\nframecount 2");
    const std::string message = fatalOf([&] { precacheSprite(packed.get()); });
    EXPECT_NE(message.find("data/libraries/packed.ruxlib"), std::string::npos) << message;
    EXPECT_NE(message.find("read past the end"), std::string::npos) << message;
    // The throw leaves precacheSprite halfway, and the library must be closed by then all the
    // same.
    EXPECT_FALSE(isLibraryOpenForReading());
}
