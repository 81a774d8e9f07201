#include "engine/sprite_def.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <thread>

#include "engine/critter_def.h"
#include "engine/file_layer.h"
#include "engine/keyword_text.h"
#include "engine/mesh3ds.h"
#include "engine/globals.h"
#include "engine/texture_cache.h"
#include "engine/texture_library.h"
#include "engine/vertex_array.h"
#include "platform/exit_hook.h"

namespace {

constexpr Fixed kQuarterTurn = 1.5707964_fx;  // radians
constexpr size_t kNameMax = 63;               // texture and mesh names
constexpr size_t kTextureKeyChars = 8;        // "texture "
constexpr size_t kMeshKeyChars = 5;           // "mesh "

// The file a sprite text came from, for the fatal message of an empty texture name.
const char* gParsingPath = nullptr;

bool present(std::string_view text, std::string_view key) { return findKeyword(text, key) != kKeyNotFound; }

void setFlag(SpriteDef* def, uint16_t bit, bool on) {
    if (on) def->flags = static_cast<uint16_t>(def->flags | bit);
    else def->flags = static_cast<uint16_t>(def->flags & ~bit);
}

// The characters after key and any blanks, up to a line end (and '.' when stopAtDot), at most 63.
void readNameAfter(char (&out)[64], std::string_view text, size_t at, size_t keyLength, bool stopAtDot) {
    std::string_view v = text.substr(std::min(text.size(), at + keyLength));
    size_t i = 0;
    while (i < v.size() && v[i] == ' ') ++i;
    size_t n = 0;
    while (i + n < v.size() && n < kNameMax) {
        const char c = v[i + n];
        if (c == '\r' || c == '\n' || c == 0 || (stopAtDot && c == '.')) break;
        ++n;
    }
    std::memcpy(out, v.data() + i, n);
    out[n] = 0;
}

// Frame numbers in names are "0" and three digits; 1000 and above keep only the last three.
void appendFrameNumber(std::string& s, int n) {
    if (n < 0) n = 0;
    s += '0';
    s += static_cast<char>('0' + n / 100 % 10);
    s += static_cast<char>('0' + n / 10 % 10);
    s += static_cast<char>('0' + n % 10);
}

struct VertexArrayDeleter {
    void operator()(VertexArray* va) const {
        freeVertexArray(*va);
        delete va;
    }
};
using OwnedVertexArray = std::unique_ptr<VertexArray, VertexArrayDeleter>;

void attachGeometry(SpriteDef* def, OwnedVertexArray va, std::unique_ptr<uint16_t[]> indices, uint32_t vertexCount,
                    uint32_t indexCount) {
    def->vertexArray = va.release();
    def->indices = indices.release();
    def->vertexCount = static_cast<uint8_t>(std::min<uint32_t>(vertexCount, 255));
    def->indexCount = static_cast<uint8_t>(std::min<uint32_t>(indexCount, 255));
}

// Mesh sprites: "mesh <file>" under data/meshes. Leaves vertexCount 0 when there is no usable mesh.
void makeMeshGeometry(SpriteDef* def, std::string_view text) {
    const size_t at = findKeyword(text, "mesh ");
    if (at == kKeyNotFound) return;
    char mesh[64];
    // Trailing blanks stay in the name; the card's paths ignore them.
    readNameAfter(mesh, text, at, kMeshKeyChars, false);
    if (mesh[0] == 0) return;

    Fixed scaleX = fixedOne, scaleY = fixedOne, scaleZ = fixedOne;
    readFixedKey(scaleX, "scalex", text);
    readFixedKey(scaleY, "scaley", text);
    readFixedKey(scaleZ, "scalez", text);
    const bool is3dsMax = present(text, "3dsmax");
    if (def->height > fixedZero && def->height < 0.1_fx) def->height = fixedZero;

    char path[80];
    std::snprintf(path, sizeof path, "data/meshes/%s", mesh);
    OwnedVertexArray va(new VertexArray);
    std::unique_ptr<uint16_t[]> indices(new uint16_t[kMeshMaxIndices]());
    uint32_t vertexCount = 0, indexCount = 0;
    load3dsMesh(scaleX, scaleY, scaleZ, path, vertexCount, indexCount, indices.get(), *va, is3dsMax);
    if (vertexCount == 0) return;  // the arrays go with their guards
    attachGeometry(def, std::move(va), std::move(indices), vertexCount, indexCount);
}

// One triangle whose inner square, -r..r in x and y, carries the texture; the rest of it shows the
// clamped edge texels.
void makeBillboard(SpriteDef* def, std::string_view text) {
    setFlag(def, kSpriteBillboard, true);
    Fixed warp = fixedOne, diameter = fixedOne;
    readFixedKey(warp, "warp", text);
    readFixedKey(diameter, "diameter", text);
    const Fixed s = gSpriteScale;
    const Fixed r = diameter * s;

    // Inherited sizes are scaled again when an animation file makes its own billboard; the art was
    // made with that.
    def->pivotx = def->pivotx * s;
    def->pivoty = def->pivoty * s;
    def->height = def->height * s;
    def->bobAmplitude = def->bobAmplitude * s;
    def->height = def->height + 0.6_fx * warp * s;

    const Fixed fp = def->force_perspective;
    const Fixed p = 0.2_fx * fp * r;
    const Fixed zA = fp < fixedZero ? -1.6_fx * fp * r : fixedZero;
    const Fixed zB = fp > fixedZero ? 1.6_fx * fp * r : fixedZero;
    const Fixed threeR = fixedMulInt(r, 3);

    OwnedVertexArray va(new VertexArray);
    initVertexArray(*va, 3, false, true);
    setVertexPosition(*va, 0, -r, -r, zA - fixedOne);
    setVertexPosition(*va, 1, p - r, threeR - p, zB - fixedOne);
    setVertexPosition(*va, 2, threeR - p, p - r, zB - fixedOne);
    setVertexTexcoord(*va, 0, fixedZero, fixedOne);
    setVertexTexcoord(*va, 1, fixedFromInt(2), fixedOne);
    setVertexTexcoord(*va, 2, fixedZero, -fixedOne);
    std::unique_ptr<uint16_t[]> indices(new uint16_t[3]{0, 1, 2});
    attachGeometry(def, std::move(va), std::move(indices), 3, 3);

    def->defaultrot = def->defaultrot - kQuarterTurn;
}

void makeGeometry(SpriteDef* def, std::string_view text) {
    if (def->vertexArray && !present(text, "mesh ") && !present(text, "warp ") && !present(text, "diameter "))
        return;  // the parent's geometry, shared
    def->vertexArray = nullptr;
    def->indices = nullptr;
    def->vertexCount = 0;
    def->indexCount = 0;
    setFlag(def, kSpriteOwnsGeometry, true);
    makeMeshGeometry(def, text);
    setFlag(def, kSpriteBillboard, false);
    if (def->vertexCount == 0) makeBillboard(def, text);
}

void setDefaults(SpriteDef* def) {
    def->force_perspective = def->light_atten = def->lightFrom = def->additive = def->defaultrot = fixedZero;
    def->centerx = def->centery = def->spin = def->bobFrequency = def->bobAmplitude = fixedZero;
    def->pivotx = def->pivoty = def->height = fixedZero;
    def->lightColour = RgbaColor{0, 0, 0, 0};
    def->framerate = fixedFromInt(20);
    def->alpha = fixedOne;
    def->vertexArray = nullptr;
    def->indices = nullptr;
    def->vertexCount = def->indexCount = 0;
    def->texture[0] = 0;
    def->flags = kSpriteCastsShadow | kSpriteRotates;
}

SpriteDef* loadLinked(const char* name, const char* path, SpriteDef* parent, CritterDef* owner, int depth) {
    if (depth > kMaxSpriteLinkDepth) return nullptr;
    KeywordFileText file;
    if (!readKeywordFile(path, file)) return nullptr;
    char link[kKeyStringMax + 1] = {};
    if (readStringKey(link, "link file", file.view()) && link[0] != 0)
        return loadLinked(name, link, parent, owner, depth + 1);
    auto sprite = std::make_unique<SpriteDef>();
    gParsingPath = path;
    try {
        parseSpriteDef(sprite.get(), name, file.view(), parent, owner);
    } catch (...) {
        gParsingPath = nullptr;
        throw;
    }
    gParsingPath = nullptr;
    return sprite.release();
}

// Set while the sprites load a whole animation, so that their own requests count as loading, not
// play, and a miss inside a precache does not start another one.
class LoadingScope {
public:
    LoadingScope() : mySaved(gLoadingInProgress) { gLoadingInProgress = 1; }
    ~LoadingScope() { gLoadingInProgress = mySaved; }
    LoadingScope(const LoadingScope&) = delete;
    LoadingScope& operator=(const LoadingScope&) = delete;

private:
    uint8_t mySaved;
};

int stepFrame(const SpriteDef* def, int frame) {
    return def->frameStep > 0 ? frame - frame % def->frameStep : frame;
}

uint32_t readU32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

}  // namespace

