#include "engine/music.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/file_layer.h"
#include "platform/exit_hook.h"
#include "platform/path_resolver.h"

namespace {

// Shared by every player. Each remembers the file it holds, so a track that plays again (the
// level music after a conversation) is not read from the card again. Full paths are kept: a
// data root may be long, and two voice lines must never be taken for one another.
struct Mp3Buffer {
    uint8_t* bytes;
    uint32_t capacity;
    std::string path;  // empty: holds nothing known
};

uint8_t gSmallBytes[kMp3SmallBufferBytes];
uint8_t gLargeBytes[kMp3LargeBufferBytes];
Mp3Buffer gSmallBuffer{gSmallBytes, kMp3SmallBufferBytes, {}};
Mp3Buffer gLargeBuffer{gLargeBytes, kMp3LargeBufferBytes, {}};
uint8_t gBounceBuffer[kMp3ChunkBytes];

// A path below the data root names a content file: it is found the way every content name is,
// and one that leads out of the card is no path (empty).
std::string realMp3Path(const char* path) {
    const size_t rootLength = std::strlen(gDataRoot);
    if (rootLength > 0 && std::strncmp(path, gDataRoot, rootLength) == 0) {
        ResolvedPath resolved = resolveContentPath(gDataRoot, path + rootLength);
        if (resolved.status == ResolveStatus::Found) return resolved.path;
        if (resolved.status == ResolveStatus::Outside) return {};
        noteMissingName(path + rootLength);
    }
    return path;
}

// The device half of opening: open the device and ask whether it can play.
bool openDevice(Mp3Player& player) {
    std::unique_ptr<Mp3Device> device = mp3Driver().open();
    if (!device || !device->probe()) return false;
    player.device = std::move(device);
    player.open = 1;
    player.finished = 0;
    return true;
}

}  // namespace

Mp3Player::Mp3Player() { initMp3Player(*this); }

Mp3Player::~Mp3Player() { closeMp3(*this); }

void initMp3Player(Mp3Player& player) {
    player.data = nullptr;
    player.device.reset();
    player.event = 0;
    player.open = 0;
    player.dataIsStatic = 0;
    gSmallBuffer.path.clear();
    gLargeBuffer.path.clear();
}

bool openMp3File(Mp3Player& player, const char* path) {
    player.dataIsStatic = 0;
    if (player.device) return false;
    player.open = 0;
    if (!path) return false;
    const std::string realPath = realMp3Path(path);
    // A folder named like a track, or a pipe, is no track: refused before its size is asked.
    std::FILE* file = realPath.empty() ? nullptr : openContentFile(realPath, "rb");
    if (!file) return false;
    long size = -1;
    if (std::fseek(file, 0, SEEK_END) == 0) size = std::ftell(file);
    if (size < 0 || std::fseek(file, 0, SEEK_SET) != 0) {
        std::fclose(file);
        return false;
    }
    if (static_cast<unsigned long>(size) >= kMp3LargeBufferBytes) {
        std::fclose(file);
        fatalError("%s: mp3 is to large, partial load", path);
    }
    player.length = static_cast<uint32_t>(size);
    player.sent = 0;
    Mp3Buffer& buffer = player.length < kMp3SmallBufferBytes ? gSmallBuffer : gLargeBuffer;
    if (buffer.path != path) {
        // Remembered only once the whole file is in: a short read must not be played later as
        // if it were the track.
        buffer.path.clear();
        const size_t got = std::fread(buffer.bytes, 1, player.length, file);
        if (got != player.length) {
            std::fclose(file);
            return false;
        }
        buffer.path = path;
    }
    std::fclose(file);
    player.data = buffer.bytes;
    player.dataIsStatic = 1;
    return openDevice(player);
}

bool openMp3Memory(Mp3Player& player, const uint8_t* data, uint32_t length) {
    if (player.device || !data) return false;
    player.data = data;
    player.length = length;
    player.sent = 0;
    player.dataIsStatic = 1;
    return openDevice(player);
}

void playMp3(Mp3Player& player, int loop) {
    if (!player.open) return;
    player.event = 1;
    // Every start plays from the top: a looping track restarted after it ran dry begins again
    // instead of jumping to wherever the feeding had got to.
    player.sent = 0;
    const uint32_t n = std::min(player.length, kMp3ChunkBytes);
    player.device->start(player.data, n);
    player.loop = loop ? 1u : 0u;
    player.sent = n;
    if (player.sent == player.length) {
        // The whole track fitted in the first chunk. Without loop the player stays open until
        // the device reports the end, so a short clip is heard before it closes.
        if (player.loop) player.sent = 0;
        return;
    }
    feedMp3(player);
}

void feedMp3(Mp3Player& player) {
    if (!player.open || player.length == 0) return;
    const uint32_t rest = player.length - player.sent;
    if (rest > kMp3ChunkBytes) {
        player.device->feed(player.data + player.sent, kMp3ChunkBytes);
        player.sent += kMp3ChunkBytes;
        return;
    }
    if (player.loop) {
        // The end of the data, then again from the start until the chunk is full; data shorter
        // than a chunk repeats as often as it takes.
        for (uint32_t i = 0; i < kMp3ChunkBytes; ++i)
            gBounceBuffer[i] = player.data[(player.sent + i) % player.length];
        player.sent = static_cast<uint32_t>((uint64_t{player.sent} + kMp3ChunkBytes) % player.length);
        player.device->feed(gBounceBuffer, kMp3ChunkBytes);
        return;
    }
    if (rest == 0) return;  // everything is with the device already
    std::memcpy(gBounceBuffer, player.data + player.sent, rest);
    player.sent = player.length;
    player.device->feed(gBounceBuffer, rest);
}

void updateMp3(Mp3Player& player) {
    if (!player.open) return;
    if (player.device->status() == kMp3StatusFinished) {
        if (player.loop)
            playMp3(player, 1);
        else
            closeMp3(player);
    }
    if (player.open && player.device->takeMoreDataSignal()) feedMp3(player);
}

void stopMp3(Mp3Player& player) {
    if (player.open) player.device->stop();
}

void setMp3Volume(Mp3Player& player, int v) {
    if (!player.open) return;
    const uint32_t level = static_cast<uint32_t>(std::clamp(v, 0, kMp3MaxVolume));
    player.device->setVolume((level << 8) | (level << 24));
}

bool isMp3Finished(const Mp3Player& player) { return player.finished != 0; }

bool closeMp3(Mp3Player& player) {
    if (!player.open) return false;
    player.event = 0;
    player.device.reset();
    if (!player.dataIsStatic) delete[] player.data;
    player.data = nullptr;
    player.dataIsStatic = 0;
    player.open = 0;
    player.finished = 1;
    return true;
}
