// WAV files on a card into the sound kit: the file loaded as the game loads a sound effect,
// played on a channel of the open mixer (the audio thread mixes it) and freed while it may still
// be playing. Whatever the header says, the load either fails cleanly or gives a sample that
// plays.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_card.h"
#include "fuzz/sound_fuzz.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzCard();
    openFuzzMixer();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    writeCardFile("data/Sounds/SoundEffects/fuzz.wav", data + 1, size - 1);
    const std::string path = (fuzzCard().writer().dataRoot() / "data/Sounds/SoundEffects/fuzz.wav").string();
    SoundKit& kit = soundKit();
    if (SampleHandle sample = kit.load(path)) {
        kit.play(sample, data[0], 255 - data[0]);
        kit.play(sample, 255, data[0]);
        kit.free(sample);
    }
    return 0;
}
