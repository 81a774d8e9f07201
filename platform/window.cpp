#include "platform/window.h"

#include "platform/exit_hook.h"
#include "platform/frame_pacer.h"
#include "platform/gl_frame.h"
#include "platform/host_keys.h"
#include "platform/rasteriser_threads.h"
#include "platform/shell_notices.h"
#include "platform/stop_signals.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES/gl.h>
#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {
int gScale = 0;
constexpr int kMaxScale = 16;
int gBacklight = 3;
FrameBlit gLastBlit;

unsigned gRateHz = kDefaultFrameRateHz;
HostKeyTranslator gTranslator;
bool gTextInput = true;
bool gCapture = false;
std::vector<uint8_t> gPicture;
int gPictureWidth = 0;
int gPictureHeight = 0;
// Set when the desktop may have lost what the window shows: the next present goes out whatever.
bool gForcePresent = true;
long gPresentsShown = 0;
FrameRect gLastPresentedRect;
long gLastPresentedArea = 0;

// Where the 320 x 240 frames a and b (rows bottom-up, kPixelBytes a pixel) differ: a few rectangles
// that hold every differing pixel, empty when the frames are the same. Each band of kChangeBandRows
// rows gives the runs of kChangeColumnWidth-pixel columns that changed, cut to the rows and pixels
// that did, so that a few scattered changes (the sparks of the title menu, a blinking prompt) are
// scaled up again without the screen between them. Runs closer than kChangeRunGap columns are
// joined: each rectangle adds its own edges for the rasteriser to set up. Bands of 8 rows and
// columns of 16 pixels hold the title menu's drifting dust a fifth closer than 16 by 32 did.
constexpr int kChangeBandRows = 8;
constexpr int kChangeColumnWidth = 16;
constexpr int kChangeRunGap = 2;
constexpr int kChangeColumns = kFrameWidth / kChangeColumnWidth;
static_assert(kFrameWidth % kChangeColumnWidth == 0 && kFrameHeight % kChangeBandRows == 0);

struct FrameChanges {
    FrameRect rect[kFrameHeight / kChangeBandRows * kChangeColumns];
    int count = 0;
    void push(const FrameRect& r) { rect[count++] = r; }
    bool empty() const { return count == 0; }
    FrameRect bounds() const {
        if (count == 0) return FrameRect{};
        FrameRect b = rect[0];
        for (int i = 1; i < count; ++i)
            b = FrameRect{std::min(b.x0, rect[i].x0), std::min(b.y0, rect[i].y0), std::max(b.x1, rect[i].x1),
                          std::max(b.y1, rect[i].y1)};
        return b;
    }
    long area() const {
        long a = 0;
        for (int i = 0; i < count; ++i) a += static_cast<long>(rect[i].x1 - rect[i].x0) * (rect[i].y1 - rect[i].y0);
        return a;
    }
};