SpriteDef* parseSpriteDef(SpriteDef* def, const char* name, std::string_view text, SpriteDef* parent,
                          CritterDef* owner, const char* sourcePath) {
    if (parent && parent != def) *def = *parent;
    if (!parent) setDefaults(def);
    def->owner = owner;
    def->next = nullptr;
    def->usedInPlay = 0;
    def->frames = nullptr;
    setFlag(def, kSpriteLoadFailed, false);
    setFlag(def, kSpriteOwnsGeometry, false);
    def->framestart = 1;
    def->framecount = 1;
    def->cueframe = 0;
    def->frameStep = 0;
    std::snprintf(def->name, sizeof def->name, "%s", name ? name : "");

    readFixedKey(def->force_perspective, "force_perspective", text);
    readColourKey(def->lightColour, "light_color", text);
    readFixedKey(def->light_atten, "light_atten", text);
    readIntKey(def->framestart, "framestart", text);
    readFixedKey(def->spin, "spin", text);
    readFixedKey(def->height, "height ", text);
    readFixedKey(def->pivoty, "pivoty ", text);
    readFixedKey(def->pivotx, "pivotx ", text);
    readFixedKey(def->framerate, "framerate", text);
    readIntKey(def->framecount, "framecount", text);
    // 0 (or 256, which wraps to it) would make an empty frame table and a division by zero when
    // the frame is picked.
    if (def->framecount == 0) def->framecount = 1;
    readIntKey(def->cueframe, "cueframe", text);
    setFlag(def, kSpriteLighted, present(text, "lighted"));
    if (present(text, "noshadow")) setFlag(def, kSpriteCastsShadow, false);
    readFixedKey(def->additive, "additive", text);
    readFixedKey(def->alpha, "alpha", text);
    if (present(text, "doublesided")) setFlag(def, kSpriteDoubleSided, true);
    readFixedKey(def->bobFrequency, "bob frequency", text);
    readFixedKey(def->bobAmplitude, "bob amplitude", text);
    readFixedKey(def->centerx, "centerx", text);
    readFixedKey(def->centery, "centery", text);
    readFixedKey(def->defaultrot, "defaultrot", text);
    // Degrees in the text, radians in the record: an inherited value is already converted and
    // must not be converted again when the file repeats it.
    Fixed lightFrom = def->lightFrom;
    if (readFixedKey(lightFrom, "lightFrom", text) && lightFrom != def->lightFrom)
        def->lightFrom = lightFrom * kRadiansPerDegree;
    if (present(text, "norotate")) setFlag(def, kSpriteRotates, false);
    if (const auto remove = readFlagKey("DeleteCritterOnAnimComplete", text))
        setFlag(def, kSpriteDeleteCritterOnAnimComplete, *remove);
    const size_t textureAt = findKeyword(text, "texture ");
    if (textureAt != kKeyNotFound) readNameAfter(def->texture, text, textureAt, kTextureKeyChars, true);

    if (def->texture[0] == 0) {
        const char* source = sourcePath    ? sourcePath
                             : gParsingPath ? gParsingPath
                             : owner && owner->name ? owner->name
                                                    : def->name;
        fatalError("%s: baseName[0] != 0 (sprite \"%s\" has no texture)", source, def->name);
    }
    def->directions = (def->flags & kSpriteLighted) && def->framecount == 1 ? 4 : 1;

    makeGeometry(def, text);

    def->frames = new uint32_t*[def->framecount];
    for (int f = 0; f < def->framecount; ++f) def->frames[f] = new uint32_t[def->directions]();
    return def;
}

