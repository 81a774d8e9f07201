// A TextureUploader that hands out names without GL and records what it was asked for, so that
// the texture cache and the DDS upload rules can be checked without a context. Installed for the
// life of the object.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/dds.h"

class RecordingUploader final : public TextureUploader {
public:
    struct Upload {
        uint32_t textureId;
        bool withImage;
        uint32_t width, height, glFormat;
    };

    RecordingUploader() { setTextureUploader(this); }
    ~RecordingUploader() override { setTextureUploader(nullptr); }
    RecordingUploader(const RecordingUploader&) = delete;
    RecordingUploader& operator=(const RecordingUploader&) = delete;

    uint32_t createTexture(const DdsImage* image) override {
        const uint32_t id = myNextId++;
        uploads.push_back({id, image != nullptr, image ? image->width : 0, image ? image->height : 0,
                           image ? image->glFormat : 0});
        return id;
    }
    void deleteTexture(uint32_t textureId) override { deleted.push_back(textureId); }

    std::vector<Upload> uploads;
    std::vector<uint32_t> deleted;

private:
    uint32_t myNextId = 100;
};