template <size_t kPixelBytes>
FrameChanges differingRects(const uint8_t* a, const uint8_t* b) {
    FrameChanges changes;
    constexpr size_t kRowBytes = static_cast<size_t>(kFrameWidth) * kPixelBytes;
    constexpr size_t kColumnBytes = static_cast<size_t>(kChangeColumnWidth) * kPixelBytes;
    for (int band = 0; band < kFrameHeight; band += kChangeBandRows) {
        // Per column of the band: the pixels and rows that differ.
        FrameRect column[kChangeColumns];
        for (FrameRect& c : column) c = FrameRect{kFrameWidth, kFrameHeight, 0, 0};
        bool any = false;
        for (int y = band; y < band + kChangeBandRows; ++y) {
            const uint8_t* ra = a + y * kRowBytes;
            const uint8_t* rb = b + y * kRowBytes;
            if (std::memcmp(ra, rb, kRowBytes) == 0) continue;
            for (int k = 0; k < kChangeColumns; ++k) {
                const uint8_t* ca = ra + k * kColumnBytes;
                const uint8_t* cb = rb + k * kColumnBytes;
                if (std::memcmp(ca, cb, kColumnBytes) == 0) continue;
                int first = 0, last = kChangeColumnWidth - 1;
                while (std::memcmp(ca + first * kPixelBytes, cb + first * kPixelBytes, kPixelBytes) == 0) ++first;
                while (std::memcmp(ca + last * kPixelBytes, cb + last * kPixelBytes, kPixelBytes) == 0) --last;
                FrameRect& c = column[k];
                c.x0 = std::min(c.x0, k * kChangeColumnWidth + first);
                c.x1 = std::max(c.x1, k * kChangeColumnWidth + last + 1);
                c.y0 = std::min(c.y0, y);
                c.y1 = y + 1;
                any = true;
            }
        }
        if (!any) continue;
        FrameRect run{};
        int lastColumn = -kChangeRunGap - 1;
        for (int k = 0; k < kChangeColumns; ++k) {
            const FrameRect& c = column[k];
            if (c.empty()) continue;
            if (!run.empty() && k - lastColumn <= kChangeRunGap) {
                run = FrameRect{std::min(run.x0, c.x0), std::min(run.y0, c.y0), std::max(run.x1, c.x1),
                                std::max(run.y1, c.y1)};
            } else {
                if (!run.empty()) changes.push(run);
                run = c;
            }
            lastColumn = k;
        }
        changes.push(run);
    }
    return changes;
}

class SdlWindowLayer final : public WindowLayer {
public:
    void initWindowSize(int width, int height) override {
        myWidth = width;
        myHeight = height;
    }