SpriteDef* loadSpriteDef(const char* name, const char* path, SpriteDef* parent, CritterDef* owner) {
    return loadLinked(name, path, parent, owner, 0);
}

void freeSpriteDef(SpriteDef* def) {
    if (!def) return;
    // Unlike a level change, freeing keeps nothing for a pinned owner: the table that holds the
    // references is going.
    if (def->frames) {
        for (int f = 0; f < def->framecount; ++f) {
            for (int d = 0; d < def->directions; ++d) releaseTexture(&def->frames[f][d]);
            delete[] def->frames[f];
        }
        delete[] def->frames;
        def->frames = nullptr;
    }
    if (def->flags & kSpriteOwnsGeometry) {
        if (def->vertexArray) {
            freeVertexArray(*def->vertexArray);
            delete def->vertexArray;
        }
        delete[] def->indices;
        setFlag(def, kSpriteOwnsGeometry, false);
    }
    def->vertexArray = nullptr;
    def->indices = nullptr;
    def->vertexCount = def->indexCount = 0;
}

std::string spriteFrameTextureName(const SpriteDef& def, int frame, int direction, bool fallback) {
    const std::string root = kSpriteTextureRoot;
    const std::string t = def.texture;
    const bool lighted = (def.flags & kSpriteLighted) != 0;
    const char letter = static_cast<char>('A' + std::clamp(direction, 0, 3));
    std::string name;
    if (def.framecount == 1) {
        if (!fallback) {
            name = root + "/textures/" + t;
            if (lighted) name += letter;
        } else {
            name = root + "/Animations/" + t + "/" + t;
            if (lighted) name += letter;
            name += "_0001";
        }
        return name;
    }
    if (!lighted) {
        if (fallback) return {};
        name = root + "/Animations/" + t + "/" + t + "_";
        appendFrameNumber(name, def.framestart + frame);
        return name;
    }
    if (!fallback) {
        name = root + "/Animations/" + t + "/" + t + letter + "_";
        appendFrameNumber(name, def.framestart + frame);
    } else {
        // Counted from 1 whatever the frame start is.
        name = root + "/Animations/" + t + "/" + t + "_";
        appendFrameNumber(name, def.framecount * direction + frame + 1);
    }
    return name;
}

