// An MP3 driver whose devices play nothing and write down what they were handed. Tests raise the
// device's "more data" signal and its finished status by hand.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/mp3_device.h"

struct RecordingMp3Driver : Mp3Driver {
    struct Call {
        std::string what;              // "start", "feed", "stop", "volume", "close"
        std::vector<uint8_t> bytes;    // start and feed
        uint32_t word = 0;             // volume
    };

    bool opens = true;
    bool probes = true;
    uint32_t status = 0;               // what every device reports
    bool moreWanted = false;           // the signal, taken (cleared) by the player's wait
    int openCount = 0;
    int liveDevices = 0;
    std::vector<Call> calls;

    struct Device : Mp3Device {
        explicit Device(RecordingMp3Driver& d) : driver(d) { ++driver.liveDevices; }
        ~Device() override {
            --driver.liveDevices;
            driver.calls.push_back({"close", {}, 0});
        }
        bool probe() override { return driver.probes; }
        void start(const uint8_t* data, size_t size) override {
            driver.calls.push_back({"start", {data, data + size}, 0});
        }
        void feed(const uint8_t* data, size_t size) override {
            driver.calls.push_back({"feed", {data, data + size}, 0});
        }
        void stop() override { driver.calls.push_back({"stop", {}, 0}); }
        uint32_t status() override { return driver.status; }
        bool takeMoreDataSignal() override {
            const bool wanted = driver.moreWanted;
            driver.moreWanted = false;
            return wanted;
        }
        void setVolume(uint32_t word) override { driver.calls.push_back({"volume", {}, word}); }
        RecordingMp3Driver& driver;
    };

    std::unique_ptr<Mp3Device> open() override {
        ++openCount;
        if (!opens) return nullptr;
        return std::make_unique<Device>(*this);
    }

    // The sizes of the start and feed calls, in order.
    std::vector<size_t> chunkSizes() const {
        std::vector<size_t> sizes;
        for (const Call& c : calls)
            if (c.what == "start" || c.what == "feed") sizes.push_back(c.bytes.size());
        return sizes;
    }
};

// Installs a driver for the scope of a test.
struct ScopedMp3Driver {
    explicit ScopedMp3Driver(Mp3Driver& d) { setMp3Driver(&d); }
    ~ScopedMp3Driver() { setMp3Driver(nullptr); }
};
