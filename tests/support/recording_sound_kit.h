// A sound kit that plays nothing and writes down what it was asked for. Like the real kit it
// refuses everything until init; every path loads unless listed in failingPaths.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "platform/sound_kit.h"

struct RecordingSoundKit : SoundKit {
    struct Play {
        std::string path;  // of the sample played
        int volume;
        int pan;
    };

    bool started = false;
    bool initSucceeds = true;
    int initRate = 0;
    int initChannels = 0;
    uint32_t wordAtInit = 0;            // master word while init ran
    uint32_t word = 0xFFFFFFFFu;
    std::set<std::string> failingPaths;
    std::vector<std::string> loads;     // every path asked for while started
    std::vector<std::string> frees;     // paths of the samples freed
    std::vector<Play> plays;
    int stopAllCount = 0;
    int closeCount = 0;

    bool init(int rate, int channels) override {
        initRate = rate;
        initChannels = channels;
        wordAtInit = word;
        started = initSucceeds;
        return started;
    }

    SampleHandle load(const std::string& path) override {
        if (!started) return nullptr;
        loads.push_back(path);
        if (failingPaths.contains(path)) return nullptr;
        mySamples.push_back(path);
        myFreed.push_back(false);
        return handleOf(mySamples.size() - 1);
    }

    void free(SampleHandle sample) override {
        if (const std::string* p = pathOf(sample)) {
            frees.push_back(*p);
            myFreed[reinterpret_cast<uintptr_t>(sample) - 1] = true;
        }
    }

    int play(SampleHandle sample, int volume, int pan) override {
        const std::string* p = pathOf(sample);
        if (!started || !p) return -1;
        plays.push_back({*p, volume, pan});
        return static_cast<int>(plays.size() - 1) % 40;
    }

    void stopAll() override {
        if (started) ++stopAllCount;
    }

    void close() override {
        ++closeCount;
        started = false;
    }

    std::string lastError() const override { return started ? "" : "not started"; }
    uint32_t masterVolumeWord() const override { return word; }
    void setMasterVolumeWord(uint32_t w) override { word = w; }

    // Paths of the plays, in order.
    std::vector<std::string> playedPaths() const {
        std::vector<std::string> out;
        for (const Play& p : plays) out.push_back(p.path);
        return out;
    }

private:
    // Handles are 1-based indices into mySamples, never dereferenced.
    static SampleHandle handleOf(size_t index) { return reinterpret_cast<SampleHandle>(index + 1); }
    const std::string* pathOf(SampleHandle h) const {
        const auto i = reinterpret_cast<uintptr_t>(h);
        if (i == 0 || i > mySamples.size() || myFreed[i - 1]) return nullptr;
        return &mySamples[i - 1];
    }

    std::vector<std::string> mySamples;
    std::vector<bool> myFreed;
};

// Installs a recorder for the lifetime of the object.
struct ScopedRecordingSoundKit {
    RecordingSoundKit kit;
    ScopedRecordingSoundKit() { setSoundKit(&kit); }
    ~ScopedRecordingSoundKit() { setSoundKit(nullptr); }
    ScopedRecordingSoundKit(const ScopedRecordingSoundKit&) = delete;
    ScopedRecordingSoundKit& operator=(const ScopedRecordingSoundKit&) = delete;
};
