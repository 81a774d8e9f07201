// An uploader without GL for the texture loading benchmarks: it prepares each image's pixels exactly
// as the GL upload does and drops them, so that a figure holds all of a load's work but the driver's.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>

#include "engine/dds.h"

class PreparingUploader final : public TextureUploader {
public:
    uint32_t createTexture(const DdsImage* image) override {
        if (image) benchmark::DoNotOptimize(uploadPixelsFor(*image).data);
        return ++myNext;
    }
    void deleteTexture(uint32_t) override {}

private:
    uint32_t myNext = 0;
};
