// The status line in play: a low-memory warning fixed by the memory free at the first frame.
#include <gtest/gtest.h>

#include <string>

#include "platform/memory_status.h"
#include "world/editor_text.h"
#include "world/world_services.h"

namespace {

// The warning decision, the layer and the injected memory figure outlive a test, so they are put
// back when it ends.
class EditorTextTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetEditorStatusText();
        gEditorLayer = kEditorLayerPlay;
    }
    void TearDown() override {
        clearInjectedPhysicalMemory();
        resetEditorStatusText();
        gEditorLayer = kEditorLayerPlay;
    }
};

TEST_F(EditorTextTest, TheFirstFrameDecidesTheWarningForTheWholeRun) {
    struct Case {
        uint64_t firstBytes, laterBytes;
        const char* text;
    };
    // The limit is 1536 kb: one byte less still warns, and shows 1535 because the remainder is
    // dropped. In the first and the last two cases the later amount lies across the limit, where a
    // fresh decision would change the text.
    const std::vector<Case> cases = {
        {1000 * 1024, 100 * 1024 * 1024, "Low Memory Warning: 1000kb\n"},
        {1535 * 1024 + 1023, 4096, "Low Memory Warning: 1535kb\n"},
        {0, 0, "Low Memory Warning: 0kb\n"},
        {1536 * 1024, 10, ""},
        {uint64_t{64} << 30, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.firstBytes);
        // Forgets the previous case's decision, which would otherwise hold for the rest of the
        // loop.
        resetEditorStatusText();
        injectAvailablePhysicalMemory(c.firstBytes);
        EXPECT_EQ(std::string(buildEditorStatusText()), c.text);
        injectAvailablePhysicalMemory(c.laterBytes);
        for (int frame = 0; frame < 3; ++frame) EXPECT_EQ(std::string(buildEditorStatusText()), c.text);
    }
}

TEST_F(EditorTextTest, OutsidePlayThereIsNoText) {
    injectAvailablePhysicalMemory(10);
    gEditorLayer = 3;
    EXPECT_STREQ(buildEditorStatusText(), "");
    gEditorLayer = kEditorLayerPlay;
    EXPECT_STREQ(buildEditorStatusText(), "Low Memory Warning: 0kb\n");
}

// No fixture runs here, so the injected figure is cleared by hand to reach the machine's real one.
TEST(MemoryStatus, TheMachineReportsSomeFreeMemory) {
    clearInjectedPhysicalMemory();
    EXPECT_GT(availablePhysicalMemory(), 0u);
}

}  // namespace
