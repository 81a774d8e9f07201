#include "engine/sprite_batch.h"

#include <GLES/gl.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

#include "engine/vertex_array.h"

bool gSpriteBatchHolding = false;

namespace {

// The GL state a batch keeps. The fields up to kDrawFieldCount are a draw's own state: triangles
// go in one draw only when all of them agree. The rest are left as the last draw left them and
// matter only to whoever draws after the batch.
enum Field : int {
    kActiveTexture,
    kTexture,
    kTexture2D,
    kBlend,
    kBlendFunc,
    kDepthTest,
    kDepthMask,
    kCullFace,
    kAlphaTest,
    kAlphaFunc,
    kPolygonOffsetFill,
    kPolygonOffset,
    kShadeModel,
    kDrawFieldCount,
    kMatrixMode = kDrawFieldCount,
    kClientActiveTexture,
    kVertexArray,
    kNormalArray,
    kTexcoordArray,
    kColourArray,
    kCurrentColour,
    kFieldCount
};

// Not set since the batch last handed over: whatever GL holds.
constexpr int64_t kAsGlHasIt = INT64_MIN;
using FieldValues = std::array<int64_t, kFieldCount>;

constexpr FieldValues allAsGlHasIt() {
    FieldValues v{};
    v.fill(kAsGlHasIt);
    return v;
}

int64_t pairOf(uint32_t a, uint32_t b) { return static_cast<int64_t>(static_cast<uint64_t>(a) << 32 | b); }
uint32_t firstOf(int64_t v) { return static_cast<uint32_t>(static_cast<uint64_t>(v) >> 32); }
uint32_t secondOf(int64_t v) { return static_cast<uint32_t>(static_cast<uint64_t>(v)); }

// One draw's indices are 16 bits.
constexpr uint32_t kMostVerticesADraw = 65536;

enum class ColourKind : uint8_t { Floats, Bytes };

struct DrawKey {
    std::array<int64_t, kDrawFieldCount> state{};
    ColourKind colours = ColourKind::Floats;
    bool clamp = false;
    bool moved = false;  // positions moved on the CPU, as floats; else the arrays' own fixed point
    bool operator==(const DrawKey&) const = default;
};

struct Batch {
    int depth = 0;
    FieldValues wanted = allAsGlHasIt();   // what the single draws would have set in GL by now
    FieldValues applied = allAsGlHasIt();  // what the batch has set in GL since it last handed over
    bool pending = false;
    DrawKey key;
    // Vertices reach GL in the form the single draws gave them wherever they are not moved: the
    // software rasteriser does not draw fixed-point and float arrays of the same values alike.
    std::vector<float> movedPositions;    // x, y, z a vertex, in the world
    std::vector<GLfixed> positions;       // x, y, z a vertex, as the array holds them
    std::vector<GLfixed> texcoords;       // u, v a vertex
    std::vector<float> floatColours;   // r, g, b, a a vertex, for ColourKind::Floats
    std::vector<RgbaColor> byteColours;  // for ColourKind::Bytes
    std::vector<uint16_t> indices;
    uint32_t vertexCount = 0;
    uint64_t draws = 0;
};
Batch gBatch;

void setCap(GLenum cap, int64_t on) {
    if (on) glEnable(cap);
    else glDisable(cap);
}

void setClientState(GLenum array, int64_t on) {
    if (on) glEnableClientState(array);
    else glDisableClientState(array);
}

// As drawVertexArray sets one colour: each byte b as b / 256, white as exactly 1.
void setCurrentColour(uint32_t colour) {
    if (colour == kColourWhite) {
        glColor4x(0x10000, 0x10000, 0x10000, 0x10000);
        return;
    }
    auto channel = [colour](int shift) { return static_cast<GLfixed>(((colour >> shift) & 0xFF) * 256); };
    glColor4x(channel(0), channel(8), channel(16), channel(24));
}

void applyField(int field, int64_t v) {
    switch (field) {
    case kActiveTexture: glActiveTexture(static_cast<GLenum>(v)); break;
    case kTexture: glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(v)); break;
    case kTexture2D: setCap(GL_TEXTURE_2D, v); break;
    case kBlend: setCap(GL_BLEND, v); break;
    case kBlendFunc: glBlendFunc(firstOf(v), secondOf(v)); break;
    case kDepthTest: setCap(GL_DEPTH_TEST, v); break;
    case kDepthMask: glDepthMask(v ? GL_TRUE : GL_FALSE); break;
    case kCullFace: setCap(GL_CULL_FACE, v); break;
    case kAlphaTest: setCap(GL_ALPHA_TEST, v); break;
    case kAlphaFunc: glAlphaFuncx(firstOf(v), static_cast<GLclampx>(secondOf(v))); break;
    case kPolygonOffsetFill: setCap(GL_POLYGON_OFFSET_FILL, v); break;
    case kPolygonOffset:
        glPolygonOffsetx(static_cast<GLfixed>(firstOf(v)), static_cast<GLfixed>(secondOf(v)));
        break;
    case kShadeModel: glShadeModel(static_cast<GLenum>(v)); break;
    case kMatrixMode: glMatrixMode(static_cast<GLenum>(v)); break;
    case kClientActiveTexture: glClientActiveTexture(static_cast<GLenum>(v)); break;
    case kVertexArray: setClientState(GL_VERTEX_ARRAY, v); break;
    case kNormalArray: setClientState(GL_NORMAL_ARRAY, v); break;
    case kTexcoordArray: setClientState(GL_TEXTURE_COORD_ARRAY, v); break;
    case kColourArray: setClientState(GL_COLOR_ARRAY, v); break;
    case kCurrentColour: setCurrentColour(static_cast<uint32_t>(v)); break;
    default: break;
    }
}

