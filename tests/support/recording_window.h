// A window layer for tests: records every call in order, runs a scripted action inside the event
// pass (where the desktop's notices would arrive) and never opens a window.
#pragma once

#include "platform/window.h"

#include <functional>
#include <string>
#include <vector>

class RecordingWindowLayer : public WindowLayer {
public:
    // Calls are appended to log, which other recorders of a test may share: "events", "swap", ...
    explicit RecordingWindowLayer(std::vector<std::string>* log = nullptr) : myLog(log ? log : &myOwnLog) {}

    void initWindowSize(int width, int height) override;
    void initWindowLayer(int argc, const char* const* argv) override;
    void initDisplayMode(unsigned mode) override;
    void createWindow(const char* title) override;
    void setKeyboardFunc(KeyboardCallback callback) override;
    void setKeyboardUpFunc(KeyboardCallback callback) override;
    void setSpecialFunc(SpecialCallback callback) override;
    void setSpecialUpFunc(SpecialCallback callback) override;
    void ignoreKeyRepeat(int ignore) override;
    void processEvents() override;
    void swapBuffers() override;

    const std::vector<std::string>& log() const { return *myLog; }
    const KeyCallbacks& callbacks() const { return myCallbacks; }

    std::function<void()> duringEvents;  // run inside every processEvents
    int eventPasses = 0;
    int swaps = 0;

private:
    std::vector<std::string> myOwnLog;
    std::vector<std::string>* myLog;
    KeyCallbacks myCallbacks;
};
