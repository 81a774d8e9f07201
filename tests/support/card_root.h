// A throw-away card whose data root is the file layer's for the life of the object.
#pragma once

#include <cstring>
#include <string>

#include "engine/file_layer.h"
#include "tools/writers/card_writer.h"

class CardRootFixture {
public:
    CardRootFixture() {
        std::memcpy(mySavedRoot, gDataRoot, sizeof mySavedRoot);
        const std::string root = myCard.writer().dataRoot().string() + "/";
        std::strncpy(gDataRoot, root.c_str(), sizeof gDataRoot - 1);
    }
    ~CardRootFixture() {
        closeAllFiles();
        std::memcpy(gDataRoot, mySavedRoot, sizeof mySavedRoot);
    }
    CardRootFixture(const CardRootFixture&) = delete;
    CardRootFixture& operator=(const CardRootFixture&) = delete;

    CardWriter& card() { return myCard.writer(); }

private:
    TempCard myCard;
    char mySavedRoot[sizeof gDataRoot] = {};
};
