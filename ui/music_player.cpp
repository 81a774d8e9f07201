// The UI's music player is an MP3 player of the engine.
#include "engine/music.h"
#include "ui/ui_screens.h"

namespace {

struct Mp3MusicPlayer final : MusicPlayer {
    bool openFile(const char* path) override { return openMp3File(myPlayer, path); }
    void play(bool loop) override { playMp3(myPlayer, loop ? 1 : 0); }
    void update() override { updateMp3(myPlayer); }
    void stop() override { stopMp3(myPlayer); }
    bool close() override { return closeMp3(myPlayer); }
    void setVolume(int volume) override { setMp3Volume(myPlayer, volume); }

    Mp3Player myPlayer;
};

}  // namespace

MusicPlayer* createMusicPlayer() { return new Mp3MusicPlayer; }
