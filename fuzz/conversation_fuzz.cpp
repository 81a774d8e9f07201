// Conversation files over arbitrary bytes: the parser, the start at node 1, then frames and
// button presses driven by the same bytes. Every node, text line and option must stay inside its
// table whatever the file says.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "ui/conversations.h"
#include "ui/screen_services.h"
#include "ui/slideshow.h"

namespace {

// Nothing reaches the game: files come from the input, draws and sounds go nowhere.
struct FuzzServices : UiScreenServices {
    std::string file;
    int state = 0;
    int32_t frame = 0;
    int uiState() override { return state; }
    void setUIState(int s, int, int) override { state = s; }
    void releaseMenuPages() override {}
    void restartPageClock() override {}
    // Hands over the input cut to limit bytes, whatever the name, and adds no terminator: the
    // returned count alone marks the end.
    int readDataFile(const char*, char* buffer, int limit) override {
        const int n = std::min(limit, static_cast<int>(file.size()));
        std::memcpy(buffer, file.data(), static_cast<size_t>(n));
        return n;
    }
    // Any non-empty name counts as loaded, with handle 1; null or empty gives 0.
    uint32_t loadTexture(const char* name) override { return name && *name ? 1 : 0; }
    void releaseTexture(uint32_t* t) override { *t = 0; }
    void textureSize(uint32_t, uint32_t&, uint32_t&) override {}
    void drawQuadUV(uint32_t, float, float, float, float, float, float, float, float, uint32_t) override {}
    void drawQuad(uint32_t, float, float, float, float, uint32_t) override {}
    void drawSprite(uint32_t, int, int, uint32_t) override {}
    void drawText(int, int, const char* text, int) override {
        // The text and its terminator must fit in kConvLineSize bytes; a longer one is taken as a
        // line that ran out of its buffer.
        if (std::strlen(text) >= kConvLineSize) std::abort();
    }
    // Six pixels a character makes widths depend on length alone.
    int measureText(const char* text) override { return 6 * static_cast<int>(std::strlen(text)); }
    void playSound(const char*, bool) override {}
    void playSoundVariant(const char*) override {}
    void stopAllSounds() override {}
    void closeSound() override {}
    bool hasMusicPlayer() override { return true; }
    void playMusic(const char*, bool, int) override {}
    void stopMusic() override {}
    void sleepMs(uint32_t) override {}
    void loadLevel(const char*) override {}
    void fireTriggerGroup(uint8_t, Critter*) override {}
    void resetWorld() override {}
    void animationCleanup() override {}
    void precacheWorld1Critters() override {}
    void requestQuit() override {}
    void setGameInProgress(bool) override {}
    const char* languageFolder() override { return "data/Localized/English/"; }
    int32_t frameCounter() override { return frame; }
    Critter* player() override { return nullptr; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The services and the conversation globals outlive one input, so the file, state and current
    // node are set again before each start.
    static FuzzServices services;
    setUiScreenServices(&services);
    services.file.assign(reinterpret_cast<const char*>(data), size);
    services.state = 0;
    gConversationActive = 0;
    currentConvNode = -1;
    startConversation("fuzz.txt");
    // The last bytes pick the buttons pressed between frames.
    for (size_t i = 0; i < 64 && gConversationActive; ++i) {
        // The counter moves before each draw, so successive frames of a run have different
        // numbers.
        ++services.frame;
        drawConversation(16);
        // Reads backwards from the end and wraps: with 10 bytes, i = 0 takes data[9], i = 9 takes
        // data[0] and i = 10 takes data[9] again. Empty input skips the modulo by zero and gives
        // 0.
        const uint8_t pick = size ? data[(size - 1 - i % size)] : 0;
        handleConversationButton(static_cast<LogicalButton>(pick % 12));
        // -1 stands for no node; any other value must be 1 to 63, so 0 aborts as well.
        if (currentConvNode != -1 && (currentConvNode < 1 || currentConvNode > 63)) std::abort();
        if (gConvSelectedOption < 0 || gConvSelectedOption > 2) std::abort();
    }
    // Done while the services are still installed, since releasing a texture is one of their
    // calls.
    releaseSlideshow();
    setUiScreenServices(nullptr);
    return 0;
}