    void initWindowLayer(int, const char* const*) override {
        if (myInitialised) return;
        // Through EGL on X11 too, as on Wayland and the offscreen driver: one context path everywhere.
        SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
        // SIGINT and SIGTERM are the game's own (stop_signals.h): SDL's handlers would only queue
        // a quit event that nobody reads while the game waits outside its event pass.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        limitRasteriserThreads();
        if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) fatalError("SDL could not start: %s", SDL_GetError());
        myInitialised = true;
        initControllers();
        addExitHandler(&SdlWindowLayer::shutDownAtExit);
    }

    void initDisplayMode(unsigned mode) override { myDisplayMode = mode; }

    void createWindow(const char* title) override {
        if (!myInitialised) initWindowLayer(0, nullptr);
        if (myWindow) return;
        // The window surface only receives the scaled present; the game's own colour and depth
        // formats are the frame's (gl_frame.h), so the window takes what the driver offers.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 1);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
        // Always double-buffered: the game asks for it, and EGL window surfaces are anyway.
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
        SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 0);

        SDL_Rect usable{};
        if (SDL_GetDisplayUsableBounds(0, &usable) != 0) usable = SDL_Rect{};
        bool cut = false;
        const int scale = startingWindowScale(gScale, usable.w, usable.h, cut);
        if (cut)
            std::fprintf(stderr, "zelqorin: --scale %d does not fit the desktop's usable %dx%d; using %d\n", gScale,
                         usable.w, usable.h, scale);
        myWindow = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, myWidth * scale,
                                    myHeight * scale, SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE);
        if (!myWindow) fatalError("the game window could not be opened: %s", SDL_GetError());
        // A new window shows nothing presented yet, whatever the last window showed: its first
        // present draws the whole frame.
        myFrameShown.clear();
        gForcePresent = true;
        SDL_SetWindowMinimumSize(myWindow, kFrameWidth, kFrameHeight);
        myGameContext = SDL_GL_CreateContext(myWindow);
        if (!myGameContext) fatalError("no OpenGL ES 1.1 context: %s", SDL_GetError());
        const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
        if (!version || std::strncmp(version, "OpenGL ES-CM 1.", 15) != 0)
            fatalError("the context is \"%s\", not OpenGL ES-CM 1.x", version ? version : "(none)");

        // The present draws with a context of its own that shares the frame's texture, so none
        // of the game's GL state is touched by it.
        SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 1);
        myPresentContext = SDL_GL_CreateContext(myWindow);
        SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 0);
        if (!myPresentContext) fatalError("no second OpenGL ES context for the present: %s", SDL_GetError());
        choosePacing();

        makeCurrent(myGameContext);
        createGameFrame();
        if (gTextInput) SDL_StartTextInput(); else SDL_StopTextInput();
    }

    void setKeyboardFunc(KeyboardCallback c) override { myCallbacks.keyboard = c; }
    void setKeyboardUpFunc(KeyboardCallback c) override { myCallbacks.keyboardUp = c; }
    void setSpecialFunc(SpecialCallback c) override { myCallbacks.special = c; }
    void setSpecialUpFunc(SpecialCallback c) override { myCallbacks.specialUp = c; }
    void ignoreKeyRepeat(int ignore) override { myIgnoreRepeatAsked = ignore != 0; }

    void processEvents() override {
        endIfStopSignalled();
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            switch (e.type) {
                case SDL_QUIT:
                case SDL_WINDOWEVENT: handleWindowEvent(e); break;
                case SDL_CONTROLLERDEVICEADDED:
                case SDL_CONTROLLERDEVICEREMOVED:
                case SDL_CONTROLLERBUTTONDOWN:
                case SDL_CONTROLLERBUTTONUP:
                case SDL_CONTROLLERAXISMOTION:
                    handleControllerEvent(e, myCallbacks);
                    break;
                case SDL_KEYDOWN:
                case SDL_KEYUP: {
                    const HostKeyEvent k = hostKeyEvent(e);
                    if (!takeWindowKey(k)) deliver(gameKey(k));
                    break;
                }
                case SDL_TEXTINPUT: {
                    HostKeyEvent k;
                    k.kind = HostKeyEvent::Kind::Text;
                    static_assert(sizeof k.text >= sizeof e.text.text);
                    std::memcpy(k.text, e.text.text, sizeof e.text.text);
                    k.text[sizeof k.text - 1] = 0;
                    deliver(k);
                    break;
                }
                default: break;
            }
        }
        runShellNoticePass();
    }

    std::vector<int> drainDeviceKeyDowns() override {
        endIfStopSignalled();
        std::vector<int> keys;
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            DeviceKey key = DeviceKey::None;
            switch (e.type) {
                case SDL_QUIT:
                case SDL_WINDOWEVENT: handleWindowEvent(e); break;
                case SDL_KEYDOWN:
                    if (!takeWindowKey(hostKeyEvent(e))) key = hostKeyDeviceKey(e.key.keysym.sym);
                    break;
                case SDL_KEYUP: {
                    // A key held when the card went and let go during the wait must not stay
                    // held in the game.
                    const HostKeyEvent k = hostKeyEvent(e);
                    if (!takeWindowKey(k)) deliver(gameKey(k));
                    break;
                }
                case SDL_CONTROLLERBUTTONDOWN:
                    key = padButtonDeviceKey(e.cbutton.button);
                    handleControllerReleases(e, myCallbacks);
                    break;
                // A controller plugged in or pulled out while a card screen waits is still noticed;
                // what its pad lets go of reaches the game.
                case SDL_CONTROLLERDEVICEADDED:
                case SDL_CONTROLLERDEVICEREMOVED:
                case SDL_CONTROLLERBUTTONUP:
                case SDL_CONTROLLERAXISMOTION: handleControllerReleases(e, myCallbacks); break;
                default: break;  // text means nothing to a card screen
            }
            switch (key) {
                case DeviceKey::Play: keys.push_back(13); break;
                case DeviceKey::Stop: keys.push_back(17); break;
                case DeviceKey::PadLeft: keys.push_back(37); break;
                case DeviceKey::PadRight: keys.push_back(39); break;
                default: break;
            }
        }
        runShellNoticePass();
        return keys;
    }

    void swapBuffers() override { present(true); }
    void swapBuffersUnpaced() override { present(false); }

    void present(bool paced) {
        if (!myWindow) return;
        // Everything the game issued must reach the texture before the other context samples it.
        glFlush();
        int w = 0, h = 0;
        SDL_GL_GetDrawableSize(myWindow, &w, &h);
        // Read every time, so that the frame on screen is known after a forced present too.
        const FrameComparison compared = compareWithShown(w, h);
        const bool shown = compared.comparable && compared.changed.empty();
        if (shown && !gCapture && !gForcePresent) {
            // A still screen (a menu, the start screen, a paused game) is not scaled up and sent to
            // the desktop again 60 times a second; the loop keeps its pace, so keys are read as
            // often as ever and the first changed frame goes out at once.
            if (paced && gRateHz != 0) myPacer.waitForNextFrame();
            return;
        }
        const bool forced = gForcePresent;
        gForcePresent = false;
        ++gPresentsShown;
        makeCurrent(myPresentContext);
        // The frame keeps its shape in any window: a whole factor, centred on black.
        gLastBlit = frameBlitFor(w, h);
        // Scaling the whole frame up costs as much as drawing it: where the window still holds
        // the picture shown last, only the parts of the frame that changed are drawn again (a
        // bobbing glyph, a pulsing line, the title menu's sparks), dimmed as the rest is.
        const bool partial = compared.comparable && !forced && backBufferHoldsShownPicture();
        gLastPresentedRect = partial ? compared.changed.bounds() : FrameRect{0, 0, kFrameWidth, kFrameHeight};
        gLastPresentedArea = partial ? compared.changed.area() : long{kFrameWidth} * kFrameHeight;
        const float brightness = gBacklight < 3 ? backlightBrightness(gBacklight) : 1.0f;
        if (partial) drawGameFrameParts(gLastBlit, compared.changed.rect, compared.changed.count, brightness);
        else drawGameFrameScaled(w, h, gLastBlit, brightness);
        if (gCapture) {
            gPicture.resize(static_cast<size_t>(w) * h * 4);
            glPixelStorei(GL_PACK_ALIGNMENT, 1);
            glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, gPicture.data());
            gPictureWidth = w;
            gPictureHeight = h;
        }
        SDL_GL_SwapWindow(myWindow);
        makeCurrent(myGameContext);
        if (paced && myPacedBySleep) myPacer.waitForNextFrame();
    }

    // The finished 320 x 240 frame against the one last presented: comparable when that one was
    // shown at this drawable size and dimming, and then where they differ. The finished frame
    // becomes the one shown.
    struct FrameComparison {
        bool comparable = false;
        FrameChanges changed;
    };
    FrameComparison compareWithShown(int w, int h) {
        myFrameRead.resize(static_cast<size_t>(kFrameWidth) * kFrameHeight * 4);
        const int pixelBytes = readGameFrameForComparison(myFrameRead.data());
        FrameComparison c;
        c.comparable = w == myShownWidth && h == myShownHeight && gBacklight == myShownBacklight &&
                       myFrameShown.size() == myFrameRead.size() && pixelBytes == myShownPixelBytes;
        if (c.comparable)
            c.changed = pixelBytes == 2 ? differingRects<2>(myFrameRead.data(), myFrameShown.data())
                                        : differingRects<4>(myFrameRead.data(), myFrameShown.data());
        if (!c.comparable || !c.changed.empty()) {
            myFrameShown.swap(myFrameRead);
            myShownWidth = w;
            myShownHeight = h;
            myShownBacklight = gBacklight;
            myShownPixelBytes = pixelBytes;
        }
        return c;
    }

    // Whether the buffer the present draws into holds the picture presented last, with the
    // present's context current: the offscreen driver's single buffer always does; a window
    // only when EGL says its back buffer is the last one swapped.
    bool backBufferHoldsShownPicture() const {
        if (myOffscreen) return true;
        const EGLDisplay display = eglGetCurrentDisplay();
        const EGLSurface surface = eglGetCurrentSurface(EGL_DRAW);
        if (display == EGL_NO_DISPLAY || surface == EGL_NO_SURFACE) return false;
        const char* extensions = eglQueryString(display, EGL_EXTENSIONS);
        if (!extensions || !std::strstr(extensions, "EGL_EXT_buffer_age")) return false;
        EGLint age = 0;
        return eglQuerySurface(display, surface, EGL_BUFFER_AGE_EXT, &age) == EGL_TRUE && age == 1;
    }

    void shutDown() {
        if (myWindow) {
            makeCurrent(myGameContext);
            destroyGameFrame();
            SDL_GL_MakeCurrent(myWindow, nullptr);
            SDL_GL_DeleteContext(myPresentContext);
            SDL_GL_DeleteContext(myGameContext);
            SDL_DestroyWindow(myWindow);
            myWindow = nullptr;
            myGameContext = myPresentContext = nullptr;
        }
        if (myInitialised) SDL_Quit();
        myInitialised = false;
    }

    void toggleFullscreen() {
        if (!myWindow) return;
        const bool on = (SDL_GetWindowFlags(myWindow) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
        if (!on) SDL_GetWindowSize(myWindow, &myWindowedWidth, &myWindowedHeight);
        if (SDL_SetWindowFullscreen(myWindow, on ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
            std::fprintf(stderr, "zelqorin: fullscreen: %s\n", SDL_GetError());
            return;
        }
        // Back to the window it was; not every video driver puts the size back by itself.
        if (on && myWindowedWidth > 0) SDL_SetWindowSize(myWindow, myWindowedWidth, myWindowedHeight);
    }

    void resize(int width, int height) {
        if (myWindow) SDL_SetWindowSize(myWindow, width, height);
    }

    WindowGeometry geometry() const {
        WindowGeometry g;
        if (!myWindow) return g;
        SDL_GetWindowSize(myWindow, &g.windowWidth, &g.windowHeight);
        SDL_GL_GetDrawableSize(myWindow, &g.drawableWidth, &g.drawableHeight);
        g.fullscreen = (SDL_GetWindowFlags(myWindow) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
        g.lastBlit = gLastBlit;
        return g;
    }

    static SdlWindowLayer& instance() {
        static SdlWindowLayer layer;
        return layer;
    }

private:
    static void shutDownAtExit() { instance().shutDown(); }

    void makeCurrent(SDL_GLContext context) {
        if (SDL_GL_MakeCurrent(myWindow, context) != 0) fatalError("GL context switch failed: %s", SDL_GetError());
    }

    // Vsync paces the loop where the display refreshes at the frame rate; anywhere else (the
    // offscreen driver, other refresh rates, no vsync) the pacer sleeps on the game clock.
    void choosePacing() {
        const char* driver = SDL_GetCurrentVideoDriver();
        const bool offscreen = driver && std::strcmp(driver, "offscreen") == 0;
        myOffscreen = offscreen;
        myPacer.setRateHz(gRateHz);
        myPacedBySleep = gRateHz != 0;
        if (gRateHz == 0) {
            SDL_GL_SetSwapInterval(0);
            return;
        }
        SDL_DisplayMode mode{};
        const int display = SDL_GetWindowDisplayIndex(myWindow);
        const bool refreshMatches = display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 &&
                                    mode.refresh_rate >= static_cast<int>(gRateHz) - 2 &&
                                    mode.refresh_rate <= static_cast<int>(gRateHz) + 2;
        if (!offscreen && refreshMatches && SDL_GL_SetSwapInterval(1) == 0) {
            myPacedBySleep = false;
        } else {
            SDL_GL_SetSwapInterval(0);
        }
    }

    static HostKeyEvent hostKeyEvent(const SDL_Event& e) {
        HostKeyEvent k;
        k.kind = e.type == SDL_KEYDOWN ? HostKeyEvent::Kind::Down : HostKeyEvent::Kind::Up;
        k.keycode = e.key.keysym.sym;
        k.scancode = e.key.keysym.scancode;
        k.modifiers = e.key.keysym.mod;
        k.repeat = e.key.repeat != 0;  // still delivered, see ignoreKeyRepeat
        return k;
    }

    // Alt+Enter toggles fullscreen. Its Enter is the window's until released, whichever key is let
    // go first, so the game never sees half of it. A repeat is the window's exactly when its first
    // press was, whatever is held with it now: an Enter held for the game before Alt went down
    // stays the game's, and the window's stays the window's after Alt is let go.
    bool takeWindowKey(const HostKeyEvent& k) {
        if (k.kind == HostKeyEvent::Kind::Down && k.repeat) return myWindowKeyHeld != 0 && k.keycode == myWindowKeyHeld;
        if (k.kind == HostKeyEvent::Kind::Down && isWindowKey(k)) {
            if (!k.repeat) toggleFullscreen();
            myWindowKeyHeld = k.keycode;
            return true;
        }
        if (k.kind == HostKeyEvent::Kind::Up && myWindowKeyHeld != 0 && k.keycode == myWindowKeyHeld) {
            myWindowKeyHeld = 0;
            return true;
        }
        return false;
    }

    void deliver(const HostKeyEvent& k) {
        if (gTranslator) gTranslator(k, myCallbacks);
        else hostKeyTranslator(k, myCallbacks);
    }

    // An Enter the window did not take is the game's, with Alt held or not: its repeats and its
    // release reach the game as the plain key, or the game would hold it after it was let go.
    static HostKeyEvent gameKey(HostKeyEvent k) {
        if (isWindowKey(k)) k.modifiers &= static_cast<uint16_t>(~(hostkey::ModLeftAlt | hostkey::ModRightAlt));
        return k;
    }

    // The game window coming to the front or being drawn again is what ends a hand-over to the shell.
    // Closing the window ends the program wherever the events are pumped.
    static void handleWindowEvent(const SDL_Event& e) {
        if (e.type == SDL_QUIT || e.window.event == SDL_WINDOWEVENT_CLOSE) exitGame(0);
        noticeWindowEvent(e.window.event);
    }

    static void noticeWindowEvent(Uint8 event) {
        if (event == SDL_WINDOWEVENT_EXPOSED || event == SDL_WINDOWEVENT_SHOWN || event == SDL_WINDOWEVENT_RESTORED ||
            event == SDL_WINDOWEVENT_SIZE_CHANGED || event == SDL_WINDOWEVENT_MAXIMIZED)
            gForcePresent = true;
        switch (event) {
            case SDL_WINDOWEVENT_FOCUS_GAINED:
            case SDL_WINDOWEVENT_SHOWN:
            case SDL_WINDOWEVENT_RESTORED: deliverShellNotice({ShellNotice::WindowActivated}); break;
            case SDL_WINDOWEVENT_EXPOSED: deliverShellNotice({ShellNotice::WindowRepainted}); break;
            default: break;
        }
    }

    int myWidth = kFrameWidth;
    int myHeight = kFrameHeight;
    unsigned myDisplayMode = kDisplayRgb | kDisplayDouble | kDisplayDepth;
    bool myInitialised = false;
    bool myIgnoreRepeatAsked = false;
    SDL_Window* myWindow = nullptr;
    SDL_GLContext myGameContext = nullptr;
    SDL_GLContext myPresentContext = nullptr;
    KeyCallbacks myCallbacks;
    FramePacer myPacer;
    bool myPacedBySleep = true;
    bool myOffscreen = false;  // SDL's offscreen driver: one EGL pbuffer, which a swap leaves as drawn
    int32_t myWindowKeyHeld = 0;
    int myWindowedWidth = 0, myWindowedHeight = 0;
    std::vector<uint8_t> myFrameRead;   // the frame just finished
    std::vector<uint8_t> myFrameShown;  // the frame on screen
    int myShownPixelBytes = 0;          // how myFrameShown was read
    int myShownWidth = 0, myShownHeight = 0;
    int myShownBacklight = -1;          // the dimming applied to the picture on screen
};

WindowLayer* gLayer = nullptr;
}  // namespace

WindowLayer& windowLayer() { return gLayer ? *gLayer : SdlWindowLayer::instance(); }
void setWindowLayer(WindowLayer* layer) { gLayer = layer; }

void setWindowScale(int scale) { gScale = std::clamp(scale, 0, kMaxScale); }
int windowScale() { return gScale; }

int wholeFrameFactor(int width, int height) { return std::max(1, std::min(width / kFrameWidth, height / kFrameHeight)); }

int startingWindowScale(int asked, int usableWidth, int usableHeight, bool& cut) {
    cut = false;
    const bool known = usableWidth > 0 && usableHeight > 0;
    const int fits = known ? wholeFrameFactor(usableWidth, usableHeight) : kMaxScale;
    if (asked <= 0) return known ? std::min(fits, kDefaultScaleCap) : kDefaultScaleCap;
    if (asked > fits) {
        cut = true;
        return fits;
    }
    return asked;
}

FrameBlit frameBlitFor(int drawableWidth, int drawableHeight) {
    const int factor = wholeFrameFactor(drawableWidth, drawableHeight);
    FrameBlit b;
    b.width = kFrameWidth * factor;
    b.height = kFrameHeight * factor;
    b.x = (drawableWidth - b.width) / 2;
    b.y = (drawableHeight - b.height) / 2;
    return b;
}

WindowGeometry windowGeometry() { return SdlWindowLayer::instance().geometry(); }
void toggleFullscreen() { SdlWindowLayer::instance().toggleFullscreen(); }
void resizeWindow(int width, int height) { SdlWindowLayer::instance().resize(width, height); }

void setShownBacklight(int level) { gBacklight = std::clamp(level, 0, 3); }
// Level 0 still shows a readable picture, as the device's dimmest backlight did.
float backlightBrightness(int level) { return 0.4f + 0.2f * static_cast<float>(std::clamp(level, 0, 3)); }
void setFrameRateHz(unsigned rateHz) { gRateHz = rateHz; }

void setHostKeyTranslator(HostKeyTranslator translator) { gTranslator = std::move(translator); }
void setTextInputEnabled(bool on) {
    gTextInput = on;
    if (SDL_WasInit(SDL_INIT_VIDEO)) {
        if (on) SDL_StartTextInput(); else SDL_StopTextInput();
    }
}

void setPresentCapture(bool on) { gCapture = on; }
long presentsShown() { return gPresentsShown; }
FrameRect lastPresentedFrameRect() { return gLastPresentedRect; }
long lastPresentedFrameArea() { return gLastPresentedArea; }
WindowPicture lastPresentedPicture() { return {gPictureWidth, gPictureHeight, gPicture.empty() ? nullptr : gPicture.data()}; }

void postWindowClose() {
    SDL_Event e{};
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);
}

void postHostKey(const HostKeyEvent& k) {
    SDL_Event e{};
    e.type = k.kind == HostKeyEvent::Kind::Up ? SDL_KEYUP : SDL_KEYDOWN;
    e.key.state = k.kind == HostKeyEvent::Kind::Up ? SDL_RELEASED : SDL_PRESSED;
    e.key.repeat = k.repeat ? 1 : 0;
    e.key.keysym.sym = k.keycode;
    e.key.keysym.scancode = static_cast<SDL_Scancode>(k.scancode);
    e.key.keysym.mod = k.modifiers;
    SDL_PushEvent(&e);
}
