/*
 * Turns each window call into one line of text in the log, so a test can check the order of calls,
 * also against other recorders writing to the same log. The callback setters keep the function as
 * well, which lets a test call it as the desktop would.
 */
#include "tests/support/recording_window.h"

void RecordingWindowLayer::initWindowSize(int width, int height) {
    myLog->push_back("windowSize " + std::to_string(width) + "x" + std::to_string(height));
}
void RecordingWindowLayer::initWindowLayer(int argc, const char* const* argv) {
    std::string line = "init";
    // Arguments follow on the same line: "game" and "-x" give "init game -x".
    for (int i = 0; i < argc; ++i) line += std::string(" ") + argv[i];
    myLog->push_back(line);
}
void RecordingWindowLayer::initDisplayMode(unsigned mode) { myLog->push_back("displayMode " + std::to_string(mode)); }
void RecordingWindowLayer::createWindow(const char* title) { myLog->push_back(std::string("createWindow ") + title); }
void RecordingWindowLayer::setKeyboardFunc(KeyboardCallback c) {
    myCallbacks.keyboard = c;
    myLog->push_back("keyboardFunc");
}
void RecordingWindowLayer::setKeyboardUpFunc(KeyboardCallback c) {
    myCallbacks.keyboardUp = c;
    myLog->push_back("keyboardUpFunc");
}
void RecordingWindowLayer::setSpecialFunc(SpecialCallback c) {
    myCallbacks.special = c;
    myLog->push_back("specialFunc");
}
void RecordingWindowLayer::setSpecialUpFunc(SpecialCallback c) {
    myCallbacks.specialUp = c;
    myLog->push_back("specialUpFunc");
}
void RecordingWindowLayer::ignoreKeyRepeat(int ignore) { myLog->push_back("ignoreKeyRepeat " + std::to_string(ignore)); }
void RecordingWindowLayer::processEvents() {
    // Count and log entry come before the action, so whatever it logs follows "events". An empty
    // std::function would throw if called, hence the test.
    ++eventPasses;
    myLog->push_back("events");
    if (duringEvents) duringEvents();
}
void RecordingWindowLayer::swapBuffers() {
    ++swaps;
    myLog->push_back("swap");
}
