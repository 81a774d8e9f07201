// Slideshow scripts over arbitrary bytes, run frame by frame to their end: every caption stays a
// terminated line of its buffer, the fade alpha stays 0..255 and the script always ends.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "ui/screen_services.h"
#include "ui/slideshow.h"

namespace {

struct FuzzServices : UiScreenServices {
    std::string file;
    int state = 0;
    int uiState() override { return state; }
    void setUIState(int s, int, int) override { state = s; }
    void releaseMenuPages() override {}
    void restartPageClock() override {}
    int readDataFile(const char*, char* buffer, int limit) override {
        const int n = std::min(limit, static_cast<int>(file.size()));
        std::memcpy(buffer, file.data(), static_cast<size_t>(n));
        return n;
    }
    uint32_t loadTexture(const char* name) override { return name && *name ? 1 : 0; }
    void releaseTexture(uint32_t* t) override { *t = 0; }
    void drawQuadUV(uint32_t, float, float, float, float, float, float, float, float, uint32_t) override {}
    void drawQuad(uint32_t, float, float, float, float, uint32_t) override {}
    void drawText(int, int, const char*, int) override {}
    int measureText(const char* text) override { return 6 * static_cast<int>(std::strlen(text)); }
    void playSound(const char*, bool) override {}
    bool hasMusicPlayer() override { return true; }
    void playMusic(const char*, bool, int) override {}
    void stopMusic() override {}
    void loadLevel(const char*) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static FuzzServices services;
    setUiScreenServices(&services);
    services.file.assign(reinterpret_cast<const char*>(data), size);
    services.state = 0;
    gSlideshowIsOutro = size % 2;
    if (startSlideshow("intro.txt")) {
        // Each frame runs one command once the wait is used up, and no wait outlasts three frames
        // of 2^30 ms: a script of n bytes ends within 3 (n + 2) frames.
        for (size_t frame = 0; frame <= 3 * (size + 2) && services.state == 1; ++frame) {
            drawSlideshow(1 << 30);
            const int a = slideshowImageAlpha();
            if (a < 0 || a > 255) std::abort();
            for (const auto& caption : gSlideshowCaptions) {
                if (strnlen(caption, kSlideshowCaptionSize) == kSlideshowCaptionSize) std::abort();
            }
        }
        if (services.state == 1) std::abort();
    }
    releaseSlideshow();
    setUiScreenServices(nullptr);
    return 0;
}
