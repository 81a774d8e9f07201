#include "platform/gl_frame.h"

#include "platform/exit_hook.h"

#include <GLES/gl.h>
#include <GLES/glext.h>
#include <SDL.h>

#include <utility>
#include <vector>

namespace {
// The framebuffer-object entry points are an extension of GLES 1.1; the library need not export
// them, so they are fetched from the driver once.
struct FboFunctions {
    PFNGLGENFRAMEBUFFERSOESPROC genFramebuffers = nullptr;
    PFNGLDELETEFRAMEBUFFERSOESPROC deleteFramebuffers = nullptr;
    PFNGLBINDFRAMEBUFFEROESPROC bindFramebuffer = nullptr;
    PFNGLFRAMEBUFFERTEXTURE2DOESPROC framebufferTexture2D = nullptr;
    PFNGLFRAMEBUFFERRENDERBUFFEROESPROC framebufferRenderbuffer = nullptr;
    PFNGLCHECKFRAMEBUFFERSTATUSOESPROC checkFramebufferStatus = nullptr;
    PFNGLGENRENDERBUFFERSOESPROC genRenderbuffers = nullptr;
    PFNGLDELETERENDERBUFFERSOESPROC deleteRenderbuffers = nullptr;
    PFNGLBINDRENDERBUFFEROESPROC bindRenderbuffer = nullptr;
    PFNGLRENDERBUFFERSTORAGEOESPROC renderbufferStorage = nullptr;
};
FboFunctions gFbo;

GLuint gFramebuffer = 0;
GLuint gColourTexture = 0;
GLuint gDepthBuffer = 0;

template <typename F>
void fetch(F& slot, const char* name) {
    slot = reinterpret_cast<F>(SDL_GL_GetProcAddress(name));
    if (!slot) fatalError("the GL driver lacks %s (GL_OES_framebuffer_object)", name);
}

void fetchFboFunctions() {
    if (gFbo.genFramebuffers) return;
    const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    if (!extensions || !SDL_strstr(extensions, "GL_OES_framebuffer_object"))
        fatalError("the GL driver has no GL_OES_framebuffer_object; the 320x240 frame needs it");
    fetch(gFbo.genFramebuffers, "glGenFramebuffersOES");
    fetch(gFbo.deleteFramebuffers, "glDeleteFramebuffersOES");
    fetch(gFbo.bindFramebuffer, "glBindFramebufferOES");
    fetch(gFbo.framebufferTexture2D, "glFramebufferTexture2DOES");
    fetch(gFbo.framebufferRenderbuffer, "glFramebufferRenderbufferOES");
    fetch(gFbo.checkFramebufferStatus, "glCheckFramebufferStatusOES");
    fetch(gFbo.genRenderbuffers, "glGenRenderbuffersOES");
    fetch(gFbo.deleteRenderbuffers, "glDeleteRenderbuffersOES");
    fetch(gFbo.bindRenderbuffer, "glBindRenderbufferOES");
    fetch(gFbo.renderbufferStorage, "glRenderbufferStorageOES");
}
}  // namespace

void createGameFrame() {
    if (gFramebuffer) return;
    fetchFboFunctions();

    // Building the frame must not disturb the texture binding of whoever calls this.
    GLint previousTexture = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previousTexture);
    glGenTextures(1, &gColourTexture);
    glBindTexture(GL_TEXTURE_2D, gColourTexture);
    // 320 x 240 is not a power of two: no mipmaps and clamped edges keep it complete on GLES 1.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, kFrameWidth, kFrameHeight, 0, GL_RGB, GL_UNSIGNED_SHORT_5_6_5,
                 nullptr);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previousTexture));

    gFbo.genRenderbuffers(1, &gDepthBuffer);
    gFbo.bindRenderbuffer(GL_RENDERBUFFER_OES, gDepthBuffer);
    gFbo.renderbufferStorage(GL_RENDERBUFFER_OES, GL_DEPTH_COMPONENT16_OES, kFrameWidth, kFrameHeight);
    gFbo.bindRenderbuffer(GL_RENDERBUFFER_OES, 0);

    gFbo.genFramebuffers(1, &gFramebuffer);
    gFbo.bindFramebuffer(GL_FRAMEBUFFER_OES, gFramebuffer);
    gFbo.framebufferTexture2D(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_TEXTURE_2D, gColourTexture, 0);
    gFbo.framebufferRenderbuffer(GL_FRAMEBUFFER_OES, GL_DEPTH_ATTACHMENT_OES, GL_RENDERBUFFER_OES, gDepthBuffer);

    const FrameFormat f = queryGameFrameFormat();
    if (!f.complete)
        fatalError("the 320x240 game frame is incomplete (framebuffer status 0x%04X)",
                   static_cast<unsigned>(gFbo.checkFramebufferStatus(GL_FRAMEBUFFER_OES)));
    if (f.red != 5 || f.green != 6 || f.blue != 5 || f.depth != 16)
        fatalError("the game frame has colour r%d g%d b%d and depth %d bits; it must be r5 g6 b5, depth 16",
                   f.red, f.green, f.blue, f.depth);
    glViewport(0, 0, kFrameWidth, kFrameHeight);
}

void destroyGameFrame() {
    if (!gFramebuffer) return;
    gFbo.bindFramebuffer(GL_FRAMEBUFFER_OES, 0);
    gFbo.deleteFramebuffers(1, &gFramebuffer);
    gFbo.deleteRenderbuffers(1, &gDepthBuffer);
    glDeleteTextures(1, &gColourTexture);
    gFramebuffer = gDepthBuffer = gColourTexture = 0;
}

