// A card-screen painter that records every call, frame by frame, for tests of the card screens.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/card_screens.h"

struct RecordingCardPainter : CardPainter {
    struct Op {
        std::string kind;  // "quad" or "text"
        std::string what;  // texture name or text
        int x = 0, y = 0, w = 0, h = 0, style = 0;
    };
    std::vector<std::vector<Op>> frames;  // one entry a presented frame
    std::vector<Op> current;
    int textWidthPerChar = 5;
    std::function<void(int frameCount)> onPresent;  // runs after each present, frames already counted

    void begin2D() override { current.clear(); }
    void quad(const char* textureName, int x, int y, int w, int h) override {
        current.push_back({"quad", textureName, x, y, w, h, 0});
    }
    void text(int x, int y, const std::string& s, int style) override { current.push_back({"text", s, x, y, 0, 0, style}); }
    int measureTextWidth(const std::string& s) override { return textWidthPerChar * static_cast<int>(s.size()); }
    void present() override {
        frames.push_back(current);
        if (onPresent) onPresent(static_cast<int>(frames.size()));
    }

    // 'W' for an insert-card frame, 'C' for a choice frame.
    std::string screenKinds() const {
        std::string out;
        for (const auto& f : frames) {
            bool choice = false;
            for (const auto& op : f) choice = choice || op.what == "b1";
            out += choice ? 'C' : 'W';
        }
        return out;
    }
    const Op* find(size_t frame, const std::string& what) const {
        for (const auto& op : frames.at(frame))
            if (op.what == what) return &op;
        return nullptr;
    }
};