uint32_t getFrameTexture(SpriteDef* def, int frame, int direction, bool cachedOnly) {
    if (!def || (def->flags & kSpriteLoadFailed) || def->texture[0] == 0 || !def->frames) return 0;
    if (frame < 0 || frame >= def->framecount) return 0;
    direction = std::clamp(direction, 0, def->directions - 1);
    if (!gLoadingInProgress) def->usedInPlay = 1;
    int slotFrame = stepFrame(def, frame);
    uint32_t* slot = &def->frames[slotFrame][direction];
    if (*slot) return *slot;

    if (!gLoadingInProgress) {
        {
            LoadingScope loading;
            precacheSprite(def);
        }
        // The precache may have read a frame step from the library: the frame maps anew. Its
        // reference is the slot's one; loading the name again would add a second that is never
        // released.
        slotFrame = stepFrame(def, frame);
        slot = &def->frames[slotFrame][direction];
        if (*slot) return *slot;
    }

    const std::string name = spriteFrameTextureName(*def, slotFrame, direction, false);
    {
        const MissingNameProbe probe;  // either name will do; only when neither is there is one missing
        *slot = loadTexture(name.c_str(), cachedOnly);
        if (*slot == 0) {
            const std::string fallback = spriteFrameTextureName(*def, slotFrame, direction, true);
            if (!fallback.empty()) *slot = loadTexture(fallback.c_str(), cachedOnly);
        }
    }
    if (*slot == 0 && !cachedOnly) noteMissingName(name.c_str());
    if (*slot == 0) setFlag(def, kSpriteLoadFailed, true);
    return *slot;
}

