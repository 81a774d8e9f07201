#include "engine/card_screens.h"

#include "engine/ui_seam.h"
#include "platform/exit_hook.h"

int32_t gCardScreenMode = 0;
uint8_t gCardChoice = 1;
int32_t gCardAnimStep = 0;
int32_t gCardAnimClock = 0;

namespace {

CardPainter gNullPainter;
CardPainter* gPainter = &gNullPainter;

int englishOnly() { return 0; }
std::string noText(int) { return {}; }
constexpr CardTextSeam kNoTexts{englishOnly, noText, noText};
CardTextSeam gTexts = kNoTexts;

std::vector<int> nothingPending() { return {}; }
CardMessageDrain gDrain = nothingPending;

constexpr int kTextStylePlain = 0;
constexpr int kCardRise = 32;  // pixels the card picture climbs before it starts again

void drawCentred(int centreX, int y, const std::string& s) {
    CardPainter& p = cardPainter();
    p.text(centreX - p.measureTextWidth(s) / 2, y, s, kTextStylePlain);
}

// Steps shared by both screens: background, the rising card, the device.
void drawCardBackdrop() {
    CardPainter& p = cardPainter();
    // The device's "stay awake" signal has no counterpart here: the screensaver is off for the run.
    p.begin2D();
    p.quad("cardscreena", 0, 0, 256, 256);
    p.quad("cardscreenb", 256, 0, 64, 256);
    // The game clock stands still while the card is out, so in practice this steps every frame.
    const int32_t now = uiSeam().gameClock();
    if (gCardAnimClock - now < 15) {
        gCardAnimClock = now;
        ++gCardAnimStep;
    }
    p.quad("sdcard", 177, 128 - gCardAnimStep, 32, 32);
    // Reset after the draw, so step 32 still shows the card at y 96 before the next rise starts
    // from y 127.
    if (gCardAnimStep >= kCardRise) gCardAnimStep = 0;
    p.quad("pvldevice", 96, 0, 128, 128);
}

}  // namespace

CardPainter& cardPainter() { return *gPainter; }
// Null goes back to the empty painter, so gPainter can be used without a test.
void setCardPainter(CardPainter* painter) { gPainter = painter ? painter : &gNullPainter; }

CardTextSeam& cardTextSeam() { return gTexts; }
void resetCardTextSeam() { gTexts = kNoTexts; }

void setCardMessageDrain(CardMessageDrain drain) { gDrain = drain ? drain : nothingPending; }

void drawCardWaitScreen() {
    drawCardBackdrop();
    CardPainter& p = cardPainter();
    // Language 2, for example, reads entries 6, 7 and 8.
    const int base = 3 * gTexts.language();
    drawCentred(160, 162, gTexts.sdCardText(base + 0));
    drawCentred(160, 175, gTexts.sdCardText(base + 1));
    drawCentred(160, 188, gTexts.sdCardText(base + 2));
    p.present();
    p.end2D();

    for (int key : gDrain()) {
        if (key == kKeyCtrl) gCardScreenMode = 1;
    }
}

void drawCardChoiceScreen() {
    drawCardBackdrop();
    CardPainter& p = cardPainter();
    // The two pictures swap places with the choice: b1 marks the chosen button and b2 the other.
    p.quad(gCardChoice ? "b1" : "b2", 96, 180, 64, 16);
    p.quad(gCardChoice ? "b2" : "b1", 160, 180, 64, 16);
    const int base = 3 * gTexts.language();
    drawCentred(160, 162, gTexts.quitText(base + 0));
    drawCentred(128, 187, gTexts.quitText(base + 1));
    drawCentred(192, 187, gTexts.quitText(base + 2));
    p.present();
    p.end2D();

    // Keys apply in order, so Left followed by Enter in one frame already acts on the new choice.
    // Ctrl goes back to waiting whichever button is chosen.
    for (int key : gDrain()) {
        if (key == kKeyLeft || key == kKeyRight) {
            gCardChoice = gCardChoice ? 0 : 1;
        } else if (key == kKeyEnter && gCardChoice == 0) {
            exitGame(0);
        } else if (key == kKeyEnter || key == kKeyCtrl) {
            gCardScreenMode = 0;
        }
    }
}

void resetCardScreensForTests() {
    gCardScreenMode = 0;
    gCardChoice = 1;
    gCardAnimStep = 0;
    gCardAnimClock = 0;
}