// Sets one field in GL unless it is already so (or is to stay as GL has it).
void bring(int field, int64_t v) {
    if (v == kAsGlHasIt || gBatch.applied[field] == v) return;
    applyField(field, v);
    gBatch.applied[field] = v;
}

void drawPending() {
    Batch& b = gBatch;
    if (!b.pending) return;
    b.pending = false;
    // In field order: the texture unit before its binding and its enable.
    for (int f = 0; f < kDrawFieldCount; ++f) bring(f, b.key.state[f]);
    bring(kClientActiveTexture, GL_TEXTURE0);
    bring(kVertexArray, 1);
    bring(kNormalArray, 0);
    bring(kTexcoordArray, 1);
    bring(kColourArray, 1);
    if (b.key.moved) glVertexPointer(3, GL_FLOAT, 0, b.movedPositions.data());
    else glVertexPointer(3, GL_FIXED, 0, b.positions.data());
    glTexCoordPointer(2, GL_FIXED, 0, b.texcoords.data());
    if (b.key.colours == ColourKind::Floats) glColorPointer(4, GL_FLOAT, 0, b.floatColours.data());
    else glColorPointer(4, GL_UNSIGNED_BYTE, 0, b.byteColours.data());

    // The wrap is the texture's own: clamped for this draw alone, as every draw sets it anew.
    const GLfixed wrap = b.key.clamp ? GL_CLAMP_TO_EDGE : GL_REPEAT;
    glTexParameterx(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameterx(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(b.indices.size()), GL_UNSIGNED_SHORT, b.indices.data());
    if (b.key.clamp) {
        glTexParameterx(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameterx(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    }
    ++b.draws;

    b.movedPositions.clear();
    b.positions.clear();
    b.texcoords.clear();
    b.floatColours.clear();
    b.byteColours.clear();
    b.indices.clear();
    b.vertexCount = 0;
}

// The draw states a sprite takes over from whatever drew before it, read once from GL, so that the
// first sprite after a hand-over does not stand in a batch of its own.
void inheritFromGl() {
    Batch& b = gBatch;
    auto inherit = [&b](int field, int64_t v) {
        if (b.wanted[field] != kAsGlHasIt) return;
        b.wanted[field] = v;
        b.applied[field] = v;
    };
    if (b.wanted[kDepthTest] == kAsGlHasIt) inherit(kDepthTest, glIsEnabled(GL_DEPTH_TEST) ? 1 : 0);
    if (b.wanted[kCullFace] == kAsGlHasIt) inherit(kCullFace, glIsEnabled(GL_CULL_FACE) ? 1 : 0);
    if (b.wanted[kDepthMask] == kAsGlHasIt) {
        GLboolean mask = GL_TRUE;
        glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
        inherit(kDepthMask, mask ? 1 : 0);
    }
}

void want(int field, int64_t v) {
    gBatch.wanted[field] = v;
    gSpriteBatchHolding = true;
    if (gBatch.depth == 0) handOverSpriteBatch();
}

int fieldOfCap(uint32_t cap) {
    switch (cap) {
    case GL_TEXTURE_2D: return kTexture2D;
    case GL_BLEND: return kBlend;
    case GL_DEPTH_TEST: return kDepthTest;
    case GL_CULL_FACE: return kCullFace;
    case GL_ALPHA_TEST: return kAlphaTest;
    case GL_POLYGON_OFFSET_FILL: return kPolygonOffsetFill;
    default: return -1;
    }
}

void multiplyRight(BatchTransform& t, const double (&r)[16]) {
    double out[16];
    for (int col = 0; col < 4; ++col)
        for (int row = 0; row < 4; ++row) {
            double sum = 0;
            for (int k = 0; k < 4; ++k) sum += t.m[k * 4 + row] * r[col * 4 + k];
            out[col * 4 + row] = sum;
        }
    std::copy(std::begin(out), std::end(out), t.m);
}

double fromFixed(int32_t raw) { return static_cast<double>(raw) / 65536.0; }

}  // namespace

void batchTranslate(BatchTransform& t, int32_t x, int32_t y, int32_t z) {
    const double dx = fromFixed(x), dy = fromFixed(y), dz = fromFixed(z);
    for (int row = 0; row < 4; ++row) t.m[12 + row] += t.m[row] * dx + t.m[4 + row] * dy + t.m[8 + row] * dz;
}

void batchRotate(BatchTransform& t, int32_t degrees, int axis) {
    // GL takes the angle as a float and its sine and cosine to float: the same here.
    const float angle = static_cast<float>(degrees) / 65536.0f;
    const double radians = static_cast<double>(angle) * std::numbers::pi / 180.0;
    const double s = static_cast<float>(std::sin(radians));
    const double c = static_cast<float>(std::cos(radians));
    double r[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const int a = (axis + 1) % 3, b = (axis + 2) % 3;  // the plane turned, a toward b
    r[a * 4 + a] = c;
    r[a * 4 + b] = s;
    r[b * 4 + a] = -s;
    r[b * 4 + b] = c;
    multiplyRight(t, r);
}

void batchScale(BatchTransform& t, int32_t x, int32_t y, int32_t z) {
    const double s[3] = {fromFixed(x), fromFixed(y), fromFixed(z)};
    for (int col = 0; col < 3; ++col)
        for (int row = 0; row < 4; ++row) t.m[col * 4 + row] *= s[col];
}

void beginSpriteBatch() { ++gBatch.depth; }

void endSpriteBatch() {
    if (gBatch.depth > 0 && --gBatch.depth == 0) flushSpriteBatch();
}

bool isSpriteBatchOpen() { return gBatch.depth > 0; }

void handOverSpriteBatch() {
    drawPending();
    for (int f = 0; f < kFieldCount; ++f) bring(f, gBatch.wanted[f]);
    // Whoever draws next may set anything: from here on GL holds the state.
    gBatch.wanted = allAsGlHasIt();
    gBatch.applied = allAsGlHasIt();
    gSpriteBatchHolding = false;
}

void batchEnable(uint32_t cap, bool on) {
    const int field = fieldOfCap(cap);
    if (field >= 0) want(field, on ? 1 : 0);
}
void batchBindTexture(uint32_t texture) { want(kTexture, texture); }
void batchBlendFunc(uint32_t src, uint32_t dst) { want(kBlendFunc, pairOf(src, dst)); }
void batchDepthMask(bool on) { want(kDepthMask, on ? 1 : 0); }
void batchAlphaFunc(uint32_t func, int32_t ref) { want(kAlphaFunc, pairOf(func, static_cast<uint32_t>(ref))); }
void batchPolygonOffset(int32_t factor, int32_t units) {
    want(kPolygonOffset, pairOf(static_cast<uint32_t>(factor), static_cast<uint32_t>(units)));
}
void batchShadeModel(uint32_t mode) { want(kShadeModel, mode); }
void batchMatrixMode(uint32_t mode) { want(kMatrixMode, mode); }

void batchDrawVertexArray(const VertexArray& va, const uint16_t* indices, uint32_t indexCount, uint32_t colour,
                          const BatchTransform* model) {
    if (!indices || indexCount == 0 || !va.positions) return;
    const auto [lowest, highest] = std::minmax_element(indices, indices + indexCount);
    if (*highest >= va.count) return;
    const uint32_t first = *lowest;
    const uint32_t n = *highest - first + 1u;

    Batch& b = gBatch;
    const SpriteBatchScope scope;  // a draw outside any batch is drawn at once
    inheritFromGl();
    want(kTexture2D, 1);
    want(kActiveTexture, GL_TEXTURE0);
    want(kClientActiveTexture, GL_TEXTURE0);
    want(kVertexArray, 1);
    want(kNormalArray, 0);
    want(kTexcoordArray, va.texcoords ? 1 : 0);
    ColourKind kind = ColourKind::Floats;
    if (colour != kColourWhite) {
        want(kColourArray, 0);
        want(kCurrentColour, colour);
    } else if (va.colours) {
        want(kColourArray, 1);
        kind = ColourKind::Bytes;
    } else {
        want(kColourArray, 0);
        want(kCurrentColour, kColourWhite);
    }

    DrawKey key;
    std::copy_n(b.wanted.begin(), kDrawFieldCount, key.state.begin());
    key.colours = kind;
    key.clamp = indexCount == 3 || va.clampTexcoords;
    key.moved = model != nullptr;
    if (b.pending && (!(key == b.key) || b.vertexCount + n > kMostVerticesADraw)) drawPending();
    if (!b.pending) {
        b.key = key;
        b.pending = true;
    }

    const auto base = static_cast<uint16_t>(b.vertexCount);
    for (uint32_t i = first; i < first + n; ++i) {
        const Fixed* p = va.positions + 3 * i;
        if (model) {
            const double x = fromFixed(p[0].raw), y = fromFixed(p[1].raw), z = fromFixed(p[2].raw);
            const double* m = model->m;
            b.movedPositions.push_back(static_cast<float>(m[0] * x + m[4] * y + m[8] * z + m[12]));
            b.movedPositions.push_back(static_cast<float>(m[1] * x + m[5] * y + m[9] * z + m[13]));
            b.movedPositions.push_back(static_cast<float>(m[2] * x + m[6] * y + m[10] * z + m[14]));
        } else {
            for (int k = 0; k < 3; ++k) b.positions.push_back(p[k].raw);
        }
        // Without texture points GL reads the current one, (0, 0) as nothing in the game sets it.
        b.texcoords.push_back(va.texcoords ? va.texcoords[2 * i].raw : 0);
        b.texcoords.push_back(va.texcoords ? va.texcoords[2 * i + 1].raw : 0);
        if (kind == ColourKind::Bytes) {
            b.byteColours.push_back(va.colours[i]);
        } else {
            for (int shift = 0; shift < 32; shift += 8)
                b.floatColours.push_back(colour == kColourWhite ? 1.0f
                                                                : static_cast<float>((colour >> shift) & 0xFF) / 256.0f);
        }
    }
    for (uint32_t k = 0; k < indexCount; ++k) b.indices.push_back(static_cast<uint16_t>(base + indices[k] - first));
    b.vertexCount += n;
}

uint64_t takeSpriteBatchDrawCount() {
    const uint64_t n = gBatch.draws;
    gBatch.draws = 0;
    return n;
}
