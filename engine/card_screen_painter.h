// The card screens drawn with the real 2D overlay and the texture cache.
#pragma once

// Installs the overlay painter for the card screens (setCardPainter).
void installOverlayCardPainter();
// Loads the six card-screen pictures while the card is still in, so a wait can show them.
void preloadCardScreenTextures();
