// What the content targets share: a throw-away card that the game's own file layer reads from,
// texture names handed out without GL, and fatal content errors that come back as exceptions so
// that one broken input does not end the run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "engine/dds.h"
#include "engine/file_layer.h"
#include "platform/card_folder.h"
#include "platform/exit_hook.h"
#include "platform/path_resolver.h"
#include "tools/writers/card_writer.h"

// Texture names without a GL context: the cache and the library reader run as in the game, the
// upload itself is the only thing left out. The pixels are touched at both ends so that a level
// shorter than its stated size shows under the sanitizer.
struct FuzzUploader final : TextureUploader {
    uint32_t next = 1;
    uint32_t createTexture(const DdsImage* image) override {
        if (image && image->levelData[0] && image->levelSize[0]) {
            volatile uint8_t sink = image->levelData[0][0];
            sink = image->levelData[0][image->levelSize[0] - 1];
            (void)sink;
        }
        if (next == 0) next = 1;  // 0 is no texture
        return next++;
    }
    void deleteTexture(uint32_t) override {}
};

// Points the game at a card: its folder, the data root inside it, and the card taken as present.
inline void useCardFolder(const std::filesystem::path& cardRoot) {
    setCardFolder(cardRoot);
    std::snprintf(gDataRoot, sizeof gDataRoot, "%s/", (cardRoot / "QLVR583716").c_str());
    gCardPresent = 1;
    gCardReady = 1;
    dropPathCache();
}

// The one card of a run, made at the first use (in memory when /dev/shm is there, so that the
// writes of every input stay cheap) and removed when the run ends.
inline TempCard& fuzzCard() {
    static TempCard* card = [] {
        std::error_code ec;
        if (std::filesystem::is_directory("/dev/shm", ec)) setenv("TMPDIR", "/dev/shm", 0);
        auto* made = new TempCard;
        useCardFolder(made->root());
        static FuzzUploader uploader;
        setTextureUploader(&uploader);
        setExitThrowsForTests(true);
        return made;
    }();
    return *card;
}

inline void writeCardFile(std::string_view rel, const uint8_t* data, size_t size) {
    fuzzCard().writer().writeBytes(rel, std::vector<uint8_t>(data, data + size));
}

// Cuts an input into at most `count` pieces at every occurrence of sep; the last piece keeps the
// rest. Lets one input hold several files.
inline std::vector<std::string_view> splitInput(const uint8_t* data, size_t size, std::string_view sep,
                                                size_t count) {
    std::vector<std::string_view> pieces;
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    while (pieces.size() + 1 < count) {
        const size_t at = rest.find(sep);
        if (at == std::string_view::npos) break;
        pieces.push_back(rest.substr(0, at));
        rest.remove_prefix(at + sep.size());
    }
    pieces.push_back(rest);
    return pieces;
}