bool hasGameFrame() { return gFramebuffer != 0; }

void bindGameFrame() { gFbo.bindFramebuffer(GL_FRAMEBUFFER_OES, gFramebuffer); }

FrameFormat queryGameFrameFormat() {
    FrameFormat f;
    f.complete = gFbo.checkFramebufferStatus(GL_FRAMEBUFFER_OES) == GL_FRAMEBUFFER_COMPLETE_OES;
    glGetIntegerv(GL_RED_BITS, &f.red);
    glGetIntegerv(GL_GREEN_BITS, &f.green);
    glGetIntegerv(GL_BLUE_BITS, &f.blue);
    glGetIntegerv(GL_ALPHA_BITS, &f.alpha);
    glGetIntegerv(GL_DEPTH_BITS, &f.depth);
    return f;
}

unsigned gameFrameTexture() { return gColourTexture; }

void readGameFramePixels(int x, int y, int width, int height, uint8_t* rgba) {
    GLint previousAlignment = 4;
    glGetIntegerv(GL_PACK_ALIGNMENT, &previousAlignment);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    glPixelStorei(GL_PACK_ALIGNMENT, previousAlignment);
}

int readGameFrameForComparison(uint8_t* pixels) {
    // The format the driver reads without converting, for the framebuffer bound now.
    GLint format = 0, type = 0;
    glGetIntegerv(GL_IMPLEMENTATION_COLOR_READ_FORMAT_OES, &format);
    glGetIntegerv(GL_IMPLEMENTATION_COLOR_READ_TYPE_OES, &type);
    if (format != GL_RGB || type != GL_UNSIGNED_SHORT_5_6_5) {
        readGameFramePixels(0, 0, kFrameWidth, kFrameHeight, pixels);
        return 4;
    }
    GLint previousAlignment = 4;
    glGetIntegerv(GL_PACK_ALIGNMENT, &previousAlignment);
    glPixelStorei(GL_PACK_ALIGNMENT, 2);
    glReadPixels(0, 0, kFrameWidth, kFrameHeight, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, pixels);
    glPixelStorei(GL_PACK_ALIGNMENT, previousAlignment);
    return 2;
}

namespace {

// The present's state, the frame's texture bound, the viewport on the blit rectangle. This context
// belongs to the present alone, so its state is simply set every time.
void beginFrameBlit(const FrameBlit& b) {
    glViewport(b.x, b.y, b.width, b.height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glEnable(GL_TEXTURE_2D);
    // Bound anew each time so the frame's latest contents are picked up from the game context.
    glBindTexture(GL_TEXTURE_2D, gColourTexture);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
}

// Draws the triangles at corners (in the blit's -1..1) with the frame's texels, then multiplies
// them by brightness below 1 (the backlight), and leaves the state as beginFrameBlit set it.
void blitTriangles(const GLfloat* corners, const GLfloat* texels, GLenum mode, GLsizei count, float brightness) {
    glVertexPointer(2, GL_FLOAT, 0, corners);
    glTexCoordPointer(2, GL_FLOAT, 0, texels);
    glDrawArrays(mode, 0, count);
    if (brightness >= 1.0f) return;
    glDisable(GL_TEXTURE_2D);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ZERO, GL_SRC_ALPHA);
    glColor4f(0.0f, 0.0f, 0.0f, brightness);
    glDrawArrays(mode, 0, count);
    glDisable(GL_BLEND);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glEnable(GL_TEXTURE_2D);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
}

}  // namespace

void drawGameFrameScaled(int drawableWidth, int drawableHeight, const FrameBlit& b, float brightness) {
    // The border round the frame is cleared only where there is one: a frame that covers the
    // drawable paints every pixel itself, and a clear of the whole window costs as much as the blit.
    const bool covers = b.x <= 0 && b.y <= 0 && b.x + b.width >= drawableWidth && b.y + b.height >= drawableHeight;
    if (!covers) {
        glViewport(0, 0, drawableWidth, drawableHeight);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    beginFrameBlit(b);
    static const GLfloat corners[] = {-1.0f, -1.0f, 1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f};
    static const GLfloat texels[] = {0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f};
    blitTriangles(corners, texels, GL_TRIANGLE_STRIP, 4, brightness);
}

void drawGameFrameParts(const FrameBlit& b, const FrameRect* parts, int count, float brightness) {
    if (count <= 0) return;
    beginFrameBlit(b);
    // Two triangles a part, all in one draw: a draw of its own for each part costs the software
    // rasteriser more than the pixels it saves.
    // Kept from present to present: the present is on every frame's path.
    static std::vector<GLfloat> corners, texels;
    corners.clear();
    texels.clear();
    for (int i = 0; i < count; ++i) {
        const FrameRect& r = parts[i];
        const GLfloat s0 = static_cast<GLfloat>(r.x0) / kFrameWidth, s1 = static_cast<GLfloat>(r.x1) / kFrameWidth;
        const GLfloat t0 = static_cast<GLfloat>(r.y0) / kFrameHeight, t1 = static_cast<GLfloat>(r.y1) / kFrameHeight;
        for (const auto& [s, t] : {std::pair{s0, t0}, {s1, t0}, {s0, t1}, {s1, t0}, {s1, t1}, {s0, t1}}) {
            corners.push_back(2.0f * s - 1.0f);
            corners.push_back(2.0f * t - 1.0f);
            texels.push_back(s);
            texels.push_back(t);
        }
    }
    blitTriangles(corners.data(), texels.data(), GL_TRIANGLES, static_cast<GLsizei>(count * 6), brightness);
}
