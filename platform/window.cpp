#include "platform/window.h"

#include "platform/exit_hook.h"
#include "platform/frame_pacer.h"
#include "platform/gl_frame.h"
#include "platform/host_keys.h"
#include "platform/shell_notices.h"

#include <GLES/gl.h>
#include <SDL.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {
int gScale = 3;
constexpr int kMaxScale = 16;
unsigned gRateHz = kDefaultFrameRateHz;
HostKeyTranslator gTranslator;
bool gTextInput = true;
bool gCapture = false;
std::vector<uint8_t> gPicture;
int gPictureWidth = 0;
int gPictureHeight = 0;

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

        const int scale = gScale;
        myWindow = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, myWidth * scale,
                                    myHeight * scale, SDL_WINDOW_OPENGL);
        if (!myWindow) fatalError("the game window could not be opened: %s", SDL_GetError());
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
                    HostKeyEvent k;
                    k.kind = e.type == SDL_KEYDOWN ? HostKeyEvent::Kind::Down : HostKeyEvent::Kind::Up;
                    k.keycode = e.key.keysym.sym;
                    k.scancode = e.key.keysym.scancode;
                    k.modifiers = e.key.keysym.mod;
                    k.repeat = e.key.repeat != 0;  // still delivered, see ignoreKeyRepeat
                    deliver(k);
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
        std::vector<int> keys;
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            DeviceKey key = DeviceKey::None;
            switch (e.type) {
                case SDL_QUIT:
                case SDL_WINDOWEVENT: handleWindowEvent(e); break;
                case SDL_KEYDOWN: key = hostKeyDeviceKey(e.key.keysym.sym); break;
                case SDL_KEYUP: {
                    // A key held when the card went and let go during the wait must not stay
                    // held in the game.
                    HostKeyEvent k;
                    k.kind = HostKeyEvent::Kind::Up;
                    k.keycode = e.key.keysym.sym;
                    k.scancode = e.key.keysym.scancode;
                    k.modifiers = e.key.keysym.mod;
                    deliver(k);
                    break;
                }
                case SDL_CONTROLLERBUTTONDOWN:
                    key = padButtonDeviceKey(e.cbutton.button);
                    handleControllerReleases(e, myCallbacks);
                    break;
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

    void swapBuffers() override {
        if (!myWindow) return;
        // Everything the game issued must reach the texture before the other context samples it.
        glFlush();
        makeCurrent(myPresentContext);
        int w = 0, h = 0;
        SDL_GL_GetDrawableSize(myWindow, &w, &h);
        drawGameFrameScaled(w, h, gScale);
        if (gCapture) {
            gPicture.resize(static_cast<size_t>(w) * h * 4);
            glPixelStorei(GL_PACK_ALIGNMENT, 1);
            glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, gPicture.data());
            gPictureWidth = w;
            gPictureHeight = h;
        }
        SDL_GL_SwapWindow(myWindow);
        makeCurrent(myGameContext);
        if (myPacedBySleep) myPacer.waitForNextFrame();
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
        myPacer.setRateHz(gRateHz);
        myPacedBySleep = gRateHz != 0;
        if (gRateHz == 0) {
            SDL_GL_SetSwapInterval(0);
            return;
        }
        const char* driver = SDL_GetCurrentVideoDriver();
        SDL_DisplayMode mode{};
        const bool offscreen = driver && std::strcmp(driver, "offscreen") == 0;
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

    void deliver(const HostKeyEvent& k) {
        if (gTranslator) gTranslator(k, myCallbacks);
        else hostKeyTranslator(k, myCallbacks);
    }

    // The game window coming to the front or being drawn again is what ends a hand-over to the shell.
    // Closing the window ends the program wherever the events are pumped.
    static void handleWindowEvent(const SDL_Event& e) {
        if (e.type == SDL_QUIT || e.window.event == SDL_WINDOWEVENT_CLOSE) exitGame(0);
        noticeWindowEvent(e.window.event);
    }

    static void noticeWindowEvent(Uint8 event) {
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
};

WindowLayer* gLayer = nullptr;
}  // namespace

WindowLayer& windowLayer() { return gLayer ? *gLayer : SdlWindowLayer::instance(); }
void setWindowLayer(WindowLayer* layer) { gLayer = layer; }

void setWindowScale(int scale) { gScale = scale < 1 ? 1 : scale > kMaxScale ? kMaxScale : scale; }
int windowScale() { return gScale; }
void setFrameRateHz(unsigned rateHz) { gRateHz = rateHz; }

void setHostKeyTranslator(HostKeyTranslator translator) { gTranslator = std::move(translator); }
void setTextInputEnabled(bool on) {
    gTextInput = on;
    if (SDL_WasInit(SDL_INIT_VIDEO)) {
        if (on) SDL_StartTextInput(); else SDL_StopTextInput();
    }
}

void setPresentCapture(bool on) { gCapture = on; }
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