void precacheSprite(SpriteDef* def) {
    std::this_thread::yield();
    if (!def || !def->frames || (def->flags & kSpriteLoadFailed) || def->frames[0][0] != 0) return;
    def->usedInPlay = 0;
    // Outside a loading screen a miss in here would start a precache inside this one, and open the
    // library a second time.
    LoadingScope loading;

    bool complete = true;
    for (int f = 0; f < def->framecount && complete; ++f) {
        for (int d = 0; d < def->directions; ++d) {
            if (getFrameTexture(def, f, d, true) == 0) {
                setFlag(def, kSpriteLoadFailed, false);
                complete = false;
                break;
            }
        }
    }
    if (complete) return;

    char library[96];
    std::snprintf(library, sizeof library, "data/libraries/%s.ruxlib", def->texture);
    bool fromLibrary = false;
    {
        const MissingNameProbe probe;  // without the library the numbered frames below are missed
        fromLibrary = openLibraryForReading(library);
    }
    // Closed on every way out, a fatal error in a test included.
    struct CloseLibrary {
        bool open;
        ~CloseLibrary() {
            if (open && isLibraryOpenForReading()) closeLibraryForReading();
        }
    } closer{fromLibrary};
    if (fromLibrary) {
        uint32_t length = 0;
        const uint8_t* step = readLibraryEntry(&length);
        if (length < 4) fatalError("%s: frame step entry is %u bytes, not 4", library, length);
        def->frameStep = static_cast<int32_t>(readU32(step));
    }

    for (int f = 0; f < def->framecount; ++f) {
        for (int d = 0; d < def->directions; ++d) {
            std::this_thread::yield();
            getFrameTexture(def, f, d, false);
        }
    }
}

void releaseSpriteTextures(SpriteDef* def, bool onlyUnused) {
    if (!def || !def->frames) return;
    if (onlyUnused && def->usedInPlay) return;
    if (def->owner && def->owner->precached) return;
    for (int f = 0; f < def->framecount; ++f)
        for (int d = 0; d < def->directions; ++d) releaseTexture(&def->frames[f][d]);
}

int32_t spriteFrameAt(const SpriteDef& def, Fixed t) {
    const Fixed seconds = fixedFromFloat(static_cast<float>(t.raw) / 65536000.0f);
    return fixedToInt(seconds * def.framerate);
}

bool isAnimationComplete(const SpriteDef* def, Fixed t) { return def->framecount <= spriteFrameAt(*def, t); }

bool isCueFramePassed(const SpriteDef* def, Fixed t0, Fixed dt) {
    if (t0 == fixedZero && def->cueframe == 0) return true;
    return spriteFrameAt(*def, t0) < def->cueframe && def->cueframe <= spriteFrameAt(*def, t0 + dt);
}

uint32_t getShadowTexture(SpriteDef* def, Fixed t) {
    if (!def || !(def->flags & kSpriteCastsShadow)) return 0;
    if (def->framecount == 1) return getFrameTexture(def, 0, 0, false);
    int32_t f = spriteFrameAt(*def, t);
    if (f >= def->framecount) f %= def->framecount;
    return getFrameTexture(def, f, 0, false);
}
