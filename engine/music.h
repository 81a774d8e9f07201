// MP3 music, narration and voice lines. An Mp3Player reads a whole MP3 file into memory and hands
// it to the MP3 device in 8192-byte chunks, looping or once; updateMp3 runs once a frame to feed
// the device when it asks for more and to notice the end. The user interface owns the players.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/mp3_device.h"

inline constexpr uint32_t kMp3ChunkBytes = 8192;
inline constexpr uint32_t kMp3SmallBufferBytes = 40000;     // files below this use the small buffer
inline constexpr uint32_t kMp3LargeBufferBytes = 1200000;   // files this long or longer are fatal
inline constexpr int kMp3MaxVolume = 256;

class Mp3Player {
public:
    Mp3Player();            // initMp3Player
    virtual ~Mp3Player();   // closes the player
    Mp3Player(const Mp3Player&) = delete;
    Mp3Player& operator=(const Mp3Player&) = delete;

    uint8_t finished = 0;              // set when the player closes; cleared by openMp3File
    const uint8_t* data = nullptr;     // the MP3 data being played
    std::unique_ptr<Mp3Device> device; // the open device; null when closed
    uint8_t event = 0;                 // 1 once playMp3 has made the device's "more data" signal
    uint32_t loop = 0;
    uint32_t length = 0;               // bytes of data
    uint32_t sent = 0;                 // bytes handed to the device so far (the read position)
    uint8_t open = 0;                  // the device is open and the data loaded
    uint8_t dataIsStatic = 0;          // data points into a static buffer (not freed on close)
};

// Back to the constructed state; both static buffers forget which file they hold.
void initMp3Player(Mp3Player& player);
// path: a real path, or the data root followed by a content name (found case-insensitively).
// False (player closed) when the file cannot be read or the device cannot play. A file of
// kMp3LargeBufferBytes or more is fatal.
bool openMp3File(Mp3Player& player, const char* path);
// The same for data already in memory; the data is kept, never freed by the player.
bool openMp3Memory(Mp3Player& player, const uint8_t* data, uint32_t length);
void playMp3(Mp3Player& player, int loop);
void feedMp3(Mp3Player& player);
void updateMp3(Mp3Player& player);
void stopMp3(Mp3Player& player);
// v = 0..256 (above 256 plays as 256).
void setMp3Volume(Mp3Player& player, int v);
bool isMp3Finished(const Mp3Player& player);
// False when the player was not open.
bool closeMp3(Mp3Player& player);
