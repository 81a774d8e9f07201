// The sample card's menu pages in the running game, read back from the frame: a page's heading
// stands out from the bar it is written on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <vector>

#include "engine/globals.h"
#include "platform/host_keys.h"
#include "tests/support/game_session.h"
#include "tests/support/live_game.h"
#include "ui/ui_state.h"

namespace {

class SampleMenuGlTest : public LiveGameTest {};

int luminance(const uint8_t* p) { return (p[0] * 30 + p[1] * 59 + p[2] * 11) / 100; }

TEST_F(SampleMenuGlTest, TheGameMenusHeadingStandsOutFromItsBar) {
    startNewGame();
    postTestKey(HostKeyEvent::Kind::Down, hostkey::Escape);
    passes(1);
    postTestKey(HostKeyEvent::Kind::Up, hostkey::Escape);
    passes(30);  // the page slides in
    ASSERT_EQ(gUIState, UIStateGameMenu);
    const std::vector<uint8_t> frame = readWholeFrame();
    // The heading's rows on the top bar, from the screen's top: the bar's own colour is the one most
    // of them have; the letters are the pixels far from it.
    std::map<int, int> counts;
    std::vector<int> lums;
    for (int top = 4; top < 22; ++top)
        for (int x = 110; x < 210; ++x) {
            const int l = luminance(&frame[((239 - top) * 320 + x) * 4]);
            lums.push_back(l);
            ++counts[l / 8];
        }
    const int barBand = std::max_element(counts.begin(), counts.end(),
                                         [](const auto& a, const auto& b) { return a.second < b.second; })->first;
    const int bar = barBand * 8 + 4;
    const int letters =
        static_cast<int>(std::count_if(lums.begin(), lums.end(), [&](int l) { return std::abs(l - bar) > 100; }));
    EXPECT_GT(letters, 30) << "the bar's luminance is about " << bar;
}

}  // namespace
